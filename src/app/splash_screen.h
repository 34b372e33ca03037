#pragma once

#include "store/connection.h"
#include "ui/file_dialog.h"

#include <QWidget>

class QLabel;

namespace app
{
// Whether the program may write the database file at path and the journal
// beside it.
bool databaseIsWritable(const QString& path);
// The warning shown at start-up when it may not.
QString readOnlyDatabaseMessage();
} // namespace app

class QTimer;

// The splash shown for a moment after the main window appears. Its timer
// runs the start-up: where the database is, whether it opens, and which
// first screen follows.
class TForm5 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    QLabel* Image1;
    QTimer* Timer1;
    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
    // How the file-open dialog is asked for when the database is on a
    // shared folder; the folder is filled in when it is shown.
    ui::FileDialog::Request OpenDialog1;

    // The start-up sequence; it runs once, however often it is called.
    void Timer1Timer();

    // The splash picture, 1024 x 768, drawn by the program.
    static QImage picture();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_ran = false;
};

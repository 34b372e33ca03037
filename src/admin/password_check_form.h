#pragma once

#include "store/connection.h"
#include "ui/screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the administrator password before the list of surveys with their
// user names and passwords. Access is not remembered: each opening asks again.
class TForm18 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void FormClose(QCloseEvent* event) override;

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button2;
    QPushButton* Button1;

    // 1 once the right password was typed; the close handler goes by it.
    unsigned char AdminAccessGranted = 0;
    // Read from the database on the first press that needs it, then reused
    // for as long as the screen is open.
    QString StoredAdminPassword;
    unsigned char StoredAdminPasswordLoaded = 0;

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
};

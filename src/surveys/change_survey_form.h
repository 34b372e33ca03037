#pragma once

#include "store/connection.h"
#include "ui/screen.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Changes the basic data and the password of the current survey; its
// username and key stay.
class TForm13 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void Button1Click();
    void Button2Click();

    QGroupBox* GroupBox1;
    QLineEdit* Edit1; // title
    QLineEdit* Edit2; // person responsible
    QLineEdit* Edit3; // start date
    QLineEdit* Edit4; // end date
    QPlainTextEdit* Memo1; // identity
    QPlainTextEdit* Memo2; // notes
    QLineEdit* Edit6; // new password
    QLineEdit* Edit7; // its confirmation
    QPushButton* Button2; // Κ&αταχώρηση
    QPushButton* Button1; // Έ&ξοδος

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
    store::Query ADOQuery1{ADOConnection1};
};

#pragma once

#include "store/connection.h"
#include "ui/screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Changes the administrator password; asks for the previous one itself.
class TForm16 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void FormClose(QCloseEvent* event) override;

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label5;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label12;
    QLabel* Label3;
    QLineEdit* Edit3;
    QLabel* Label4;
    QLabel* Label15;
    QPushButton* Button2;
    QPushButton* Button1;

    // Read from the database on the first press that gets that far, then
    // reused for as long as the screen is open.
    QString StoredAdminPassword;
    unsigned char StoredAdminPasswordLoaded = 0;

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
};

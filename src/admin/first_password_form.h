#pragma once

#include "store/connection.h"
#include "ui/screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

// First use of a database: the administrator password must be set before
// the program can be used. Closing without a saved password ends the program.
class TForm19 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void FormClose(QCloseEvent* event) override;

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label12;
    QLabel* Label15;
    QPushButton* Button2;
    QPushButton* Button1;

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
};

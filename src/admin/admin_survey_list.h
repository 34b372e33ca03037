#pragma once

#include "store/connection.h"
#include "store/context.h"
#include "ui/screen.h"

#include <QVector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Every survey with all its basic data, its user name and password in
// clear, for the administrator, who can also clear a lock that was never
// released (a computer stopped while someone worked on the survey).
class TForm17 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);

    void FormCreate();
    void ComboBox1Change();
    void ShowSelectedSurvey();
    void Button22Click();
    void Button1Click();
    void FormClose(QCloseEvent* event) override;

    // Element 0 stays empty; 1..AdminSurveyCount in the combo box's order.
    QVector<survey_information_struct> AdminSurveyList;
    int AdminSurveyCount = 0;
    // The element on display: the combo box's position plus 1.
    int AdminSelectedIndex = 0;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* Label2;
    QLabel* Label5;
    QLabel* Label3;
    QLabel* Label6;
    QLabel* Label4;
    QLabel* Label9;
    QLabel* Label7;
    QPlainTextEdit* Memo1;
    QLabel* Label8;
    QPlainTextEdit* Memo2;
    QLabel* Label13;
    QLabel* Label11;
    QLabel* Label14;
    QLabel* Label12;
    QLabel* Label10;
    QPushButton* Button22;
    QPushButton* Button1;

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
    store::Query ADOQuery1{ADOConnection1};

private:
    void showCount();
};

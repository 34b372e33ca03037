#pragma once

#include "store/connection.h"
#include "store/context.h"
#include "ui/screen.h"

#include <QVector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The layout and list handling shared by the select and delete screens: a
// survey chosen by title with its details, and an access check asking for
// the survey's username and password. Exactly one of the two groups shows.
class SurveyChoiceScreen : public ui::Screen
{
    Q_OBJECT
public:
    // Details of the chosen survey.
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
    QLabel* Label10;
    QPushButton* Button2;
    // Access check.
    QGroupBox* GroupBox2;
    QLabel* Label11;
    QLineEdit* Edit1;
    QLabel* Label12;
    QLineEdit* Edit2;
    QPushButton* Button3;
    QPushButton* Button4;

    QPushButton* Button1;

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
    store::Query ADOQuery1{ADOConnection1};

    int SurveyCount = 0;
    // Element 0 stays empty; it is the one chosen when the list is empty.
    QVector<survey_information_struct> SurveyList{1};
    int ChosenSurvey = 0;
    unsigned char SurveyUnlocked = 0;
    // Set when the last attempt found the file busy on another computer.
    bool SelectionBusy = false;

    void FormCreate();
    void ComboBox1Change();
    virtual void ShowSurveyDetails();
    virtual void Button2Click() = 0;
    virtual void Button3Click() = 0;
    void Button4Click();
    void Button1Click();
    void FormClose(QCloseEvent* event) override;

protected:
    SurveyChoiceScreen(const QString& objectName, const QString& caption, const QString& button2Caption,
                       QWidget* parent);

    const survey_information_struct& chosenSurvey() const;
    // The chosen survey's credentials are those of the current survey.
    bool chosenHasCurrentCredentials() const;
    // The access check's entries are the chosen survey's credentials.
    bool chosenHasTypedCredentials() const;
    void showAccessCheck();
    void showCountOfEntries();
};

// Makes a stored survey the current one, taking its lock.
class TForm12 : public SurveyChoiceScreen
{
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);

    void Button2Click() override;
    void Button3Click() override;
    void SelectSurvey();
    void CheckAndLockSurvey();
};

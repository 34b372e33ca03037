#pragma once

#include "interviews/interview_store.h"
#include "store/connection.h"
#include "ui/screen.h"

#include <QVector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Records interviews of the current survey once its questionnaire is
// finalised: the interviewer steps through the questions choosing one
// proposed answer each, and storing adds one to every chosen answer's count.
class TForm20 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm20(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void ListBox1Click();
    void ListBox2Click();

    void ResetInterview();
    void StoreSelection();
    void ShowQuestion();

    // False until the questionnaire has been read whole; navigation and
    // storing then act on nothing.
    bool isLoaded() const { return Loaded; }

    QLabel* Label4;
    QLabel* Label5;
    QGroupBox* GroupBox1;
    QListWidget* ListBox1; // questions
    QLabel* Label2;
    QPlainTextEdit* Memo1; // question text
    QLabel* Label3;
    QListWidget* ListBox2; // proposed answers
    QPushButton* Button5;  // Νέα Συνέντευξη
    QPushButton* Button3;  // Προηγούμενη
    QPushButton* Button2;  // Επόμενη
    QPushButton* Button4;  // store the interview
    QPushButton* Button1;  // Έ&ξοδος

    qint32 QuestionCount = 0;
    // Element 0 unused; 1 .. QuestionCount in ascending question number.
    QVector<QUESTIONSTYPE> InterviewQuestions;
    qint32 CurrentQuestion = 0;
    qint32 AnsweredCount = 0;

    store::Connection ADOConnection1;
    store::Query ADOQuery1{ADOConnection1};
    store::Command ADOCommand1{ADOConnection1};

protected:
    // Tab reaches none of the controls, and must not carry the keyboard
    // out of the screen either, where Esc would no longer close it.
    bool focusNextPrevChild(bool next) override;

private:
    void fillQuestionList();
    // Makes entry `row` (from 0) of a list the selected one without running
    // the list's click handler.
    void selectRow(QListWidget* list, int row);
    void enableInterview(bool enabled);
    // The survey was deleted or its questionnaire changed on another
    // computer: nothing can be stored until the screen is opened again.
    void refuseStaleQuestionnaire(const store::DbError& error);

    bool Loaded = false;
    // The questionnaire as it was read; an interview is counted only into
    // that same questionnaire.
    QByteArray QuestionnaireStamp;
    // Set while the program itself changes a list's selection.
    bool m_selecting = false;
};

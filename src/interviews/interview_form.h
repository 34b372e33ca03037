#pragma once

#include "interviews/interview_store.h"
#include "store/connection.h"
#include "ui/screen.h"

#include <QElapsedTimer>
#include <QVector>

#include <optional>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Records interviews of the current survey once its questionnaire is
// finalised: the interviewer steps through the questions choosing one
// proposed answer each, and storing adds one to every chosen answer's count.
// The last interview stored from the screen can be withdrawn again. An
// interviewer keying a stack of paper needs no mouse: digits choose an
// answer, letters find one by its first letters, Enter and the arrow keys
// move between the questions and Enter on the last one stores.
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
    void ButtonWithdrawClick();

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

    // Withdraws the last interview stored from this screen.
    QPushButton* ButtonWithdraw;
    // What became of the last interview stored or withdrawn here.
    QLabel* LabelNotice;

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillQuestionList();
    // Makes entry `row` (from 0) of a list the selected one without running
    // the list's click handler.
    void selectRow(QListWidget* list, int row);
    void enableInterview(bool enabled);
    // The survey was deleted or its questionnaire changed on another
    // computer: nothing can be stored until the screen is opened again.
    void refuseStaleQuestionnaire(const store::DbError& error);
    // Asked from the store button or, `keyed`, by Enter on the last
    // question; a keyed interview is reported on the screen, not in a box
    // that would swallow the next paper's first keys.
    void storeCurrentInterview(bool keyed);
    // The keys of heads-down keying; false for a key left to the widget.
    bool keyedByInterviewer(QKeyEvent* event);
    // Enter: the next question, or storing on the last one.
    void nextOrStore();
    // Answer `row` (from 0) of the question on display, as a click on it.
    void chooseAnswer(int row);
    // Finds the answer whose text starts with what was typed, without
    // regard to case or accents, as a list box does.
    void searchAnswer(const QString& typed);
    void forgetLastInterview();
    void showNotice(const QString& text);

    bool Loaded = false;
    // The questionnaire as it was read; an interview is counted only into
    // that same questionnaire.
    QByteArray QuestionnaireStamp;
    // Set while the program itself changes a list's selection.
    bool m_selecting = false;
    // The interview this screen stored last in this visit, until it is
    // withdrawn; and how many it stored and did not withdraw.
    std::optional<qint64> m_lastInterview;
    int m_storedHere = 0;
    // The letters of an answer search under way, and when the last came.
    QString m_typed;
    QElapsedTimer m_typedTimer;
};

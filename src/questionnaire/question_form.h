#pragma once

#include "store/connection.h"
#include "ui/screen.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ui
{
class Label;
}

// The question box and the proposed-answer panel shared by the screens
// that enter a new question and change a stored one. The panel works on
// the answers of the question whose number answerQuestionOrder() gives.
class QuestionForm : public ui::Screen
{
    Q_OBJECT
public:
    // The marker the answer dialog returns when no new text was accepted.
    static QString noAnswerMarker() { return QStringLiteral("DEFAULTEMPLY"); }

    void UpdateStoreButton();
    void OpenAnswerEntry();
    void AddProposedAnswer(); // Button3Click
    void ShowAnswerCount();
    void Button4Click(); // change the selected answer
    void Button5Click(); // delete the selected answer
    void Button7Click(); // the read-only questionnaire
    void Button1Click();

    QGroupBox* GroupBox1;
    ui::Label* Label1;
    QLineEdit* Edit1;      // question number
    QPlainTextEdit* Memo1; // question text
    QPushButton* Button2;  // Κ&αταχώρηση (the question)
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox4;
    QLineEdit* Edit2;     // new proposed answer
    QPushButton* Button3; // Κατα&χώρηση (the answer)
    QGroupBox* GroupBox3; // its title counts the answers
    QListWidget* ListBox1;
    QPushButton* Button4; // Αλλα&γή
    QPushButton* Button5; // Διαγρα&φή
    QPushButton* Button7; // Ερωτήσεις που καταχωρή&θηκαν
    QPushButton* Button1; // Έ&ξοδος

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};

protected:
    QuestionForm(const QString& objectName, const QString& caption, QWidget* parent);
    // The number under which the answers are stored.
    virtual QString answerQuestionOrder() const = 0;
    // The entry at position row is selected (a current row alone is not).
    int selectedRow() const;
    bool listHolds(const QString& text) const;
};

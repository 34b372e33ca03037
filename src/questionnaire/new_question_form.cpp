/*
 * Runs the shared question screen for entering a new question. The number and text are stored
 * first, and only then does the answer panel open for that number. NewQuestionMode decides what
 * happens to a number already in use: before the first insert it is refused, and afterwards it is
 * updated as this screen's own question. The extra Νέα ερώ&τηση button sets ReturnToEditor to 0,
 * so that closing opens a fresh copy of this screen instead of the editor.
 */
#include "questionnaire/new_question_form.h"

#include "questionnaire/edit_failure.h"
#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "store/context.h"
#include "store/statements.h"
#include "store/text.h"
#include "ui/failure.h"
#include "ui/message_box.h"
#include "ui/navigation.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

TForm9::TForm9(QWidget* parent)
    : QuestionForm(QStringLiteral("TForm9"), tr("Δημιουργία ερώτησης με τις προτεινόμενες απαντήσεις"), parent)
{
    Button6 = new QPushButton(tr("Νέα ερώ&τηση"), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button6->setGeometry(8, 445, 100, 25);

    ui::setTabOrder({Edit1, Memo1, Button2, Edit2, Button3, ListBox1, Button4, Button5, Button6, Button7, Button1});

    connect(Button2, &QPushButton::clicked, this, &TForm9::Button2Click);
    connect(Button6, &QPushButton::clicked, this, &TForm9::Button6Click);
    FormCreate();
}

void TForm9::FormCreate()
{
    // Starting state: the number must be free, and closing returns to the editor.
    NewQuestionMode = 1;
    ReturnToEditor = 1;
}

void TForm9::FormShow()
{
    // Not again when the screen comes back from the read-only view.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    Edit1->setFocus();
}

void TForm9::Button2Click()
{
    // Trimmed before use, so " 4 " and "4" name the same question.
    NewQuestionOrder = store::trimBlanks(Edit1->text());
    const QString text = Memo1->toPlainText();

    enum class Outcome { Inserted, Updated, NumberTaken };
    Outcome outcome;
    try {
        store::Operation op(ADOConnection1);
        // The number is checked and taken under one lock.
        op.beginImmediate(CurrentKey);
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        const qint64 count =
            op.wholeNumber(ADOCommand1, QString::fromUtf8(sql::CountQuestionsByNumber), {NewQuestionOrder, CurrentKey});
        if (count == 0) {
            op.execute(ADOCommand1, QString::fromUtf8(sql::InsertQuestion), {NewQuestionOrder, text, CurrentKey});
            outcome = Outcome::Inserted;
        } else if (NewQuestionMode == 1) {
            outcome = Outcome::NumberTaken;
        } else {
            op.execute(ADOCommand1, QString::fromUtf8(sql::UpdateQuestion),
                       {NewQuestionOrder, text, CurrentKey, NewQuestionOrder});
            outcome = Outcome::Updated;
        }
        op.commit();
    } catch (const store::DbError& error) {
        questionnaire::reportEditFailure(this, QStringLiteral("store question"), error,
                                         tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        return;
    }

    switch (outcome) {
    case Outcome::Inserted:
        OpenAnswerEntry();
        // From here on, further stores update this question, and its number can no longer be
        // edited.
        NewQuestionMode = 0;
        Edit1->setEnabled(false);
        break;
    case Outcome::Updated:
        OpenAnswerEntry();
        break;
    case Outcome::NumberTaken:
        ui::MessageBox::error(this, tr("Υπάρχει άλλη ερώτηση καταχωρημένη με αυτό τον αριθμό."));
        break;
    }
}

void TForm9::Button6Click()
{
    ReturnToEditor = 0;
    ui::closeScreen(this);
}

void TForm9::FormClose(QCloseEvent* event)
{
    ADOConnection1.close();
    // ReturnToEditor picks the next screen. Its value 1, set by FormCreate, goes back to TForm8;
    // 0, set by Button6Click, opens a blank TForm9 for the next question.
    if (ReturnToEditor == 1)
        ui::showScreen(new TForm8);
    else
        ui::showScreen(new TForm9);
    event->accept();
}

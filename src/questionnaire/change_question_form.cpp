/*
 * Loads one stored question of the current survey, with its proposed answers, into the shared
 * question screen, and stores the question's changed number and text. The constructor runs
 * FormCreate, which reads the text and the answers in a single read operation. Button2Click
 * updates the question row under a write lock. It keeps EditedQuestionOrder, which
 * answerQuestionOrder() hands to the inherited answer panel, in step with the number actually
 * stored. Closing always opens the questionnaire editor, TForm8.
 */
#include "questionnaire/change_question_form.h"

#include "questionnaire/edit_failure.h"
#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "store/context.h"
#include "store/statements.h"
#include "store/text.h"
#include "ui/failure.h"
#include "ui/navigation.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

TForm15::TForm15(QWidget* parent)
    : QuestionForm(QStringLiteral("TForm15"), tr("Αλλαγή ερώτησης με τις προτεινόμενες απαντήσεις"), parent)
{
    // No "Νέα ερώ&τηση" here: the view's button takes the left place.
    Button7->move(8, 445);
    // The question already exists, so answers can be added at once; the new-question screen
    // enables these only through OpenAnswerEntry after its first store.
    Edit2->setEnabled(true);
    Button3->setEnabled(true);

    ui::setTabOrder({Edit1, Memo1, Button2, Edit2, Button3, ListBox1, Button4, Button5, Button7, Button1});

    connect(Button2, &QPushButton::clicked, this, &TForm15::Button2Click);
    FormCreate();
}

void TForm15::FormCreate()
{
    try {
        store::Operation op(ADOConnection1);
        op.beginRead();
        op.open(ADOQuery1, QString::fromUtf8(sql::SelectQuestionText), {CurrentKey, SelectedQuestionOrder});
        Memo1->setPlainText(ADOQuery1.fieldText(0));
        Edit1->setText(SelectedQuestionOrder);
        // Starting equal to the stored number, EditedQuestionOrder lets the answer panel address
        // this question's answers before any change is made.
        EditedQuestionOrder = SelectedQuestionOrder;
        ADOQuery1.close();
        op.open(ADOQuery1, QString::fromUtf8(sql::SelectAnswersForChange), {CurrentKey, SelectedQuestionOrder});
        QStringList answers;
        for (; !ADOQuery1.eof(); ADOQuery1.next())
            answers.append(ADOQuery1.fieldText(0));
        ADOQuery1.close();
        op.commit();
        ListBox1->addItems(answers);
        // When any answers were loaded, this also selects the first one and enables the list and
        // its buttons.
        ShowAnswerCount();
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("load question"), error, tr("Παρουσιάστηκε σφάλμα."));
    }
}

void TForm15::Button2Click()
{
    // Kept so that a failed update restores both the box and the number the answers are addressed
    // under. For example, changing 3 to 5 and failing shows 3 again.
    const QString previous = EditedQuestionOrder;
    EditedQuestionOrder = store::trimBlanks(Edit1->text());
    try {
        store::Operation op(ADOConnection1);
        op.beginImmediate(CurrentKey);
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        // The answers follow the new number by the store's cascade.
        const int changed = op.execute(ADOCommand1, QString::fromUtf8(sql::UpdateQuestion),
                                       {EditedQuestionOrder, Memo1->toPlainText(), CurrentKey, SelectedQuestionOrder});
        // Zero rows changed means nothing is stored under SelectedQuestionOrder any more; the
        // thrown error then goes through the same report as any store failure.
        if (changed != 1)
            throw store::DbError(QStringLiteral("The question is no longer in the database."));
        op.commit();
    } catch (const store::DbError& error) {
        questionnaire::reportEditFailure(this, QStringLiteral("change question"), error,
                                         tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        Edit1->setText(previous);
        EditedQuestionOrder = previous;
        return;
    }
    OpenAnswerEntry();
    // SelectedQuestionOrder moves only after a commit, so the next update is keyed by the number
    // now stored.
    SelectedQuestionOrder = EditedQuestionOrder;
}

void TForm15::FormClose(QCloseEvent* event)
{
    ui::showScreen(new TForm8);
    ADOConnection1.close();
    event->accept();
}

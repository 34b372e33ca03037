/*
 * Shows the stored questions of the current survey in a scrolling grid and lets the user change a
 * question, delete it, or start a new one. Each visible grid row gets an Αλλαγή and a Διαγραφή
 * button. The grid's rowsFilled callback re-runs EnableRowButtons, which enables them only for
 * rows that show a question number. Deleting and finalising write under beginImmediate after
 * CheckStillEditable. Closing asks whether the questionnaire is final: declining, or a passed
 * Finalise, opens TForm6, while a failed Finalise keeps the editor open.
 */
#include "questionnaire/questionnaire_editor.h"

#include "questionnaire/change_question_form.h"
#include "questionnaire/edit_failure.h"
#include "questionnaire/new_question_form.h"
#include "store/context.h"
#include "store/statements.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScrollBar>

namespace
{
QPushButton* rowButton(QWidget* parent, int number, const QString& text, int top)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("Button%1").arg(number));
    button->setGeometry(719, top, 75, 25);
    button->setEnabled(false);
    // Row buttons start disabled and take focus only by click, so Tab moves between Button2 and
    // Button1 alone.
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}
} // namespace

TForm8::TForm8(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm8"), tr("Ερωτήσεις που καταχωρήθηκαν"), QSize(834, 676), look::kSkyBlue, true);

    grid = new questionnaire::QuestionnaireGrid(this, {803, true, QPoint(810, 8), 1, false, QPoint(320, 657)});
    grid->rowsFilled = [this] { EnableRowButtons(); };

    for (int row = 0; row < questionnaire::QuestionnaireGrid::kRows; ++row) {
        const int top = questionnaire::QuestionnaireGrid::rowTop(row);
        // Object names follow 3 + 2·row and 4 + 2·row, so row 0 gets Button3 and Button4 and row 1
        // gets Button5 and Button6, clear of Button1 and Button2. The buttons sit 15 and 48 pixels
        // below the row's top.
        changeButtons[row] = rowButton(this, 3 + 2 * row, tr("Αλλαγή"), top + 15);
        deleteButtons[row] = rowButton(this, 4 + 2 * row, tr("Διαγραφή"), top + 48);
        // The row is captured by value, so each button passes its own row index.
        connect(changeButtons[row], &QPushButton::clicked, this, [this, row] { ChangeClick(row); });
        connect(deleteButtons[row], &QPushButton::clicked, this, [this, row] { DeleteClick(row); });
    }

    Button2 = new QPushButton(tr("Νέα ερώτηση"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(40, 651, 100, 25);
    Button1 = new QPushButton(tr("Έ&ξοδος"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(719, 651, 75, 25);
    ui::setCancelButton(this, Button1);
    QWidget::setTabOrder(Button2, Button1);

    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
}

void TForm8::FormShow() { LoadQuestionnaire(); }

void TForm8::LoadQuestionnaire() { grid->LoadQuestionnaire(ADOConnection1, ADOCommand1, ADOQuery1); }

void TForm8::FillRows() { grid->FillRows(); }

void TForm8::ScrollBar1Change() { grid->ScrollBar1Change(); }

void TForm8::EnableRowButtons()
{
    for (int row = 0; row < questionnaire::QuestionnaireGrid::kRows; ++row) {
        // A row counts as filled when its number label holds any text other than whitespace.
        const bool filled = !grid->numberLabels[row]->text().trimmed().isEmpty();
        changeButtons[row]->setEnabled(filled);
        deleteButtons[row]->setEnabled(filled);
    }
}

void TForm8::Button1Click() { ui::closeScreen(this); }

void TForm8::Button2Click() { ui::openScreen(this, new TForm9); }

void TForm8::ChangeClick(int row)
{
    // The number is read from the label at click time, so it names whatever question that row
    // shows after scrolling.
    const QString number = grid->numberLabels[row]->text().trimmed();
    if (number.isEmpty())
        return;
    // TForm15's constructor reads SelectedQuestionOrder through FormCreate, so the number must be
    // set before the screen is created.
    SelectedQuestionOrder = number;
    ui::openScreen(this, new TForm15);
}

void TForm8::DeleteClick(int row)
{
    const QString number = grid->numberLabels[row]->text().trimmed();
    if (number.isEmpty())
        return;
    if (!ui::MessageBox::confirm(this, tr("Να διαγραφεί η ερώτηση με όλες τις προτεινόμενες απαντήσεις της;")))
        return;
    DeleteQuestion(number);
    // The grid is reloaded even when the delete failed, so it shows what the store now holds
    // either way.
    LoadQuestionnaire();
}

void TForm8::DeleteQuestion(const QString& number)
{
    try {
        store::Operation op(ADOConnection1);
        op.beginImmediate(CurrentKey);
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        // The question's answers go with it, by the store's cascade.
        op.execute(ADOCommand1, QString::fromUtf8(sql::DeleteQuestion), {CurrentKey, number});
        op.commit();
    } catch (const store::DbError& error) {
        questionnaire::reportEditFailure(this, QStringLiteral("delete question"), error, tr("Παρουσιάστηκε σφάλμα."));
    }
}

void TForm8::FormClose(QCloseEvent* event)
{
    // No keeps the questionnaire editable; Yes must pass the finalisation,
    // or the editor stays open.
    if (ui::MessageBox::confirm(this, tr("Αυτή είναι η τελική διαμόρφωση του ερωτηματολογίου σας;")) && !Finalise()) {
        event->ignore();
        return;
    }
    ui::showScreen(new TForm6);
    ADOConnection1.close();
    event->accept();
}

// Returns true only when the design check passed and the finalising update committed; CurrentState
// then becomes "2". The check runs twice: once in a read operation to decide the messages, and
// again under the write lock, so that nothing changed in between gets finalised.
bool TForm8::Finalise()
{
    using questionnaire::Design;
    const QString designError = tr("Το ερωτηματολόγιο δεν είναι σχεδιασμένο σωστά.\r"
                                   "Κάθε ερώτηση πρέπει να έχει τουλάχιστο δυο προτεινόμενες απαντήσεις.");
    auto refuse = [&](const questionnaire::DesignCheck& check) {
        // Only TooManyAnswers lists the offending question numbers, joined with commas. Any other
        // result that is not Sound gets the at-least-two-answers message.
        if (check.design == Design::TooManyAnswers) {
            ui::MessageBox::error(this, tr("Το ερωτηματολόγιο δεν είναι σχεδιασμένο σωστά.\r"
                                           "Κάθε ερώτηση μπορεί να έχει το πολύ %1 προτεινόμενες απαντήσεις.\r\r"
                                           "Περισσότερες έχουν οι ερωτήσεις με αριθμό: ")
                                                .arg(questionnaire::kMaxAnswers) +
                                            check.crowdedQuestions.join(QStringLiteral(", ")));
        } else {
            ui::MessageBox::error(this, designError);
        }
    };

    // The check that decides the messages reads one state of the file and
    // holds no write lock while the user reads them.
    questionnaire::DesignCheck check;
    try {
        store::Operation op(ADOConnection1);
        op.beginRead();
        // A survey deleted elsewhere has no questions left: it would read
        // as a badly designed questionnaire.
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        check = questionnaire::CheckDesign(op, ADOQuery1, CurrentKey);
        op.commit();
    } catch (const store::DbError& error) {
        questionnaire::reportEditFailure(this, QStringLiteral("check questionnaire"), error,
                                         tr("Παρουσιάστηκε σφάλμα."));
        return false;
    }
    if (check.design != Design::Sound) {
        refuse(check);
        return false;
    }

    // Shown between the two operations, while none is open.
    ui::MessageBox::information(this, tr("Μπορείτε να ενεργοποιήσετε ξανά τη δυνατότητα\r"
                                         "επεξεργασίας του ερωτηματολογίου από την επιλογή\r\r"
                                         "\"Ενεργοποίηση δυνατότητας επεξεργασίας του ερωτηματολογίου\""));

    // What is finalised is what was validated: the check runs again under
    // the write lock, together with the update.
    try {
        store::Operation op(ADOConnection1);
        op.beginImmediate(CurrentKey);
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        check = questionnaire::CheckDesign(op, ADOQuery1, CurrentKey);
        // If the second check fails, nothing is written or committed, and the refusal below
        // reports the new result.
        if (check.design == Design::Sound) {
            // An update that touches anything other than one row means the survey row is gone. It
            // is thrown as Gone, so reportEditFailure shows the vanished-survey message.
            if (op.execute(ADOCommand1, QString::fromUtf8(sql::FinaliseQuestionnaire), {CurrentKey}) != 1)
                throw store::DbError(QStringLiteral("The survey is no longer in the database."), store::DbError::Gone);
            op.commit();
        }
    } catch (const store::DbError& error) {
        // Any failure here first sets CurrentState to "1". For a Stale error, reportEditFailure
        // then overrides it with "2".
        CurrentState = QStringLiteral("1");
        questionnaire::reportEditFailure(this, QStringLiteral("finalise questionnaire"), error,
                                         tr("Παρουσιάστηκε σφάλμα."));
        return false;
    }
    if (check.design != Design::Sound) {
        // Changed on another computer while the message was read.
        refuse(check);
        return false;
    }
    CurrentState = QStringLiteral("2");
    return true;
}

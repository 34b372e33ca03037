/*
 * Builds the surveys menu, a grid of picture buttons that open the other survey screens. Which
 * buttons show depends on the current survey's key and its questionnaire's state. On showing, the
 * entries are set first from CurrentKey, then from CurrentState, and all survey entries are hidden
 * when the file no longer holds the current survey. Entries that need that survey check the file
 * again when clicked, through CheckCurrentSurvey, which sets the shared SurveyFound. The second
 * connection serves only that check; the first runs the re-enabling of editing in one transaction.
 * The public show and hide wrappers move the focus back onto the entries when the focused entry
 * gets hidden.
 */
#include "surveys/surveys_menu.h"

#include "app/home_screen.h"
#include "interviews/interview_form.h"
#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"
#include "store/statements.h"
#include "surveys/change_survey_form.h"
#include "surveys/create_survey_form.h"
#include "surveys/delete_survey_form.h"
#include "surveys/select_survey_form.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"
#include "ui/screen.h"

#include <QCloseEvent>
#include <QPushButton>

// Starts at 0, so until CheckCurrentSurvey runs, the current survey counts as not found.
unsigned char SurveyFound = 0;

namespace
{
const QColor kSurveyColour(70, 130, 180);
const QColor kChangeColour(95, 158, 160);
const QColor kQuestionnaireColour(218, 165, 32);
const QColor kInterviewColour(60, 179, 113);
const QColor kReturnColour(205, 92, 92);

ui::PictureButton* entry(QWidget* parent, const char* name, const QString& label, const QColor& colour,
                         const QRect& place)
{
    return ui::newPictureButton(parent, QString::fromLatin1(name), label, colour, place);
}
} // namespace

TForm6::TForm6(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm6"), tr("Έρευνες"), QSize(632, 507), look::kWhite, false);

    const int left = 30, right = 332, width = 270, height = 70;
    // Rows start 100 pixels apart: row(1) is 40, row(2) 140, row(3) 240 and row(4) 340. Each row
    // is 70 high, so row 4 ends at 410, above the return entry at 433.
    auto row = [](int n) { return 40 + (n - 1) * 100; };
    Image2 = entry(this, "Image2", tr("Δημιουργία νέας έρευνας"), kSurveyColour, {left, row(1), width, height});
    Image3 = entry(this, "Image3", tr("Επιλογή έρευνας"), kSurveyColour, {right, row(1), width, height});
    Image5 = entry(this, "Image5", tr("Διαγραφή έρευνας"), kChangeColour, {left, row(2), width, height});
    Image4 =
        entry(this, "Image4", tr("Αλλαγή βασικών στοιχείων έρευνας"), kChangeColour, {right, row(2), width, height});
    // The editor and the re-enabling entry share one place; the
    // questionnaire's state decides which of the two is offered.
    Image6 = entry(this, "Image6", tr("Επεξεργασία του ερωτηματολογίου"), kQuestionnaireColour,
                   {left, row(3), width, height});
    // Same rectangle as Image6. The states "1" and "2" each show exactly one of the two.
    Image9 = entry(this, "Image9", tr("Ενεργοποίηση δυνατότητας επεξεργασίας του ερωτηματολογίου"),
                   kQuestionnaireColour, {left, row(3), width, height});
    Image8 = entry(this, "Image8", tr("Καταγραφή απαντήσεων από τις συνεντεύξεις"), kInterviewColour,
                   {left, row(4), width, height});
    Image7 = entry(this, "Image7", tr("Αποτελέσματα"), kInterviewColour, {right, row(4), width, height});
    Image1 = entry(this, "Image1", tr("Επιστροφή"), kReturnColour, {482, 433, 120, 44});

    // Keyboard order follows the rows, not the order of creation.
    ui::setTabOrder({Image2, Image3, Image5, Image4, Image6, Image9, Image8, Image7, Image1});

    // Its click closes the menu the same way Image1 does.
    Button1 = ui::addHiddenCancelButton(this);

    connect(Image1, &QAbstractButton::clicked, this, &TForm6::Image1Click);
    connect(Image2, &QAbstractButton::clicked, this, &TForm6::Image2Click);
    connect(Image3, &QAbstractButton::clicked, this, &TForm6::Image3Click);
    connect(Image4, &QAbstractButton::clicked, this, &TForm6::Image4Click);
    connect(Image5, &QAbstractButton::clicked, this, &TForm6::Image5Click);
    connect(Image6, &QAbstractButton::clicked, this, &TForm6::Image6Click);
    connect(Image7, &QAbstractButton::clicked, this, &TForm6::Image7Click);
    connect(Image8, &QAbstractButton::clicked, this, &TForm6::Image8Click);
    connect(Image9, &QAbstractButton::clicked, this, &TForm6::Image9Click);
    connect(Button1, &QAbstractButton::clicked, this, &TForm6::Button1Click);

    FormCreate();
}

void TForm6::FormCreate()
{
    // Each connection is closed before its string changes, so none stays open on an earlier
    // ConnectionString.
    ADOConnection1.close();
    ADOConnection1.setConnectionString(ConnectionString);
    ADOConnection2.close();
    ADOConnection2.setConnectionString(ConnectionString);
}

void TForm6::FormShow()
{
    ShowEntriesForKey();
    ShowEntriesForState();
    // With no current key, ShowEntriesForState can show Image6 again after ShowEntriesForKey hid
    // it. An empty key makes currentSurveyStillThere false, so this hide puts the entries away
    // again, as it does for a survey deleted elsewhere.
    if (!currentSurveyStillThere())
        HideSurveyEntries();
}

void TForm6::FormClose(QCloseEvent*)
{
    ui::showScreen(new TForm3);
    ADOConnection1.close();
    ADOConnection2.close();
}

void TForm6::CheckCurrentSurvey()
{
    try {
        store::Operation op(ADOConnection2);
        // Counts SURVEYS rows with the current key on the second connection, apart from the first
        // connection's transaction work.
        const qint64 count = op.wholeNumber(ADOCommand2, QString::fromUtf8(sql::CountSurveysByKey), {CurrentKey});
        // HASH_KEY is unique, so this is 0 or 1; never let a larger count
        // wrap round to "not found".
        SurveyFound = static_cast<unsigned char>(count > 255 ? 255 : count);
    } catch (const store::DbError& error) {
        // A check that cannot be made counts as a missing survey.
        ui::logFailure(QStringLiteral("check current survey"), error);
        // Only logged; the callers react by hiding entries rather than showing a message.
        SurveyFound = 0;
    }
}

bool TForm6::currentSurveyStillThere()
{
    // Without a current survey there is nothing to look for in the file.
    if (CurrentKey.isEmpty())
        return false;
    // Asks the file on every call; the answer is not cached.
    CheckCurrentSurvey();
    return SurveyFound != 0;
}

void TForm6::keepFocusOnEntries(QWidget* focusedBefore)
{
    // An entry that hides itself while it has the focus would hand it down
    // the row to "Επιστροφή", and the next Enter would leave the menu.
    if (!focusedBefore || !focusedBefore->isHidden())
        return;
    // Same order as the keyboard order, without the return entry. Image2 comes first and no method
    // here hides it, so the focus goes to Image2.
    for (QWidget* entry : {static_cast<QWidget*>(Image2), static_cast<QWidget*>(Image3), static_cast<QWidget*>(Image5),
                           static_cast<QWidget*>(Image4), static_cast<QWidget*>(Image6), static_cast<QWidget*>(Image9),
                           static_cast<QWidget*>(Image8), static_cast<QWidget*>(Image7)}) {
        if (!entry->isHidden()) {
            entry->setFocus();
            return;
        }
    }
}

void TForm6::ShowEntriesForKey()
{
    // Taken before hiding, since hiding the focused entry moves the focus elsewhere.
    QWidget* focusedBefore = focusWidget();
    showEntriesForKey();
    keepFocusOnEntries(focusedBefore);
}

void TForm6::showEntriesForKey()
{
    if (CurrentKey.isEmpty()) {
        Image6->hide();
        Image4->hide();
        Image9->hide();
        Image8->hide();
        Image7->hide();
    } else {
        Image6->show();
        Image4->show();
        Image9->show();
        // Image6 and Image9 are both shown here; the state check then hides the one that does not
        // fit.
        ShowEntriesForState();
    }
}

void TForm6::ShowEntriesForState()
{
    QWidget* focusedBefore = focusWidget();
    showEntriesForState();
    keepFocusOnEntries(focusedBefore);
}

void TForm6::showEntriesForState()
{
    // A state other than "1" or "2" changes nothing, so the entries keep whatever visibility they
    // had before.
    if (CurrentState == QLatin1String("1")) {
        Image6->show();
        Image9->hide();
        Image8->hide();
        Image7->hide();
    } else if (CurrentState == QLatin1String("2")) {
        Image6->hide();
        Image9->show();
        Image8->show();
        Image7->show();
    }
}

void TForm6::HideSurveyEntries()
{
    QWidget* focusedBefore = focusWidget();
    Image4->hide();
    Image9->hide();
    Image8->hide();
    Image7->hide();
    Image6->hide();
    keepFocusOnEntries(focusedBefore);
}

void TForm6::openGuarded(const std::function<QWidget*()>& makeScreen)
{
    if (!currentSurveyStillThere()) {
        // Deleted elsewhere since the menu was shown: nothing to open.
        HideSurveyEntries();
        return;
    }
    // A null screen opens nothing.
    if (QWidget* screen = makeScreen())
        ui::openScreen(this, screen);
}

void TForm6::Image1Click() { ui::closeScreen(this); }
void TForm6::Button1Click() { ui::closeScreen(this); }

// Creating, selecting and deleting need no current survey, so these open without the guard.
void TForm6::Image2Click() { ui::openScreen(this, new TForm7); }
void TForm6::Image3Click() { ui::openScreen(this, new TForm12); }
void TForm6::Image5Click() { ui::openScreen(this, new TForm14); }

void TForm6::Image4Click()
{
    openGuarded([] { return new TForm13; });
}

void TForm6::Image6Click()
{
    openGuarded([] { return new TForm8; });
}

void TForm6::Image8Click()
{
    openGuarded([] { return new TForm20; });
}

void TForm6::Image7Click()
{
    openGuarded([] { return new TForm55; });
}

void TForm6::Image9Click()
{
    if (!currentSurveyStillThere()) {
        HideSurveyEntries();
        return;
    }

    enum class Outcome { Reopened, Answered, AlreadyOpen, Vanished, CountFailed, UpdateFailed };
    // Starts as CountFailed, so an exception before any decision reports a failed count.
    Outcome outcome = Outcome::CountFailed;
    store::DbError failure(QString{});
    try {
        store::Operation op(ADOConnection1);
        // The checks and the update go together, so that neither an
        // interview recorded nor a re-enabling done on another computer can
        // slip in between them.
        op.beginImmediate(CurrentKey);
        // Read inside the immediate transaction, so the stage and the later update see the same
        // file.
        const questionnaire::Stage stage = questionnaire::SurveyStage(op, ADOCommand1, CurrentKey);
        if (stage == questionnaire::Stage::Gone) {
            outcome = Outcome::Vanished;
        } else if (stage == questionnaire::Stage::Editable) {
            outcome = Outcome::AlreadyOpen;
        } else if (stage == questionnaire::Stage::Other) {
            // An unknown stage is thrown so that it ends up reported as a count failure.
            throw store::DbError(QStringLiteral("The survey's questionnaire is in an unknown state."));
        } else {
            op.open(ADOQuery1, QString::fromUtf8(sql::SumSelections), {CurrentKey});
            // A survey without any proposed answer sums to NULL: nobody can
            // have answered it, so it counts as no interview recorded.
            const QVariant total = ADOQuery1.eof() ? QVariant() : ADOQuery1.field(0);
            // A NULL or 0 total means no answers, so editing can be re-enabled; a total of 3 means
            // answered.
            const bool answered = !total.isNull() && store::toWholeNumber(total) != 0;
            ADOQuery1.close();
            // The query is closed and emptied before the update runs on the same connection.
            ADOQuery1.clearSql();
            if (answered) {
                outcome = Outcome::Answered;
            } else {
                // Set just before the write, so an exception from the update or commit is reported
                // as an update failure.
                outcome = Outcome::UpdateFailed;
                const int changed = op.execute(ADOCommand1, QString::fromUtf8(sql::ReopenQuestionnaire), {CurrentKey});
                op.commit();
                // An update that changed no row is treated as a survey that vanished.
                outcome = changed == 0 ? Outcome::Vanished : Outcome::Reopened;
            }
        }
    } catch (const store::DbError& error) {
        // The operation has closed the connection and dropped the statement.
        failure = error;
    }

    switch (outcome) {
    case Outcome::Reopened:
        // Moves the menu to state "1": the editor shows, and re-enabling, interviews and results
        // hide.
        CurrentState = QStringLiteral("1");
        ShowEntriesForState();
        break;
    case Outcome::Answered:
        ui::MessageBox::error(this, tr("Δεν επιτρέπεται η επεξεργασία του ερωτηματολογίου,\r"
                                       "διότι το ερωτηματολόγιο έχει απαντηθεί από κάποιους."));
        break;
    case Outcome::AlreadyOpen:
        // Re-enabled on another computer since this menu was shown: the
        // menu now offers what fits the questionnaire as the file has it.
        CurrentState = QStringLiteral("1");
        ShowEntriesForState();
        ui::MessageBox::error(this, tr("Το ερωτηματολόγιο είναι ήδη ανοικτό για επεξεργασία σε άλλον υπολογιστή."));
        break;
    case Outcome::Vanished:
        // Deleted elsewhere between the check and the update.
        HideSurveyEntries();
        break;
    case Outcome::CountFailed:
        ui::reportFailure(this, QStringLiteral("re-enable questionnaire editing: count"), failure,
                          tr("Παρουσιάστηκε σφάλμα."));
        break;
    case Outcome::UpdateFailed:
        // Keeps the state "2" that offered this entry; the entries are not redrawn.
        CurrentState = QStringLiteral("2");
        ui::reportFailure(this, QStringLiteral("re-enable questionnaire editing"), failure,
                          tr("Παρουσιάστηκε σφάλμα."));
        break;
    }
}

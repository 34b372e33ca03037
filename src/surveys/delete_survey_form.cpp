/*
 * Deletes stored surveys, reusing SurveyChoiceScreen's list, details and access check.
 * Button2Click asks for confirmation. It then deletes straight away when the chosen survey has the
 * current credentials, and otherwise shows the access check, where Button3Click deletes once typed
 * credentials match. DeleteSurvey hands the trimmed key to store::deleteFreeSurvey and maps each
 * outcome to SurveyUnlocked and a message. When the survey is gone, by deletion or because it had
 * already vanished, its entry leaves both the combo box and SurveyList.
 */
#include "surveys/delete_survey_form.h"

#include "store/globals.h"
#include "surveys/survey_store.h"
#include "ui/failure.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// FormCreate is called here, not in the base constructor, so its call to the virtual
// ShowSurveyDetails reaches this class's override and the count label is filled too.
TForm14::TForm14(QWidget* parent)
    : SurveyChoiceScreen(QStringLiteral("TForm14"), tr("Διαγραφή έρευνας"), tr("Διαγρα&φή"), parent)
{
    FormCreate();
}

// The count is refreshed on every change of choice, so after a removal it shows one survey fewer.
void TForm14::ShowSurveyDetails()
{
    SurveyChoiceScreen::ShowSurveyDetails();
    showCountOfEntries();
}

void TForm14::Button2Click()
{
    // The question quotes the chosen title, so the user confirms the deletion of a named survey,
    // not just the current row.
    const QString question =
        tr("Να διαγραφεί η έρευνα") + QStringLiteral("\r\r\"") + chosenSurvey().Title + QStringLiteral("\";");
    if (!ui::MessageBox::confirm(this, question))
        return;
    if (chosenHasCurrentCredentials()) {
        DeleteSurvey();
        return;
    }
    showAccessCheck();
}

void TForm14::Button3Click()
{
    if (chosenHasTypedCredentials()) {
        DeleteSurvey();
        return;
    }
    ui::MessageBox::error(this, tr("Λανθασμένο Username ή/και Password."));
}

void TForm14::DeleteSurvey()
{
    const QString title = chosenSurvey().Title;
    const QString quotedTitle = QStringLiteral("\r\r\"") + title + QStringLiteral("\"\r\r");
    store::DbError failure(QString{});
    switch (store::deleteFreeSurvey(ADOConnection1, ADOCommand1, store::trimBlanks(chosenSurvey().Key), &failure)) {
    // A lock check can fail without error text; only a non-empty text is logged, and the user is
    // always shown LockedSurveyMessage. The Locked, Busy and Failed cases return early and leave
    // the list as it was.
    case store::DeleteOutcome::Locked:
        SurveyUnlocked = 0;
        if (!failure.text().isEmpty())
            ui::logFailure(QStringLiteral("delete survey: lock check"), failure);
        ui::MessageBox::error(this, LockedSurveyMessage);
        return;
    case store::DeleteOutcome::Busy:
        SurveyUnlocked = 0;
        ui::reportFailure(this, QStringLiteral("delete survey"), failure, QString());
        return;
    case store::DeleteOutcome::Failed:
        SurveyUnlocked = 1;
        ui::reportFailure(this, QStringLiteral("delete survey"), failure,
                          tr("Παρουσιάστηκε σφάλμα.\r\rΗ έρευνα") + quotedTitle + tr("δεν έχει διαγραφεί."));
        return;
    case store::DeleteOutcome::Vanished:
        // Nothing left to delete; the list stops offering it.
        SurveyUnlocked = 0;
        ui::MessageBox::error(this, ui::vanishedSurveyMessage());
        break;
    case store::DeleteOutcome::Deleted:
        SurveyUnlocked = 1;
        Edit1->clear();
        Edit2->clear();
        ui::MessageBox::confirmationNotice(this, tr("Η έρευνα") + quotedTitle + tr("έχει διαγραφεί."));
        break;
    }

    // Entry p and element p + 1 must keep describing the same survey.
    const int removed = ChosenSurvey;
    {
        const QSignalBlocker blocker(ComboBox1);
        ComboBox1->removeItem(removed - 1);
        if (removed >= 1 && removed < SurveyList.size()) {
            SurveyList.remove(removed);
            --SurveyCount;
        }
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    }
    // The access check is hidden in every outcome that reaches this point, and the details are
    // redrawn for whichever survey is now chosen.
    GroupBox2->hide();
    ShowSurveyDetails();
    GroupBox1->show();
}

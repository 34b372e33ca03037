/*
 * Turns a failed questionnaire change into the message the user sees, choosing it by the error's
 * kind.
 */
#include "questionnaire/edit_failure.h"

#include "store/context.h"
#include "ui/failure.h"

#include <QCoreApplication>

namespace questionnaire
{

QString notOpenForEditingMessage()
{
    return QCoreApplication::translate("Questionnaire", "Το ερωτηματολόγιο δεν είναι πλέον ανοικτό για επεξεργασία.\r"
                                                        "Η αλλαγή δεν έχει πραγματοποιηθεί.");
}

void reportEditFailure(QWidget* parent, const QString& operation, const store::DbError& error, const QString& message)
{
    // Gone and Stale replace the caller's message. Every kind still goes through ui::reportFailure
    // with the operation name.
    switch (error.kind()) {
    case store::DbError::Gone:
        ui::reportFailure(parent, operation, error, ui::vanishedSurveyMessage());
        return;
    case store::DbError::Stale:
        // No longer editable: as far as the file says, finalised.
        CurrentState = QStringLiteral("2");
        ui::reportFailure(parent, operation, error, notOpenForEditingMessage());
        return;
    default:
        ui::reportFailure(parent, operation, error, message);
        return;
    }
}

} // namespace questionnaire

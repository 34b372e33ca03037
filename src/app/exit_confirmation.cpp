#include "app/exit_confirmation.h"

#include "app/termination.h"
#include "store/connection.h"
#include "store/context.h"
#include "store/statements.h"
#include "ui/failure.h"
#include "ui/message_box.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace app
{

namespace
{
// Frees the current survey's lock, if a survey is current. Leaving goes on
// whatever happens; the administrator can clear a lock left behind.
void releaseCurrentSurveyLock(store::Connection& connection, store::Command& command)
{
    if (!store::hasCurrentSurvey())
        return;
    try {
        store::Operation operation(connection);
        // The key as stored, not trimmed: it is the row's own value.
        operation.execute(command, QString::fromUtf8(sql::ReleaseSurveyLock), {CurrentKey});
    } catch (const store::DbError& error) {
        ui::logFailure(QStringLiteral("release survey lock on exit"), error);
    }
}
} // namespace

void closeProgram(QWidget* parent, QCloseEvent* event, store::Connection& connection, store::Command& command)
{
    if (!ui::MessageBox::confirm(parent, QCoreApplication::translate("ExitConfirmation", "Έξοδος;"))) {
        event->ignore();
        return;
    }
    releaseCurrentSurveyLock(connection, command);
    event->accept();
    terminateApplication();
}

} // namespace app

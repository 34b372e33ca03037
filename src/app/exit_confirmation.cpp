#include "app/exit_confirmation.h"

#include "store/connection.h"
#include "store/context.h"
#include "store/statements.h"
#include "ui/failure.h"
#include "ui/message_box.h"

#include <QCoreApplication>

namespace app
{

void releaseCurrentSurveyLock(store::Connection& connection, store::Command& command)
{
    if (!store::hasCurrentSurvey())
        return;
    try {
        store::Operation operation(connection);
        // The key as stored, not trimmed: it is the row's own value.
        operation.execute(command, QString::fromUtf8(sql::ReleaseSurveyLock), {CurrentKey});
    } catch (const store::DbError& error) {
        // Leaving goes on; the administrator can clear a lock left behind.
        ui::logFailure(QStringLiteral("release survey lock on exit"), error);
    }
}

bool confirmExit(QWidget* parent, store::Connection& connection, store::Command& command)
{
    if (!ui::MessageBox::confirm(parent, QCoreApplication::translate("ExitConfirmation", "Έξοδος;")))
        return false;
    releaseCurrentSurveyLock(connection, command);
    return true;
}

} // namespace app

#include "surveys/survey_store.h"

#include "store/statements.h"
#include "store/text.h"

#include <functional>

namespace store
{

namespace
{

std::function<void()>& lockDecisionPause()
{
    static std::function<void()> pause;
    return pause;
}

enum class Check { Free, Locked, Vanished };

// Opens the operation, takes the write lock and reads the survey's lock.
// Throws DbError when the check cannot be made; callers count that as
// locked, as a survey that cannot be checked must not be taken or deleted.
Check beginOnFreeSurvey(Operation& operation, Command& command, const QString& key)
{
    operation.beginImmediate(key);
    if (operation.wholeNumber(command, QString::fromUtf8(sql::CountSurveysByKey), {key}) == 0)
        return Check::Vanished;
    const bool free = !operation.truth(command, QString::fromUtf8(sql::SelectSurveyLockState), {key});
    if (lockDecisionPause())
        lockDecisionPause()();
    return free ? Check::Free : Check::Locked;
}

void keep(DbError* failure, const DbError& error)
{
    if (failure)
        *failure = error;
}

// The decision both taking and deleting make: the lock check and the write
// in one transaction. A check that cannot be made counts as locked; a write
// that fails leaves everything as it was.
template <class Outcome>
Outcome decide(Connection& connection, Command& command, const QString& key, DbError* failure, Outcome done,
               const std::function<void(Operation&)>& write)
{
    bool checked = false;
    try {
        Operation operation(connection);
        switch (beginOnFreeSurvey(operation, command, key)) {
        case Check::Vanished:
            return Outcome::Vanished;
        case Check::Locked:
            return Outcome::Locked;
        case Check::Free:
            break;
        }
        checked = true;
        write(operation);
        operation.commit();
    } catch (const DbError& error) {
        keep(failure, error);
        if (error.isBusy())
            return Outcome::Busy;
        return checked ? Outcome::Failed : Outcome::Locked;
    }
    return done;
}

} // namespace

TakeOutcome takeSurvey(Connection& connection, Command& command, const QString& chosenKey, const QString& previousKey,
                       DbError* failure)
{
    return decide(connection, command, chosenKey, failure, TakeOutcome::Taken, [&](Operation& operation) {
        if (!trimBlanks(previousKey).isEmpty())
            operation.execute(command, QString::fromUtf8(sql::ReleaseSurveyLock), {previousKey});
        // Changes no row for a finalised questionnaire, which nobody edits.
        operation.execute(command, QString::fromUtf8(sql::LockEditableSurvey), {chosenKey});
    });
}

DeleteOutcome deleteFreeSurvey(Connection& connection, Command& command, const QString& key, DbError* failure)
{
    return decide(connection, command, key, failure, DeleteOutcome::Deleted, [&](Operation& operation) {
        operation.execute(command, QString::fromUtf8(sql::DeleteSurvey), {key});
    });
}

void setLockDecisionPause(std::function<void()> pause) { lockDecisionPause() = std::move(pause); }

} // namespace store

#include "surveys/survey_store.h"

#include "store/statements.h"

#include <memory>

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
    operation.beginImmediate();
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

} // namespace

TakeOutcome takeSurvey(Connection& connection, Command& command, const QString& chosenKey, const QString& previousKey,
                       DbError* failure)
{
    std::unique_ptr<Operation> operation;
    try {
        operation = std::make_unique<Operation>(connection);
        switch (beginOnFreeSurvey(*operation, command, chosenKey)) {
        case Check::Vanished:
            return TakeOutcome::Vanished;
        case Check::Locked:
            return TakeOutcome::Locked;
        case Check::Free:
            break;
        }
    } catch (const DbError& error) {
        keep(failure, error);
        return error.isBusy() ? TakeOutcome::Busy : TakeOutcome::Locked;
    }
    try {
        if (!previousKey.trimmed().isEmpty())
            operation->execute(command, QString::fromUtf8(sql::ReleaseSurveyLock), {previousKey});
        // Changes no row for a finalised questionnaire, which nobody edits.
        operation->execute(command, QString::fromUtf8(sql::LockEditableSurvey), {chosenKey});
        operation->commit();
    } catch (const DbError& error) {
        // The operation's end rolls back: the previous lock stays and the
        // chosen survey stays free.
        keep(failure, error);
        return error.isBusy() ? TakeOutcome::Busy : TakeOutcome::Failed;
    }
    return TakeOutcome::Taken;
}

DeleteOutcome deleteFreeSurvey(Connection& connection, Command& command, const QString& key, DbError* failure)
{
    std::unique_ptr<Operation> operation;
    try {
        operation = std::make_unique<Operation>(connection);
        switch (beginOnFreeSurvey(*operation, command, key)) {
        case Check::Vanished:
            return DeleteOutcome::Vanished;
        case Check::Locked:
            return DeleteOutcome::Locked;
        case Check::Free:
            break;
        }
    } catch (const DbError& error) {
        keep(failure, error);
        return error.isBusy() ? DeleteOutcome::Busy : DeleteOutcome::Locked;
    }
    try {
        operation->execute(command, QString::fromUtf8(sql::DeleteSurvey), {key});
        operation->commit();
    } catch (const DbError& error) {
        keep(failure, error);
        return error.isBusy() ? DeleteOutcome::Busy : DeleteOutcome::Failed;
    }
    return DeleteOutcome::Deleted;
}

void setLockDecisionPause(std::function<void()> pause) { lockDecisionPause() = std::move(pause); }

} // namespace store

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

// Opens the operation, takes the write lock and reads the survey's lock.
// True when the survey exists and is free; any failure counts as locked, as
// a survey that cannot be checked must not be taken or deleted.
bool beginOnFreeSurvey(Operation& operation, Command& command, const QString& key)
{
    operation.beginImmediate();
    const bool free = !operation.truth(command, QString::fromUtf8(sql::SelectSurveyLockState), {key});
    if (lockDecisionPause())
        lockDecisionPause()();
    return free;
}

} // namespace

TakeOutcome takeSurvey(Connection& connection, Command& command, const QString& chosenKey, const QString& previousKey)
{
    std::unique_ptr<Operation> operation;
    try {
        operation = std::make_unique<Operation>(connection);
        if (!beginOnFreeSurvey(*operation, command, chosenKey))
            return TakeOutcome::Locked;
    } catch (const DbError&) {
        return TakeOutcome::Locked;
    }
    try {
        if (!previousKey.trimmed().isEmpty())
            operation->execute(command, QString::fromUtf8(sql::ReleaseSurveyLock), {previousKey});
        // Changes no row for a finalised questionnaire, which nobody edits.
        operation->execute(command, QString::fromUtf8(sql::LockEditableSurvey), {chosenKey});
        operation->commit();
    } catch (const DbError&) {
        // The operation's end rolls back: the previous lock stays and the
        // chosen survey stays free.
        return TakeOutcome::Failed;
    }
    return TakeOutcome::Taken;
}

DeleteOutcome deleteFreeSurvey(Connection& connection, Command& command, const QString& key)
{
    std::unique_ptr<Operation> operation;
    try {
        operation = std::make_unique<Operation>(connection);
        if (!beginOnFreeSurvey(*operation, command, key))
            return DeleteOutcome::Locked;
    } catch (const DbError&) {
        return DeleteOutcome::Locked;
    }
    try {
        operation->execute(command, QString::fromUtf8(sql::DeleteSurvey), {key});
        operation->commit();
    } catch (const DbError&) {
        return DeleteOutcome::Failed;
    }
    return DeleteOutcome::Deleted;
}

void setLockDecisionPause(std::function<void()> pause) { lockDecisionPause() = std::move(pause); }


} // namespace store

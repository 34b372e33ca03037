#pragma once

#include "store/connection.h"
#include "store/text.h"

#include <QString>

#include <functional>

// Taking and deleting a survey while other computers work on the same file.
// Each decision reads LOCKSTATE and acts on it inside one transaction that
// holds the write lock from the start, so no other computer can lock or
// take the survey between the check and the change.
namespace store
{

enum class TakeOutcome {
    Taken,    // the survey is ours: the previous survey's lock released, this one locked if editable
    Locked,   // locked by someone, or the check itself failed; nothing changed
    Vanished, // deleted on another computer since the list was read; nothing changed
    Busy,     // the file stayed busy on another computer for the whole wait; nothing changed
    Failed,   // the check passed but the change could not be made; nothing changed
};

enum class DeleteOutcome {
    Deleted,  // the row is gone
    Locked,   // locked by someone, or the check failed; nothing changed
    Vanished, // deleted already on another computer
    Busy,     // the file stayed busy on another computer for the whole wait; nothing changed
    Failed,   // the check passed but the delete failed; nothing changed
};

// Checks the chosen survey's lock and, when it is free, releases the lock of
// previousKey (when it names a survey) and locks the chosen survey if its
// questionnaire is editable. Uses ConnectionString; never throws.
// failure, when given, receives the engine's error of an outcome other than
// Taken, Locked-by-someone and Vanished.
TakeOutcome takeSurvey(Connection& connection, Command& command, const QString& chosenKey, const QString& previousKey,
                       DbError* failure = nullptr);

// Checks the survey's lock and deletes its row only while it is free.
// Uses ConnectionString; never throws.
DeleteOutcome deleteFreeSurvey(Connection& connection, Command& command, const QString& key,
                               DbError* failure = nullptr);

// Test seam: runs inside each decision after the lock has been read and
// before anything is written, so that a test can hold the decision open
// while another process goes for the same survey. Empty by default.
void setLockDecisionPause(std::function<void()> pause);

} // namespace store

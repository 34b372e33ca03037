#pragma once

#include "store/connection.h"
#include "store/text.h"

#include <QString>

// The administrator password as stored in the PASSWORD table: the rules its
// screens share and the statements that touch it. No widgets here, so that a
// plain program can run the same save as the first-run screen.
namespace admin {

inline constexpr int kMinimumPasswordLength = 8;
inline constexpr int kMaximumPasswordLength = 30;

enum class FirstSave {
    Saved,
    // Another computer stored a password first; nothing was written.
    AlreadySet,
};

// Stores the first administrator password on an open operation, but only
// while the table is still empty. The write lock is taken before the count,
// so two computers saving at the same moment on one shared file cannot both
// see an empty table. Throws store::DbError; the operation then rolls back.
FirstSave saveFirstAdminPassword(store::Operation& operation, store::Command& command, const QString& password);

// The stored password, untrimmed. A table without a row is a failure.
QString readAdminPassword(store::Operation& operation, store::Command& command);

// Sets the stored password; returns the number of rows changed.
int changeAdminPassword(store::Operation& operation, store::Command& command, const QString& password);

} // namespace admin

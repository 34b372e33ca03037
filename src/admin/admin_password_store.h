#pragma once

#include "store/connection.h"
#include "store/text.h"

#include <QString>

// The administrator password as stored in the PASSWORD table: the rules its
// screens share and the statements that touch it. No widgets here, so that a
// plain program can run the same save as the first-run screen.
namespace admin
{

inline constexpr int kMinimumPasswordLength = 8;
inline constexpr int kMaximumPasswordLength = 30;

enum class FirstSave {
    Saved,
    // Another computer stored a password first; nothing was written.
    AlreadySet,
};

// Stores the first administrator password (as its digest) on an open operation, but only
// while the table is still empty. The write lock is taken before the count,
// so two computers saving at the same moment on one shared file cannot both
// see an empty table. Throws store::DbError; the operation then rolls back.
FirstSave saveFirstAdminPassword(store::Operation& operation, store::Command& command, const QString& password);

// The administrator password is kept as a salted PBKDF2-SHA-256 digest,
// "pbkdf2-sha256$<iterations>$<salt>$<digest>" (both in base64), so that
// whoever can read the shared folder cannot read the password. A file from
// before holds the password itself; it is still accepted, and converted at
// the next successful check.
QString digestAdminPassword(const QString& password);
bool isAdminPasswordDigest(const QString& stored);
// Whether typed (already trimmed) is the password that stored keeps.
bool adminPasswordMatches(const QString& stored, const QString& typed);

// The stored value (a digest, or an old plain password), untrimmed. A table
// without a row is a failure.
QString readAdminPassword(store::Operation& operation, store::Command& command);

// Replaces the plain value `stored`, as read, by the digest of password;
// changes nothing when the row holds anything else by now.
int convertAdminPassword(store::Operation& operation, store::Command& command, const QString& stored,
                         const QString& password);

// Sets the stored password (stored as its digest); returns the number of
// rows changed.
int changeAdminPassword(store::Operation& operation, store::Command& command, const QString& password);

} // namespace admin

#pragma once

#include <QString>

struct sqlite3;

namespace store {

// Marks a file as ours ("POLV"); a SQLite file of another program does not
// carry it and is refused like a file that is not a database.
inline constexpr int kApplicationId = 0x504F4C56;
// 1: surveys, questionnaires and counts; 2: every interview kept as a
// record beside its counts.
inline constexpr int kSchemaVersion = 2;

// Writes an empty database with the program's tables at path. Refuses to
// touch an existing file. Returns false and sets error on failure.
bool createDatabase(const QString& path, QString* error);

// True when the file open on db holds the tables of schema `version` in
// their own shape (columns, keys, cascades), not views or look-alikes under
// their names; otherwise false with the reason in why.
bool hasOurTables(sqlite3* db, int version, QString* why);

// Brings a version-1 file to the current version in one write transaction
// (the file is left as it was when anything fails); a file another
// computer upgraded meanwhile is left alone. Returns SQLITE_OK, or the
// engine's error code with its reason in why.
int upgradeSchema(sqlite3* db, QString* why);

} // namespace store

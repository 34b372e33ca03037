#pragma once

#include <QString>

struct sqlite3;

namespace store {

// Marks a file as ours ("POLV"); a SQLite file of another program does not
// carry it and is refused like a file that is not a database.
inline constexpr int kApplicationId = 0x504F4C56;
inline constexpr int kSchemaVersion = 1;

// Writes an empty database with the program's tables at path. Refuses to
// touch an existing file. Returns false and sets error on failure.
bool createDatabase(const QString& path, QString* error);

// True when the file open on db holds this program's tables in their own
// shape (columns, keys, cascades), not views or look-alikes under their
// names; otherwise false with the reason in why.
bool hasOurTables(sqlite3* db, QString* why);

} // namespace store

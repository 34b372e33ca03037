#pragma once

#include <QString>

namespace store {

// Marks a file as ours ("POLV"); a SQLite file of another program does not
// carry it and is refused like a file that is not a database.
inline constexpr int kApplicationId = 0x504F4C56;
inline constexpr int kSchemaVersion = 1;

// Writes an empty database with the program's tables at path. Refuses to
// touch an existing file. Returns false and sets error on failure.
bool createDatabase(const QString& path, QString* error);

} // namespace store

#pragma once

#include <QString>

// Process-wide state of one run. Names follow the program's established
// vocabulary so that every screen reads the same globals.

// Built once at start-up; every screen's connection is given this text.
extern QString ConnectionString;
// Set when the main window is created.
extern QString DatabasePassword;
extern QString StartDirectory;
extern QString LockedSurveyMessage;
// 0 = this computer only, 1 = network folder, 2 = database server.
extern unsigned char NetworkMode;
// 3 = start-up running or failed; otherwise the count of administrator
// password rows, or 4 while the first-run password screen is open unsaved.
extern unsigned char AdminState;

namespace store {

// The database password that belongs in the connection string.
inline constexpr char kDatabasePassword[] = "rk407tqm";

// Text shown when a chosen survey is being edited on another computer.
QString lockedSurveyMessageText();

// The two forms of the connection string: the local data.mdb of the start
// folder, and a data.mdb chosen on a shared folder.
QString localConnectionString(const QString& startDirectory, const QString& databasePassword);
QString networkConnectionString(const QString& databasePath, const QString& databasePassword);
// A database on a PostgreSQL server, named as libpq names it: a URI
// (postgresql://host:port/database?user=…) or key=value text.
QString serverConnectionString(const QString& server);

} // namespace store

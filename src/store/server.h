#pragma once

// The database server engine (PostgreSQL through Qt's QPSQL driver): what
// differs from the file. Screens never see it; Connection, Command, Query
// and Operation call it when the connection string names a server.

#include "store/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class QSqlError;

namespace store::server
{

// The provider of a server's connection string.
inline constexpr char kProvider[] = "PostgreSQL";

// One of the program's statements as the server's dialect says it: names
// in square brackets lose them, a derived table gets the alias the server
// requires, and SQLite's functions take their server names. The result is
// kept, so each statement is translated once per run.
QString translate(const QString& statement);

// The statement with each '?' outside quotes replaced by its parameter as
// a literal quoted by the server's own rules (libpq), so that one round
// trip runs it. Throws DbError when a value cannot be quoted.
QString withLiterals(QSqlDatabase& db, const QString& statement, const QStringList& parameters);

// A physical connection from this thread's pool, opened (and its database
// checked) when none is idle. Throws DbError with the reason: Unreachable,
// Denied, Missing, NotOurs, Newer or Other.
QSqlDatabase borrow(const QString& target);
// Hands it back; one that failed on its way is closed instead.
void giveBack(QSqlDatabase& db);
// Closes every idle pooled connection of this thread (tests dropping a
// database, the end of the program).
void closeIdle();

// The failure of a statement, by the server's SQLSTATE; marks the
// connection for closing when it was lost.
DbError errorOf(QSqlDatabase& db, const QSqlError& error);

// Runs one statement without parameters; throws DbError.
void run(QSqlDatabase& db, const QString& statement);
// The same for a statement that may wait for another computer's lock: the
// wait is signalled as the file's busy wait is, so that the window says
// what it waits for.
void runWaiting(QSqlDatabase& db, const QString& statement);
// Runs the statements (each complete, values in place) in one round trip,
// in order, and gives the rows each changed; the first failure stops the
// rest and is thrown once the server has answered.
QVector<int> runEach(QSqlDatabase& db, const QStringList& statements);
// One statement (translated) run once per list of parameters as a single
// statement, where its shape allows: an INSERT of one row of parameters
// becomes one INSERT of all the rows, and an UPDATE whose parameters are
// all "column=?" conditions becomes one UPDATE of every row they name
// (the lists must name distinct rows: the caller's rows are distinct).
// Returns false, running nothing, for another shape.
bool runAsOne(QSqlDatabase& db, const QString& statement, const QVector<QStringList>& parameterRows,
              QVector<int>* changed);

// Creates the program's tables in an empty database (or schema) named by
// target; refuses one that already holds tables. False with the reason.
bool createDatabase(const QString& target, QString* error);

} // namespace store::server

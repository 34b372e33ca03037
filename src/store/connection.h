#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>

class QSqlQuery;
struct sqlite3;

namespace store
{

// A failure of one piece of database work. It carries the engine's text for
// diagnostics; screens decide which message the user sees.
class DbError : public std::runtime_error
{
public:
    // What went wrong, as far as a screen needs to tell it apart.
    enum Kind {
        Other,
        Busy,        // another computer held the file for the whole wait
        ReadOnly,    // the file or its folder cannot be written
        DiskFull,    // no room left for the file or its journal
        Missing,     // the file cannot be opened
        NotOurs,     // not a database of this program
        Newer,       // made by a newer version of the program
        BrokenText,  // a value holds half a character
        Gone,        // the survey the screen works on no longer exists
        Stale,       // another computer changed what the screen read (the
                     // survey's state or its questionnaire); reopen it
        Unreachable, // the database server cannot be reached, or the
                     // connection to it was lost (the next operation
                     // connects anew)
        Denied,      // the server refused the user name or password
        Damaged,     // the file's pages are damaged (a disk fault, a copy
                     // cut short, a share that let two computers write)
    };
    explicit DbError(const QString& text, Kind kind = Other);
    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }
    bool isBusy() const { return m_kind == Busy; }

private:
    QString m_text;
    Kind m_kind;
};

// How long a statement waits for a file held by another computer before it
// fails as busy (60 s unless a test shortens it).
void setBusyTimeout(int milliseconds);
int busyTimeout();
// Called on the interface thread while a statement waits for the file:
// waiting true at the start and at every step of the wait (the observer may
// repaint the window meanwhile), false once the statement goes on or gives
// up. The screens' layer sets it; without one the wait is silent.
void setBusyObserver(std::function<void(bool waiting)> observer);
// Tells the observer that a statement is waiting (for engines that wait
// outside the file's busy handler); the wait's end is told as for the file.
void signalWaiting();
// Tells the observer that the wait is over, if one was told.
void endWaiting();

// Gives a connection opened by other means the program's comparison of
// texts (NOCASE: Greek-aware, case- and accent-blind), so that a tool or a
// test reading the file sorts and compares titles as the program does.
void installTextCollation(sqlite3* db);

// A connection of the engine's own on a file, for work beside the
// statements (copies, checks, lock probes): the same defences, busy wait
// and text collation as the program's connections, and no check of the
// file's mark. flags are sqlite3_open_v2's; vfs nullptr is the default.
// Throws DbError; the caller closes it with sqlite3_close_v2.
sqlite3* openFileHandle(const QString& path, int flags, const char* vfs = nullptr);
// The schema version of the file open on db; throws DbError NotOurs for a
// file without the program's mark, Newer for one of a newer version.
int checkFileMark(sqlite3* db);
// The failure last reported on db, as a DbError of the matching kind.
DbError fileError(sqlite3* db);
// The system's reason beats the engine's "unable to open": a folder that
// may not be written or a full disk (errno) is told as such.
DbError withSystemReason(const DbError& error, int systemError);
// For a handle that needs the file's lock for one moment while a writer
// holds it for all but the gaps between its commits: its wait steps in
// quarter-milliseconds, where the usual 20 ms steps could go on missing
// every gap. The wait is as long, and as visible, as any other.
void waitEagerly(sqlite3* db);
DbError::Kind kindOfFileCode(int code);

// What the connection string says, read once per open.
struct ConnectionTarget {
    QString provider;
    QString filePath; // the Data Source part: a local path, or for a server
                      // a libpq connection URI or key=value text
    bool onServer() const;
};
ConnectionTarget parseConnectionString(const QString& connectionString);

// The password for the database server, kept in this process only: it is
// never put in the connection string, settings or any file. Empty leaves
// libpq to its own ways (password file, service file, PGPASSWORD).
void setServerPassword(const QString& password);

class Command;
class Query;

// One screen's connection to data.mdb. Each instance has its own Qt
// connection name, so screens never share a handle. It is open only inside
// an Operation.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text) { m_connectionString = text; }
    QString connectionString() const { return m_connectionString; }

    // Opens the file named by the connection string and prepares the
    // connection; throws DbError when the file is missing, is not a database
    // or is not one of ours.
    void open();
    // Safe when already closed. Closes the queries of this connection and
    // clears the parameters of its commands and queries.
    void close();
    bool isOpen() const;

    // The engine's connection while open: the file's own, or one lent by
    // the server's pool for the length of the operation.
    QSqlDatabase& database() { return m_onServer ? m_server : m_db; }
    QString name() const { return m_name; }
    bool onServer() const { return m_onServer; }

private:
    friend class Command;
    friend class Query;
    QString m_name;
    QString m_connectionString;
    QSqlDatabase m_db;
    QSqlDatabase m_server;
    bool m_onServer = false;
    QVector<Command*> m_commands;
    QVector<Query*> m_queries;
};

// A statement with positional '?' parameters, every value bound as text.
class Command
{
public:
    explicit Command(Connection& connection);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Creates one empty parameter per '?' marker outside quotes.
    void setCommandText(const QString& text);
    QString commandText() const { return m_text; }
    int parameterCount() const { return m_parameters.size(); }
    void setParameter(int index, const QString& value);
    QStringList parameters() const { return m_parameters; }
    void clearParameters() { m_parameters.clear(); }

    // Runs the statement; returns the number of rows changed. The parameters
    // are cleared whether it succeeds or not. Running the same text again
    // while the connection stays open reuses the prepared statement.
    int execute();
    // Runs a single-value statement and returns field 0 of the first row.
    // No row, or a NULL value, is a failure.
    QVariant executeScalar();

private:
    friend class Connection;
    Connection& m_connection;
    QString m_text;
    QStringList m_parameters;
    // The last statement execute() prepared; dropped when the connection closes.
    std::unique_ptr<QSqlQuery> m_prepared;
    QString m_preparedText;
};

// A row-set statement. Opening reads the whole result into memory, so that
// the record count and client-side sorting are available and the file is
// not held between user actions.
class Query
{
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void clearSql();
    void setSql(const QString& text); // clears, then adds the one statement
    QString sql() const { return m_text; }
    int parameterCount() const { return m_parameters.size(); }
    void setParameter(int index, const QString& value);
    void clearParameters() { m_parameters.clear(); }

    void open();
    void close();
    bool isOpen() const { return m_open; }
    bool eof() const { return !m_open || m_row >= m_rows.size(); }
    void next();
    void first() { m_row = 0; }
    int recordCount() const { return m_open ? m_rows.size() : 0; }
    int fieldCount() const { return m_fieldNames.size(); }
    QString fieldName(int index) const { return m_fieldNames.value(index); }
    // Fields of the current row by position. A NULL read as text or number
    // is a failure.
    QVariant field(int index) const;
    QString fieldText(int index) const;
    qint64 fieldInt(int index) const;
    // Stable client-side sort of the open result by one column.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder);

private:
    friend class Connection;
    Connection& m_connection;
    QString m_text;
    QStringList m_parameters;
    QStringList m_fieldNames;
    QVector<QVector<QVariant>> m_rows;
    int m_row = 0;
    bool m_open = false;
};

// Conversions of values read from the store; each throws DbError on NULL or
// on a value of the wrong kind.
qint64 toWholeNumber(const QVariant& value);
QString toText(const QVariant& value);
bool toTruth(const QVariant& value);

// One piece of database work: closes the connection, gives it the global
// connection string, opens it; on leaving scope, by return or by exception,
// rolls back an unfinished transaction and closes the connection, which also
// clears parameters and closes queries.
class Operation
{
public:
    explicit Operation(Connection& connection);
    Operation(Connection& connection, const QString& connectionString);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    int execute(Command& command, const QString& statement, const QStringList& parameters = {});
    // Runs one statement once for each list of parameters, in order, and
    // gives the rows each run changed. A server gets them all in one round
    // trip; the first failure is thrown.
    QVector<int> executeEach(Command& command, const QString& statement, const QVector<QStringList>& parameterRows);
    qint64 wholeNumber(Command& command, const QString& statement, const QStringList& parameters = {});
    QString text(Command& command, const QString& statement, const QStringList& parameters = {});
    bool truth(Command& command, const QString& statement, const QStringList& parameters = {});
    void open(Query& query, const QString& statement, const QStringList& parameters = {});
    // A digest of every row the statements return, values and kinds alike,
    // in their order; each statement gets the same parameters. Two readings
    // give the same digest only when they returned the same rows.
    QByteArray digest(const QStringList& statements, const QStringList& parameters = {});

    // Takes the write lock at once, so that a read followed by a write cannot
    // be overtaken by another computer between the two. On a file the lock
    // is the whole file's; on a server this form holds one lock of the whole
    // database (for work that spans surveys: a new survey's title, the
    // administrator's password).
    void beginImmediate();
    // The same for work on one survey. On a server only that survey's row
    // is held, so that work on other surveys goes on meanwhile; its
    // interviews wait until this commits.
    void beginImmediate(const QString& surveyKey);
    // For storing one interview: on a file the whole file's write lock; on
    // a server a shared hold on the survey's row (it cannot change state, be
    // edited or go meanwhile, while other interviews of it go on side by
    // side and meet only at the counts).
    void beginInterview(const QString& surveyKey);
    // Makes the following reads see one state of the file: other computers
    // may still read meanwhile, and their writes wait until commit.
    void beginRead();
    void commit();

private:
    void runPlain(const char* statement);
    void beginOnServer(const QString& lockStatement, const QStringList& parameters);
    Connection& m_connection;
    bool m_inTransaction = false;
};

} // namespace store

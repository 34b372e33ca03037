#include "store/connection.h"

#include "store/globals.h"
#include "store/schema.h"
#include "store/server.h"
#include "store/text.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace store
{

// The text is kept twice: as the UTF-8 message of std::runtime_error for what(), and as the
// QString handed back by text().
DbError::DbError(const QString& text, Kind kind) : std::runtime_error(text.toStdString()), m_text(text), m_kind(kind) {}

namespace
{

constexpr char kJetProvider[] = "Microsoft.Jet.OLEDB.4.0";
// The longest value (or row) a statement may read or write.
constexpr int kMaxValueBytes = 1 << 20;

// Only one instance exists, shared by all handles. timeoutMs defaults to one minute; waiting makes
// endWaiting report the end just once; clock measures a wait from its first busy callback.
struct BusyState {
    int timeoutMs = 60000;
    std::function<void(bool)> observer;
    bool waiting = false;
    QElapsedTimer clock;
};

// A function-local static, built on first use, so the state exists before any handle calls the
// busy handler.
BusyState& busy()
{
    static BusyState state;
    return state;
}

// Waits in short steps instead of one long sleep inside the engine, so that
// the window is repainted and tells the user what it waits for. An eager
// wait (any non-null argument) steps in quarter-milliseconds and tells the
// window every 64 steps.
int busyHandler(void* eager, int attempt)
{
    // Attempt 0 is a new wait by the engine; an invalid clock means endWaiting closed the previous
    // one. Either way the timing starts over.
    BusyState& b = busy();
    if (attempt == 0 || !b.clock.isValid())
        b.clock.start();
    // Returning 0 makes the engine give up and fail the statement with SQLITE_BUSY.
    if (b.clock.elapsed() >= b.timeoutMs)
        return 0;
    b.waiting = true;
    // A plain wait reports on every attempt; an eager one on attempts 0, 64, 128 and so on, about
    // every 16 ms of sleeping.
    if (b.observer && (!eager || attempt % 64 == 0))
        b.observer(true);
    if (eager) {
        ::usleep(250);
        return 1;
    }
    // The sleep is the time left, clamped to 1..20 ms: with 5 ms left it sleeps 5, with 3 s left
    // it sleeps 20 and comes back.
    const qint64 left = b.timeoutMs - b.clock.elapsed();
    sqlite3_sleep(static_cast<int>(qBound<qint64>(qint64(1), left, qint64(20))));
    return 1;
}

// Only its address matters: waitEagerly passes it as the handler's non-null argument; the value is
// never read.
int kEagerWait = 1;

// Ends the wait's signal once the statement that waited has gone on.
struct WaitScope {
    // The destructor runs on return and on exceptions alike, so the observer always hears that a
    // wait ended.
    ~WaitScope() { endWaiting(); }
};

// Masking with 0xff turns an extended code into its primary code, so for example any SQLITE_BUSY_*
// variant becomes Busy. Codes not listed fall to Other.
DbError::Kind kindOfCode(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbError::ReadOnly;
    case SQLITE_FULL:
        return DbError::DiskFull;
    case SQLITE_CANTOPEN:
        return DbError::Missing;
    case SQLITE_NOTADB:
        return DbError::NotOurs;
    case SQLITE_CORRUPT:
        return DbError::Damaged;
    default:
        return DbError::Other;
    }
}

DbError sqliteError(sqlite3* db)
{
    // Extended codes are switched on in openFileHandle; kindOfCode reduces them to the primary
    // code anyway.
    return DbError(QString::fromUtf8(sqlite3_errmsg(db)), kindOfCode(sqlite3_extended_errcode(db)));
}

// Qt's driver reports the native code as text; if it does not parse as an integer the kind is
// Other.
DbError queryError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return DbError(error.text(), ok ? kindOfCode(code) : DbError::Other);
}

// Titles compare without regard to case, Greek included, and sort in Greek
// alphabetical order; SQLite's own NOCASE folds ASCII letters only.
// Registered for UTF-8, the files' encoding: SQLite prefers a collation of
// the file's own encoding, so a UTF-16 one would leave the built-in in use.
// Accents and diaeresis do not make another title either: Greek capitals are
// normally written without them, so "ΕΡΕΥΝΑ" is "Έρευνα". The marks go
// before the comparison; letters that differ still sort as before.
QString withoutMarks(const QString& text)
{
    // Form D splits a precomposed letter into base letter plus combining mark, e.g. "έ" into "ε"
    // and an acute; removing non-spacing marks then leaves "ε".
    QString bare = text.normalized(QString::NormalizationForm_D);
    bare.removeIf([](QChar ch) { return ch.category() == QChar::Mark_NonSpacing; });
    return bare;
}

// The engine passes byte lengths, not NUL-terminated strings, hence fromUtf8 with an explicit
// length. The collator's sign (<0, 0, >0) is what the engine expects.
int greekNoCase(void* collator, int length1, const void* text1, int length2, const void* text2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(text1), length1);
    const QString b = QString::fromUtf8(static_cast<const char*>(text2), length2);
    return static_cast<QCollator*>(collator)->compare(withoutMarks(a), withoutMarks(b));
}

QCollator* greekCollator()
{
    // Built once and never deleted, so the pointer handed to every handle stays valid for the
    // whole run; installTextCollation accordingly passes no destructor.
    static QCollator* collator = [] {
        auto* c = new QCollator(QLocale(QLocale::Greek, QLocale::Greece));
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setNumericMode(false);
        c->setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

sqlite3* sqliteHandle(QSqlDatabase& db)
{
    // The QSQLITE driver wraps its handle in a QVariant named "sqlite3*"; any other driver, or no
    // driver handle, yields nullptr, which callers treat as not open.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// Counts each '?' for which quotes.quoted(ch) is false; the count sizes the parameter list in
// setCommandText and setSql.
int countMarkers(const QString& text)
{
    int count = 0;
    SqlQuotes quotes;
    for (const QChar ch : text) {
        if (!quotes.quoted(ch) && ch == QLatin1Char('?'))
            ++count;
    }
    return count;
}

// Binds by position from 0. A null QString is bound as an empty string, so a parameter never
// writes SQL NULL.
void bindAll(QSqlQuery& query, const QStringList& parameters)
{
    for (int i = 0; i < parameters.size(); ++i) {
        // Half a character would be written as bytes that are not UTF-8 and
        // read back as something else.
        if (hasBrokenCharacter(parameters.at(i)))
            throw DbError(QStringLiteral("Parameter %1 holds half a character.").arg(i + 1), DbError::BrokenText);
        query.bindValue(i, parameters.at(i).isNull() ? QString(QLatin1String("")) : parameters.at(i));
    }
}

// Runs a one-shot statement and returns the query positioned before its first row. Forward-only
// stops Qt from keeping rows already read; the wait signal ends when this returns, before the
// caller reads rows.
QSqlQuery prepared(Connection& connection, const QString& text, const QStringList& parameters)
{
    if (!connection.isOpen())
        throw DbError(QStringLiteral("The connection is not open."));
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    WaitScope wait;
    if (connection.onServer()) {
        // One round trip: the values go in as literals quoted by the server's
        // library, so nothing is prepared and then dropped.
        if (!query.exec(server::withLiterals(connection.database(), server::translate(text), parameters)))
            throw server::errorOf(connection.database(), query.lastError());
        return query;
    }
    if (!query.prepare(text))
        throw queryError(query.lastError());
    bindAll(query, parameters);
    if (!query.exec())
        throw queryError(query.lastError());
    return query;
}

} // namespace

// Replaces the built-in NOCASE on this handle, so every COLLATE NOCASE comparison it runs uses the
// Greek collator. Registration failure is thrown as the handle's error.
void installTextCollation(sqlite3* db)
{
    if (sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, greekCollator(), greekNoCase, nullptr) != SQLITE_OK)
        throw sqliteError(db);
}

namespace
{
// Called before anything reads the file, so the first read (the mark check) already waits through
// the busy handler, in its plain, non-eager form.
void guardFileHandle(sqlite3* db)
{
    // Files may come from a shared folder: refuse what a crafted file could
    // make the engine do.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_handler(db, busyHandler, nullptr);
    // No text the program stores comes near this; a larger value in a
    // hostile file fails the statement that reads it instead of exhausting
    // memory in the screens.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    installTextCollation(db);
}
} // namespace

int checkFileMark(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM pragma_application_id, pragma_user_version", -1, &statement, nullptr) !=
        SQLITE_OK)
        throw sqliteError(db);
    const int step = sqlite3_step(statement);
    const int applicationId = step == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    const int schemaVersion = step == SQLITE_ROW ? sqlite3_column_int(statement, 1) : 0;
    sqlite3_finalize(statement);
    if (step != SQLITE_ROW)
        throw sqliteError(db);
    if (applicationId != kApplicationId)
        throw DbError(QStringLiteral("The file is not a Polvena database."), DbError::NotOurs);
    // A file already changed by a newer program may hold what this one
    // would misread.
    if (schemaVersion > kSchemaVersion)
        throw DbError(QStringLiteral("The file was made by a newer version of the program."), DbError::Newer);
    if (schemaVersion < 1)
        throw DbError(QStringLiteral("The file is not a Polvena database: version %1.").arg(schemaVersion),
                      DbError::NotOurs);
    return schemaVersion;
}

// Opens a raw handle outside Qt; the caller owns it and must close it. A failed open may still
// return a handle holding the error, so the error is built from it before it is closed; only a
// null handle means no memory.
sqlite3* openFileHandle(const QString& path, int flags, const char* vfs)
{
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, vfs);
    if (opened != SQLITE_OK) {
        const DbError error = db ? withSystemReason(sqliteError(db), sqlite3_system_errno(db))
                                 : DbError(QStringLiteral("Out of memory."));
        sqlite3_close_v2(db);
        throw error;
    }
    sqlite3_extended_result_codes(db, 1);
    try {
        // A guarded handle or none: if hardening fails, the handle is closed before the error goes
        // on.
        guardFileHandle(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

// Gives code outside this file the same message-and-kind mapping used here.
DbError fileError(sqlite3* db) { return sqliteError(db); }

// Uses the OS error behind a failed open to sharpen the kind, e.g. EROFS gives ReadOnly and EDQUOT
// DiskFull; any other errno keeps the engine's kind.
DbError withSystemReason(const DbError& error, int systemError)
{
    switch (systemError) {
    case EACCES:
    case EPERM:
    case EROFS:
        return DbError(error.text(), DbError::ReadOnly);
    case ENOSPC:
    case EDQUOT:
        return DbError(error.text(), DbError::DiskFull);
    default:
        return error;
    }
}

// Replaces the plain handler installed by guardFileHandle on this handle; time-out and observer
// stay the shared ones.
void waitEagerly(sqlite3* db) { sqlite3_busy_handler(db, busyHandler, &kEagerWait); }

DbError::Kind kindOfFileCode(int code) { return kindOfCode(code); }

// Acts only while a wait is flagged, so the observer hears false once per wait. Invalidating the
// clock makes the next busy callback start timing afresh even if its attempt is not 0.
void endWaiting()
{
    BusyState& b = busy();
    if (b.waiting) {
        b.waiting = false;
        b.clock.invalidate();
        if (b.observer)
            b.observer(false);
    }
}

// Raises the flag and tells the observer without touching the clock; a later endWaiting or
// WaitScope lowers it.
void signalWaiting()
{
    BusyState& b = busy();
    b.waiting = true;
    if (b.observer)
        b.observer(true);
}

// Negative values become 0; with 0 the handler returns 0 on its first call, so a locked file fails
// at once.
void setBusyTimeout(int milliseconds) { busy().timeoutMs = qMax(0, milliseconds); }
int busyTimeout() { return busy().timeoutMs; }
void setBusyObserver(std::function<void(bool)> observer) { busy().observer = std::move(observer); }

// Keys are matched without regard to case. The provider runs to the next ';' and is trimmed.
// Example: "Provider=P;Data Source=C:\a;b\f.db;Mode=Share" gives source "C:\a;b\f.db", because
// ";Mode=" is the nearest known key after it.
ConnectionTarget parseConnectionString(const QString& connectionString)
{
    ConnectionTarget target;
    const QString providerKey = QStringLiteral("Provider=");
    const QString sourceKey = QStringLiteral("Data Source=");
    const int providerAt = connectionString.indexOf(providerKey, 0, Qt::CaseInsensitive);
    if (providerAt >= 0) {
        const int start = providerAt + providerKey.size();
        const int end = connectionString.indexOf(QLatin1Char(';'), start);
        target.provider = connectionString.mid(start, end < 0 ? -1 : end - start).trimmed();
    }
    const int sourceAt = connectionString.indexOf(sourceKey, 0, Qt::CaseInsensitive);
    if (sourceAt >= 0) {
        const int start = sourceAt + sourceKey.size();
        // A folder name may hold ';': the path runs up to the next known key.
        int end = -1;
        for (const char* next : {";Persist Security Info=", ";Jet OLEDB:", ";Mode=", ";User ID="}) {
            const int at = connectionString.indexOf(QLatin1String(next), start, Qt::CaseInsensitive);
            if (at >= 0 && (end < 0 || at < end))
                end = at;
        }
        // With no known key after it, the source stops at the first ';', so "Data Source=a;b.db"
        // gives "a".
        if (end < 0)
            end = connectionString.indexOf(QLatin1Char(';'), start);
        QString path = connectionString.mid(start, end < 0 ? -1 : end - start);
#ifndef Q_OS_WIN
        // The local form joins the folder and the file name with a backslash.
        if (!target.onServer())
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
        target.filePath = path;
    }
    return target;
}

bool ConnectionTarget::onServer() const
{
    // The server is chosen only by the provider's name; the data source then names what
    // server::borrow receives.
    return provider.compare(QLatin1String(server::kProvider), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- Connection

Connection::Connection()
{
    // Each Connection gets its own Qt connection name from an increasing counter; atomic so two
    // threads never draw the same number. The URI option lets open() pass a file: URL with a mode.
    static std::atomic<quint64> counter{0};
    m_name = QStringLiteral("polvena-%1").arg(++counter);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // No busy time-out here: open() installs a busy handler of its own.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
}

Connection::~Connection()
{
    // close() first; the member copy of the database is then dropped, because Qt removes a named
    // connection cleanly only when no QSqlDatabase still refers to it.
    close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// Which object answers depends on whether the last open() borrowed a server connection or opened
// the file.
bool Connection::isOpen() const { return m_onServer ? m_server.isValid() && m_server.isOpen() : m_db.isOpen(); }

void Connection::open()
{
    // Opening an open connection does nothing, even if the connection string has changed since;
    // Operation closes first for that reason.
    if (isOpen())
        return;
    const ConnectionTarget target = parseConnectionString(m_connectionString);
    if (target.onServer()) {
        m_server = server::borrow(target.filePath);
        m_onServer = true;
        return;
    }
    // The provider is where another engine could be chosen; this build knows
    // the file engine only.
    if (target.provider.compare(QLatin1String(kJetProvider), Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("Unknown provider: %1").arg(target.provider));
    if (target.filePath.isEmpty())
        throw DbError(QStringLiteral("The connection string names no data source."));

    // mode=rw: a missing file is an error, never a new empty database.
    QUrl url = QUrl::fromLocalFile(QFileInfo(target.filePath).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    m_db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    if (!m_db.open()) {
        const DbError error = queryError(m_db.lastError());
        m_db.close();
        throw error;
    }

    // Any failure from here on closes m_db before the error goes on, so a half-checked file is
    // never left open.
    sqlite3* db = sqliteHandle(m_db);
    try {
        if (!db)
            throw DbError(QStringLiteral("The SQLite driver gave no handle."));
        WaitScope wait;
        guardFileHandle(db);

        int version = checkFileMark(db);
        if (version < kSchemaVersion) {
            // Whoever opens an older file first brings it up to date, whole.
            // A file this computer may not write stays as it is and serves
            // what it holds.
            QString why;
            // upgradeSchema returns an engine code. Success raises the version; a read-only
            // failure is tolerated and the file is served at its old version; any other failure is
            // thrown, with Other reported as NotOurs.
            const int upgraded = upgradeSchema(db, &why);
            const DbError::Kind kind = kindOfCode(upgraded);
            if (upgraded == SQLITE_OK)
                version = kSchemaVersion;
            else if (kind != DbError::ReadOnly)
                throw DbError(QStringLiteral("The file could not be brought up to date: %1").arg(why),
                              kind == DbError::Other ? DbError::NotOurs : kind);
        }
        // Ours by its mark is not enough: a file made or changed by hand
        // may hold what the statements cannot work on.
        QString why;
        if (!hasOurTables(db, version, &why))
            throw DbError(QStringLiteral("The file is not a Polvena database: %1").arg(why), DbError::NotOurs);

        // WAL does not work on network shares; DELETE is also what the file
        // was made with, so this normally writes nothing.
        char* message = nullptr;
        // Foreign-key enforcement is a per-connection setting and is off by default in SQLite, so
        // it has to be set on every open.
        if (sqlite3_exec(db, "PRAGMA foreign_keys=ON;PRAGMA journal_mode=DELETE", nullptr, nullptr, &message) !=
            SQLITE_OK) {
            const DbError error(QString::fromUtf8(message ? message : "PRAGMA failed"),
                                kindOfCode(sqlite3_extended_errcode(db)));
            sqlite3_free(message);
            throw error;
        }
    } catch (...) {
        m_db.close();
        throw;
    }
}

// Every prepared statement and every row set of the registered Commands and Queries is dropped
// before the handle closes. They stay registered and usable: a Command prepares again on its next
// run.
void Connection::close()
{
    for (Command* command : std::as_const(m_commands)) {
        command->clearParameters();
        command->m_prepared.reset();
        command->m_preparedText.clear();
    }
    for (Query* query : std::as_const(m_queries)) {
        query->close();
        query->clearParameters();
    }
    if (m_db.isOpen())
        m_db.close();
    if (m_onServer) {
        server::giveBack(m_server);
        m_onServer = false;
    }
}

// ------------------------------------------------------------------- Command

Command::Command(Connection& connection) : m_connection(connection) { m_connection.m_commands.append(this); }

// The cached statement goes before deregistering. The Connection must outlive each Command, as
// both constructor and destructor use it.
Command::~Command()
{
    m_prepared.reset();
    m_connection.m_commands.removeOne(this);
}

// One empty string per marker, e.g. "UPDATE T SET A=? WHERE B=?" gives two; unset markers run with
// "".
void Command::setCommandText(const QString& text)
{
    m_text = text;
    m_parameters = QVector<QString>(countMarkers(text), QLatin1String("")).toList();
}

// Indexes are 0-based and must fall within the count made by setCommandText.
void Command::setParameter(int index, const QString& value)
{
    if (index < 0 || index >= m_parameters.size())
        throw DbError(QStringLiteral("Parameter %1 does not exist.").arg(index));
    m_parameters[index] = value;
}

int Command::execute()
{
    // Parameters are consumed, even when the run then fails. Afterwards the list is empty, so
    // setParameter throws until setCommandText is called again.
    const QStringList parameters = m_parameters;
    m_parameters.clear();
    if (!m_connection.isOpen())
        throw DbError(QStringLiteral("The connection is not open."));
    WaitScope wait;
    if (m_connection.onServer())
        return prepared(m_connection, m_text, parameters).numRowsAffected();
    // An interview runs one statement many times over: prepare it once.
    if (!m_prepared || m_preparedText != m_text) {
        m_prepared.reset();
        m_preparedText.clear();
        auto query = std::make_unique<QSqlQuery>(m_connection.database());
        query->setForwardOnly(true);
        if (!query->prepare(m_text))
            throw queryError(query->lastError());
        m_prepared = std::move(query);
        m_preparedText = m_text;
    }
    bindAll(*m_prepared, parameters);
    const bool ran = m_prepared->exec();
    const int changed = ran ? m_prepared->numRowsAffected() : 0;
    // Row count and error are taken before finish(), which ends the statement's run so it holds no
    // read state between calls.
    const QSqlError error = m_prepared->lastError();
    m_prepared->finish();
    if (!ran)
        throw queryError(error);
    return changed;
}

// Consumes the parameters like execute() but prepares afresh each time. Only the first column of
// the first row counts; no row or a NULL value throws, while COUNT(*) of nothing gives 0 and
// passes.
QVariant Command::executeScalar()
{
    const QStringList parameters = m_parameters;
    m_parameters.clear();
    QSqlQuery query = prepared(m_connection, m_text, parameters);
    if (!query.next())
        throw DbError(QStringLiteral("The statement returned no row."));
    const QVariant value = query.value(0);
    query.finish();
    if (value.isNull())
        throw DbError(QStringLiteral("The statement returned no value."));
    return value;
}

// --------------------------------------------------------------------- Query

Query::Query(Connection& connection) : m_connection(connection) { m_connection.m_queries.append(this); }

// The Connection must outlive each Query, for the same reason as with Command.
Query::~Query() { m_connection.m_queries.removeOne(this); }

void Query::clearSql()
{
    m_text.clear();
    m_parameters.clear();
}

void Query::setSql(const QString& text)
{
    m_text = text;
    m_parameters = QVector<QString>(countMarkers(text), QLatin1String("")).toList();
}

void Query::setParameter(int index, const QString& value)
{
    if (index < 0 || index >= m_parameters.size())
        throw DbError(QStringLiteral("Parameter %1 does not exist.").arg(index));
    m_parameters[index] = value;
}

// Reads every row into memory and keeps them only once the whole read succeeded; the close() first
// means a failed open leaves the query closed and empty. Parameters are consumed as in Command.
void Query::open()
{
    close();
    const QStringList parameters = m_parameters;
    m_parameters.clear();
    QSqlQuery query = prepared(m_connection, m_text, parameters);
    const QSqlRecord record = query.record();
    QStringList names;
    // The server gives unquoted names in small letters; the program's
    // statements write them in capitals.
    for (int i = 0; i < record.count(); ++i)
        names.append(m_connection.onServer() ? record.fieldName(i).toUpper() : record.fieldName(i));
    QVector<QVector<QVariant>> rows;
    while (query.next()) {
        QVector<QVariant> row(record.count());
        for (int i = 0; i < record.count(); ++i)
            row[i] = query.value(i);
        rows.append(std::move(row));
    }
    if (query.lastError().isValid())
        throw m_connection.onServer() ? server::errorOf(m_connection.database(), query.lastError())
                                      : queryError(query.lastError());
    m_fieldNames = names;
    m_rows = std::move(rows);
    m_row = 0;
    m_open = true;
}

void Query::close()
{
    m_open = false;
    m_rows.clear();
    m_fieldNames.clear();
    m_row = 0;
}

// Stops one past the last row; field() then throws.
void Query::next()
{
    if (m_open && m_row < m_rows.size())
        ++m_row;
}

// The row is checked before the column; each row has one entry per column of the result.
QVariant Query::field(int index) const
{
    if (eof())
        throw DbError(QStringLiteral("There is no current row."));
    const QVector<QVariant>& row = m_rows.at(m_row);
    if (index < 0 || index >= row.size())
        throw DbError(QStringLiteral("Field %1 does not exist.").arg(index));
    return row.at(index);
}

QString Query::fieldText(int index) const { return toText(field(index)); }

qint64 Query::fieldInt(int index) const { return toWholeNumber(field(index)); }

// The sort is stable, so equal keys keep their order. Values that cannot be compared, such as text
// against a number, count as neither less nor greater and keep their relative places. A bad column
// or closed query is ignored; the cursor goes back to the first row.
void Query::sort(int column, Qt::SortOrder order)
{
    if (!m_open || column < 0 || column >= m_fieldNames.size())
        return;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        const QPartialOrdering c = QVariant::compare(a.at(column), b.at(column));
        return order == Qt::AscendingOrder ? c == QPartialOrdering::Less : c == QPartialOrdering::Greater;
    });
    m_row = 0;
}

// --------------------------------------------------------------- conversions

qint64 toWholeNumber(const QVariant& value)
{
    // NULL and values that do not convert both throw: "42" gives 42, "abc" throws.
    if (value.isNull())
        throw DbError(QStringLiteral("A NULL value cannot be read as a number."));
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a whole number.").arg(value.toString()));
    return number;
}

// Only NULL is refused; any other value is turned into text by QVariant.
QString toText(const QVariant& value)
{
    if (value.isNull())
        throw DbError(QStringLiteral("A NULL value cannot be read as text."));
    return value.toString();
}

// 0 is false, any other whole number true; text that is not a number throws.
bool toTruth(const QVariant& value) { return toWholeNumber(value) != 0; }

// ----------------------------------------------------------------- Operation

Operation::Operation(Connection& connection) : Operation(connection, ::ConnectionString) {}

// Closes and reopens with this connection string, so every Operation starts on a freshly checked
// connection. An open failure leaves the constructor, and the destructor then does not run.
Operation::Operation(Connection& connection, const QString& connectionString) : m_connection(connection)
{
    m_connection.close();
    m_connection.setConnectionString(connectionString);
    m_connection.open();
}

Operation::~Operation()
{
    // Runs only for a transaction begun and not committed. The file's ROLLBACK result is ignored;
    // close() runs either way.
    if (m_inTransaction && m_connection.isOpen()) {
        if (m_connection.onServer()) {
            try {
                server::run(m_connection.database(), QStringLiteral("ROLLBACK"));
            } catch (const DbError&) {
                // A connection that cannot roll back is not lent again.
            }
        } else if (sqlite3* db = sqliteHandle(m_connection.database())) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    m_connection.close();
}

namespace
{
// setCommandText resets the list first, so values from an earlier run never carry over; more
// values than markers throws.
void bind(Command& command, const QString& statement, const QStringList& parameters)
{
    command.setCommandText(statement);
    for (int i = 0; i < parameters.size(); ++i)
        command.setParameter(i, parameters.at(i));
}
} // namespace

int Operation::execute(Command& command, const QString& statement, const QStringList& parameters)
{
    bind(command, statement, parameters);
    return command.execute();
}

// On the file each row is one execute() with the same text, reusing the cached statement, giving
// one count per row in order. On the server the rows are first tried as a single statement, then
// as one literal statement each.
QVector<int> Operation::executeEach(Command& command, const QString& statement,
                                    const QVector<QStringList>& parameterRows)
{
    QVector<int> changed;
    changed.reserve(parameterRows.size());
    if (!m_connection.onServer()) {
        for (const QStringList& parameters : parameterRows)
            changed.append(execute(command, statement, parameters));
        return changed;
    }
    if (!m_connection.isOpen())
        throw DbError(QStringLiteral("The connection is not open."));
    const QString text = server::translate(statement);
    WaitScope wait;
    // One statement for all the rows where it can be: the server plans a
    // statement at a time, and plans cost more than the rows.
    if (server::runAsOne(m_connection.database(), text, parameterRows, &changed))
        return changed;
    QStringList statements;
    statements.reserve(parameterRows.size());
    for (const QStringList& parameters : parameterRows)
        statements.append(server::withLiterals(m_connection.database(), text, parameters));
    return server::runEach(m_connection.database(), statements);
}

qint64 Operation::wholeNumber(Command& command, const QString& statement, const QStringList& parameters)
{
    bind(command, statement, parameters);
    return toWholeNumber(command.executeScalar());
}

QString Operation::text(Command& command, const QString& statement, const QStringList& parameters)
{
    bind(command, statement, parameters);
    return toText(command.executeScalar());
}

bool Operation::truth(Command& command, const QString& statement, const QStringList& parameters)
{
    return wholeNumber(command, statement, parameters) != 0;
}

void Operation::open(Query& query, const QString& statement, const QStringList& parameters)
{
    query.close();
    query.clearSql();
    query.setSql(statement);
    for (int i = 0; i < parameters.size(); ++i)
        query.setParameter(i, parameters.at(i));
    query.open();
}

// Hashes each statement's rows with BLAKE2b-256. Every value adds a 5-byte header, a kind byte and
// a 32-bit big-endian length, then its bytes; each statement ends with a 0 byte. Example on the
// file: text "ab" adds 3, 0, 0, 0, 2 then "ab".
QByteArray Operation::digest(const QStringList& statements, const QStringList& parameters)
{
    if (m_connection.onServer()) {
        QCryptographicHash hash(QCryptographicHash::Blake2b_256);
        for (const QString& statement : statements) {
            QSqlQuery query = prepared(m_connection, statement, parameters);
            const int columns = query.record().count();
            QByteArray rows;
            while (query.next()) {
                for (int c = 0; c < columns; ++c) {
                    const QVariant value = query.value(c);
                    const QByteArray bytes = value.isNull() ? QByteArray() : value.toString().toUtf8();
                    const quint32 length = quint32(bytes.size());
                    // On the server the kind is Qt's type id masked to seven bits and values are
                    // hashed as their UTF-8 text.
                    const char header[5] = {char(value.isNull() ? 0 : value.typeId() & 0x7f), char(length >> 24),
                                            char(length >> 16), char(length >> 8), char(length)};
                    rows.append(header, sizeof header);
                    rows.append(bytes);
                }
            }
            if (query.lastError().isValid())
                throw server::errorOf(m_connection.database(), query.lastError());
            rows.append('\0');
            hash.addData(rows);
        }
        return hash.result();
    }
    sqlite3* db = sqliteHandle(m_connection.database());
    if (!db)
        throw DbError(QStringLiteral("The connection is not open."));
    QVector<QByteArray> values;
    values.reserve(parameters.size());
    // The bytes are converted once, before the loop, and live until the end, which is why
    // SQLITE_STATIC may point into them.
    for (int i = 0; i < parameters.size(); ++i) {
        if (hasBrokenCharacter(parameters.at(i)))
            throw DbError(QStringLiteral("Parameter %1 holds half a character.").arg(i + 1), DbError::BrokenText);
        values.append(parameters.at(i).toUtf8());
    }
    // Straight from the engine: the rows are only hashed, so nothing is
    // converted or kept, and a questionnaire of thousands of answers costs
    // little inside a write transaction.
    WaitScope wait;
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (const QString& statement : statements) {
        const QByteArray text = statement.toUtf8();
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
            throw sqliteError(db);
        // Finalized when the loop iteration ends, on errors as well.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> prepared(raw, sqlite3_finalize);
        // Binds as many values as the statement has markers, at most as many as were given, from
        // position 1.
        for (int i = 0; i < values.size() && i < sqlite3_bind_parameter_count(raw); ++i)
            sqlite3_bind_text(raw, i + 1, values.at(i).constData(), int(values.at(i).size()), SQLITE_STATIC);
        const int columns = sqlite3_column_count(raw);
        // Gathered first and hashed in large pieces: a call per value would
        // cost more than the hashing itself.
        QByteArray rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // The kind and the length first, so that no two rows run
                // together.
                const int kind = sqlite3_column_type(raw, c);
                // The blob call returns the stored bytes without conversion, for text too; the
                // length is read after it, as SQLite's rules for column access ask.
                const void* bytes = kind == SQLITE_NULL ? nullptr : sqlite3_column_blob(raw, c);
                const quint32 length = kind == SQLITE_NULL ? 0 : quint32(sqlite3_column_bytes(raw, c));
                const char header[5] = {char(kind), char(length >> 24), char(length >> 16), char(length >> 8),
                                        char(length)};
                rows.append(header, sizeof header);
                if (length > 0)
                    rows.append(static_cast<const char*>(bytes), qsizetype(length));
            }
            // Flushed every 64 KiB, so memory stays bounded however many rows there are.
            if (rows.size() >= 65536) {
                hash.addData(rows);
                rows.clear();
            }
        }
        // Anything other than running out of rows, busy included, throws after partial hashing;
        // the digest is not returned.
        if (step != SQLITE_DONE)
            throw sqliteError(db);
        rows.append('\0');
        hash.addData(rows);
    }
    return hash.result();
}

// Runs text as is, with no parameters; on the file it may hold several statements separated by
// ';'. The engine's message is freed after it is copied.
void Operation::runPlain(const char* statement)
{
    if (m_connection.onServer()) {
        if (!m_connection.isOpen())
            throw DbError(QStringLiteral("The connection is not open."));
        server::run(m_connection.database(), QString::fromUtf8(statement));
        return;
    }
    sqlite3* db = sqliteHandle(m_connection.database());
    if (!db)
        throw DbError(QStringLiteral("The connection is not open."));
    char* message = nullptr;
    WaitScope wait;
    if (sqlite3_exec(db, statement, nullptr, nullptr, &message) != SQLITE_OK) {
        const DbError error(QString::fromUtf8(message ? message : sqlite3_errmsg(db)),
                            kindOfCode(sqlite3_extended_errcode(db)));
        sqlite3_free(message);
        throw error;
    }
}

void Operation::beginOnServer(const QString& lockStatement, const QStringList& parameters)
{
    if (!m_connection.isOpen())
        throw DbError(QStringLiteral("The connection is not open."));
    // The transaction and its lock in one round trip.
    m_inTransaction = true;
    WaitScope wait;
    server::runWaiting(m_connection.database(),
                       QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED;\n") +
                           server::withLiterals(m_connection.database(), server::translate(lockStatement), parameters));
}

void Operation::beginImmediate()
{
    if (m_connection.onServer()) {
        // A PostgreSQL advisory lock keyed by the application id and held until the transaction
        // ends, so all writers of this kind take turns.
        beginOnServer(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kApplicationId), {});
        return;
    }
    // IMMEDIATE takes the file's write lock at once, so any wait happens here rather than at the
    // first write; the flag is set only if BEGIN succeeded.
    runPlain("BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void Operation::beginImmediate(const QString& surveyKey)
{
    if (m_connection.onServer()) {
        // No row when the survey is gone: the caller's own check says so.
        beginOnServer(QStringLiteral("SELECT 1 FROM SURVEYS WHERE HASH_KEY=? FOR UPDATE"), {surveyKey});
        return;
    }
    beginImmediate();
}

void Operation::beginInterview(const QString& surveyKey)
{
    if (m_connection.onServer()) {
        // FOR KEY SHARE lets many interviews on one survey run together while blocking deletion of
        // its row or a change to its key. The file has one lock for everything, so it falls back
        // to a write transaction.
        beginOnServer(QStringLiteral("SELECT 1 FROM SURVEYS WHERE HASH_KEY=? FOR KEY SHARE"), {surveyKey});
        return;
    }
    beginImmediate();
}

void Operation::beginRead()
{
    if (m_connection.onServer()) {
        // One snapshot for all the reads, as the file's read lock gives.
        runPlain("BEGIN ISOLATION LEVEL REPEATABLE READ");
        m_inTransaction = true;
        return;
    }
    // A deferred BEGIN takes the read lock at the first read, not here.
    runPlain("BEGIN");
    m_inTransaction = true;
}

void Operation::commit()
{
    runPlain("COMMIT");
    // Cleared only after COMMIT succeeds; a failed commit leaves the flag set, so the destructor
    // rolls back.
    m_inTransaction = false;
}

} // namespace store

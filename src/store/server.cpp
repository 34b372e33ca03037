#include "store/server.h"

#include "store/schema.h"
#include "store/text.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace store
{

namespace
{
QString& password()
{
    static QString text;
    return text;
}
} // namespace

void setServerPassword(const QString& text) { password() = text; }

namespace server
{

namespace
{

// ------------------------------------------------------------ translation

bool isWordChar(QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_'); }

// The word that ends just before position `end` (spaces skipped), upper-cased.
QString wordBefore(const QString& text, int end)
{
    int i = end - 1;
    while (i >= 0 && text.at(i).isSpace())
        --i;
    const int last = i;
    while (i >= 0 && isWordChar(text.at(i)))
        --i;
    return text.mid(i + 1, last - i).toUpper();
}

QString wordAfter(const QString& text, int start)
{
    int i = start;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const int first = i;
    while (i < text.size() && isWordChar(text.at(i)))
        ++i;
    return text.mid(first, i - first).toUpper();
}

// The parenthesis that closes the one at `open`, quotes skipped; -1 if none.
int closing(const QString& text, int open)
{
    int depth = 0;
    SqlQuotes quotes;
    for (int i = open; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quotes.quoted(ch))
            continue;
        if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

QString translated(const QString& statement)
{
    // Square brackets around names go; quoted text stays as it is.
    QString text;
    text.reserve(statement.size());
    SqlQuotes quotes;
    for (const QChar ch : statement) {
        if (!quotes.quoted(ch) && (ch == QLatin1Char('[') || ch == QLatin1Char(']')))
            continue;
        text.append(ch);
    }

    // A derived table must have a name on the server.
    static const QStringList notAnAlias = {
        QStringLiteral(""),      QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"),
        QStringLiteral("JOIN"),  QStringLiteral("LEFT"),  QStringLiteral("INNER"), QStringLiteral("CROSS"),
        QStringLiteral("ON"),    QStringLiteral("LIMIT"), QStringLiteral("UNION"), QStringLiteral("HAVING"),
        QStringLiteral("RIGHT"), QStringLiteral("FULL"),  QStringLiteral("USING"), QStringLiteral("EXCEPT"),
        QStringLiteral("INTERSECT")};
    int derived = 0;
    SqlQuotes inner;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (inner.quoted(ch) || ch != QLatin1Char('('))
            continue;
        const QString before = wordBefore(text, i);
        if ((before != QLatin1String("FROM") && before != QLatin1String("JOIN")) ||
            wordAfter(text, i + 1) != QLatin1String("SELECT"))
            continue;
        const int end = closing(text, i);
        if (end < 0)
            break;
        const QString after = wordAfter(text, end + 1);
        if (notAnAlias.contains(after)) {
            const QString alias = QStringLiteral(" AS derived%1").arg(++derived);
            text.insert(end + 1, alias);
        }
    }

    // SQLite's JSON object of a group.
    static const QRegularExpression groupObject(QStringLiteral("\\bjson_group_object\\s*\\("),
                                                QRegularExpression::CaseInsensitiveOption);
    text.replace(groupObject, QStringLiteral("json_object_agg("));
    return text;
}

// ------------------------------------------------------------ connections

PGconn* handleOf(QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by libpq's struct tag.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

// What libpq makes of the target, keyword by keyword.
struct Parameters {
    QString host, database, user, password;
    int port = -1;
    QStringList options; // key='value', quoted for libpq
    QString serverOptions; // libpq's "options" (command-line switches for the server)
    std::vector<QByteArray> keywords, values; // for libpq's own calls
};

QString quotedForLibpq(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

int lockTimeoutMs() { return qMax(1, busyTimeout()); }

Parameters parse(const QString& target)
{
    char* message = nullptr;
    const QByteArray text = target.toUtf8();
    PQconninfoOption* options = PQconninfoParse(text.constData(), &message);
    if (!options) {
        const QString why = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory");
        PQfreemem(message);
        throw DbError(QStringLiteral("The server's address cannot be read: %1").arg(why));
    }
    Parameters p;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QByteArray keyword(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (keyword == "host")
            p.host = value;
        else if (keyword == "port")
            p.port = value.toInt();
        else if (keyword == "dbname")
            p.database = value;
        else if (keyword == "user")
            p.user = value;
        else if (keyword == "password")
            p.password = value;
        else if (keyword == "options")
            p.serverOptions = value;
        else
            p.options.append(QString::fromLatin1(keyword) + QLatin1Char('=') + quotedForLibpq(value));
        if (keyword != "options" && keyword != "password") {
            p.keywords.push_back(keyword);
            p.values.push_back(o->val);
        }
    }
    PQconninfoFree(options);
    if (p.port == 0)
        throw DbError(QStringLiteral("The server's port is not a number."));
    if (p.password.isEmpty())
        p.password = password();

    // A dead server or a cut network shows within seconds instead of hanging
    // the screen; an abandoned transaction cannot hold the others' work.
    const auto addDefault = [&p](const char* keyword, const char* value) {
        const QString prefix = QLatin1String(keyword) + QLatin1Char('=');
        for (const QString& option : std::as_const(p.options)) {
            if (option.startsWith(prefix))
                return;
        }
        p.options.append(prefix + quotedForLibpq(QLatin1String(value)));
        p.keywords.push_back(keyword);
        p.values.push_back(value);
    };
    addDefault("connect_timeout", "10");
    addDefault("application_name", "polvena");
    addDefault("keepalives", "1");
    addDefault("keepalives_idle", "30");
    addDefault("keepalives_interval", "10");
    addDefault("keepalives_count", "3");
    // The lock wait is the busy wait of the file; set per connection and
    // again whenever the program changes it.
    const QString serverOptions = (p.serverOptions + QStringLiteral(" -c idle_in_transaction_session_timeout=300000"
                                                                    " -c lock_timeout=%1")
                                                         .arg(lockTimeoutMs()))
                                      .trimmed();
    p.options.append(QStringLiteral("options=") + quotedForLibpq(serverOptions));
    p.keywords.push_back("options");
    p.values.push_back(serverOptions.toUtf8());
    for (const QString& option : std::as_const(p.options)) {
        // Qt joins the options with ';' and turns them into spaces.
        if (option.contains(QLatin1Char(';')))
            throw DbError(QStringLiteral("A connection option holds ';', which the driver cannot pass on."));
    }
    return p;
}

// Why the server refused a connection, in the kinds the screens tell
// apart: a second attempt by libpq itself tells whether the server answered
// and whether it wanted a password.
DbError refusal(const Parameters& p, const QString& qtText)
{
    std::vector<const char*> keywords, values;
    for (std::size_t i = 0; i < p.keywords.size(); ++i) {
        keywords.push_back(p.keywords[i].constData());
        values.push_back(p.values[i].constData());
    }
    const QByteArray passwordText = p.password.toUtf8();
    if (!p.password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(passwordText.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    const PGPing ping = PQpingParams(keywords.data(), values.data(), 0);
    if (ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT)
        return DbError(qtText, DbError::Unreachable);
    if (ping == PQPING_NO_ATTEMPT)
        return DbError(qtText, DbError::Other);

    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    const std::unique_ptr<PGconn, void (*)(PGconn*)> owner(conn, PQfinish);
    if (!conn)
        return DbError(qtText);
    const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString text = message.isEmpty() ? qtText : message;
    if (PQstatus(conn) == CONNECTION_OK)
        return DbError(text); // it worked the second time: nothing to tell but the first reason
    if (PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn))
        return DbError(text, DbError::Denied);
    // The server's own words, in its messages' language (English unless set
    // otherwise); anything else stays a general failure with its reason.
    if (message.contains(QLatin1String("database \"")) && message.contains(QLatin1String("does not exist")))
        return DbError(text, DbError::Missing);
    if (message.contains(QLatin1String("role \"")) || message.contains(QLatin1String("pg_hba.conf")) ||
        message.contains(QLatin1String("authentication")))
        return DbError(text, DbError::Denied);
    return DbError(text);
}

DbError::Kind kindOfState(const QString& state)
{
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001") ||
        state == QLatin1String("57014"))
        return DbError::Busy;
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return DbError::Unreachable;
    if (state.startsWith(QLatin1String("28")))
        return DbError::Denied;
    if (state == QLatin1String("3D000"))
        return DbError::Missing;
    if (state == QLatin1String("53100"))
        return DbError::DiskFull;
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return DbError::ReadOnly;
    if (state == QLatin1String("22021"))
        return DbError::BrokenText;
    return DbError::Other;
}

void runOn(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw errorOf(db, query.lastError());
}

// --------------------------------------------------------------- the schema

// The tables as the server keeps them: the same columns, keys and cascades
// as the file's. Texts compare by character code (collation "C"), as on
// the file, but for the title, which compares without case and accents.
// POSSIBLE_ANSWERS carries, last, the number the file gives each row by
// itself: the questionnaire screens list answers in the order entered.
constexpr char kSchema[] = R"sql(
CREATE COLLATION nocase (provider = icu, locale = 'el-u-ks-level1', deterministic = false);
CREATE TABLE SURVEYS (
    TITLE text COLLATE nocase NOT NULL,
    AUTHOR text COLLATE "C" NOT NULL,
    START_DATE text COLLATE "C" NOT NULL,
    END_DATE text COLLATE "C" NOT NULL,
    NOTES text COLLATE "C" NOT NULL,
    SURVEY_IDENTITY text COLLATE "C" NOT NULL,
    HASH_KEY text COLLATE "C" NOT NULL PRIMARY KEY,
    USERNAME text COLLATE "C" NOT NULL,
    PASSWORD text COLLATE "C" NOT NULL,
    STATE bigint NOT NULL DEFAULT 1,
    LOCKSTATE bigint NOT NULL DEFAULT 0
);
CREATE TABLE QUESTIONS (
    HASH_KEY text COLLATE "C" NOT NULL REFERENCES SURVEYS (HASH_KEY) ON DELETE CASCADE,
    QUESTION_ORDER bigint NOT NULL,
    QUESTION_DESCRIPTION text COLLATE "C" NOT NULL,
    UNIQUE (HASH_KEY, QUESTION_ORDER)
);
CREATE TABLE POSSIBLE_ANSWERS (
    HASH_KEY text COLLATE "C" NOT NULL,
    QUESTION_ORDER bigint NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION text COLLATE "C" NOT NULL,
    COUNT_SELECTIONS bigint NOT NULL DEFAULT 0,
    rowid bigint GENERATED BY DEFAULT AS IDENTITY,
    UNIQUE (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION),
    FOREIGN KEY (HASH_KEY, QUESTION_ORDER) REFERENCES QUESTIONS (HASH_KEY, QUESTION_ORDER)
        ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE TABLE PASSWORD (
    PASSWORD text COLLATE "C" NOT NULL
);
CREATE TABLE INTERVIEWS (
    INTERVIEW_ID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    HASH_KEY text COLLATE "C" NOT NULL REFERENCES SURVEYS (HASH_KEY) ON DELETE CASCADE,
    STORED_AT text COLLATE "C" NOT NULL,
    COMPUTER text COLLATE "C" NOT NULL,
    USERNAME text COLLATE "C" NOT NULL
);
CREATE INDEX INTERVIEWS_OF_SURVEY ON INTERVIEWS (HASH_KEY);
CREATE TABLE RESPONSES (
    INTERVIEW_ID bigint NOT NULL REFERENCES INTERVIEWS (INTERVIEW_ID) ON DELETE CASCADE,
    HASH_KEY text COLLATE "C" NOT NULL,
    QUESTION_ORDER bigint NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION text COLLATE "C" NOT NULL,
    PRIMARY KEY (INTERVIEW_ID, QUESTION_ORDER)
);
CREATE TABLE UNRECORDED_COUNTS (
    HASH_KEY text COLLATE "C" NOT NULL,
    QUESTION_ORDER bigint NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION text COLLATE "C" NOT NULL,
    COUNT_SELECTIONS bigint NOT NULL,
    PRIMARY KEY (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION),
    FOREIGN KEY (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION)
        REFERENCES POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION)
        ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE TABLE POLVENA_DATABASE (
    APPLICATION_ID bigint NOT NULL,
    SCHEMA_VERSION bigint NOT NULL
);
)sql";

// Each table's columns as the catalogue describes them: name, type and
// collation, in order.
struct Shape {
    const char* table;
    const char* columns;
};
constexpr Shape kShapes[] = {
    {"surveys", "title text nocase,author text C,start_date text C,end_date text C,notes text C,survey_identity "
                "text C,hash_key text C,username text C,password text C,state bigint ,lockstate bigint "},
    {"questions", "hash_key text C,question_order bigint ,question_description text C"},
    {"possible_answers", "hash_key text C,question_order bigint ,possible_answer_description text "
                         "C,count_selections bigint ,rowid bigint "},
    {"password", "password text C"},
    {"interviews", "interview_id bigint ,hash_key text C,stored_at text C,computer text C,username text C"},
    {"responses", "interview_id bigint ,hash_key text C,question_order bigint ,possible_answer_description text C"},
    {"unrecorded_counts", "hash_key text C,question_order bigint ,possible_answer_description text "
                          "C,count_selections bigint "},
};
// The cascades the statements rely on to leave no rows behind.
constexpr int kCascades = 5;

constexpr char kShapeQuery[] =
    "SELECT c.relname, c.relkind, (SELECT string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod) || "
    "' ' || COALESCE(co.collname, ''), ',' ORDER BY a.attnum) FROM pg_attribute a LEFT JOIN pg_collation co ON "
    "co.oid = a.attcollation AND a.attcollation <> 0 WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT "
    "a.attisdropped) FROM pg_class c WHERE c.relnamespace = current_schema()::text::regnamespace AND c.relname IN "
    "('surveys','questions','possible_answers','password','interviews','responses','unrecorded_counts')";
constexpr char kCascadeQuery[] =
    "SELECT count(*) FROM pg_constraint WHERE connamespace = current_schema()::text::regnamespace AND contype = 'f' AND "
    "confdeltype = 'c'";
constexpr char kCollationQuery[] =
    "SELECT count(*) FROM pg_collation WHERE collname = 'nocase' AND collnamespace = current_schema()::text::regnamespace "
    "AND NOT collisdeterministic";

qint64 single(QSqlDatabase& db, const char* statement)
{
    QSqlQuery query(db);
    if (!query.exec(QString::fromUtf8(statement)))
        throw errorOf(db, query.lastError());
    if (!query.next())
        throw DbError(QStringLiteral("No row from: %1").arg(QLatin1String(statement)));
    return query.value(0).toLongLong();
}

// Ours by its mark, of a version this program knows, and of our shape.
void checkDatabase(QSqlDatabase& db)
{
    QSqlQuery mark(db);
    if (!mark.exec(QStringLiteral("SELECT APPLICATION_ID, SCHEMA_VERSION FROM POLVENA_DATABASE"))) {
        const DbError error = errorOf(db, mark.lastError());
        if (error.kind() == DbError::Other)
            throw DbError(QStringLiteral("The database is not a Polvena database: %1").arg(error.text()),
                          DbError::NotOurs);
        throw error;
    }
    if (!mark.next())
        throw DbError(QStringLiteral("The database is not a Polvena database: it has no version."), DbError::NotOurs);
    const qint64 application = mark.value(0).toLongLong();
    const qint64 version = mark.value(1).toLongLong();
    if (mark.next())
        throw DbError(QStringLiteral("The database is not a Polvena database: it has two versions."),
                      DbError::NotOurs);
    if (application != kApplicationId)
        throw DbError(QStringLiteral("The database is not a Polvena database."), DbError::NotOurs);
    if (version > kSchemaVersion)
        throw DbError(QStringLiteral("The database was made by a newer version of the program."), DbError::Newer);
    if (version < kSchemaVersion)
        throw DbError(QStringLiteral("The database is not a Polvena database: version %1.").arg(version),
                      DbError::NotOurs);

    QSqlQuery shape(db);
    if (!shape.exec(QString::fromUtf8(kShapeQuery)))
        throw errorOf(db, shape.lastError());
    int found = 0;
    while (shape.next()) {
        const QString name = shape.value(0).toString();
        for (const Shape& s : kShapes) {
            if (name != QLatin1String(s.table))
                continue;
            if (shape.value(1).toString() != QLatin1String("r"))
                throw DbError(QStringLiteral("%1 is not a table.").arg(name), DbError::NotOurs);
            if (shape.value(2).toString() != QLatin1String(s.columns))
                throw DbError(QStringLiteral("Table %1 is not of this program's shape.").arg(name), DbError::NotOurs);
            ++found;
        }
    }
    if (found != int(std::size(kShapes)))
        throw DbError(QStringLiteral("The database lacks some of the program's tables."), DbError::NotOurs);
    if (single(db, kCascadeQuery) != kCascades || single(db, kCollationQuery) != 1)
        throw DbError(QStringLiteral("The database's keys are not of this program's shape."), DbError::NotOurs);
}

// ------------------------------------------------------------------- pool

struct Pooled {
    QString name;
    QString target;
    QString password;
};

struct Pool {
    std::vector<Pooled> idle;
    QHash<QString, QString> targetOf;   // connection name -> target
    QHash<QString, QString> passwordOf; // connection name -> password it opened with
    QHash<QString, int> lockTimeoutOf;  // connection name -> lock_timeout set on it
};

Pool& pool()
{
    thread_local Pool p;
    return p;
}

// Idle connections kept per thread: the program's pieces of work follow one
// another, and every running copy holding more would use up the server's
// connections sooner.
constexpr std::size_t kMaxIdle = 1;

void discard(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
    pool().targetOf.remove(name);
    pool().passwordOf.remove(name);
    pool().lockTimeoutOf.remove(name);
}

bool healthy(QSqlDatabase& db)
{
    PGconn* conn = handleOf(db);
    if (!conn || !db.isOpen())
        return false;
    // Reads what the server may have said meanwhile (a restart closes the
    // socket) without a round trip.
    PQconsumeInput(conn);
    if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    // A server that ended the connection says so and closes it; libpq takes
    // the words as a notice and notices the end only at the next statement.
    // An idle connection has nothing more to read but that end.
    pollfd ready{PQsocket(conn), POLLIN, 0};
    if (ready.fd < 0)
        return false;
    if (::poll(&ready, 1, 0) > 0) {
        if (ready.revents & (POLLHUP | POLLERR | POLLNVAL))
            return false;
        char byte = 0;
        const ssize_t peeked = ::recv(ready.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
    }
    return true;
}

void applyLockTimeout(QSqlDatabase& db)
{
    Pool& p = pool();
    const int wanted = lockTimeoutMs();
    if (p.lockTimeoutOf.value(db.connectionName(), -1) == wanted)
        return;
    runOn(db, QStringLiteral("SET lock_timeout = %1").arg(wanted));
    p.lockTimeoutOf.insert(db.connectionName(), wanted);
}

QSqlDatabase connectNew(const QString& target)
{
    static std::atomic<quint64> counter{0};
    const QString name = QStringLiteral("polvena-server-%1").arg(++counter);
    const Parameters p = parse(target);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid() || !db.driver() || !db.isDriverAvailable(QStringLiteral("QPSQL"))) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("Qt's PostgreSQL driver (libqt6sql6-psql) is not installed."));
        }
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setDatabaseName(p.database);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setConnectOptions(p.options.join(QLatin1Char(';')));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw refusal(p, text);
        }
    }
    Pool& pl = pool();
    pl.targetOf.insert(name, target);
    pl.passwordOf.insert(name, password());
    pl.lockTimeoutOf.insert(name, lockTimeoutMs());
    QSqlDatabase db = QSqlDatabase::database(name, false);
    return db;
}

} // namespace

// ----------------------------------------------------------------- public

QString translate(const QString& statement)
{
    // Connections live on the interface thread, but tests and tools may run
    // several threads of their own.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    auto found = cache.constFind(statement);
    if (found != cache.constEnd())
        return *found;
    const QString text = translated(statement);
    if (cache.size() < 4096)
        cache.insert(statement, text);
    return text;
}

QString withLiterals(QSqlDatabase& db, const QString& statement, const QStringList& parameters)
{
    PGconn* conn = handleOf(db);
    if (!conn)
        throw DbError(QStringLiteral("The connection is not open."));
    QString text;
    text.reserve(statement.size() + 32 * parameters.size());
    SqlQuotes quotes;
    int next = 0;
    for (const QChar ch : statement) {
        if (!quotes.quoted(ch) && ch == QLatin1Char('?')) {
            const QString value = next < parameters.size() ? parameters.at(next) : QString();
            if (hasBrokenCharacter(value))
                throw DbError(QStringLiteral("Parameter %1 holds half a character.").arg(next + 1),
                              DbError::BrokenText);
            // The server keeps no NUL in a text; the file would have.
            if (value.contains(QChar(0)))
                throw DbError(QStringLiteral("Parameter %1 holds a NUL character.").arg(next + 1),
                              DbError::BrokenText);
            ++next;
            const QByteArray bytes = value.toUtf8();
            char* literal = PQescapeLiteral(conn, bytes.constData(), size_t(bytes.size()));
            if (!literal)
                throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), DbError::BrokenText);
            text += QString::fromUtf8(literal);
            PQfreemem(literal);
            continue;
        }
        text.append(ch);
    }
    return text;
}

QSqlDatabase borrow(const QString& target)
{
    Pool& p = pool();
    for (std::size_t i = p.idle.size(); i-- > 0;) {
        if (p.idle[i].target != target || p.idle[i].password != password())
            continue;
        const QString name = p.idle[i].name;
        p.idle.erase(p.idle.begin() + std::ptrdiff_t(i));
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!healthy(db)) {
            db = QSqlDatabase();
            discard(name);
            continue;
        }
        try {
            applyLockTimeout(db);
        } catch (const DbError&) {
            db = QSqlDatabase();
            discard(name);
            continue;
        }
        return db;
    }
    QSqlDatabase db = connectNew(target);
    try {
        checkDatabase(db);
    } catch (...) {
        const QString name = db.connectionName();
        db = QSqlDatabase();
        discard(name);
        throw;
    }
    return db;
}

void giveBack(QSqlDatabase& db)
{
    if (!db.isValid())
        return;
    const QString name = db.connectionName();
    const bool keep = healthy(db);
    db = QSqlDatabase();
    Pool& p = pool();
    if (!keep) {
        discard(name);
        return;
    }
    // The connection used last is the one most likely wanted next: an idle
    // one to another database (the program switched) makes room for it.
    while (p.idle.size() >= kMaxIdle) {
        const QString oldest = p.idle.front().name;
        p.idle.erase(p.idle.begin());
        discard(oldest);
    }
    p.idle.push_back({name, p.targetOf.value(name), p.passwordOf.value(name)});
}

void closeIdle()
{
    Pool& p = pool();
    const std::vector<Pooled> idle = std::move(p.idle);
    p.idle.clear();
    for (const Pooled& pooled : idle)
        discard(pooled.name);
}

DbError errorOf(QSqlDatabase& db, const QSqlError& error)
{
    PGconn* conn = handleOf(db);
    if (conn && PQstatus(conn) != CONNECTION_OK)
        return DbError(error.text(), DbError::Unreachable);
    return DbError(error.text(), kindOfState(error.nativeErrorCode()));
}

void run(QSqlDatabase& db, const QString& statement) { runOn(db, statement); }


void runWaiting(QSqlDatabase& db, const QString& statement) { runEach(db, {statement}); }

namespace
{
// Waits for the server's whole answer in short steps, telling the window
// once the wait is long enough to be another computer's lock.
void awaitAnswer(PGconn* conn)
{
    QElapsedTimer clock;
    clock.start();
    while (PQisBusy(conn)) {
        pollfd ready{PQsocket(conn), POLLIN, 0};
        if (ready.fd < 0)
            return;
        ::poll(&ready, 1, 20);
        if (!PQconsumeInput(conn))
            return; // the failure is read with the result
        if (PQisBusy(conn) && clock.elapsed() >= 100)
            signalWaiting();
    }
}

void send(PGconn* conn, const QString& text)
{
    if (!PQsendQuery(conn, text.toUtf8().constData()))
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(),
                      PQstatus(conn) == CONNECTION_OK ? DbError::Other : DbError::Unreachable);
    awaitAnswer(conn);
}

// Sends the statements as one message and reads every result, failed or
// not, so that the connection is ready for the next statement; each
// successful result goes to `take`, in order. The first failure is thrown
// once all are read.
void exchange(QSqlDatabase& db, const QString& text, const std::function<void(PGresult*)>& take)
{
    PGconn* conn = handleOf(db);
    if (!conn)
        throw DbError(QStringLiteral("The connection is not open."));
    send(conn, text);
    std::unique_ptr<DbError> failure;
    while (PGresult* result = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            take(result);
        } else if (!failure) {
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            failure = std::make_unique<DbError>(QString::fromUtf8(PQresultErrorMessage(result)).trimmed(),
                                                kindOfState(QString::fromLatin1(state ? state : "")));
        }
        PQclear(result);
    }
    if (PQstatus(conn) != CONNECTION_OK)
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), DbError::Unreachable);
    if (failure)
        throw *failure;
}

// A table's columns and their types, read once per run: every database of
// the program has the same.
QHash<QString, QString> columnTypes(QSqlDatabase& db, const QString& table)
{
    static QMutex mutex;
    static QHash<QString, QHash<QString, QString>> known;
    const QString name = table.toLower();
    {
        QMutexLocker lock(&mutex);
        if (known.contains(name))
            return known.value(name);
    }
    QSqlQuery query(db);
    const QString text = withLiterals(db,
                                      QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM "
                                                     "pg_attribute WHERE attrelid = to_regclass(?) AND attnum > 0 "
                                                     "AND NOT attisdropped"),
                                      {name});
    if (!query.exec(text))
        throw errorOf(db, query.lastError());
    QHash<QString, QString> types;
    while (query.next())
        types.insert(query.value(0).toString(), query.value(1).toString());
    QMutexLocker lock(&mutex);
    if (!types.isEmpty())
        known.insert(name, types);
    return types;
}
} // namespace

bool runAsOne(QSqlDatabase& db, const QString& statement, const QVector<QStringList>& parameterRows,
              QVector<int>* changed)
{
    const int rows = parameterRows.size();
    if (rows < 2)
        return false;
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*\\(([\\w\\s,]*)\\)\\s*VALUES\\s*(\\(\\s*\\?(?:\\s*,\\s*\\?)*\\s*\\))\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(
        QStringLiteral("^\\s*UPDATE\\s+(\\w+)\\s+SET\\s+([^?]*?)\\s+WHERE\\s+([^()]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression conjunction(QStringLiteral("\\s+AND\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression equality(QStringLiteral("^\\s*(\\w+)\\s*=\\s*\\?\\s*$"));

    if (const QRegularExpressionMatch m = insert.match(statement); m.hasMatch()) {
        // The server takes the rows' values as the target columns' types.
        QStringList tuples;
        tuples.reserve(rows);
        for (const QStringList& parameters : parameterRows)
            tuples.append(withLiterals(db, m.captured(3), parameters));
        const QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                 .arg(m.captured(1), m.captured(2), tuples.join(QLatin1Char(',')));
        QSqlQuery query(db);
        if (!query.exec(text))
            throw errorOf(db, query.lastError());
        // One statement: all rows went in, or it failed.
        *changed = QVector<int>(rows, query.numRowsAffected() == rows ? 1 : 0);
        return true;
    }

    const QRegularExpressionMatch m = update.match(statement);
    if (!m.hasMatch() || m.captured(2).contains(QLatin1Char('?')))
        return false;
    QStringList fixed;
    QStringList columns; // the "column=?" conditions, in parameter order
    for (const QString& part : m.captured(3).split(conjunction)) {
        if (const QRegularExpressionMatch e = equality.match(part); e.hasMatch())
            columns.append(e.captured(1));
        else if (part.contains(QLatin1Char('?')) || part.contains(QLatin1String(" OR "), Qt::CaseInsensitive))
            return false;
        else
            fixed.append(part.trimmed());
    }
    if (columns.isEmpty())
        return false;
    // The rows of values as a table joined to the target: one plan however
    // many rows. The first row carries the columns' types, which the others
    // then take.
    const QString table = m.captured(1);
    const QHash<QString, QString> types = columnTypes(db, table);
    QString typedPattern, pattern, names, join, order;
    for (int c = 0; c < columns.size(); ++c) {
        const QString type = types.value(columns.at(c).toLower());
        if (type.isEmpty())
            return false;
        const QString separator = c == 0 ? QString() : QStringLiteral(",");
        typedPattern += separator + QStringLiteral("?::") + type;
        pattern += separator + QLatin1Char('?');
        names += separator + QStringLiteral("v%1").arg(c);
        join += (c == 0 ? QString() : QStringLiteral(" AND ")) +
                QStringLiteral("%1.%2 = polvena_rows.v%3").arg(table, columns.at(c)).arg(c);
        order += separator + table + QLatin1Char('.') + columns.at(c);
    }
    QStringList tuples;
    tuples.reserve(rows);
    for (const QStringList& parameters : parameterRows) {
        if (parameters.size() != columns.size())
            return false;
        tuples.append(QLatin1Char('(') + withLiterals(db, tuples.isEmpty() ? typedPattern : pattern, parameters) +
                      QLatin1Char(')'));
    }
    const QString values =
        QStringLiteral("(VALUES %1) AS polvena_rows(%2)").arg(tuples.join(QLatin1Char(',')), names);
    QString condition = join;
    for (const QString& other : std::as_const(fixed))
        condition += QStringLiteral(" AND ") + other;
    // The rows are locked first, in the order of their conditions' columns:
    // two such updates at once then take them in the same order and never
    // wait for each other in a circle, whatever order the server finds them.
    // Both in one message: the update's own snapshot, taken after the
    // locks, sees what the other updates committed meanwhile.
    QString text = QStringLiteral("SELECT 1 FROM %1, %2 WHERE %3 ORDER BY %4 FOR UPDATE OF %1;\n"
                                  "UPDATE %1 SET %5 FROM %2 WHERE %3 RETURNING %4")
                       .arg(table, values, condition, order, m.captured(2));
    // Rows of one group (the same first condition: a survey's counts) that
    // many computers update at once queue for one lock of their own first:
    // its waiters are let in one at a time, where the waiters for a row are
    // all woken at every commit to race for it again.
    bool oneGroup = true;
    for (const QStringList& parameters : parameterRows)
        oneGroup = oneGroup && parameters.at(0) == parameterRows.at(0).at(0);
    if (oneGroup)
        text.prepend(withLiterals(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0));\n"),
                                  {table.toLower() + QLatin1Char(':') + parameterRows.at(0).at(0)}));
    // Which row of parameters each changed row answers, by its values (as
    // text, as the parameters are): the rows of the last result.
    QHash<QStringList, int> found;
    const int last = oneGroup ? 3 : 2;
    int results = 0;
    exchange(db, text, [&](PGresult* result) {
        if (++results != last)
            return;
        for (int r = 0; r < PQntuples(result); ++r) {
            QStringList values;
            for (int c = 0; c < PQnfields(result); ++c)
                values.append(QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
            ++found[values];
        }
    });
    changed->resize(rows);
    for (int i = 0; i < rows; ++i)
        (*changed)[i] = found.value(parameterRows.at(i));
    return true;
}

QVector<int> runEach(QSqlDatabase& db, const QStringList& statements)
{
    QVector<int> changed;
    if (statements.isEmpty())
        return changed;
    exchange(db, statements.join(QStringLiteral(";\n")),
             [&](PGresult* result) { changed.append(QByteArray(PQcmdTuples(result)).toInt()); });
    return changed;
}

bool createDatabase(const QString& target, QString* error)
{
    try {
        QSqlDatabase db = connectNew(target);
        const QString name = db.connectionName();
        struct Closer {
            QSqlDatabase& db;
            QString name;
            ~Closer()
            {
                db = QSqlDatabase();
                discard(name);
            }
        } closer{db, name};
        runOn(db, QStringLiteral("BEGIN"));
        // Two creators at once: the second waits, then finds the tables.
        runOn(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kApplicationId));
        const qint64 present =
            single(db, "SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::text::regnamespace AND "
                       "relkind IN ('r','v','m','p','f','S')");
        if (present != 0)
            throw DbError(QStringLiteral("The database already holds tables; a Polvena database is made only in an "
                                         "empty one."));
        runOn(db, QString::fromUtf8(kSchema));
        runOn(db, QStringLiteral("INSERT INTO POLVENA_DATABASE VALUES (%1, %2)").arg(kApplicationId).arg(kSchemaVersion));
        runOn(db, QStringLiteral("COMMIT"));
        return true;
    } catch (const DbError& failure) {
        if (error)
            *error = failure.text();
        return false;
    }
}

} // namespace server
} // namespace store

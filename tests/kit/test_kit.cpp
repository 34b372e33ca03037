/*
 * Gives the tests a database of the program on either engine, a way to reach it behind the
 * program's back, and helpers to drive screens. TempDatabase picks the engine from
 * POLVENA_TEST_ENGINE: a file run makes data.mdb in a temporary folder; a server run makes a
 * schema in one database per process, on the server the PG* variables name or one a script starts,
 * each made once and torn down by static destructors at exit. Fixture statements skip the program:
 * plainStatement opens its own sqlite3 connection per call, serverStatement uses the fixture's
 * libpq connection and writes each unquoted ? as a quoted literal. The rest host screens, script
 * message boxes, type text and force full disks, held locks and refused writes.
 */
#include "test_kit.h"

#include "store/context.h"
#include "store/globals.h"
#include "store/schema.h"
#include "surveys/survey_key.h"
#include "ui/file_dialog.h"
#include "ui/navigation.h"
#include "ui/translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <QCryptographicHash>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include "app/main_window.h"
#include "app/splash_screen.h"
#include "interviews/interview_store.h"
#include "store/server.h"
#include "store/text.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace kit
{

namespace
{
// Screens under test speak Greek as the program does, Qt's own menus and
// dialogs included. Runs when each test program makes its application.
void installGreek() { ui::installQtTranslation(QCoreApplication::instance()); }
// Registers installGreek to run once the application object exists, so no test installs the
// translation itself.
Q_COREAPP_STARTUP_FUNCTION(installGreek)
} // namespace

// Any other value of the variable, or none, means a file run.
bool onServer() { return qgetenv("POLVENA_TEST_ENGINE") == "postgresql"; }

namespace
{

// The throw-away server of this process, when the PG* variables name none.
struct OwnServer {
    // The server's data lives under server/ in this folder; the folder goes after the destructor
    // body has stopped the server.
    QTemporaryDir dir;
    // Set only after the start script succeeded, so a failed start is not stopped.
    bool started = false;
    ~OwnServer()
    {
        if (started)
            QProcess::execute(QStringLiteral(POLVENA_SOURCE_DIR "/scripts/test-server.sh"),
                              {QStringLiteral("stop"), dir.path() + QStringLiteral("/server")});
    }
};

// Makes sure the PG* variables name a server; false when none can be had.
bool serverReady()
{
    // The lambda runs once per process; later calls get its first answer, so a server that failed
    // to start is not tried again.
    static const bool ready = [] {
        if (!qEnvironmentVariableIsEmpty("PGHOST"))
            return true;
        // Static so the server lives until the process exits, when its destructor stops it.
        static OwnServer own;
        // The server runs as another user when this is root: it must reach
        // its folder.
        QFile::setPermissions(own.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ExeGroup | QFileDevice::ExeOther);
        QProcess start;
        start.start(QStringLiteral(POLVENA_SOURCE_DIR "/scripts/test-server.sh"),
                    {QStringLiteral("start"), own.dir.path() + QStringLiteral("/server")});
        start.waitForFinished(120000);
        if (start.exitCode() != 0) {
            qWarning("test server: %s", start.readAllStandardError().constData());
            return false;
        }
        own.started = true;
        // Each output line KEY=value of the script becomes an environment variable, so libpq and
        // uriOf find the new server; lines without '=', or starting with it, are skipped.
        const QStringList lines = QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                qputenv(line.left(eq).toUtf8().constData(), line.mid(eq + 1).toUtf8());
        }
        return true;
    }();
    return ready;
}

// A libpq connection to a database of the test server; nullptr on failure.
PGconn* connectTo(const QString& database)
{
    // The maintenance database when none is named and the variables name none.
    const QByteArray name = !database.isEmpty()                         ? database.toUtf8()
                            : qEnvironmentVariableIsEmpty("PGDATABASE") ? QByteArray("postgres")
                                                                        : qgetenv("PGDATABASE");
    // Only the name and a ten-second connect timeout are given; host, port and user come from the
    // PG* variables, which libpq reads itself.
    const char* keywords[] = {"dbname", "connect_timeout", nullptr};
    const char* values[] = {name.constData(), "10", nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        qWarning("test server: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    // An empty notice processor keeps server notices, such as those of DROP ... IF EXISTS, out of
    // the test output.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

// A command or a query that succeeded is success; anything else is logged, not thrown, and gives
// false.
bool runOn(PGconn* conn, const QString& statement)
{
    PGresult* result = PQexec(conn, statement.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        qWarning("test server: %s", PQresultErrorMessage(result));
    PQclear(result);
    return ok;
}

// This process's database on the test server, made at first use and
// dropped at the end.
struct ProcessDatabase {
    QString name;
    // Runs at process exit, when the static in processDatabase is destroyed. The program's idle
    // pooled connections close first, and WITH (FORCE) drops the database even with sessions still
    // on it.
    ~ProcessDatabase()
    {
        if (name.isEmpty())
            return;
        store::server::closeIdle();
        if (PGconn* conn = connectTo(QString())) {
            runOn(conn, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            PQfinish(conn);
        }
    }
};

QString newDatabase(const QString& prefix)
{
    if (!serverReady())
        return QString();
    static int counter = 0;
    // For pid 4242 the first name is polvena_test_4242_1: the pid keeps parallel test programs
    // apart, the counter this process's databases.
    const QString name = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
    PGconn* conn = connectTo(QString());
    if (!conn)
        return QString();
    const bool made = runOn(conn, QStringLiteral("CREATE DATABASE %1").arg(name));
    PQfinish(conn);
    return made ? name : QString();
}

const QString& processDatabase()
{
    // Static so the one database outlives every TempDatabase; an empty name after a failure is
    // tried again at the next call.
    static ProcessDatabase database;
    if (database.name.isEmpty())
        database.name = newDatabase(QStringLiteral("polvena_test"));
    return database.name;
}

// The URI of a database of the test server, every part spelt out so that
// it works without the variables too.
QString uriOf(const QString& database, const QString& schema = QString())
{
    QUrlQuery query;
    // variable + 2 skips "PG", so PGHOST becomes the query key host, PGPORT port and PGUSER user.
    for (const char* variable : {"PGHOST", "PGPORT", "PGUSER"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            query.addQueryItem(QString::fromLatin1(variable + 2).toLower(), value);
    }
    if (!schema.isEmpty())
        query.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path=") + schema);
    return QStringLiteral("postgresql:///") + database + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

} // namespace

QString testServerUri()
{
    // Each call creates another empty database, so no two callers share one.
    const QString name = newDatabase(QStringLiteral("polvena_empty"));
    return name.isEmpty() ? QString() : uriOf(name);
}

// The program's globals are set first so the program under test reaches this database. On a server
// run each TempDatabase of the process gets the next schema, t1, t2 and so on, in the shared
// process database.
TempDatabase::TempDatabase()
{
    StartDirectory = m_dir.path();
    DatabasePassword = QString::fromLatin1(store::kDatabasePassword);
    QString error;
    if (!onServer()) {
        m_valid = m_dir.isValid() && store::createDatabase(path(), &error);
        m_connectionString = store::localConnectionString(StartDirectory, DatabasePassword);
    } else {
        static int counter = 0;
        const QString database = processDatabase();
        PGconn* conn = database.isEmpty() ? nullptr : connectTo(database);
        // Kept even when the schema cannot be made, so the destructor still closes it.
        m_server = conn;
        m_schema = QStringLiteral("t%1").arg(++counter);
        if (conn && runOn(conn, QStringLiteral("CREATE SCHEMA %1").arg(m_schema)) &&
            runOn(conn, QStringLiteral("SET search_path = %1").arg(m_schema))) {
            const QString uri = uriOf(database, m_schema);
            m_valid = store::createDatabase(uri, &error);
            m_connectionString = store::serverConnectionString(uri);
        } else {
            error = QStringLiteral("no test server");
        }
    }
    if (!m_valid)
        qWarning("TempDatabase: %s", qPrintable(error));
    // ConnectionString is set even when creation failed.
    ConnectionString = m_connectionString;
}

TempDatabase::~TempDatabase()
{
    // A file run has nothing to drop: the temporary folder and data.mdb go with m_dir.
    if (!m_server)
        return;
    // The program's pooled connections would hold the schema's tables.
    store::server::closeIdle();
    auto* conn = static_cast<PGconn*>(m_server);
    runOn(conn, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
    PQfinish(conn);
}

namespace
{
// The fixture's own connection is another tool's, not the program's: plain
// sqlite3 with foreign keys and the program's comparison of titles, but
// none of the program's checks of the file, so that a test can break the
// file's shape on purpose and still look into it afterwards.
QList<QVariantList> plainStatement(const QString& path, const QString& statement, const QStringList& parameters,
                                   int* changed)
{
    sqlite3* db = nullptr;
    // Closes the connection before throwing, so no error path leaves it open; the message pairs
    // the step with sqlite's own text.
    auto fail = [&db](const char* what) {
        const store::DbError error(
            QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(db ? sqlite3_errmsg(db) : "")));
        sqlite3_close(db);
        throw error;
    };
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("open");
    // Waits up to a minute on a lock held by the program or a HeldFile before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 60000);
    // Without the program's collation, statements on columns that name it could not run.
    store::installTextCollation(db);
    if (sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("foreign keys");
    // Several statements run one after another; the parameters go to each.
    const QByteArray text = statement.toUtf8();
    const char* next = text.constData();
    QList<QByteArray> values;
    for (const QString& parameter : parameters)
        values.append(parameter.toUtf8());
    QList<QVariantList> result;
    while (next && *next) {
        sqlite3_stmt* st = nullptr;
        // next moves past the statement just prepared, so "DELETE ...; INSERT ..." runs both in
        // turn.
        if (sqlite3_prepare_v2(db, next, -1, &st, &next) != SQLITE_OK)
            fail("prepare");
        if (!st)
            break; // only white space was left
        // Parameters bind by position from the list's start for every statement; extra ones are
        // ignored, missing ones stay NULL. SQLITE_STATIC holds because values lives past every
        // finalize.
        for (int i = 0; i < values.size() && i < sqlite3_bind_parameter_count(st); ++i)
            sqlite3_bind_text(st, i + 1, values.at(i).constData(), int(values.at(i).size()), SQLITE_STATIC);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            // Each column keeps its storage type: integer as qlonglong, real as double, blob as
            // bytes, text by default as QString.
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row.append(qlonglong(sqlite3_column_int64(st, c)));
                    break;
                case SQLITE_FLOAT:
                    row.append(sqlite3_column_double(st, c));
                    break;
                case SQLITE_NULL:
                    row.append(QVariant());
                    break;
                case SQLITE_BLOB:
                    row.append(
                        QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
                    break;
                default:
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                 sqlite3_column_bytes(st, c)));
                }
            }
            result.append(row);
        }
        sqlite3_finalize(st);
        // Anything but SQLITE_DONE, such as a constraint error or a trigger's RAISE, throws.
        if (step != SQLITE_DONE)
            fail("step");
    }
    // sqlite3_changes counts only the last INSERT, UPDATE or DELETE of the batch.
    if (changed)
        *changed = sqlite3_changes(db);
    sqlite3_close(db);
    return result;
}
} // namespace

namespace
{
QList<QVariantList> serverStatement(PGconn* conn, const QString& statement, const QStringList& parameters,
                                    int* changed);
} // namespace

int TempDatabase::exec(const QString& statement, const QStringList& parameters)
{
    int changed = 0;
    // On a server run whose connection failed, serverStatement still runs and throws "no test
    // server" rather than falling back to a file.
    if (m_server || onServer()) {
        serverStatement(static_cast<PGconn*>(m_server), statement, parameters, &changed);
        return changed;
    }
    plainStatement(path(), statement, parameters, &changed);
    return changed;
}

QVariant TempDatabase::value(const QString& statement, const QStringList& parameters)
{
    // First column of the first row; no row, or a row without columns, throws instead of giving an
    // invalid QVariant.
    const QList<QVariantList> result = rows(statement, parameters);
    if (result.isEmpty() || result.constFirst().isEmpty())
        throw store::DbError(QStringLiteral("The statement returned no row."));
    return result.constFirst().constFirst();
}

namespace
{
// The same on the server: the fixture's own libpq connection, the program's
// translation of the dialect, the values quoted by libpq.
QList<QVariantList> serverStatement(PGconn* conn, const QString& statement, const QStringList& parameters, int* changed)
{
    if (!conn)
        throw store::DbError(QStringLiteral("no test server"));
    // The statement is put into the server's dialect, then each ? outside quotes becomes the next
    // parameter as a literal quoted by PQescapeLiteral; a ? past the list's end gets an empty
    // string, which QStringList::value gives.
    QString text;
    store::SqlQuotes quotes;
    int next = 0;
    for (const QChar ch : store::server::translate(statement)) {
        if (!quotes.quoted(ch) && ch == QLatin1Char('?')) {
            const QByteArray value = parameters.value(next++).toUtf8();
            char* literal = PQescapeLiteral(conn, value.constData(), size_t(value.size()));
            if (!literal)
                throw store::DbError(QString::fromUtf8(PQerrorMessage(conn)));
            text += QString::fromUtf8(literal);
            PQfreemem(literal);
            continue;
        }
        text.append(ch);
    }
    PGresult* result = PQexec(conn, text.toUtf8().constData());
    // Clears the result on every exit, thrown errors included.
    const std::unique_ptr<PGresult, void (*)(PGresult*)> owner(result, PQclear);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw store::DbError(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
    QList<QVariantList> rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        QVariantList row;
        for (int c = 0; c < PQnfields(result); ++c) {
            if (PQgetisnull(result, r, c)) {
                row.append(QVariant());
                continue;
            }
            const QString value = QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c));
            // Integers come back as qlonglong, as from SQLite; types not listed come back as text.
            switch (PQftype(result, c)) {
            case 20: // int8
            case 21: // int2
            case 23: // int4
                row.append(value.toLongLong());
                break;
            case 1700: { // numeric: whole sums read as whole numbers, as the file gives them
                bool whole = false;
                const qlonglong number = value.toLongLong(&whole);
                // "12" gives the whole number 12; "2.5" fails toLongLong and gives the double 2.5.
                row.append(whole ? QVariant(number) : QVariant(value.toDouble()));
                break;
            }
            case 700:
            case 701:
                row.append(value.toDouble());
                break;
            default:
                row.append(value);
            }
        }
        rows.append(row);
    }
    if (changed)
        *changed = QByteArray(PQcmdTuples(result)).toInt();
    return rows;
}
} // namespace

QList<QVariantList> TempDatabase::rows(const QString& statement, const QStringList& parameters)
{
    // The same choice of engine as exec.
    if (m_server || onServer())
        return serverStatement(static_cast<PGconn*>(m_server), statement, parameters, nullptr);
    return plainStatement(path(), statement, parameters, nullptr);
}

QByteArray TempDatabase::contentDigest()
{
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (const char* table :
         {"SURVEYS", "QUESTIONS", "POSSIBLE_ANSWERS", "PASSWORD", "INTERVIEWS", "RESPONSES", "UNRECORDED_COUNTS"}) {
        // Every column, in an order that does not depend on how the engine
        // happens to keep the rows (sorted here: PASSWORD has one column
        // only, and the engines sort texts each their own way).
        const QList<QVariantList> all = rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        QList<QByteArray> lines;
        for (const QVariantList& row : all) {
            QByteArray line;
            for (const QVariant& value : row)
                line += value.isNull() ? QByteArray("\x01null") : ("\x02" + value.toString().toUtf8());
            lines.append(line + '\n');
        }
        std::sort(lines.begin(), lines.end());
        // The table's name goes in before its rows, so the same rows in another table give another
        // digest.
        hash.addData(QByteArray(table));
        for (const QByteArray& line : lines)
            hash.addData(line);
    }
    return hash.result();
}

QString TempDatabase::addSurvey(const QString& title, int state, int lockState, const QString& username,
                                const QString& password)
{
    // The same key goes into HASH_KEY and is returned for addQuestion and addAnswer.
    const QString key = NewSurveyKey();
    // Parameters follow the ? order: title, key, username, password, state, lock state; the other
    // columns get fixed texts.
    exec(QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                        "HASH_KEY, USERNAME, PASSWORD, STATE, LOCKSTATE) VALUES (?, 'Υπεύθυνος', '1/1/2026', "
                        "'31/1/2026', 'Σημειώσεις', 'Ταυτότητα', ?, ?, ?, ?, ?)"),
         {title, key, username, password, QString::number(state), QString::number(lockState)});
    return key;
}

void TempDatabase::addQuestion(const QString& key, int number, const QString& text)
{
    exec(QStringLiteral("INSERT INTO QUESTIONS (HASH_KEY, QUESTION_ORDER, QUESTION_DESCRIPTION) VALUES (?, ?, ?)"),
         {key, QString::number(number), text});
}

void TempDatabase::addAnswer(const QString& key, int number, const QString& text, int count)
{
    exec(QStringLiteral("INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, "
                        "COUNT_SELECTIONS) VALUES (?, ?, ?, ?)"),
         {key, QString::number(number), text, QString::number(count)});
}

void TempDatabase::setAdminPassword(const QString& password)
{
    exec(QStringLiteral("INSERT INTO PASSWORD (PASSWORD) VALUES (?)"), {password});
}

void TempDatabase::refuse(const QString& event, const QString& table, const QString& when)
{
    // Each call adds a trigger of its own name, refuse_1, refuse_2 and so on, so refusals add up.
    static int counter = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++counter);
    // The server's trigger calls one shared function that raises 'refused', made again by each
    // call; PostgreSQL wants WHEN in parentheses, SQLite fails the statement with RAISE(ABORT).
    if (onServer()) {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION refuse_write()")
                 .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
        return;
    }
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
             .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(when)));
}

int TempDatabase::lockOf(const QString& key)
{
    // Throws DbError, through value, when no survey has this key.
    return value(QStringLiteral("SELECT LOCKSTATE FROM SURVEYS WHERE HASH_KEY=?"), {key}).toInt();
}

SmallDisk::SmallDisk(const char* options) : m_options(options)
{
    // Both early returns leave m_mounted false with m_why set, so a test can skip saying why().
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small file system needs root");
        return;
    }
    // A tmpfs mounted over the temporary folder with the given options; the default size=64k is
    // what fill uses up.
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, m_options) != 0) {
        m_why = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::makeReadOnly()
{
    // MS_REMOUNT keeps the files already written; MS_RDONLY refuses further writes.
    return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, m_options) ==
           0;
}

void SmallDisk::fill()
{
    QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    // Writes 512-byte blocks until one falls short, then single bytes, so the last partial block
    // of room goes too; Unbuffered sends each write to the file system at once.
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'f');
    while (filler.write(byte) == 1) {
    }
}

HeldFile::HeldFile(const QString& path)
{
    // BEGIN IMMEDIATE takes the write lock at once, so other connections cannot write until the
    // destructor rolls back; held() is false if opening or locking failed.
    m_held = sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK &&
             sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

HeldFile::~HeldFile()
{
    // Rolling back ends the transaction and lets the lock go before the connection closes.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

ScriptedMessages::ScriptedMessages(const QList<ui::MessageBox::Answer>& answers)
{
    // Message boxes answer from the list instead of waiting for a click; the file dialog's script
    // is cleared on entry and exit so none carries from one test into another.
    ui::MessageBox::setScripted(true);
    ui::MessageBox::setNextAnswers(answers);
    ui::FileDialog::clearScript();
}

ScriptedMessages::~ScriptedMessages()
{
    ui::MessageBox::setScripted(false);
    ui::FileDialog::clearScript();
}

ScreenHost::ScreenHost() : m_area(new ui::MdiArea(&m_window))
{
    m_window.setCentralWidget(m_area);
    m_window.resize(1024, 768);
    // Points the program's opening of screens at this area.
    ui::setMdiArea(m_area);
    m_window.show();
    // Shortcuts such as Esc only reach an active window.
    m_window.activateWindow();
    // A failure only warns; tests that need shortcuts then fail on their own checks.
    if (!QTest::qWaitForWindowActive(&m_window))
        qWarning("ScreenHost: the main window did not become active");
}

ScreenHost::~ScreenHost()
{
    // Child windows go first and settle runs their deferred deletions, then the area is
    // unregistered before m_window is destroyed.
    for (QMdiSubWindow* sub : m_area->subWindowList())
        delete sub;
    settle();
    ui::setMdiArea(nullptr);
}

void ScreenHost::settle()
{
    // processEvents called here does not run deleteLater requests, the DeferredDelete pass does;
    // the second pass catches those the processed events made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* ScreenHost::currentScreen() const
{
    QWidget* found = nullptr;
    // The last visible child with a widget wins, in the area's list order.
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub->isVisible() && sub->widget())
            found = sub->widget();
    }
    return found;
}

QStringList ScreenHost::openScreenNames() const { return kit::openScreenNames(m_area); }

// Calling the splash's timer handler runs the start-up now instead of waiting for the timer;
// settle then lets the screens it opened and closed finish.
Startup::Startup() : m_window(std::make_unique<TForm1>())
{
    m_window->show();
    // Without its splash the start-up cannot run; the test's checks of
    // what followed then fail.
    if (TForm5* splash = m_window->splash())
        splash->Timer1Timer();
    ScreenHost::settle();
}

Startup::~Startup() = default;

QStringList Startup::openScreens() const { return openScreenNames(m_window->MdiArea1); }

QStringList openScreenNames(QMdiArea* area)
{
    QStringList names;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (sub->isVisible() && sub->widget())
            names.append(sub->widget()->objectName());
    }
    return names;
}

void press(QAbstractButton* button)
{
    button->click();
    ScreenHost::settle();
}

QStringList itemTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

QStringList currentContext()
{
    // A fixed order, so two calls compare list to list.
    return {CurrentTitle, CurrentAuthor, CurrentStartDate, CurrentEndDate,  CurrentIdentity,
            CurrentNotes, CurrentState,  CurrentUsername,  CurrentPassword, CurrentKey};
}

QString toolPath(const char* name)
{
    // For name foo the variable read is POLVENA_TOOL_foo.
    const QString fromBuild = qEnvironmentVariable((QByteArray("POLVENA_TOOL_") + name).constData());
    if (!fromBuild.isEmpty())
        return fromBuild;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

void whenModal(const std::function<void(QWidget*)>& action)
{
    // A zero timeout runs the action on the next pass of an event loop, which is the dialog's own
    // loop once exec() has started; the action gets whatever modal widget is active then, possibly
    // nullptr.
    QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

void typeText(QWidget* widget, const QString& text)
{
    // QTest::keyClicks aborts on characters outside Latin-1. A character of
    // two UTF-16 units comes in one key event, as a keyboard sends it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair goes out as one event of two units; an unpaired surrogate, or any other
        // unit, goes alone.
        const qsizetype units =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
        // Skips the low surrogate just sent.
        i += units - 1;
    }
}

} // namespace kit

namespace kit
{

bool loseDatabase(TempDatabase& db)
{
    if (!onServer())
        return QFile::remove(db.path());
    // The program's tables and POLVENA_DATABASE are dropped through the fixture's connection;
    // CASCADE takes what depends on them.
    try {
        db.exec(QStringLiteral("DROP TABLE SURVEYS, QUESTIONS, POSSIBLE_ANSWERS, PASSWORD, INTERVIEWS, RESPONSES, "
                               "UNRECORDED_COUNTS, POLVENA_DATABASE CASCADE"));
    } catch (const store::DbError& error) {
        qWarning("loseDatabase: %s", qPrintable(error.text()));
        return false;
    }
    return true;
}

QStringList recordFaults()
{
    // Uses the program's own connection to the run's database, unlike the fixture statements, and
    // turns a thrown DbError into one fault line.
    try {
        store::Connection connection;
        store::Query query(connection);
        store::Operation operation(connection);
        return store::recordFaults(operation, query);
    } catch (const store::DbError& error) {
        return {QStringLiteral("the check failed: ") + error.text()};
    }
}

} // namespace kit

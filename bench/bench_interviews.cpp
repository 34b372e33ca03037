// What storing one interview costs, and how many interviews many computers
// store together on one file or one database server.
//
//   bench_interviews [rounds]
//       One interview of 20 and of 100 questions stored through the screen's
//       store operation, beside the same increments sent by plain sqlite3
//       calls as separate autocommitted statements and as one transaction.
//       Every variant opens the file, sets the connection up as the program
//       does, and closes it again, as one user action does. Medians.
//   bench_interviews --writers [N] [seconds]
//       One writer process alone, then N (default 32, at most 255) at once,
//       each storing interviews through the store operation for the given
//       time (default 4 s) on one file; interviews per second, and a check
//       that every stored interview is counted, whole, once, and agrees
//       with the interviews' records.
//   bench_interviews --engine postgresql [rounds] [seconds]
//       The same on a PostgreSQL server: one interview of 20 and of 100
//       questions through the store operation (median), then 1, 32 and 255
//       writer processes on one survey, each with the check.
//   bench_interviews --engine postgresql --writers [N] [seconds]
//       One writer alone, then N at once, on the server.
//   bench_interviews --engine postgresql --compare [seconds] [rounds]
//       File and server side by side in one run: one interview of 20 and of
//       100 questions on a local file and on the server, and 1, 32 and 255
//       writers on a shared file and on the server, with the ratios.
//
// The server is the one libpq's PG* variables name (PGHOST, PGPORT, PGUSER;
// each measurement makes a database of its own there and drops it at the
// end); without PGHOST, a throw-away durable server (fsync on) is started
// in a temporary folder by scripts/test-server.sh and stopped at the end.
// The server's settings that weigh on the figures are printed first. It
// needs max_connections above 255 for the writers.
//
// The file lies in the system's temporary folder, on a real disk unless
// TMPDIR says otherwise: the costs are mostly the disk's syncs.

#include "interviews/interview_store.h"
#include "store/globals.h"
#include "store/schema.h"
#include "store/server.h"
#include "store/statements.h"
#include "surveys/survey_key.h"

#include "bench_common.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{

constexpr int kAnswersPerQuestion = 4;

void endServer();

void fail(const QString& text)
{
    std::fprintf(stderr, "bench_interviews: %s\n", qPrintable(text));
    // Our own server must not outlive the run.
    static bool ending = false;
    if (!ending) {
        ending = true;
        endServer();
    }
    std::exit(1);
}

// ------------------------------------------------------------- the server

// The server of this run: the one the PG* variables name, or one of our own.
struct ServerRun {
    std::unique_ptr<QTemporaryDir> dir; // of our own server
    QStringList databases;              // made by this run, dropped at its end
    bool started = false;
};

ServerRun& serverRun()
{
    static ServerRun run;
    return run;
}

QString serverScript() { return QStringLiteral(POLVENA_SOURCE_DIR "/scripts/test-server.sh"); }

// Makes sure the PG* variables name a server, starting a durable one of our
// own when they name none.
void startServer()
{
    if (!qEnvironmentVariableIsEmpty("PGHOST"))
        return;
    ServerRun& run = serverRun();
    run.dir = std::make_unique<QTemporaryDir>();
    // The server runs as another user when this is root: it must reach its
    // folder.
    QFile::setPermissions(run.dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ExeGroup | QFileDevice::ExeOther);
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("PGTEST_PORT")))
        environment.insert(QStringLiteral("PGTEST_PORT"),
                           QString::number(5470 + QCoreApplication::applicationPid() % 100));
    start.setProcessEnvironment(environment);
    start.start(serverScript(),
                {QStringLiteral("start"), run.dir->filePath(QStringLiteral("server")), QStringLiteral("--durable")});
    if (!start.waitForFinished(120000) || start.exitCode() != 0)
        fail(QStringLiteral("cannot start a server: %1").arg(QString::fromUtf8(start.readAllStandardError())));
    run.started = true;
    for (const QByteArray& line : start.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            qputenv(line.left(eq).constData(), line.mid(eq + 1));
    }
}

// A connection to the server's maintenance database, as libpq's variables
// name it, for what the program itself never does.
QSqlDatabase serverAdmin()
{
    const QString name = QStringLiteral("bench admin");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setDatabaseName(qEnvironmentVariableIsEmpty("PGDATABASE") ? QStringLiteral("postgres")
                                                                 : qEnvironmentVariable("PGDATABASE"));
    if (!db.open())
        fail(QStringLiteral("cannot reach the server: %1").arg(db.lastError().text()));
    return db;
}

QString adminValue(const QString& statement)
{
    QSqlQuery query(serverAdmin());
    if (!query.exec(statement) || !query.next())
        fail(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
    return query.value(0).toString();
}

void printServerSettings()
{
    std::printf("server: %s\n", qPrintable(adminValue(QStringLiteral("SHOW server_version"))));
    std::printf("  fsync %s, synchronous_commit %s, shared_buffers %s, max_connections %s\n",
                qPrintable(adminValue(QStringLiteral("SHOW fsync"))),
                qPrintable(adminValue(QStringLiteral("SHOW synchronous_commit"))),
                qPrintable(adminValue(QStringLiteral("SHOW shared_buffers"))),
                qPrintable(adminValue(QStringLiteral("SHOW max_connections"))));
}

// A fresh database of the program on the server; points ConnectionString
// at it and returns it.
QString makeServerDatabase()
{
    static int counter = 0;
    const QString name = QStringLiteral("polvena_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    QSqlQuery query(serverAdmin());
    if (!query.exec(QStringLiteral("CREATE DATABASE %1").arg(name)))
        fail(QStringLiteral("cannot make a database: %1").arg(query.lastError().text()));
    serverRun().databases.append(name);
    // Every part spelt out, so that it does not hang on the variables.
    QUrlQuery parts;
    for (const char* variable : {"PGHOST", "PGPORT", "PGUSER"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            parts.addQueryItem(QString::fromLatin1(variable + 2).toLower(), value);
    }
    const QString uri = QStringLiteral("postgresql:///") + name + QLatin1Char('?') + parts.toString(QUrl::FullyEncoded);
    QString error;
    if (!store::createDatabase(uri, &error))
        fail(QStringLiteral("cannot make the tables: %1").arg(error));
    ConnectionString = store::serverConnectionString(uri);
    return ConnectionString;
}

// Drops this run's databases and stops our own server.
void endServer()
{
    store::server::closeIdle();
    ServerRun& run = serverRun();
    if (run.started) {
        QSqlDatabase::removeDatabase(QStringLiteral("bench admin"));
        QProcess::execute(serverScript(), {QStringLiteral("stop"), run.dir->filePath(QStringLiteral("server"))});
        return;
    }
    if (QSqlDatabase::contains(QStringLiteral("bench admin"))) {
        for (const QString& name : run.databases)
            QSqlQuery(serverAdmin()).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
}

enum class Engine { File, Server };

const char* nameOf(Engine engine) { return engine == Engine::File ? "file" : "server"; }

// A fresh database for one measurement: a data.mdb in dir, or a database of
// its own on the server. Points ConnectionString at it and returns it.
QString makeDatabase(Engine engine, const QTemporaryDir& dir)
{
    if (engine == Engine::Server)
        return makeServerDatabase();
    if (!bench::makeDatabaseAt(dir.filePath(QStringLiteral("data.mdb"))))
        std::exit(1);
    return ConnectionString;
}

// ------------------------------------------------------------ the survey

// A finalised survey of `questions` questions in the database
// ConnectionString names; returns its key.
QString makeSurvey(int questions)
{
    const QString key = NewSurveyKey();
    store::Connection connection;
    store::Command command(connection);
    store::Operation op(connection);
    op.beginImmediate();
    op.execute(command,
               QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                              "HASH_KEY, USERNAME, PASSWORD, STATE) VALUES ('Μέτρηση', 'Α', '', '', '', '', ?, "
                              "'username1', 'password1', 2)"),
               {key});
    for (int q = 1; q <= questions; ++q) {
        op.execute(command, QString::fromUtf8(sql::InsertQuestion),
                   {QString::number(q), QStringLiteral("Ερώτηση %1").arg(q), key});
        for (int a = 1; a <= kAnswersPerQuestion; ++a)
            op.execute(command, QString::fromUtf8(sql::InsertAnswer),
                       {QStringLiteral("Απάντηση %1").arg(a), key, QString::number(q)});
    }
    op.commit();
    return key;
}

QVector<store::InterviewSelection> selectionsFor(int questions, int interview)
{
    QVector<store::InterviewSelection> selections;
    for (int q = 1; q <= questions; ++q)
        selections.append(
            {QString::number(q), QStringLiteral("Απάντηση %1").arg(1 + (q + interview) % kAnswersPerQuestion)});
    return selections;
}

// --------------------------------------------------------- plain sqlite3

int collate(void* collator, int n1, const void* s1, int n2, const void* s2)
{
    return static_cast<QCollator*>(collator)->compare(QString::fromUtf8(static_cast<const char*>(s1), n1),
                                                      QString::fromUtf8(static_cast<const char*>(s2), n2));
}

// Opens the file with the set-up every connection of the program makes.
sqlite3* openPlain(const QByteArray& file, QCollator* collator)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(file)));
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, 60000);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, collator, collate, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM pragma_application_id, pragma_user_version", -1, &statement, nullptr);
    sqlite3_step(statement);
    if (sqlite3_column_int(statement, 0) != store::kApplicationId)
        fail(QStringLiteral("not our file"));
    sqlite3_finalize(statement);
    if (!store::hasOurTables(db, store::kSchemaVersion, nullptr))
        fail(QStringLiteral("not our tables"));
    sqlite3_exec(db, "PRAGMA foreign_keys=ON;PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    return db;
}

struct Bound {
    QByteArray key;
    std::vector<std::pair<QByteArray, QByteArray>> increments; // answer, question number
};

Bound bound(const QString& key, const QVector<store::InterviewSelection>& selections)
{
    Bound b{key.toUtf8(), {}};
    for (const auto& s : selections)
        b.increments.emplace_back(s.answer.toUtf8(), s.questionOrder.toUtf8());
    return b;
}

// How the plain sqlite3 variant stores one interview.
enum class Plain {
    Autocommit,  // each increment its own transaction, no record
    Transaction, // the increments in one transaction, no record
    Recorded,    // one transaction: the interview's record, its increments and responses
};

// The interview through plain sqlite3 calls. The statements are prepared
// once, which only makes the autocommit variant faster.
void plainInterview(const QByteArray& file, QCollator* collator, const Bound& b, Plain how)
{
    sqlite3* db = openPlain(file, collator);
    if (how != Plain::Autocommit)
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql::CountSelection, -1, &statement, nullptr);
    sqlite3_stmt* response = nullptr;
    QByteArray id;
    if (how == Plain::Recorded) {
        sqlite3_stmt* interview = nullptr;
        sqlite3_prepare_v2(db, sql::InsertInterview, -1, &interview, nullptr);
        sqlite3_bind_text(interview, 1, b.key.constData(), int(b.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(interview, 2, "2026-12-12T00:00:00Z", -1, SQLITE_STATIC);
        sqlite3_bind_text(interview, 3, "bench", -1, SQLITE_STATIC);
        sqlite3_bind_text(interview, 4, "bench", -1, SQLITE_STATIC);
        if (sqlite3_step(interview) != SQLITE_ROW)
            fail(QStringLiteral("interview failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        id = QByteArray::number(sqlite3_column_int64(interview, 0));
        sqlite3_finalize(interview);
        sqlite3_prepare_v2(db, sql::InsertResponse, -1, &response, nullptr);
    }
    for (const auto& [answer, number] : b.increments) {
        sqlite3_bind_text(statement, 1, b.key.constData(), int(b.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, answer.constData(), int(answer.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, number.constData(), int(number.size()), SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_DONE || sqlite3_changes(db) != 1)
            fail(QStringLiteral("increment failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_reset(statement);
        if (response) {
            sqlite3_bind_text(response, 1, id.constData(), int(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(response, 2, b.key.constData(), int(b.key.size()), SQLITE_STATIC);
            sqlite3_bind_text(response, 3, number.constData(), int(number.size()), SQLITE_STATIC);
            sqlite3_bind_text(response, 4, answer.constData(), int(answer.size()), SQLITE_STATIC);
            if (sqlite3_step(response) != SQLITE_DONE)
                fail(QStringLiteral("response failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
            sqlite3_reset(response);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_finalize(response);
    if (how != Plain::Autocommit && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("commit failed"));
    sqlite3_close(db);
}

double micros(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1000.0;
}

int singleInterview(int rounds)
{
    QCollator collator{QLocale(QLocale::Greek, QLocale::Greece)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::printf("one interview, median of %d rounds; each variant opens, sets up and closes the file\n", rounds);
    std::printf("store op: the program's, with the questionnaire check and the record; plain: sqlite3 calls\n");
    std::printf("%10s %12s %14s %14s %14s %11s %11s %11s\n", "questions", "store op us", "autocommit us",
                "txn, no rec us", "txn + rec us", "auto/store", "rec/no rec", "store/txn");
    for (const int questions : {20, 100}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        makeDatabase(Engine::File, dir);
        const QString key = makeSurvey(questions);
        const QByteArray file = QFile::encodeName(path);
        store::Connection connection;
        store::Command command(connection);
        const QVector<store::InterviewSelection> selections = selectionsFor(questions, 0);
        const Bound plain = bound(key, selections);
        QByteArray stamp;
        {
            store::Operation op(connection);
            stamp = store::readQuestionnaireStamp(op, key);
        }

        std::vector<double> ours, autocommit, transaction, recorded;
        // Interleaved, so that a slow moment of the machine falls on all.
        for (int r = -2; r < rounds; ++r) {
            const double a = micros(
                [&] { store::storeInterview(connection, command, key, stamp, selections, QStringLiteral("bench")); });
            const double b = micros([&] { plainInterview(file, &collator, plain, Plain::Autocommit); });
            const double c = micros([&] { plainInterview(file, &collator, plain, Plain::Transaction); });
            const double d = micros([&] { plainInterview(file, &collator, plain, Plain::Recorded); });
            if (r >= 0) { // the first two warm the caches
                ours.push_back(a);
                autocommit.push_back(b);
                transaction.push_back(c);
                recorded.push_back(d);
            }
        }
        const double o = bench::median(ours), ac = bench::median(autocommit), tx = bench::median(transaction),
                     rec = bench::median(recorded);
        std::printf("%10d %12.0f %14.0f %14.0f %14.0f %10.1fx %10.2fx %10.2fx\n", questions, o, ac, tx, rec, ac / o,
                    rec / tx, o / rec);
    }
    std::printf("targets: auto/store at least 15x, rec/no rec at most 1.3x, store/txn (both with records) at most "
                "1.5x\n");
    return 0;
}

// ------------------------------------------------------------ writers

// One writer: waits for the common start, stores interviews until the end,
// prints how many were stored and how many found the database busy too long.
int writer(const QString& connectionString, const QString& key, qint64 startMs, qint64 endMs, int seed)
{
    ConnectionString = connectionString;
    store::Connection connection;
    store::Command command(connection);
    store::Query query(connection);
    QVector<QUESTIONSTYPE> questions;
    QByteArray stamp;
    {
        store::Operation op(connection);
        op.beginRead();
        questions.resize(store::countInterviewQuestions(op, command, key) + 1);
        store::readInterviewQuestions(op, query, key, questions);
        stamp = store::readQuestionnaireStamp(op, key);
        op.commit();
    }
    const int count = questions.size() - 1;
    const qint64 wait = startMs - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    qint64 stored = 0, busy = 0, failed = 0;
    for (int i = 0; QDateTime::currentMSecsSinceEpoch() < endMs; ++i) {
        try {
            store::storeInterview(connection, command, key, stamp, selectionsFor(count, i + seed),
                                  QStringLiteral("bench"));
            ++stored;
        } catch (const store::DbError& error) {
            ++(error.isBusy() ? busy : failed);
        }
    }
    std::printf("%lld %lld %lld\n", stored, busy, failed);
    return 0;
}

struct RunResult {
    qint64 stored = 0, busy = 0, failed = 0;
    double seconds = 0;
};

RunResult runWriters(const QString& connectionString, const QString& key, int writers, int seconds)
{
    // Room for every process to start before the common start.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500 + 25 * writers;
    const qint64 end = start + seconds * 1000LL;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--writer"), connectionString, key, QString::number(start), QString::number(end),
                        QString::number(w * 7)});
        processes.push_back(std::move(process));
    }
    RunResult result;
    result.seconds = seconds;
    for (auto& process : processes) {
        if (!process->waitForFinished(seconds * 1000 + 120000) || process->exitCode() != 0)
            fail(QStringLiteral("a writer did not finish"));
        const QList<QByteArray> fields = process->readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 3)
            fail(QStringLiteral("a writer printed no result"));
        result.stored += fields.at(0).toLongLong();
        result.busy += fields.at(1).toLongLong();
        result.failed += fields.at(2).toLongLong();
    }
    return result;
}

// Prints whether every committed interview is counted, whole, once, and
// agrees with the records, in the database ConnectionString names.
bool nothingLost(const QString& key, qint64 expected)
{
    store::Connection connection;
    store::Command command(connection);
    store::Query query(connection);
    store::Operation op(connection);
    op.beginRead();
    // Every question must have counted every stored interview, exactly.
    op.open(query,
            QStringLiteral("SELECT MIN(S), MAX(S) FROM (SELECT SUM(COUNT_SELECTIONS) AS S FROM POSSIBLE_ANSWERS "
                           "WHERE HASH_KEY=? GROUP BY QUESTION_ORDER)"),
            {key});
    const qint64 low = query.fieldInt(0), high = query.fieldInt(1);
    query.close();
    const qint64 records =
        op.wholeNumber(command, QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS WHERE HASH_KEY=?"), {key});
    QStringList faults;
    try {
        faults = store::recordFaults(op, query);
    } catch (const store::DbError& error) {
        faults.append(QStringLiteral("the check failed: ") + error.text());
    }
    op.commit();
    const bool whole = low == expected && high == expected;
    std::printf("  counted per question: min %lld, max %lld, stored %lld -> %s\n", low, high, expected,
                whole ? "nothing lost, nothing partial" : "MISMATCH");
    const bool recorded = records == expected && faults.isEmpty();
    std::printf("  records: %lld interviews, %lld faults -> %s\n", records, qint64(faults.size()),
                recorded ? "consistent with the counts" : "MISMATCH");
    for (const QString& fault : faults.mid(0, 5))
        std::printf("    %s\n", qPrintable(fault));
    return whole && recorded;
}

constexpr int kWriterQuestions = 20;

// A fresh database of `engine` with one survey, `writers` processes storing
// on it for `seconds`; prints the figures and the check.
RunResult writersOn(Engine engine, int writers, int seconds, bool* whole)
{
    QTemporaryDir dir;
    const QString connectionString = makeDatabase(engine, dir);
    const QString key = makeSurvey(kWriterQuestions);
    const RunResult run = runWriters(connectionString, key, writers, seconds);
    std::printf("%s, %3d writers: %7lld stored, %8.1f interviews/s, busy for the whole wait %lld, other failures "
                "%lld\n",
                nameOf(engine), writers, run.stored, run.stored / run.seconds, run.busy, run.failed);
    *whole = nothingLost(key, run.stored) && *whole;
    return run;
}

int manyWriters(Engine engine, int writers, int seconds)
{
    QTemporaryDir dir;
    const QString connectionString = makeDatabase(engine, dir);
    const QString key = makeSurvey(kWriterQuestions);

    const RunResult alone = runWriters(connectionString, key, 1, seconds);
    const RunResult together = runWriters(connectionString, key, writers, seconds);

    std::printf("interviews of %d questions, %d s per run, one %s\n", kWriterQuestions, seconds,
                engine == Engine::File ? "file" : "database on the server");
    std::printf("  1 writer   : %7lld stored, %8.1f interviews/s\n", alone.stored, alone.stored / alone.seconds);
    std::printf("  %d writers : %7lld stored, %8.1f interviews/s  (%.2fx one writer alone)\n", writers, together.stored,
                together.stored / together.seconds, double(together.stored) / double(qMax<qint64>(1, alone.stored)));
    std::printf("  busy for the whole wait: %lld, other failures: %lld\n", alone.busy + together.busy,
                alone.failed + together.failed);
    return nothingLost(key, alone.stored + together.stored) ? 0 : 1;
}

// The median time of one interview stored through the store operation on a
// fresh database of `engine`, in microseconds.
double storeOpMicros(Engine engine, int questions, int rounds)
{
    QTemporaryDir dir;
    makeDatabase(engine, dir);
    const QString key = makeSurvey(questions);
    store::Connection connection;
    store::Command command(connection);
    const QVector<store::InterviewSelection> selections = selectionsFor(questions, 0);
    QByteArray stamp;
    {
        store::Operation op(connection);
        stamp = store::readQuestionnaireStamp(op, key);
    }
    std::vector<double> samples;
    for (int r = -2; r < rounds; ++r) { // the first two warm the caches
        const double t = micros(
            [&] { store::storeInterview(connection, command, key, stamp, selections, QStringLiteral("bench")); });
        if (r >= 0)
            samples.push_back(t);
    }
    return bench::median(samples);
}

int serverRun(int rounds, int seconds)
{
    std::printf("one interview through the store op, median of %d rounds\n", rounds);
    std::printf("%10s %12s\n", "questions", "server us");
    for (const int questions : {20, 100})
        std::printf("%10d %12.0f\n", questions, storeOpMicros(Engine::Server, questions, rounds));
    std::printf("\nwriters storing interviews of %d questions for %d s, one survey each run\n", kWriterQuestions,
                seconds);
    bool whole = true;
    for (const int writers : {1, 32, 255})
        writersOn(Engine::Server, writers, seconds, &whole);
    return whole ? 0 : 1;
}

int compare(int seconds, int rounds)
{
    std::printf("one interview through the store op, median of %d rounds: a local file against the server\n", rounds);
    std::printf("%10s %12s %12s %14s\n", "questions", "file us", "server us", "server/file");
    for (const int questions : {20, 100}) {
        const double file = storeOpMicros(Engine::File, questions, rounds);
        const double server = storeOpMicros(Engine::Server, questions, rounds);
        std::printf("%10d %12.0f %12.0f %13.2fx\n", questions, file, server, server / file);
    }
    std::printf("target: the server within 3x of the file\n");

    std::printf("\nwriters storing interviews of %d questions for %d s: a shared file against the server\n",
                kWriterQuestions, seconds);
    bool whole = true;
    std::vector<std::pair<double, double>> rates;
    for (const int writers : {1, 32, 255}) {
        const RunResult file = writersOn(Engine::File, writers, seconds, &whole);
        const RunResult server = writersOn(Engine::Server, writers, seconds, &whole);
        rates.emplace_back(file.stored / file.seconds, server.stored / server.seconds);
    }
    std::printf("\n%10s %16s %16s %14s\n", "writers", "file per s", "server per s", "server/file");
    const int counts[] = {1, 32, 255};
    for (std::size_t i = 0; i < rates.size(); ++i)
        std::printf("%10d %16.1f %16.1f %13.2fx\n", counts[i], rates[i].first, rates[i].second,
                    rates[i].second / qMax(0.001, rates[i].first));
    std::printf("target: with 255 writers the server at least 2x the file\n");
    std::printf("%s\n",
                whole ? "every run: nothing lost, nothing partial, records consistent" : "a run had a MISMATCH");
    return whole ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Each figure as soon as it is known: a whole run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = QCoreApplication::arguments();
    if (args.size() == 7 && args.at(1) == QLatin1String("--writer"))
        return writer(args.at(2), args.at(3), args.at(4).toLongLong(), args.at(5).toLongLong(), args.at(6).toInt());
    Engine engine = Engine::File;
    if (args.size() >= 3 && args.at(1) == QLatin1String("--engine")) {
        if (args.at(2) != QLatin1String("postgresql"))
            fail(QStringLiteral("unknown engine %1 (postgresql is the one there is beside the file)").arg(args.at(2)));
        engine = Engine::Server;
        args.remove(1, 2);
    }
    const auto number = [&args](int at, int fallback, int low, int high) {
        return args.size() > at ? std::clamp(args.at(at).toInt(), low, high) : fallback;
    };
    if (engine == Engine::Server) {
        startServer();
        printServerSettings();
    }
    int result = 0;
    if (args.size() >= 2 && args.at(1) == QLatin1String("--writers"))
        result = manyWriters(engine, number(2, 32, 1, 255), number(3, 4, 1, 3600));
    else if (engine == Engine::Server && args.size() >= 2 && args.at(1) == QLatin1String("--compare"))
        result = compare(number(2, 4, 1, 3600), number(3, 15, 3, 100000));
    else if (engine == Engine::Server)
        result = serverRun(number(1, 15, 3, 100000), number(2, 4, 1, 3600));
    else
        result = singleInterview(number(1, 15, 3, 100000));
    if (engine == Engine::Server)
        endServer();
    return result;
}

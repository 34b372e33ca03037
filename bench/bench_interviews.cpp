// What storing one interview costs, and how many interviews many computers
// store together on one file.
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
//       that every stored interview is counted, whole, once.
//
// The file lies in the system's temporary folder, on a real disk unless
// TMPDIR says otherwise: the costs are mostly the disk's syncs.

#include "interviews/interview_store.h"
#include "store/globals.h"
#include "store/schema.h"
#include "store/statements.h"
#include "surveys/survey_key.h"

#include "bench_common.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

void fail(const QString& text)
{
    std::fprintf(stderr, "bench_interviews: %s\n", qPrintable(text));
    std::exit(1);
}

// A finalised survey of `questions` questions; returns its key.
QString makeSurvey(const QString& path, int questions)
{
    if (!bench::makeDatabaseAt(path))
        std::exit(1);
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
        const QString key = makeSurvey(path, questions);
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
            const double a = micros([&] {
                store::storeInterview(connection, command, key, stamp, selections, QStringLiteral("bench"));
            });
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
// prints how many were stored and how many found the file busy too long.
int writer(const QString& path, const QString& key, qint64 startMs, qint64 endMs, int seed)
{
    ConnectionString = store::networkConnectionString(path, QString::fromLatin1(store::kDatabasePassword));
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
            store::storeInterview(connection, command, key, stamp, selectionsFor(count, i + seed), QStringLiteral("bench"));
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

RunResult runWriters(const QString& path, const QString& key, int writers, int seconds)
{
    // Room for every process to start before the common start.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500 + 25 * writers;
    const qint64 end = start + seconds * 1000LL;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--writer"), path, key, QString::number(start), QString::number(end),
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

int manyWriters(int writers, int seconds)
{
    constexpr int kQuestions = 20;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    const QString key = makeSurvey(path, kQuestions);

    const RunResult alone = runWriters(path, key, 1, seconds);
    const RunResult together = runWriters(path, key, writers, seconds);

    // Every question must have counted every stored interview, exactly.
    store::Connection connection;
    store::Query query(connection);
    store::Operation op(connection);
    op.open(query,
            QStringLiteral("SELECT MIN(S), MAX(S) FROM (SELECT SUM(COUNT_SELECTIONS) AS S FROM POSSIBLE_ANSWERS "
                           "WHERE HASH_KEY=? GROUP BY QUESTION_ORDER)"),
            {key});
    const qint64 low = query.fieldInt(0), high = query.fieldInt(1);
    const qint64 expected = alone.stored + together.stored;

    std::printf("interviews of %d questions, %d s per run, one file\n", kQuestions, seconds);
    std::printf("  1 writer   : %7lld stored, %8.1f interviews/s\n", alone.stored, alone.stored / alone.seconds);
    std::printf("  %d writers : %7lld stored, %8.1f interviews/s  (%.2fx one writer alone)\n", writers, together.stored,
                together.stored / together.seconds, double(together.stored) / double(qMax<qint64>(1, alone.stored)));
    std::printf("  busy for the whole wait: %lld, other failures: %lld\n", alone.busy + together.busy,
                alone.failed + together.failed);
    const bool whole = low == expected && high == expected;
    std::printf("  counted per question: min %lld, max %lld, stored %lld -> %s\n", low, high, expected,
                whole ? "nothing lost, nothing partial" : "MISMATCH");
    return whole ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 7 && args.at(1) == QLatin1String("--writer"))
        return writer(args.at(2), args.at(3), args.at(4).toLongLong(), args.at(5).toLongLong(), args.at(6).toInt());
    if (args.size() >= 2 && args.at(1) == QLatin1String("--writers")) {
        const int writers = args.size() > 2 ? std::clamp(args.at(2).toInt(), 1, 255) : 32;
        const int seconds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 4;
        return manyWriters(writers, seconds);
    }
    return singleInterview(args.size() > 1 ? std::max(3, args.at(1).toInt()) : 15);
}

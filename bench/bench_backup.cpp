// Copies of a large data.mdb: how long a checked copy takes (and its copy
// and check apart), how long the start-up's damage check and putting a
// copy back take, and what a copy or a restore costs a computer that stores
// interviews meanwhile.
//
// Usage:
//   bench_backup [megabytes] [rounds]
//       A file of about `megabytes` (default 100) of recorded interviews;
//       medians of `rounds` (default 5) runs.
//   bench_backup --writer PATH KEY MILLISECONDS TIMES
//       (started by the benchmark itself) stores interviews into survey KEY
//       of the file for the given time, or until the file TIMES.stop
//       appears; prints "ready", and writes into the file TIMES one line
//       "<start> <duration>" (monotonic clock, nanoseconds) per store.

#include "interviews/interview_store.h"
#include "store/globals.h"
#include "store/safekeeping.h"

#include "bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace safe = store::safekeeping;

namespace
{

// The big survey has 20 questions of 5 answers each. The writer's survey "small" has 10 questions
// of 3 answers, and selectionsFor keeps every choice within kWriterAnswers, so each selection
// names an answer that exists.
constexpr int kQuestions = 20;
constexpr int kAnswers = 5;
constexpr int kWriterQuestions = 10;
constexpr int kWriterAnswers = 3;

// Exits with status 1. In writer mode, main sees that status through exitCode and stops the run
// with "the writer failed".
[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "bench_backup: %s\n", qPrintable(text));
    std::exit(1);
}

// Both the writer process and main take their stamps from this clock, and main compares the
// writer's store times with its own backup and restore windows.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString answerText(int question, int answer)
{
    return QStringLiteral("Απάντηση %1 της ερώτησης %2 του ερωτηματολογίου").arg(answer).arg(question);
}

// Question q gets answer 1 + (q + interview) % kWriterAnswers, always between 1 and 3. For
// interview 0, question 1 takes answer 2, question 2 takes 3 and question 3 takes 1. The texts
// come from the same answerText that filled the survey.
QVector<store::InterviewSelection> selectionsFor(int interview)
{
    QVector<store::InterviewSelection> selections;
    for (int q = 1; q <= kWriterQuestions; ++q)
        selections.append({QString::number(q), answerText(q, 1 + (q + interview) % kWriterAnswers)});
    return selections;
}

// The stamp is read once, before "ready", so no store pays for it. Each store's start and length
// is written to times, and a DbError ends the process with status 1.
int writer(const QString& path, const QString& key, qint64 milliseconds, const QString& timesPath)
{
    QFile times(timesPath);
    if (!times.open(QIODevice::WriteOnly))
        fail(QStringLiteral("writer: cannot write %1").arg(timesPath));
    ConnectionString = store::networkConnectionString(path, QString::fromLatin1(store::kDatabasePassword));
    store::Connection connection;
    store::Command command(connection);
    QByteArray stamp;
    try {
        store::Operation operation(connection);
        stamp = store::readQuestionnaireStamp(operation, key);
    } catch (const store::DbError& error) {
        fail(QStringLiteral("writer: %1").arg(error.text()));
    }
    // main waits for this line. It reaches the pipe at once because main set stdout to line
    // buffering before handing over to writer mode.
    std::printf("ready\n");
    // Milliseconds become nanoseconds: 120000 ms is 1.2e11 ns, which fits a qint64.
    const qint64 end = monotonicNs() + milliseconds * 1000000;
    const QString stop = timesPath + QStringLiteral(".stop");
    // The loop stops at the deadline or when main creates the stop file, whichever comes first.
    // The store already under way is always finished first.
    for (int i = 0; monotonicNs() < end && !QFileInfo::exists(stop); ++i) {
        const qint64 start = monotonicNs();
        try {
            store::storeInterview(connection, command, key, stamp, selectionsFor(i), QStringLiteral("bench"));
        } catch (const store::DbError& error) {
            fail(QStringLiteral("writer, interview %1: %2").arg(i + 1).arg(error.text()));
        }
        // Each line is "<start> <duration>\n". main keeps only the lines that split into exactly
        // two fields.
        times.write(QByteArray::number(start) + ' ' + QByteArray::number(monotonicNs() - start) + '\n');
    }
    return 0;
}

// The copy's first half alone, as the backup writes it: every page in one
// step into a new file without the engine's syncs, then one sync.
void copyOnly(const QString& live, const QString& target)
{
    sqlite3* src = nullptr;
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(live).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(QFile::encodeName(target).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open for the copy"));
    // With syncing off, the engine does not sync while the pages are written. The single fsync
    // after closing takes its place.
    sqlite3_exec(dest, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", src, "main");
    // A page count of -1 copies every page in one step. Any result other than SQLITE_DONE ends the
    // run.
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE)
        fail(QStringLiteral("copy: %1").arg(QString::fromUtf8(sqlite3_errmsg(dest))));
    sqlite3_backup_finish(backup);
    sqlite3_close(dest);
    sqlite3_close(src);
    // The file is reopened after dest is closed, so this one fsync covers every page written.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

// One store read back from the writer's times file: its start and its duration, both in monotonic
// nanoseconds.
struct Store {
    qint64 start;
    qint64 duration;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Set before the writer branch, so "ready" and every figure leave at the end of their line.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = QCoreApplication::arguments();
    // Writer mode needs exactly the five arguments main passes further down.
    if (args.size() == 6 && args.at(1) == QLatin1String("--writer"))
        return writer(args.at(2), args.at(3), args.at(4).toLongLong(), args.at(5));
    // A number that does not parse gives 0, which the check below rejects.
    const int megabytes = args.size() > 1 ? args.at(1).toInt() : 100;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 5;
    if (megabytes < 1 || rounds < 1)
        fail(QStringLiteral("usage: bench_backup [megabytes] [rounds]"));

    QTemporaryDir dir;
    QString live;
    if (!dir.isValid() || !bench::makeDatabase(dir, &live))
        fail(QStringLiteral("no temporary folder"));
    // About 2.3 kB of records per interview of 20 questions.
    const int interviews = megabytes * 430;
    qint64 started = monotonicNs();
    // The "small" survey gets no interviews here; only the writer adds them later.
    if (!bench::fillRecordedSurvey(
            live, QStringLiteral("big"), std::vector<int>(kQuestions, kAnswers), interviews,
            [](int q) { return QStringLiteral("Ερώτηση %1").arg(q); }, answerText) ||
        !bench::fillRecordedSurvey(
            live, QStringLiteral("small"), std::vector<int>(kWriterQuestions, kWriterAnswers), 0,
            [](int q) { return QStringLiteral("Ερώτηση %1").arg(q); }, answerText))
        fail(QStringLiteral("cannot fill the file"));
    std::printf("file: %.1f MB, %d interviews of %d questions (made in %.1f s) in %s\n", QFileInfo(live).size() / 1e6,
                interviews, kQuestions, (monotonicNs() - started) / 1e9, qPrintable(dir.path()));

    const QString folder = dir.filePath(QStringLiteral("copies"));
    const QDateTime when = QDateTime::currentDateTime();
    // medianMillis runs the work rounds + 1 times, the first only to warm up. Each backup's file
    // is removed right away, so the folder does not grow across the rounds.
    const double backup = bench::medianMillis(rounds, [&] { QFile::remove(safe::backupInto(live, folder, when)); });
    const QString part = dir.filePath(QStringLiteral("part.mdb"));
    const double copy = bench::medianMillis(rounds, [&] {
        // The old part is removed so that every round writes a new file, as the backup does.
        QFile::remove(part);
        copyOnly(live, part);
    });
    // This checks the part left by the last copy round, which is removed afterwards.
    const double check = bench::medianMillis(rounds, [&] { safe::checkCopy(part); });
    QFile::remove(part);
    const double quick = bench::medianMillis(rounds, [&] {
        if (!safe::quickCheck(live))
            fail(QStringLiteral("the file is damaged"));
    });
    // Putting a copy back: the file it replaces is kept and checked, and
    // the copy written, under one write lock.
    const QString restoreFrom = safe::backupInto(live, folder, when);
    const double restore = bench::medianMillis(rounds, [&] {
        const safe::Restored restored = safe::restoreFrom(live, restoreFrom);
        if (!restored.done())
            fail(QStringLiteral("a survey is held"));
        // Each restore keeps the file it replaced. That copy is removed so that rounds do not pile
        // up files.
        QFile::remove(restored.replacedCopy);
    });
    std::printf("median of %d, in ms:\n", rounds);
    std::printf("  backupInto (copy, check, name)  %8.0f   target <= 2000\n", backup);
    std::printf("    copy alone (one step + sync)  %8.0f\n", copy);
    std::printf("    checkCopy alone               %8.0f\n", check);
    std::printf("  quickCheck of the live file     %8.0f\n", quick);
    std::printf("  restoreFrom (keep, check, put)  %8.0f\n", restore);

    // A computer storing interviews into the same file meanwhile.
    constexpr int kBackups = 3;
    // Three backups, then two restores, each 1.5 s apart. The first gap lets the writer store on
    // its own before anything else starts.
    constexpr int kRestores = 2;
    constexpr qint64 kGapMs = 1500;
    const QString timesPath = dir.filePath(QStringLiteral("times.txt"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The writer is given up to 120 s but normally stops sooner, when the stop file appears.
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--writer"), live, QStringLiteral("small"), QStringLiteral("120000"), timesPath});
    // The run waits up to 10 s for the writer to start and 20 s for its first line.
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(20000) || !process.readLine().startsWith("ready"))
        fail(QStringLiteral("the writer did not start"));
    // Each window holds the start and end, in nanoseconds, of one backup or one restore.
    QList<QPair<qint64, qint64>> windows;
    QThread::msleep(kGapMs);
    for (int b = 0; b < kBackups + kRestores; ++b) {
        const qint64 start = monotonicNs();
        if (b < kBackups) {
            QFile::remove(safe::backupInto(live, folder, when));
        } else {
            const safe::Restored restored = safe::restoreFrom(live, restoreFrom);
            if (!restored.done())
                fail(QStringLiteral("a survey is held"));
            QFile::remove(restored.replacedCopy);
        }
        windows.append({start, monotonicNs()});
        QThread::msleep(kGapMs);
    }
    // Creating the stop file ends the writer's loop after the store it is doing.
    QFile(timesPath + QStringLiteral(".stop")).open(QIODevice::WriteOnly);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        fail(QStringLiteral("the writer failed"));
    QFile times(timesPath);
    if (!times.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the writer left no times"));
    QList<Store> stores;
    // The empty piece after the last newline has only one field, so it is skipped.
    for (const QByteArray& line : times.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            stores.append({fields.at(0).toLongLong(), fields.at(1).toLongLong()});
    }
    std::vector<double> alone;
    for (const Store& s : stores) {
        bool overlaps = false;
        for (const auto& window : windows)
            overlaps = overlaps || (s.start < window.second && s.start + s.duration > window.first);
        if (!overlaps)
            alone.push_back(s.duration / 1e6);
    }
    // bench::median returns 0 when every store overlapped some window.
    std::printf("with a writer storing interviews of %d questions into the same file (%d stores, median %.1f ms "
                "outside the copies and restores):\n",
                kWriterQuestions, int(stores.size()), bench::median(alone));
    for (int w = 0; w < windows.size(); ++w) {
        const auto& window = windows.at(w);
        double longest = 0;
        int during = 0;
        for (const Store& s : stores) {
            if (s.start < window.second && s.start + s.duration > window.first) {
                ++during;
                longest = std::max(longest, s.duration / 1e6);
            }
        }
        // The first kBackups windows are backups and the rest are restores. The longest
        // overlapping store can be set beside the 60 s busy wait.
        std::printf("  %-7s %6.0f ms; %d stores overlapped it, the longest %6.0f ms (busy wait 60000 ms)\n",
                    w < kBackups ? "backup" : "restore", (window.second - window.first) / 1e6, during, longest);
    }
    return 0;
}

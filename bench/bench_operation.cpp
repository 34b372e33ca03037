// The cost of one piece of database work (open, per-connection set-up, one
// small select, close) through the program's layer and through plain
// sqlite3 calls doing the same set-up. Prints medians of repeated runs.

#include "store/connection.h"
#include "store/globals.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "bench_common.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

// SQLite calls this as the NOCASE comparison: the user-data pointer is the QCollator registered
// with it, the lengths are byte counts of UTF-8 text that need not end in a zero, and the sign of
// the QCollator result gives the order.
int collate(void* collator, int n1, const void* s1, int n2, const void* s2)
{
    return static_cast<QCollator*>(collator)->compare(QString::fromUtf8(static_cast<const char*>(s1), n1),
                                                      QString::fromUtf8(static_cast<const char*>(s2), n2));
}

// Microseconds per operation: the median over `rounds` rounds of `perRound`.
double medianMicros(int rounds, int perRound, const std::function<void()>& operation)
{
    // Untimed run of one round's worth, so the first timed round does not pay for cold caches.
    for (int i = 0; i < perRound; ++i) // warm the file cache and the allocator
        operation();
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < perRound; ++i)
            operation();
        // Total nanoseconds to microseconds, then divided by the calls in the round: 3,000,000 ns
        // over 500 calls gives 6.0 us.
        samples.push_back(timer.nsecsElapsed() / 1000.0 / perRound);
    }
    std::sort(samples.begin(), samples.end());
    // Upper middle for an even count; 15 rounds pick the 8th of the sorted samples. Needs at least
    // one round, which main ensures.
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 on non-numeric text, so a bad argument becomes the floor of 3 rounds; perRound
    // likewise falls to 10.
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const int perRound = argc > 2 ? std::max(10, atoi(argv[2])) : 500;

    QTemporaryDir dir;
    QString path;
    if (!bench::makeDatabase(dir, &path))
        return 1;

    store::Connection connection;
    store::Command command(connection);
    // Every result is added here and tested at the end, so the optimiser cannot drop the timed
    // work.
    qint64 sink = 0;
    const double ours = medianMicros(rounds, perRound, [&] {
        // Built inside the lambda, so each timed call gets a new Operation while the connection
        // and command are reused across calls.
        store::Operation operation(connection);
        sink += operation.wholeNumber(command, QString::fromLatin1(sql::CountAdminPasswords));
    });

    // Must outlive every database that has it registered; each one is closed inside the lambda,
    // before this goes out of scope.
    QCollator collator{QLocale(QLocale::Greek, QLocale::Greece)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QByteArray file = QFile::encodeName(path);
    const double plain = medianMicros(rounds, perRound, [&] {
        sqlite3* db = nullptr;
        // No SQLITE_OPEN_CREATE, so the file made by makeDatabase must already exist.
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Wait up to 60,000 ms on a locked database; the length limit below is 1 << 20 = 1,048,576
        // bytes.
        sqlite3_busy_timeout(db, 60000);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, &collator, collate, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM pragma_application_id, pragma_user_version", -1, &statement, nullptr);
        sqlite3_step(statement);
        // Adds 1 when the stored application id matches, else 0; the user_version column is read
        // but not used.
        sink += sqlite3_column_int(statement, 0) == store::kApplicationId;
        sqlite3_finalize(statement);
        sink += store::hasOurTables(db, store::kSchemaVersion, nullptr);
        sqlite3_exec(db, "PRAGMA foreign_keys=ON;PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, sql::CountAdminPasswords, -1, &statement, nullptr);
        sqlite3_step(statement);
        sink += sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    });

    std::printf("one operation (open, set-up, one small select, close), median of %d rounds of %d\n", rounds, perRound);
    std::printf("  program layer : %8.1f us\n", ours);
    std::printf("  plain sqlite3 : %8.1f us\n", plain);
    std::printf("  ratio         : %8.2f  (target: at most 1.50)\n", ours / plain);
    return sink < 0 ? 1 : 0;
}

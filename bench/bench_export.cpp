// The CSV exports of a survey of 10,000 recorded interviews of 30 questions
// (8 answers each): the counts and the interview records, each read through
// the program's own connection layer, formatted and written whole to a file
// beside the database. Prints medians in milliseconds beside the 1 s target.

#include "export/csv_export.h"
#include "export/file_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench_common.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// Thirty questions of 8 answers each give the 240 answer rows that the counts export is labelled
// with.
constexpr double kTargetMillis = 1000;
constexpr int kQuestions = 30;
constexpr int kAnswers = 8;

void print(const char* what, double millis, qsizetype bytes)
{
    std::printf("%-40s %8.1f ms  %7.1f MB  (target <= %.0f ms: %s)\n", what, millis, bytes / 1e6, kTargetMillis,
                millis <= kTargetMillis ? "met" : "MISSED");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and std::max raises it to 1. Without an argument
    // the run uses 7 rounds.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int interviews = 10000;

    QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !bench::makeDatabase(dir, &path))
        return 1;
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    QElapsedTimer filling;
    filling.start();
    if (!bench::fillRecordedSurvey(
            path, key, std::vector<int>(kQuestions, kAnswers), interviews,
            [](int q) { return QStringLiteral("Ερώτηση %1; με \"εισαγωγικά\"").arg(q); },
            [](int q, int a) { return QStringLiteral("Απάντηση %1 της ερώτησης %2").arg(a).arg(q); })) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%d interviews of %d questions (%d answers each) stored in %.0f ms; %d rounds\n", interviews,
                kQuestions, kAnswers, filling.nsecsElapsed() / 1e6, rounds);

    qsizetype written = 0;
    bool failed = false;
    // The Operation is scoped so that the read ends before the file is replaced. Only the last
    // round's size stays in written, and it is printed beside that median.
    auto exportOnce = [&](bool records) {
        store::Connection connection;
        store::Query query(connection);
        QByteArray bytes;
        {
            store::Operation op(connection, ConnectionString);
            bytes = records ? exporting::interviewsCsv(op, query, key) : exporting::frequenciesCsv(op, query, key);
        }
        QString error;
        // A failed write does not stop the timing: failed only turns the exit status to 1 at the
        // end.
        if (!exporting::replaceFile(dir.filePath(QStringLiteral("export.csv")), bytes, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            failed = true;
        }
        written = bytes.size();
    };
    // A DbError from either export stops the whole run with status 1, before any later figure is
    // printed.
    try {
        const double counts = bench::medianMillis(rounds, [&] { exportOnce(false); });
        print("counts (240 answers), read and written", counts, written);
        const double records = bench::medianMillis(rounds, [&] { exportOnce(true); });
        print("interviews (10,000 rows), read and written", records, written);
    } catch (const store::DbError& error) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error.text()));
        return 1;
    }
    return failed ? 1 : 0;
}

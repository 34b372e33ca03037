// The SPSS export of a survey of 10,000 recorded interviews of 30 questions
// (5 answers each, texts of 150 Greek characters so that every value label
// is cut): the records read through the program's own connection layer and
// the whole file encoded and written. Prints the median in milliseconds
// beside the 1 s target, and the file's size.

#include "export/sav_export.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_common.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr double kTargetMillis = 1000;
constexpr int kQuestions = 30;
constexpr int kAnswers = 5;

QString answerText(int question, int answer)
{
    const QString head = QStringLiteral("Απάντηση %1 της ερώτησης %2 ").arg(answer).arg(question);
    return head + QString(150 - head.size(), QChar(0x03B1));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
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
            [](int q) { return QStringLiteral("Ερώτηση %1 της έρευνας;").arg(q); }, answerText)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%d interviews of %d questions (%d answers each) stored in %.0f ms; %d rounds\n", interviews,
                kQuestions, kAnswers, filling.nsecsElapsed() / 1e6, rounds);

    const QString target = dir.filePath(QStringLiteral("survey.sav"));
    bool ok = true;
    QString error;
    const double millis = bench::medianMillis(rounds, [&] {
        store::Connection connection;
        store::Query query(connection);
        store::Operation op(connection, ConnectionString);
        ok = exporting::writeSav(op, query, key, target, &error) && ok;
    });
    if (!ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%-40s %8.1f ms  (target <= %.0f ms: %s)\n", ".sav export, read and written", millis, kTargetMillis,
                millis <= kTargetMillis ? "met" : "MISSED");
    std::printf("  file: %lld bytes\n", static_cast<long long>(QFileInfo(target).size()));
    return 0;
}

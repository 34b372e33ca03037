// The cross-tabulation of two questions of 10 answers over 100,000 recorded
// interviews (a third question of 2 answers to filter on, a fourth of 10
// answers for the screen to switch to): the counts
// read through the program's own connection layer, with and without the
// filter, and the screen showing them (statement, table model and
// painting). Prints medians in milliseconds beside the 200 ms target.

#include "analysis/crosstab.h"
#include "results/crosstab_form.h"
#include "store/context.h"
#include "ui/navigation.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include "bench_common.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr double kTargetMillis = 200;

QString answerText(int question, int answer)
{
    return QStringLiteral("Απάντηση %1 της ερώτησης %2").arg(answer).arg(question);
}

void print(const char* what, double millis)
{
    std::printf("%-58s %8.1f ms  (target <= %.0f ms: %s)\n", what, millis, kTargetMillis,
                millis <= kTargetMillis ? "met" : "MISSED");
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const int interviews = 100000;

    QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !bench::makeDatabase(dir, &path))
        return 1;
    StartDirectory = dir.path();
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    QElapsedTimer filling;
    filling.start();
    if (!bench::fillRecordedSurvey(
            path, key, {10, 10, 2, 10}, interviews, [](int q) { return QStringLiteral("Ερώτηση %1").arg(q); },
            answerText)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
        return 1;
    }
    CurrentKey = key;
    std::printf("%d interviews of 4 questions (10, 10, 2 and 10 answers) stored in %.0f ms; %d rounds\n", interviews,
                filling.nsecsElapsed() / 1e6, rounds);

    qint64 total = 0;
    auto read = [&](const analysis::Filter& filter) {
        store::Connection connection;
        store::Query query(connection);
        store::Operation op(connection, ConnectionString);
        total = analysis::readCrossTab(op, query, key, QStringLiteral("1"), QStringLiteral("2"), filter).total;
    };
    print("counts of 10 x 10 answers, read", bench::medianMillis(rounds, [&] { read({}); }));
    if (total != interviews)
        std::printf("  wrong: %lld interviews counted\n", static_cast<long long>(total));
    const analysis::Filter half{QStringLiteral("3"), answerText(3, 1)};
    print("counts of 10 x 10 answers within a filter, read", bench::medianMillis(rounds, [&] { read(half); }));
    std::printf("  filtered base: %lld interviews\n", static_cast<long long>(total));

    ui::MdiArea area;
    ui::setMdiArea(&area);
    area.resize(1024, 700);
    area.show();
    auto* form = new CrossTabForm;
    ui::showScreen(form);
    QCoreApplication::processEvents();
    // Each round shows question 1 against another question of 10 answers:
    // 4, then 2, and so on.
    bool flip = false;
    print("the screen showing another column question (read, painted)", bench::medianMillis(rounds, [&] {
              flip = !flip;
              form->ComboColumns->setCurrentIndex(flip ? 3 : 1);
              form->GridCrossTab->viewport()->repaint();
          }));
    std::printf("  on display: %lld interviews\n", static_cast<long long>(form->table().total));
    return 0;
}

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
#include <QRandomGenerator>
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

// The survey, its questionnaire and the interviews with their responses,
// by plain inserts in one transaction.
bool fill(const QString& path, const QString& key, int interviews)
{
    static const int answersOf[] = {0, 10, 10, 2, 10};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    const QByteArray k = key.toUtf8();
    auto run = [&](const char* statement) { return sqlite3_exec(db, statement, nullptr, nullptr, nullptr); };
    run("BEGIN");
    const QByteArray survey = "INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                              "HASH_KEY, USERNAME, PASSWORD, STATE) VALUES ('Έρευνα', '', '', '', '', '', '" +
                              k + "', 'username1', 'password1', 2)";
    run(survey.constData());
    sqlite3_stmt* question = nullptr;
    sqlite3_stmt* answer = nullptr;
    sqlite3_stmt* interview = nullptr;
    sqlite3_stmt* response = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO QUESTIONS (HASH_KEY, QUESTION_ORDER, QUESTION_DESCRIPTION) VALUES (?, ?, ?)",
                       -1, &question, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) "
                       "VALUES (?, ?, ?)",
                       -1, &answer, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES (?, "
                       "'2026-01-01 10:00:00', 'pc', 'username1')",
                       -1, &interview, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RESPONSES VALUES (?, ?, ?, ?)", -1, &response, nullptr);
    QVector<QVector<QByteArray>> texts(5);
    for (int q = 1; q <= 4; ++q) {
        const QByteArray text = QStringLiteral("Ερώτηση %1").arg(q).toUtf8();
        sqlite3_bind_text(question, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(question, 2, q);
        sqlite3_bind_text(question, 3, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(question);
        sqlite3_reset(question);
        for (int a = 1; a <= answersOf[q]; ++a) {
            texts[q].append(answerText(q, a).toUtf8());
            sqlite3_bind_text(answer, 1, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(answer, 2, q);
            sqlite3_bind_text(answer, 3, texts[q].last().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(answer);
            sqlite3_reset(answer);
        }
    }
    QRandomGenerator random(2026);
    for (int i = 0; i < interviews; ++i) {
        sqlite3_bind_text(interview, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(interview);
        sqlite3_reset(interview);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int q = 1; q <= 4; ++q) {
            sqlite3_bind_int64(response, 1, id);
            sqlite3_bind_text(response, 2, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(response, 3, q);
            const QByteArray& chosen = texts[q].at(random.bounded(answersOf[q]));
            sqlite3_bind_text(response, 4, chosen.constData(), -1, SQLITE_STATIC);
            sqlite3_step(response);
            sqlite3_reset(response);
        }
    }
    for (sqlite3_stmt* statement : {question, answer, interview, response})
        sqlite3_finalize(statement);
    const bool ok = run("COMMIT") == SQLITE_OK;
    sqlite3_close(db);
    return ok;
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
    if (!fill(path, key, interviews)) {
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

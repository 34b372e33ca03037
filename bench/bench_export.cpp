// The CSV exports of a survey of 10,000 recorded interviews of 30 questions
// (8 answers each): the counts and the interview records, each read through
// the program's own connection layer, formatted and written whole to a file
// beside the database. Prints medians in milliseconds beside the 1 s target.

#include "export/csv_export.h"
#include "export/file_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench_common.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr double kTargetMillis = 1000;
constexpr int kQuestions = 30;
constexpr int kAnswers = 8;

// The survey, its questionnaire and the interviews with their responses,
// by plain inserts in one transaction.
bool fill(const QString& path, const QString& key, int interviews)
{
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
                       "INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, "
                       "COUNT_SELECTIONS) VALUES (?, ?, ?, ?)",
                       -1, &answer, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES (?, "
                       "'2026-01-01T10:00:00Z', 'pc', 'username1')",
                       -1, &interview, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RESPONSES VALUES (?, ?, ?, ?)", -1, &response, nullptr);
    QVector<QVector<QByteArray>> texts(kQuestions + 1);
    QVector<QVector<int>> counts(kQuestions + 1, QVector<int>(kAnswers, 0));
    QRandomGenerator random(2026);
    QVector<QVector<int>> chosen(interviews, QVector<int>(kQuestions + 1));
    for (int i = 0; i < interviews; ++i) {
        for (int q = 1; q <= kQuestions; ++q) {
            chosen[i][q] = random.bounded(kAnswers);
            ++counts[q][chosen[i][q]];
        }
    }
    for (int q = 1; q <= kQuestions; ++q) {
        const QByteArray text = QStringLiteral("Ερώτηση %1; με \"εισαγωγικά\"").arg(q).toUtf8();
        sqlite3_bind_text(question, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(question, 2, q);
        sqlite3_bind_text(question, 3, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(question);
        sqlite3_reset(question);
        for (int a = 0; a < kAnswers; ++a) {
            texts[q].append(QStringLiteral("Απάντηση %1 της ερώτησης %2").arg(a + 1).arg(q).toUtf8());
            sqlite3_bind_text(answer, 1, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(answer, 2, q);
            sqlite3_bind_text(answer, 3, texts[q].last().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(answer, 4, counts[q][a]);
            sqlite3_step(answer);
            sqlite3_reset(answer);
        }
    }
    for (int i = 0; i < interviews; ++i) {
        sqlite3_bind_text(interview, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(interview);
        sqlite3_reset(interview);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int q = 1; q <= kQuestions; ++q) {
            sqlite3_bind_int64(response, 1, id);
            sqlite3_bind_text(response, 2, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(response, 3, q);
            const QByteArray& text = texts[q].at(chosen[i][q]);
            sqlite3_bind_text(response, 4, text.constData(), -1, SQLITE_STATIC);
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

void print(const char* what, double millis, qsizetype bytes)
{
    std::printf("%-40s %8.1f ms  %7.1f MB  (target <= %.0f ms: %s)\n", what, millis, bytes / 1e6, kTargetMillis,
                millis <= kTargetMillis ? "met" : "MISSED");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int interviews = 10000;

    QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !bench::makeDatabase(dir, &path))
        return 1;
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    QElapsedTimer filling;
    filling.start();
    if (!fill(path, key, interviews)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%d interviews of %d questions (%d answers each) stored in %.0f ms; %d rounds\n", interviews,
                kQuestions, kAnswers, filling.nsecsElapsed() / 1e6, rounds);

    qsizetype written = 0;
    bool failed = false;
    auto exportOnce = [&](bool records) {
        store::Connection connection;
        store::Query query(connection);
        QByteArray bytes;
        {
            store::Operation op(connection, ConnectionString);
            bytes = records ? exporting::interviewsCsv(op, query, key) : exporting::frequenciesCsv(op, query, key);
        }
        QString error;
        if (!exporting::replaceFile(dir.filePath(QStringLiteral("export.csv")), bytes, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            failed = true;
        }
        written = bytes.size();
    };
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

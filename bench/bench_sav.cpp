// The SPSS export of a survey of 10,000 recorded interviews of 30 questions
// (5 answers each, texts of 150 Greek characters so that every value label
// is cut): the records read through the program's own connection layer and
// the whole file encoded and written. Prints the median in milliseconds
// beside the 1 s target, and the file's size.

#include "export/sav_export.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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
constexpr int kAnswers = 5;

QString answerText(int question, int answer)
{
    const QString head = QStringLiteral("Απάντηση %1 της ερώτησης %2 ").arg(answer).arg(question);
    return head + QString(150 - head.size(), QChar(0x03B1));
}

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
                       "INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) "
                       "VALUES (?, ?, ?)",
                       -1, &answer, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES (?, "
                       "'2026-01-01T10:00:00Z', 'pc', 'username1')",
                       -1, &interview, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RESPONSES VALUES (?, ?, ?, ?)", -1, &response, nullptr);
    QVector<QVector<QByteArray>> texts(kQuestions + 1);
    for (int q = 1; q <= kQuestions; ++q) {
        const QByteArray text = QStringLiteral("Ερώτηση %1 της έρευνας;").arg(q).toUtf8();
        sqlite3_bind_text(question, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(question, 2, q);
        sqlite3_bind_text(question, 3, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(question);
        sqlite3_reset(question);
        for (int a = 1; a <= kAnswers; ++a) {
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
        for (int q = 1; q <= kQuestions; ++q) {
            sqlite3_bind_int64(response, 1, id);
            sqlite3_bind_text(response, 2, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(response, 3, q);
            const QByteArray& chosen = texts[q].at(random.bounded(kAnswers));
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
    if (!fill(path, key, interviews)) {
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

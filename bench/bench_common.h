#pragma once

// Pieces every benchmark program shares: timing by medians, and an empty
// database in a temporary folder that the run's connection string names.

#include "store/globals.h"
#include "store/schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QVector>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench
{

inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The median time of work in milliseconds over `rounds` runs, after one run
// that warms the file cache, the allocator and the fonts.
inline double medianMillis(int rounds, const std::function<void()>& work)
{
    work();
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(samples);
}

// Makes an empty database at path and points ConnectionString at it; false
// (with a line on standard error) when it cannot.
inline bool makeDatabaseAt(const QString& path)
{
    QString error;
    if (!store::createDatabase(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    ConnectionString = store::networkConnectionString(path, QString::fromLatin1(store::kDatabasePassword));
    return true;
}

// The same for a data.mdb in dir, whose path it gives back.
inline bool makeDatabase(const QTemporaryDir& dir, QString* path)
{
    *path = dir.filePath(QStringLiteral("data.mdb"));
    return makeDatabaseAt(*path);
}

// A finalised survey of recorded interviews in the file at path, by plain
// inserts in one transaction: question q (from 1) has answersOf[q - 1]
// answers named answerText(q, a) (a from 1), and every interview chooses
// one answer of each question at random (seeded), recorded and counted.
inline bool fillRecordedSurvey(const QString& path, const QString& key, const std::vector<int>& answersOf,
                               int interviews, const std::function<QString(int)>& questionText,
                               const std::function<QString(int, int)>& answerText)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    const QByteArray k = key.toUtf8();
    auto run = [&](const char* statement) { return sqlite3_exec(db, statement, nullptr, nullptr, nullptr); };
    auto statement = [&](const char* text) {
        sqlite3_stmt* prepared = nullptr;
        sqlite3_prepare_v2(db, text, -1, &prepared, nullptr);
        return prepared;
    };
    run("BEGIN");
    const QByteArray survey = "INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                              "HASH_KEY, USERNAME, PASSWORD, STATE) VALUES ('Έρευνα', '', '', '', '', '', '" +
                              k + "', 'username1', 'password1', 2)";
    run(survey.constData());
    sqlite3_stmt* question =
        statement("INSERT INTO QUESTIONS (HASH_KEY, QUESTION_ORDER, QUESTION_DESCRIPTION) VALUES (?, ?, ?)");
    sqlite3_stmt* answer = statement("INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, "
                                     "POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS) VALUES (?, ?, ?, ?)");
    sqlite3_stmt* interview = statement("INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES "
                                        "(?, '2026-01-01T10:00:00Z', 'pc', 'username1')");
    sqlite3_stmt* response = statement("INSERT INTO RESPONSES VALUES (?, ?, ?, ?)");
    const int questions = int(answersOf.size());
    QVector<QVector<QByteArray>> texts(questions + 1);
    QVector<QVector<int>> counts(questions + 1);
    QVector<QVector<int>> chosen(interviews, QVector<int>(questions + 1));
    QRandomGenerator random(2026);
    for (int q = 1; q <= questions; ++q) {
        counts[q] = QVector<int>(answersOf[q - 1], 0);
        for (int a = 1; a <= answersOf[q - 1]; ++a)
            texts[q].append(answerText(q, a).toUtf8());
    }
    for (int i = 0; i < interviews; ++i) {
        for (int q = 1; q <= questions; ++q) {
            chosen[i][q] = random.bounded(answersOf[q - 1]);
            ++counts[q][chosen[i][q]];
        }
    }
    for (int q = 1; q <= questions; ++q) {
        const QByteArray text = questionText(q).toUtf8();
        sqlite3_bind_text(question, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(question, 2, q);
        sqlite3_bind_text(question, 3, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(question);
        sqlite3_reset(question);
        for (int a = 0; a < answersOf[q - 1]; ++a) {
            sqlite3_bind_text(answer, 1, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(answer, 2, q);
            sqlite3_bind_text(answer, 3, texts[q].at(a).constData(), -1, SQLITE_STATIC);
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
        for (int q = 1; q <= questions; ++q) {
            sqlite3_bind_int64(response, 1, id);
            sqlite3_bind_text(response, 2, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(response, 3, q);
            sqlite3_bind_text(response, 4, texts[q].at(chosen[i][q]).constData(), -1, SQLITE_STATIC);
            sqlite3_step(response);
            sqlite3_reset(response);
        }
    }
    for (sqlite3_stmt* prepared : {question, answer, interview, response})
        sqlite3_finalize(prepared);
    const bool ok = run("COMMIT") == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace bench

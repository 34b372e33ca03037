// Loading a large questionnaire into the editor (1,000 questions of 20
// proposed answers: every statement of the load on one connection opening)
// and one scroll step of its six-row window. Prints medians in
// milliseconds; the reading of the file alone is shown beside the load.

#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "store/context.h"
#include "surveys/survey_key.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include "bench_common.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace
{

// Writes one survey with `questions` questions of `answers` proposed answers each, all in one
// transaction, so the default 1,000 x 20 makes 1,000 question rows and 20,000 answer rows
// committed once.
bool fill(const QString& path, const QString& key, int questions, int answers)
{
    sqlite3* db = nullptr;
    // Opens without create, so the file must already exist with the schema in place.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* survey = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, HASH_KEY, "
                       "USERNAME, PASSWORD) VALUES ('Έρευνα', 'Υπεύθυνος', '', '', '', '', ?, 'username1', "
                       "'password1')",
                       -1, &survey, nullptr);
    const QByteArray k = key.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, so the QByteArray may change or go before the
    // step.
    sqlite3_bind_text(survey, 1, k.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(survey);
    sqlite3_finalize(survey);
    sqlite3_stmt* question = nullptr;
    sqlite3_stmt* answer = nullptr;
    // Values by position, so this relies on the table's columns being key, order and text in that
    // order.
    sqlite3_prepare_v2(db, "INSERT INTO QUESTIONS VALUES (?, ?, ?)", -1, &question, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) "
                       "VALUES (?, ?, ?)",
                       -1, &answer, nullptr);
    for (int q = 1; q <= questions; ++q) {
        const QByteArray text =
            QStringLiteral("Ερώτηση %1: πόσο ικανοποιημένοι είστε από την υπηρεσία που σας προσφέρθηκε;")
                .arg(q)
                .toUtf8();
        sqlite3_bind_text(question, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(question, 2, q);
        sqlite3_bind_text(question, 3, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(question);
        // Reset lets the same prepared statement run again for the next question without preparing
        // it anew.
        sqlite3_reset(question);
        for (int a = 1; a <= answers; ++a) {
            const QByteArray option = QStringLiteral("Προτεινόμενη απάντηση %1").arg(a).toUtf8();
            sqlite3_bind_text(answer, 1, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(answer, 2, q);
            sqlite3_bind_text(answer, 3, option.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(answer);
            sqlite3_reset(answer);
        }
    }
    sqlite3_finalize(question);
    sqlite3_finalize(answer);
    // Success is judged by the COMMIT alone; the results of the separate inserts are not looked
    // at.
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen unless a platform is already set, so the widgets can be built and painted without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const int questions = 1000, answers = 20;

    QTemporaryDir dir;
    QString path;
    if (!bench::makeDatabase(dir, &path))
        return 1;
    // The rows are written under this key; the question count checked below shows whether the
    // editor found them.
    CurrentKey = NewSurveyKey();
    if (!fill(path, CurrentKey, questions, answers)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
        return 1;
    }

    TForm8 editor;
    editor.show(); // loads once, as the program does
    // Lets the events queued by show() run before the count is read.
    QCoreApplication::processEvents();
    // Stops rather than time a load that did not bring in every question.
    if (editor.grid->data.QuestionCount != questions) {
        std::fprintf(stderr, "the editor loaded %d questions\n", editor.grid->data.QuestionCount);
        return 1;
    }

    store::Connection connection;
    store::Command command(connection);
    store::Query query(connection);
    // The same load function run without the editor, on its own connection, with a new Operation
    // for each sample.
    const double read = bench::medianMillis(rounds, [&] {
        questionnaire::Questionnaire q;
        store::Operation op(connection);
        questionnaire::LoadQuestionnaire(op, command, query, CurrentKey, q);
    });
    const double load = bench::medianMillis(rounds, [&] { editor.LoadQuestionnaire(); });

    QScrollBar* bar = editor.grid->ScrollBar1;
    // Twenty times as many samples as the loads, 300 with the default 15 rounds, since each step
    // is short.
    const double scroll = bench::medianMillis(rounds * 20, [&] {
        // Down one question at a time, back to the top at the end; the
        // window is painted as part of the step.
        bar->setValue(bar->value() < bar->maximum() ? bar->value() + 1 : 1);
        // repaint paints at once rather than queuing an update, so the paint falls inside the
        // timed step.
        editor.repaint();
    });

    std::printf("questionnaire: %d questions x %d answers\n", questions, answers);
    std::printf("load into the editor: %.2f ms (median of %d; target <= 100 ms)\n", load, rounds);
    std::printf("  of which reading the file: %.2f ms\n", read);
    std::printf("scroll step: %.3f ms (median of %d; target <= 5 ms)\n", scroll, rounds * 20);
    return 0;
}

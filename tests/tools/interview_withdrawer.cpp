// An interviewer's computer that keeps noticing mistakes: stores two
// interviews and withdraws the second, over and over, through the interview
// screen's own store and withdraw operations, until it is killed.
//
// Usage: interview_withdrawer <data.mdb | connection string> <survey key> <seed>
// Interview i (from 0) chooses its answers as interview_recorder's does.
// Prints "ready <questions>" once the questionnaire is read; then, each
// line flushed at once, "stored <id>" after an interview is committed,
// "withdrawing <id>" before its withdrawal starts and "withdrew <id>" once
// that is committed. A failure is printed to standard error and ends the
// program with status 1.

#include "questionnaire_reading.h"

#include "store/globals.h"
#include "tool_connection.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: interview_withdrawer <data.mdb | connection string> <survey key> <seed>\n");
        return 2;
    }
    ConnectionString = tools::connectionStringOf(arguments.at(1));
    const QString key = arguments.at(2);
    const quint64 seed = arguments.at(3).toULongLong();

    QVector<QUESTIONSTYPE> questions;
    QByteArray stamp;
    try {
        tools::readQuestionnaire(key, questions, stamp);
    } catch (const store::DbError& error) {
        std::fprintf(stderr, "interview_withdrawer: loading: %s\n", qPrintable(error.text()));
        return 1;
    }
    std::printf("ready %d\n", int(questions.size() - 1));
    std::fflush(stdout);

    store::Connection connection;
    store::Command command(connection);
    for (quint64 done = 0;; ++done) {
        try {
            const qint64 id =
                store::storeInterview(connection, command, key, stamp, tools::chosenSelections(questions, seed, done),
                                      QStringLiteral("withdrawer"));
            std::printf("stored %lld\n", id);
            std::fflush(stdout);
            if (done % 2 == 1) {
                std::printf("withdrawing %lld\n", id);
                std::fflush(stdout);
                store::withdrawInterview(connection, command, key, id);
                std::printf("withdrew %lld\n", id);
                std::fflush(stdout);
            }
        } catch (const store::DbError& error) {
            std::fprintf(stderr, "interview_withdrawer: interview %llu: %s\n", done + 1, qPrintable(error.text()));
            return 1;
        }
    }
}

// One interviewer's computer on a shared data.mdb: reads the survey's
// questionnaire as the interview screen does, then stores interviews one
// after another through the screen's own store operation.
//
// Usage: interview_recorder <data.mdb | connection string> <survey key> <interviews> <seed>
// <interviews> 0 means: until killed. Interview i (from 0) chooses, for the
// question at position q (from 1), answer kit::chosenAnswer(seed, i, q, n)
// of the question's n answers in the screen's order.
// Prints "ready <questions>" once the questionnaire is read, then
// "stored <count so far>" after each interview is committed, each line
// flushed at once. A failure is printed to standard error and ends the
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
    if (arguments.size() != 5) {
        std::fprintf(stderr,
                     "usage: interview_recorder <data.mdb | connection string> <survey key> <interviews> <seed>\n");
        return 2;
    }
    ConnectionString = tools::connectionStringOf(arguments.at(1));
    const QString key = arguments.at(2);
    const qint64 interviews = arguments.at(3).toLongLong();
    const quint64 seed = arguments.at(4).toULongLong();

    QVector<QUESTIONSTYPE> questions;
    QByteArray stamp;
    try {
        tools::readQuestionnaire(key, questions, stamp);
    } catch (const store::DbError& error) {
        std::fprintf(stderr, "interview_recorder: loading: %s\n", qPrintable(error.text()));
        return 1;
    }
    std::printf("ready %d\n", int(questions.size() - 1));
    std::fflush(stdout);

    store::Connection connection;
    store::Command command(connection);
    for (qint64 done = 0; interviews == 0 || done < interviews; ++done) {
        try {
            store::storeInterview(connection, command, key, stamp, tools::chosenSelections(questions, seed, done),
                                  QStringLiteral("recorder"));
        } catch (const store::DbError& error) {
            std::fprintf(stderr, "interview_recorder: interview %lld: %s\n", done + 1, qPrintable(error.text()));
            return 1;
        }
        std::printf("stored %lld\n", done + 1);
        std::fflush(stdout);
    }
    return 0;
}

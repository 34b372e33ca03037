// One interviewer's computer on a shared data.mdb: reads the survey's
// questionnaire as the interview screen does, then stores interviews one
// after another through the screen's own store operation.
//
// Usage: interview_recorder <data.mdb> <survey key> <interviews> <seed>
// <interviews> 0 means: until killed. Interview i (from 0) chooses, for the
// question at position q (from 1), answer kit::chosenAnswer(seed, i, q, n)
// of the question's n answers in the screen's order.
// Prints "ready <questions>" once the questionnaire is read, then
// "stored <count so far>" after each interview is committed, each line
// flushed at once. A failure is printed to standard error and ends the
// program with status 1.

#include "../kit/interview_choices.h"

#include "interviews/interview_store.h"
#include "store/globals.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: interview_recorder <data.mdb> <survey key> <interviews> <seed>\n");
        return 2;
    }
    ConnectionString = store::networkConnectionString(arguments.at(1), QString::fromLatin1(store::kDatabasePassword));
    const QString key = arguments.at(2);
    const qint64 interviews = arguments.at(3).toLongLong();
    const quint64 seed = arguments.at(4).toULongLong();

    store::Connection connection;
    store::Command command(connection);
    store::Query query(connection);
    QVector<QUESTIONSTYPE> questions;
    QByteArray stamp;
    try {
        store::Operation operation(connection);
        operation.beginRead();
        const int count = store::countInterviewQuestions(operation, command, key);
        questions.resize(count + 1);
        store::readInterviewQuestions(operation, query, key, questions);
        for (int i = 1; i <= count; ++i)
            store::readInterviewAnswers(operation, query, key, questions[i]);
        stamp = store::readQuestionnaireStamp(operation, key);
        operation.commit();
    } catch (const store::DbError& error) {
        std::fprintf(stderr, "interview_recorder: loading: %s\n", qPrintable(error.text()));
        return 1;
    }
    std::printf("ready %d\n", int(questions.size() - 1));
    std::fflush(stdout);

    QVector<store::InterviewSelection> selections(questions.size() - 1);
    for (qint64 done = 0; interviews == 0 || done < interviews; ++done) {
        for (int q = 1; q < questions.size(); ++q) {
            const QUESTIONSTYPE& question = questions.at(q);
            const int chosen = kit::chosenAnswer(seed, quint64(done), quint64(q), question.AnswerCount);
            selections[q - 1] = {question.QuestionOrder, question.Answers.value(chosen)};
        }
        try {
            store::storeInterview(connection, command, key, stamp, selections, QStringLiteral("recorder"));
        } catch (const store::DbError& error) {
            std::fprintf(stderr, "interview_recorder: interview %lld: %s\n", done + 1, qPrintable(error.text()));
            return 1;
        }
        std::printf("stored %lld\n", done + 1);
        std::fflush(stdout);
    }
    return 0;
}

#pragma once

// The interview screen's reading of a questionnaire, for the tools that act
// as interviewers' computers.

#include "../kit/interview_choices.h"

#include "interviews/interview_store.h"

#include <QByteArray>
#include <QVector>

namespace tools
{

// Reads the survey's questions (elements 1 ..), their answers in the
// screen's order and the questionnaire's stamp, in one read transaction.
// Throws store::DbError.
inline void readQuestionnaire(const QString& key, QVector<QUESTIONSTYPE>& questions, QByteArray& stamp)
{
    store::Connection connection;
    store::Command command(connection);
    store::Query query(connection);
    store::Operation operation(connection);
    operation.beginRead();
    const int count = store::countInterviewQuestions(operation, command, key);
    questions = QVector<QUESTIONSTYPE>(count + 1);
    store::readInterviewQuestions(operation, query, key, questions);
    for (int i = 1; i <= count; ++i)
        store::readInterviewAnswers(operation, query, key, questions[i]);
    stamp = store::readQuestionnaireStamp(operation, key);
    operation.commit();
}

// The choices of interview `interview` (from 0) of a tool started with
// `seed`: kit::chosenAnswer for every question.
inline QVector<store::InterviewSelection> chosenSelections(const QVector<QUESTIONSTYPE>& questions, quint64 seed,
                                                           quint64 interview)
{
    QVector<store::InterviewSelection> selections(questions.size() - 1);
    for (int q = 1; q < questions.size(); ++q) {
        const QUESTIONSTYPE& question = questions.at(q);
        const int chosen = kit::chosenAnswer(seed, interview, quint64(q), question.AnswerCount);
        selections[q - 1] = {question.QuestionOrder, question.Answers.value(chosen)};
    }
    return selections;
}

} // namespace tools

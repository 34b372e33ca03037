#pragma once

#include "store/connection.h"

#include <QString>
#include <QVector>

// One question of an interview: the question as read from the file, and the
// interviewer's choice in the interview under way.
struct QUESTIONSTYPE {
    QString QuestionDescription;
    // QUESTION_ORDER as decimal text; the value bound for this question when
    // the interview is stored.
    QString QuestionOrder;
    // Answers[0 .. AnswerCount-1], in the order read.
    QVector<QString> Answers;
    qint32 AnswerCount = 0;
    qint32 SelectedIndex = 0;
    QString SelectedAnswer;
    unsigned char Answered = 0;
};

namespace store
{

// Reading a survey's questionnaire for interviews, in the steps the screen
// shows between. Each runs inside the caller's operation and throws DbError.

// The number of questions of the survey.
int countInterviewQuestions(Operation& operation, Command& command, const QString& key);
// Fills questions[1 ..] in ascending question number with their text and
// number, up to questions.size() - 1 of them; element 0 stays unused.
// Returns how many were filled.
int readInterviewQuestions(Operation& operation, Query& query, const QString& key, QVector<QUESTIONSTYPE>& questions);
// Reads the proposed answers of one question, sorted in Greek alphabetical
// order, into its Answers and AnswerCount. More than questionnaire::kMaxAnswers
// answers is a failure, and the question's answers are then left empty.
void readInterviewAnswers(Operation& operation, Query& query, const QString& key, QUESTIONSTYPE& question);

// One chosen answer of a stored interview.
struct InterviewSelection {
    QString questionOrder;
    QString answer;
};

// What an interviewer is shown of the survey's questionnaire (every
// question's number and text and its proposed answers), reduced to a
// digest. Read in the same transaction as the questions and answers, it
// stands for exactly that questionnaire.
QByteArray readQuestionnaireStamp(Operation& operation, const QString& key);

// Stores one interview: adds one to the count of every chosen answer, all
// in one write transaction that holds the write lock from the start. Either
// every count goes up by one or none does. The interview is refused whole,
// with DbError::Gone when the survey no longer exists, and with
// DbError::Stale when it is no longer finalised or its questionnaire is no
// longer the one `stamp` was read from (changed on another computer since
// the interviewer was shown it). Throws DbError; isBusy() means the file
// stayed busy for the whole wait and nothing was stored. Opens and closes
// the connection itself.
// Its record (INTERVIEWS, one RESPONSES row per selection) goes in with
// the counts; `taker` is the survey username the interview was taken under.
// Returns the new interview's id.
qint64 storeInterview(Connection& connection, Command& command, const QString& key, const QByteArray& stamp,
                      const QVector<InterviewSelection>& selections, const QString& taker);

// The interview to withdraw is no longer in the file: withdrawn already
// (interview ids may then be given to later interviews, so an id means
// something only until its interview is withdrawn). Nothing was changed.
class InterviewGone : public DbError
{
public:
    using DbError::DbError;
};

// Withdraws one stored interview of the survey `key`: takes one back from
// the count of every answer it chose and deletes its record, all in one
// write transaction that holds the write lock from the start; either all of
// it happens or nothing does. Refused with DbError::Gone when the survey no
// longer exists, DbError::Stale when it is no longer finalised, and
// InterviewGone when the interview is not in the file. A count that would go
// below zero, or a response whose answer is missing, refuses the whole
// withdrawal (DbError, kind Other). Throws DbError; isBusy() means the file
// stayed busy for the whole wait and nothing was changed. Opens and closes
// the connection itself.
void withdrawInterview(Connection& connection, Command& command, const QString& key, qint64 interviewId);

// Where the counts of the file and its interview records disagree: for
// every answer of every survey, COUNT_SELECTIONS must be the number of
// responses holding it plus its count from before records were kept, and
// every interview must hold one response per question of its survey. One
// line per fault; empty when the file is sound. Runs in the caller's
// operation.
QStringList recordFaults(Operation& operation, Query& query);

} // namespace store

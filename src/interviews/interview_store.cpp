#include "interviews/interview_store.h"

#include "questionnaire/questionnaire_store.h"
#include "store/statements.h"

#include <QDateTime>
#include <QSysInfo>

namespace store
{

int countInterviewQuestions(Operation& operation, Command& command, const QString& key)
{
    const qint64 count = operation.wholeNumber(command, QString::fromUtf8(sql::CountInterviewQuestions), {key});
    // The count sizes an array: a value no file of ours can hold is a failure,
    // not an allocation.
    if (count < 0 || count > 1000000)
        throw DbError(QStringLiteral("Implausible number of questions: %1.").arg(count));
    return static_cast<int>(count);
}

int readInterviewQuestions(Operation& operation, Query& query, const QString& key, QVector<QUESTIONSTYPE>& questions)
{
    operation.open(query, QString::fromUtf8(sql::SelectInterviewQuestions), {key});
    int filled = 0;
    for (; !query.eof() && filled + 1 < questions.size(); query.next()) {
        QUESTIONSTYPE& question = questions[++filled];
        question.QuestionDescription = query.fieldText(0);
        question.QuestionOrder = QString::number(query.fieldInt(1));
        question.Answered = 0;
        question.SelectedAnswer.clear();
    }
    query.close();
    query.clearSql();
    return filled;
}

void readInterviewAnswers(Operation& operation, Query& query, const QString& key, QUESTIONSTYPE& question)
{
    operation.open(query, QString::fromUtf8(sql::SelectInterviewAnswers), {key, question.QuestionOrder});
    if (query.recordCount() > questionnaire::kMaxAnswers)
        throw DbError(QStringLiteral("Question %1 has %2 proposed answers; at most %3 can be recorded.")
                          .arg(question.QuestionOrder)
                          .arg(query.recordCount())
                          .arg(questionnaire::kMaxAnswers));
    QVector<QString> answers;
    answers.reserve(query.recordCount());
    for (; !query.eof(); query.next())
        answers.append(query.fieldText(0));
    query.close();
    query.clearSql();
    question.Answers = answers;
    question.AnswerCount = answers.size();
}

QByteArray readQuestionnaireStamp(Operation& operation, const QString& key)
{
    return operation.digest(
        {QString::fromUtf8(sql::SelectQuestionsForStamp), QString::fromUtf8(sql::SelectAnswersForStamp)}, {key});
}

qint64 storeInterview(Connection& connection, Command& command, const QString& key, const QByteArray& stamp,
                      const QVector<InterviewSelection>& selections, const QString& taker)
{
    Operation operation(connection);
    // The write lock first: the increments of one interview go in together,
    // and the survey cannot change or go before they are in. Interviews on
    // a server wait for one another only at the counts.
    operation.beginInterview(key);
    const qint64 state = operation.wholeNumber(command, QString::fromUtf8(sql::SelectSurveyStateOrZero), {key});
    if (state == 0)
        throw DbError(QStringLiteral("The survey no longer exists; the interview was not stored."), DbError::Gone);
    // A questionnaire re-enabled for editing on another computer may be
    // changing; counting into it would break the rule that an edited
    // questionnaire has no recorded interviews.
    if (state != 2)
        throw DbError(QStringLiteral("The survey is no longer finalised; the interview was not stored."),
                      DbError::Stale);
    // Re-enabled, changed and finalised again elsewhere: a question added
    // since would get no count and the counts of a question would no longer
    // add up to the interviews; a reworded one would count an answer to a
    // question the interviewer never read.
    if (readQuestionnaireStamp(operation, key) != stamp)
        throw DbError(QStringLiteral("The questionnaire was changed since it was read; the interview was not "
                                     "stored."),
                      DbError::Stale);
    const qint64 interview = operation.wholeNumber(
        command, QString::fromUtf8(sql::InsertInterview),
        {key, QDateTime::currentDateTimeUtc().toString(Qt::ISODate), QSysInfo::machineHostName(), taker});
    const QString id = QString::number(interview);
    // A command of its own, so that both statements stay prepared for the
    // whole interview.
    Command responses(connection);
    QVector<QStringList> records, counts;
    records.reserve(selections.size());
    counts.reserve(selections.size());
    for (const InterviewSelection& selection : selections) {
        records.append({id, key, selection.questionOrder, selection.answer});
        counts.append({key, selection.answer, selection.questionOrder});
    }
    // The records first and the counts last: on a server the counts' rows
    // are what other interviews wait for, so they are held the shortest.
    operation.executeEach(responses, QString::fromUtf8(sql::InsertResponse), records);
    const QVector<int> changed = operation.executeEach(command, QString::fromUtf8(sql::CountSelection), counts);
    for (int i = 0; i < selections.size(); ++i) {
        // Whatever else keeps an answer from being counted (the engine, a
        // trigger of a hand-made file), counting the rest would store part
        // of an interview.
        if (changed.value(i) != 1)
            throw DbError(QStringLiteral("Question %1: the chosen answer matched %2 rows; the interview was not "
                                         "stored.")
                              .arg(selections.at(i).questionOrder)
                              .arg(changed.value(i)));
    }
    operation.commit();
    return interview;
}

void withdrawInterview(Connection& connection, Command& command, const QString& key, qint64 interviewId)
{
    Operation operation(connection);
    // The write lock first: no other computer's interview or withdrawal can
    // come between reading the responses and taking them back.
    operation.beginImmediate(key);
    const qint64 state = operation.wholeNumber(command, QString::fromUtf8(sql::SelectSurveyStateOrZero), {key});
    if (state == 0)
        throw DbError(QStringLiteral("The survey no longer exists; the interview was not withdrawn."), DbError::Gone);
    // Counts of a questionnaire open for editing are not touched, as no
    // interview is stored into one.
    if (state != 2)
        throw DbError(QStringLiteral("The survey is no longer finalised; the interview was not withdrawn."),
                      DbError::Stale);
    const QString id = QString::number(interviewId);
    if (operation.wholeNumber(command, QString::fromUtf8(sql::CountInterviewOfSurvey), {id, key}) == 0)
        throw InterviewGone(QStringLiteral("Interview %1 is no longer in the file; nothing was withdrawn.").arg(id));

    struct Response {
        QString key, questionOrder, answer;
    };
    QVector<Response> responses;
    Query query(connection);
    operation.open(query, QString::fromUtf8(sql::SelectInterviewResponses), {id});
    for (; !query.eof(); query.next())
        responses.append({query.fieldText(0), QString::number(query.fieldInt(1)), query.fieldText(2)});
    query.close();

    QVector<QStringList> uncounts;
    uncounts.reserve(responses.size());
    for (const Response& response : responses)
        uncounts.append({response.key, response.answer, response.questionOrder});
    const QVector<int> changed =
        operation.executeEach(command, QString::fromUtf8(sql::UncountSelection), uncounts);
    for (int i = 0; i < responses.size(); ++i) {
        // A count already at zero does not hold this interview: the file's
        // counts and records disagree, and taking back the rest would make
        // it worse.
        if (changed.value(i) != 1)
            throw DbError(QStringLiteral("Interview %1, question %2: the chosen answer matched %3 counted rows; the "
                                         "interview was not withdrawn.")
                              .arg(id, responses.at(i).questionOrder)
                              .arg(changed.value(i)));
    }
    if (operation.execute(command, QString::fromUtf8(sql::DeleteInterview), {id, key}) != 1)
        throw DbError(QStringLiteral("Interview %1 could not be deleted; it was not withdrawn.").arg(id));
    operation.commit();
}

QStringList recordFaults(Operation& operation, Query& query)
{
    QStringList faults;
    operation.open(query, QString::fromUtf8(sql::CountsDisagreeingWithRecords));
    for (; !query.eof(); query.next())
        faults.append(QStringLiteral("survey %1, question %2, answer '%3': counted %4, recorded %5")
                          .arg(query.fieldText(0), query.fieldText(1), query.fieldText(2), query.fieldText(3),
                               query.fieldText(4)));
    operation.open(query, QString::fromUtf8(sql::InterviewsWithWrongResponses));
    for (; !query.eof(); query.next())
        faults.append(QStringLiteral("interview %1: not one response per question").arg(query.fieldText(0)));
    query.close();
    return faults;
}

} // namespace store

/*
 * Reads a survey's questionnaire into memory and answers what changing and finalising it need to
 * know from the file, each step through the caller's store::Operation. LoadQuestionnaire opens its
 * own read. It counts the questions, reads them, finds the largest answer count and then reads
 * each question's answers, checking every count against what was read before it commits.
 * SurveyStage maps the stored state to a Stage, CheckStillEditable turns every stage but Editable
 * into a DbError, and CheckDesign runs the finalisation checks.
 */
#include "questionnaire/questionnaire_store.h"

#include "store/statements.h"

#include <limits>

QString SelectedQuestionOrder;

namespace questionnaire
{

namespace
{
// Turns a statement's text, read as UTF-8, into the QString the store calls take.
QString statement(const char* text) { return QString::fromUtf8(text); }
} // namespace

void LoadQuestionnaire(store::Operation& operation, store::Command& command, store::Query& query, const QString& key,
                       Questionnaire& result)
{
    operation.beginRead();
    Questionnaire q;
    const qint64 counted = operation.wholeNumber(command, statement(sql::CountQuestions), {key});
    // The bound leaves room for the + 1 in the resizes below: a count of INT32_MAX - 1 still gives
    // a size of INT32_MAX.
    if (counted < 0 || counted > std::numeric_limits<qint32>::max() - 1)
        throw store::DbError(QStringLiteral("Question count out of range: %1").arg(counted));
    q.QuestionCount = static_cast<qint32>(counted);
    // One more than the count, as index 0 is unused: 3 questions make vectors of 4.
    q.Questions.resize(q.QuestionCount + 1);
    q.AnswerLists.resize(q.QuestionCount + 1);

    operation.open(query, statement(sql::SelectQuestionnaire), {key});
    int position = 0;
    // Reading stops after QuestionCount rows; fewer rows than counted end the loop at eof and fail
    // the check below.
    for (; !query.eof() && position < q.QuestionCount; query.next()) {
        ++position;
        q.Questions[position].QuestionOrder = query.fieldText(0);
        q.Questions[position].QuestionDescription = query.fieldText(1);
    }
    query.close();
    if (position != q.QuestionCount)
        throw store::DbError(QStringLiteral("%1 questions counted, %2 read.").arg(q.QuestionCount).arg(position));

    // A survey without any proposed answer has no group, hence no row.
    operation.open(query, statement(sql::MostAnswersOfAQuestion), {key});
    const qint64 most = query.eof() ? 0 : query.fieldInt(0);
    query.close();
    // Same bound as the question count, since MaxAnswerCount + 1 sizes every answer vector.
    if (most < 0 || most > std::numeric_limits<qint32>::max() - 1)
        throw store::DbError(QStringLiteral("Answer count out of range: %1").arg(most));
    q.MaxAnswerCount = static_cast<qint32>(most);

    for (int i = 1; i <= q.QuestionCount; ++i) {
        answerstype& answers = q.AnswerLists[i];
        answers.QuestionOrder = q.Questions[i].QuestionOrder;
        operation.open(query, statement(sql::SelectAnswersOfQuestion), {key, answers.QuestionOrder});
        // The answer vectors have MaxAnswerCount + 1 places, so a question with more answers could
        // not be stored in the loop below; it throws instead.
        if (query.recordCount() > q.MaxAnswerCount)
            throw store::DbError(QStringLiteral("Question %1 has %2 answers, more than the %3 counted.")
                                     .arg(answers.QuestionOrder)
                                     .arg(query.recordCount())
                                     .arg(q.MaxAnswerCount));
        answers.AnswerCount = query.recordCount();
        // Every answer vector gets the same length: with a largest count of 4, a question of 2
        // answers fills positions 1 and 2 of 0 to 4, and 3 and 4 stay empty.
        answers.Answers.resize(q.MaxAnswerCount + 1);
        for (int a = 1; !query.eof(); query.next(), ++a)
            answers.Answers[a] = query.fieldText(0);
        query.close();
    }
    // `result` is assigned only after commit, so any throw above leaves it as it was.
    operation.commit();
    result = std::move(q);
}

Stage SurveyStage(store::Operation& operation, store::Command& command, const QString& key)
{
    // The statement yields the survey's state, or 0 when no survey has the key; 1 and 2 are the
    // two states the program writes.
    switch (operation.wholeNumber(command, statement(sql::SelectSurveyStateOrZero), {key})) {
    case 0:
        return Stage::Gone;
    case 1:
        return Stage::Editable;
    case 2:
        return Stage::Finalised;
    default:
        return Stage::Other;
    }
}

void CheckStillEditable(store::Operation& operation, store::Command& command, const QString& key)
{
    // Only Editable returns; Finalised and Other leave the switch and reach the Stale throw after
    // it.
    switch (SurveyStage(operation, command, key)) {
    case Stage::Editable:
        return;
    case Stage::Gone:
        throw store::DbError(QStringLiteral("The survey is no longer in the database."), store::DbError::Gone);
    case Stage::Finalised:
    case Stage::Other:
        break;
    }
    throw store::DbError(QStringLiteral("The questionnaire is no longer open for editing."), store::DbError::Stale);
}

// Runs the three checks in order and returns at the first that fails, so crowdedQuestions is
// filled only when there are questions and each has enough answers.
DesignCheck CheckDesign(store::Operation& operation, store::Query& query, const QString& key)
{
    DesignCheck check;
    operation.open(query, statement(sql::CountQuestionsForFinalise), {key});
    const qint64 questions = query.fieldInt(0);
    query.close();
    if (questions == 0) {
        check.design = Design::NoQuestions;
        return check;
    }
    operation.open(query, statement(sql::CountQuestionsWithFewAnswers), {key});
    const qint64 thin = query.fieldInt(0);
    query.close();
    if (thin > 0) {
        check.design = Design::TooFewAnswers;
        return check;
    }
    operation.open(query, statement(sql::QuestionsWithTooManyAnswers), {key});
    for (; !query.eof(); query.next())
        check.crowdedQuestions.append(query.fieldText(0));
    query.close();
    check.design = check.crowdedQuestions.isEmpty() ? Design::Sound : Design::TooManyAnswers;
    return check;
}

} // namespace questionnaire

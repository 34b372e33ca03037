/*
 * Builds the two statements that are joined from text rather than bound: the key goes in as a
 * quoted literal and the question number as a whole number or NULL, so neither can change the
 * statement's shape.
 */
#include "store/statements.h"

namespace sql {

namespace {
// Doubles each single quote and wraps the result in quotes, so a key such as ab'c becomes 'ab''c'
// and stays one literal.
QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}
} // namespace

QString questionsOfSurveyStatement(const QString& key)
{
    return QStringLiteral("SELECT QUESTION_DESCRIPTION, QUESTION_ORDER FROM QUESTIONS WHERE HASH_KEY=") + quoted(key);
}

QString answersOfQuestionStatement(const QString& questionNumber, const QString& key)
{
    bool ok = false;
    const qlonglong number = questionNumber.trimmed().toLongLong(&ok);
    // A number that is not whole goes in as NULL: the statement then finds no row.
    const QString numberText = ok ? QString::number(number) : QStringLiteral("NULL");
    return QStringLiteral("SELECT POSSIBLE_ANSWER_DESCRIPTION,COUNT_SELECTIONS FROM POSSIBLE_ANSWERS WHERE "
                          "QUESTION_ORDER=") +
           numberText + QStringLiteral(" AND HASH_KEY=") + quoted(key) +
           QStringLiteral(" ORDER BY POSSIBLE_ANSWER_DESCRIPTION COLLATE NOCASE ASC");
}

} // namespace sql

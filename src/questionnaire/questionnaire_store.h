#pragma once

#include "store/connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The number of the question the editor hands to the change-question
// screen; that screen keeps it equal to the question's stored number.
extern QString SelectedQuestionOrder;

// One question as read from QUESTIONS.
struct QUESTIONTYPE {
    QString QuestionOrder;
    QString QuestionDescription;
};

// Answer texts at positions 1 to AnswerCount; position 0 stays empty.
using answers_description_array = QVector<QString>;

// The proposed answers of one question.
struct answerstype {
    QString QuestionOrder;
    qint32 AnswerCount = 0;
    answers_description_array Answers;
};

namespace questionnaire
{

// The interview screen shows at most this many proposed answers of one
// question; a question with more could never be answered.
inline constexpr int kMaxAnswers = 100;

// A questionnaire held in memory: Questions[1..QuestionCount] in ascending
// number, AnswerLists[i] the answers of Questions[i]; element 0 of each
// stays empty.
struct Questionnaire {
    qint32 QuestionCount = 0;
    qint32 MaxAnswerCount = 0;
    QVector<QUESTIONTYPE> Questions = QVector<QUESTIONTYPE>(1);
    QVector<answerstype> AnswerLists = QVector<answerstype>(1);
};

// Reads the whole questionnaire of a survey inside one read transaction,
// so that the count, the questions and every answer list come from one
// state of the file. Throws DbError; `result` is only assigned on success.
void LoadQuestionnaire(store::Operation& operation, store::Command& command, store::Query& query, const QString& key,
                       Questionnaire& result);

// Where a survey's questionnaire stands in the file.
enum class Stage {
    Gone,      // the survey no longer exists
    Editable,  // STATE 1
    Finalised, // STATE 2
    Other,     // a state this program never writes
};
// Runs inside the caller's operation (and transaction); throws DbError.
Stage SurveyStage(store::Operation& operation, store::Command& command, const QString& key);

// Every change of a questionnaire starts with this, inside its write
// transaction: a screen left open may have been overtaken by another
// computer. Throws DbError of kind Gone when the survey no longer exists,
// Stale when its questionnaire is no longer open for editing.
void CheckStillEditable(store::Operation& operation, store::Command& command, const QString& key);

// What finalising finds in a questionnaire, checked in this order.
enum class Design {
    NoQuestions,
    TooFewAnswers,  // a question with fewer than two proposed answers
    TooManyAnswers, // a question with more than kMaxAnswers
    Sound,
};
struct DesignCheck {
    Design design = Design::NoQuestions;
    QStringList crowdedQuestions; // numbers of the questions with too many answers
};
// Runs inside the caller's operation (and transaction); throws DbError.
DesignCheck CheckDesign(store::Operation& operation, store::Query& query, const QString& key);

} // namespace questionnaire

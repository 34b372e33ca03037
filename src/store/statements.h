#pragma once

#include <QString>

// Every statement the program sends, in one place. The texts are kept
// letter for letter as the program has always sent them; the only dialect
// changes are TOP 1 written as LIMIT 1, the interview's answer list sorted
// with the Greek collation because answer texts themselves compare exactly,
// and the questionnaire screens' answer lists kept in the order the answers
// were entered (rowid), where the store would otherwise return them in the
// order of its unique index, by character code.
namespace sql
{

// SURVEYS
inline constexpr char CountSurveysByTitle[] = "SELECT COUNT(*) AS SYNOLO FROM SURVEYS WHERE [TITLE]=?";
inline constexpr char InsertSurvey[] =
    "insert into SURVEYS([TITLE],[AUTHOR],[START_DATE],[END_DATE],[NOTES],[HASH_KEY],[USERNAME],[PASSWORD],[SURVEY_"
    "IDENTITY]) values(?,?,?,?,?,?,?,?,?)";
inline constexpr char ReleaseSurveyLock[] = "UPDATE [SURVEYS] SET [LOCKSTATE]=0 WHERE [HASH_KEY]=?";
inline constexpr char AdminReleaseSurveyLock[] = "UPDATE [SURVEYS] Set [LOCKSTATE]=0 WHERE [HASH_KEY]=?";
inline constexpr char SelectSurveyLockState[] = "SELECT [LOCKSTATE] FROM [SURVEYS] WHERE [HASH_KEY]=?";
inline constexpr char LockEditableSurvey[] = "UPDATE [SURVEYS] SET [LOCKSTATE]=1 WHERE [HASH_KEY]=? AND STATE=1";
inline constexpr char CountSurveys[] = "select count(*) as synolo from SURVEYS";
inline constexpr char SelectSurveyList[] =
    "SELECT [TITLE],[AUTHOR],[START_DATE],[END_DATE],[NOTES],[SURVEY_IDENTITY],[HASH_KEY],[STATE],[USERNAME],["
    "PASSWORD] FROM SURVEYS ORDER BY [TITLE] ASC";
inline constexpr char SelectAdminSurveyList[] =
    "SELECT [TITLE],[AUTHOR],[START_DATE],[END_DATE],[NOTES],[SURVEY_IDENTITY],[HASH_KEY],[STATE],[USERNAME],["
    "PASSWORD],[LOCKSTATE] FROM SURVEYS ORDER BY [TITLE] ASC";
inline constexpr char SelectSurveyData[] = "SELECT [TITLE],[AUTHOR],[START_DATE],[END_DATE],[SURVEY_IDENTITY],["
                                           "NOTES],[PASSWORD] FROM SURVEYS WHERE [HASH_KEY]=?";
inline constexpr char UpdateSurveyData[] = "UPDATE SURVEYS SET [TITLE]=?,[AUTHOR]=?,[START_DATE]=?,[END_DATE]=?,["
                                           "NOTES]=?,[PASSWORD]=?,[SURVEY_IDENTITY]=? WHERE [HASH_KEY]=?";
inline constexpr char DeleteSurvey[] = "DELETE FROM SURVEYS WHERE HASH_KEY=?";
inline constexpr char CountSurveysByKey[] = "SELECT COUNT(*) AS SYNOLO FROM SURVEYS WHERE HASH_KEY=?";
inline constexpr char ReopenQuestionnaire[] = "UPDATE SURVEYS SET LOCKSTATE=1, STATE='1' WHERE HASH_KEY=?";
inline constexpr char FinaliseQuestionnaire[] = "UPDATE SURVEYS SET LOCKSTATE=0, STATE='2' WHERE HASH_KEY=?";

// QUESTIONS
inline constexpr char CountQuestions[] = "SELECT COUNT(*) AS SYNOLO FROM QUESTIONS WHERE [HASH_KEY]=?";
inline constexpr char SelectQuestionnaire[] =
    "SELECT QUESTION_ORDER, QUESTION_DESCRIPTION FROM QUESTIONS WHERE [HASH_KEY]=? ORDER BY QUESTION_ORDER ASC";
inline constexpr char CountQuestionsByNumber[] =
    "SELECT COUNT(*) AS SYNOLO FROM QUESTIONS WHERE [QUESTION_ORDER]=? AND [HASH_KEY]=?";
inline constexpr char InsertQuestion[] =
    "insert into QUESTIONS([QUESTION_ORDER],[QUESTION_DESCRIPTION],[HASH_KEY]) values(?,?,?)";
inline constexpr char UpdateQuestion[] = "UPDATE QUESTIONS SET [QUESTION_ORDER]=?, [QUESTION_DESCRIPTION]=? WHERE "
                                         "[HASH_KEY]=? AND [QUESTION_ORDER]=?";
inline constexpr char SelectQuestionText[] =
    "SELECT [QUESTION_DESCRIPTION] FROM [QUESTIONS] WHERE [HASH_KEY]=? AND [QUESTION_ORDER]=?";
inline constexpr char DeleteQuestion[] = "DELETE FROM QUESTIONS WHERE [HASH_KEY]=? AND [QUESTION_ORDER]=?";
inline constexpr char CountQuestionsForFinalise[] = "SELECT COUNT(*) AS SYNOLO FROM QUESTIONS WHERE HASH_KEY=?";
inline constexpr char CountQuestionsWithFewAnswers[] =
    "SELECT COUNT(*) AS SYNOLO from(SELECT QUESTIONS.QUESTION_ORDER FROM QUESTIONS LEFT JOIN POSSIBLE_ANSWERS ON "
    "(QUESTIONS.HASH_KEY = POSSIBLE_ANSWERS.HASH_KEY) AND (QUESTIONS.QUESTION_ORDER = "
    "POSSIBLE_ANSWERS.QUESTION_ORDER) WHERE (((QUESTIONS.HASH_KEY)=?)) group by QUESTIONS.QUESTION_ORDER HAVING "
    "count (*)<2)";
inline constexpr char CountInterviewQuestions[] = "SELECT COUNT(*) AS SYNOLO FROM [QUESTIONS] WHERE [HASH_KEY]=?";
inline constexpr char SelectInterviewQuestions[] = "SELECT QUESTION_DESCRIPTION, QUESTION_ORDER FROM [QUESTIONS] "
                                                   "WHERE [HASH_KEY]=? ORDER BY QUESTION_ORDER ASC";

// POSSIBLE_ANSWERS
inline constexpr char MostAnswersOfAQuestion[] =
    "SELECT Count(*) AS SYNOLO FROM POSSIBLE_ANSWERS WHERE [HASH_KEY]=? GROUP BY POSSIBLE_ANSWERS.QUESTION_ORDER "
    "ORDER BY Count(*) DESC LIMIT 1";
inline constexpr char SelectAnswersOfQuestion[] = "SELECT POSSIBLE_ANSWER_DESCRIPTION FROM POSSIBLE_ANSWERS WHERE "
                                                  "[HASH_KEY]=? AND [QUESTION_ORDER]=? ORDER BY rowid";
inline constexpr char InsertAnswer[] =
    "INSERT INTO POSSIBLE_ANSWERS([POSSIBLE_ANSWER_DESCRIPTION],[HASH_KEY],[QUESTION_ORDER]) VALUES(?,?,?)";
inline constexpr char UpdateAnswer[] = "UPDATE POSSIBLE_ANSWERS SET [POSSIBLE_ANSWER_DESCRIPTION]=? WHERE "
                                       "[POSSIBLE_ANSWER_DESCRIPTION]=? AND [HASH_KEY]=? AND [QUESTION_ORDER]=?";
inline constexpr char DeleteAnswer[] =
    "DELETE FROM POSSIBLE_ANSWERS WHERE [HASH_KEY]=? AND [QUESTION_ORDER]=? AND [POSSIBLE_ANSWER_DESCRIPTION]=?";
inline constexpr char SelectAnswersForChange[] = "SELECT [POSSIBLE_ANSWER_DESCRIPTION] FROM [POSSIBLE_ANSWERS] WHERE "
                                                 "[HASH_KEY]=? and [QUESTION_ORDER]=? ORDER BY rowid";
inline constexpr char SelectInterviewAnswers[] =
    "SELECT POSSIBLE_ANSWER_DESCRIPTION FROM POSSIBLE_ANSWERS WHERE HASH_KEY=? AND QUESTION_ORDER=? ORDER BY "
    "POSSIBLE_ANSWER_DESCRIPTION COLLATE NOCASE ASC";
// The interview screen holds at most 100 proposed answers per question
// (questionnaire::kMaxAnswers); the literal keeps the comparison numeric.
inline constexpr char CountAnswersOfQuestion[] =
    "SELECT COUNT(*) AS SYNOLO FROM POSSIBLE_ANSWERS WHERE [HASH_KEY]=? AND [QUESTION_ORDER]=?";
inline constexpr char QuestionsWithTooManyAnswers[] =
    "SELECT QUESTION_ORDER FROM POSSIBLE_ANSWERS WHERE [HASH_KEY]=? GROUP BY QUESTION_ORDER HAVING COUNT(*)>100 "
    "ORDER BY QUESTION_ORDER ASC";
inline constexpr char CountSelection[] = "UPDATE [POSSIBLE_ANSWERS] SET COUNT_SELECTIONS=COUNT_SELECTIONS+1 WHERE "
                                         "HASH_KEY=? AND POSSIBLE_ANSWER_DESCRIPTION=? AND QUESTION_ORDER=?";
// Everything an interviewer is shown of a questionnaire, each in one fixed
// order (answers by their exact text), so that two readings compare row by
// row. Each is one range of its table's unique index.
inline constexpr char SelectQuestionsForStamp[] =
    "SELECT QUESTION_ORDER, QUESTION_DESCRIPTION FROM QUESTIONS WHERE HASH_KEY=? ORDER BY QUESTION_ORDER";
inline constexpr char SelectAnswersForStamp[] = "SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION FROM POSSIBLE_ANSWERS "
                                                "WHERE HASH_KEY=? ORDER BY QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION";
// The record of one stored interview, written with its counts.
inline constexpr char InsertInterview[] =
    "INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES (?,?,?,?) RETURNING INTERVIEW_ID";
inline constexpr char InsertResponse[] =
    "INSERT INTO RESPONSES (INTERVIEW_ID, HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) VALUES (?,?,?,?)";
// Answers whose count is not their responses plus their count from before
// records were kept, with both figures; no row while records and counts
// agree.
inline constexpr char CountsDisagreeingWithRecords[] =
    "SELECT A.HASH_KEY, A.QUESTION_ORDER, A.POSSIBLE_ANSWER_DESCRIPTION, A.COUNT_SELECTIONS, "
    "COALESCE(U.COUNT_SELECTIONS, 0) + COALESCE(R.N, 0) AS RECORDED FROM POSSIBLE_ANSWERS A "
    "LEFT JOIN UNRECORDED_COUNTS U ON U.HASH_KEY=A.HASH_KEY AND U.QUESTION_ORDER=A.QUESTION_ORDER AND "
    "U.POSSIBLE_ANSWER_DESCRIPTION=A.POSSIBLE_ANSWER_DESCRIPTION "
    "LEFT JOIN (SELECT HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT(*) AS N FROM RESPONSES GROUP BY "
    "HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) R ON R.HASH_KEY=A.HASH_KEY AND "
    "R.QUESTION_ORDER=A.QUESTION_ORDER AND R.POSSIBLE_ANSWER_DESCRIPTION=A.POSSIBLE_ANSWER_DESCRIPTION "
    "WHERE A.COUNT_SELECTIONS <> COALESCE(U.COUNT_SELECTIONS, 0) + COALESCE(R.N, 0)";
// Stored interviews whose responses are not one per question of their
// survey.
inline constexpr char InterviewsWithWrongResponses[] =
    "SELECT I.INTERVIEW_ID FROM INTERVIEWS I WHERE (SELECT COUNT(*) FROM RESPONSES R WHERE "
    "R.INTERVIEW_ID=I.INTERVIEW_ID) <> (SELECT COUNT(*) FROM QUESTIONS Q WHERE Q.HASH_KEY=I.HASH_KEY) OR EXISTS "
    "(SELECT 1 FROM RESPONSES R WHERE R.INTERVIEW_ID=I.INTERVIEW_ID AND R.HASH_KEY<>I.HASH_KEY)";
// The interviews of a survey counted before records were kept: the counts
// its first question had then.
inline constexpr char UnrecordedInterviews[] =
    "SELECT COALESCE(SUM(COUNT_SELECTIONS),0) FROM UNRECORDED_COUNTS WHERE HASH_KEY=? AND QUESTION_ORDER=(SELECT "
    "MIN(QUESTION_ORDER) FROM QUESTIONS WHERE HASH_KEY=?)";
// Withdrawing one stored interview: it must still be in the file, under
// its survey; each of its responses takes one back from its answer's count,
// never below zero (a count already at zero no longer holds the interview,
// and changes no row); then the record goes, its responses by cascade.
inline constexpr char CountInterviewOfSurvey[] =
    "SELECT COUNT(*) AS SYNOLO FROM INTERVIEWS WHERE INTERVIEW_ID=? AND HASH_KEY=?";
inline constexpr char SelectInterviewResponses[] =
    "SELECT HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION FROM RESPONSES WHERE INTERVIEW_ID=? ORDER BY "
    "QUESTION_ORDER";
inline constexpr char UncountSelection[] =
    "UPDATE [POSSIBLE_ANSWERS] SET COUNT_SELECTIONS=COUNT_SELECTIONS-1 WHERE HASH_KEY=? AND "
    "POSSIBLE_ANSWER_DESCRIPTION=? AND QUESTION_ORDER=? AND COUNT_SELECTIONS>0";
inline constexpr char DeleteInterview[] = "DELETE FROM INTERVIEWS WHERE INTERVIEW_ID=? AND HASH_KEY=?";
// 0 when the survey is gone, else its STATE: every write that a screen left
// open could make after another computer changed the survey asks it first,
// under the write lock.
inline constexpr char SelectSurveyStateOrZero[] = "SELECT COALESCE(MAX(STATE),0) FROM SURVEYS WHERE HASH_KEY=?";
inline constexpr char SumSelections[] = "SELECT sum( POSSIBLE_ANSWERS.COUNT_SELECTIONS) as synolo FROM "
                                        "POSSIBLE_ANSWERS WHERE (((POSSIBLE_ANSWERS.HASH_KEY)=?))";

// PASSWORD
inline constexpr char CountAdminPasswords[] = "SELECT COUNT(*) AS SYNOLO FROM [PASSWORD]";
inline constexpr char InsertAdminPassword[] = "insert into [PASSWORD]([PASSWORD]) values(?)";
inline constexpr char SelectAdminPassword[] = "SELECT [PASSWORD] FROM [PASSWORD]";
inline constexpr char UpdateAdminPassword[] = "UPDATE [PASSWORD] SET [PASSWORD]=?";
// Replaces a password kept in plain text by its digest, only while the row
// still holds what was read: a password changed meanwhile elsewhere stays.
inline constexpr char ConvertAdminPassword[] = "UPDATE [PASSWORD] SET [PASSWORD]=? WHERE [PASSWORD]=?";

// CROSS-TABULATION
// Interviews by their answer to one question (rows) and to another
// (columns), one row per pair of answers given. The survey's interviews are
// one range of INTERVIEWS_OF_SURVEY, in the order of their ids, so the two
// lookups of each in the primary key of RESPONSES (interview, question)
// walk its pages once from start to end. Parameters: row question, column
// question, key.
inline constexpr char CrossTabCounts[] =
    "SELECT R.POSSIBLE_ANSWER_DESCRIPTION, C.POSSIBLE_ANSWER_DESCRIPTION, COUNT(*) FROM INTERVIEWS I "
    "JOIN RESPONSES R ON R.INTERVIEW_ID=I.INTERVIEW_ID AND R.QUESTION_ORDER=? "
    "JOIN RESPONSES C ON C.INTERVIEW_ID=I.INTERVIEW_ID AND C.QUESTION_ORDER=? "
    "WHERE I.HASH_KEY=? "
    "GROUP BY R.POSSIBLE_ANSWER_DESCRIPTION, C.POSSIBLE_ANSWER_DESCRIPTION";
// The same within the interviews that gave one answer to a third question:
// its answer is one more lookup of the primary key for each interview.
// Parameters: row question, column question, key, filter question, filter
// answer.
inline constexpr char CrossTabCountsFiltered[] =
    "SELECT R.POSSIBLE_ANSWER_DESCRIPTION, C.POSSIBLE_ANSWER_DESCRIPTION, COUNT(*) FROM INTERVIEWS I "
    "JOIN RESPONSES R ON R.INTERVIEW_ID=I.INTERVIEW_ID AND R.QUESTION_ORDER=? "
    "JOIN RESPONSES C ON C.INTERVIEW_ID=I.INTERVIEW_ID AND C.QUESTION_ORDER=? "
    "JOIN RESPONSES F ON F.INTERVIEW_ID=I.INTERVIEW_ID "
    "WHERE I.HASH_KEY=? AND F.QUESTION_ORDER=? AND F.POSSIBLE_ANSWER_DESCRIPTION=? "
    "GROUP BY R.POSSIBLE_ANSWER_DESCRIPTION, C.POSSIBLE_ANSWER_DESCRIPTION";

// Exports. Every answer of the survey with its count, by question number
// and, within a question, in the order the results screen lists them.
inline constexpr char ExportAnswerCounts[] =
    "SELECT Q.QUESTION_ORDER, Q.QUESTION_DESCRIPTION, A.POSSIBLE_ANSWER_DESCRIPTION, A.COUNT_SELECTIONS "
    "FROM QUESTIONS Q JOIN POSSIBLE_ANSWERS A ON A.HASH_KEY=Q.HASH_KEY AND A.QUESTION_ORDER=Q.QUESTION_ORDER "
    "WHERE Q.HASH_KEY=? ORDER BY Q.QUESTION_ORDER, A.POSSIBLE_ANSWER_DESCRIPTION COLLATE NOCASE ASC";
// The survey's recorded interviews by id, each with its responses as one
// JSON object from question number to answer text: one range of
// INTERVIEWS_OF_SURVEY, each interview's responses one range of the primary
// key of RESPONSES, and one row per interview rather than per response.
inline constexpr char ExportInterviewResponses[] =
    "SELECT I.INTERVIEW_ID, I.STORED_AT, I.COMPUTER, (SELECT json_group_object(R.QUESTION_ORDER, "
    "R.POSSIBLE_ANSWER_DESCRIPTION) FROM RESPONSES R WHERE R.INTERVIEW_ID=I.INTERVIEW_ID) "
    "FROM INTERVIEWS I WHERE I.HASH_KEY=? ORDER BY I.INTERVIEW_ID";
// The same one row per response, for a survey whose interviews hold more
// text together than one value may: an interview without responses still
// has its row, with NULLs.
inline constexpr char ExportInterviewResponsesOneByOne[] =
    "SELECT I.INTERVIEW_ID, I.STORED_AT, I.COMPUTER, R.QUESTION_ORDER, R.POSSIBLE_ANSWER_DESCRIPTION "
    "FROM INTERVIEWS I LEFT JOIN RESPONSES R ON R.INTERVIEW_ID=I.INTERVIEW_ID "
    "WHERE I.HASH_KEY=? ORDER BY I.INTERVIEW_ID, R.QUESTION_ORDER";

// SPSS EXPORT
// The questionnaire, answers in the order they were entered (their codes
// in the file follow it), and every record of the survey. A response comes
// back as its answer's rowid, looked up by the answers' unique index, since
// carrying each answer's text (up to 150 characters) out of the engine for
// every response costs several times more.
inline constexpr char SavQuestions[] =
    "SELECT QUESTION_ORDER, QUESTION_DESCRIPTION FROM QUESTIONS WHERE HASH_KEY=? ORDER BY QUESTION_ORDER";
inline constexpr char SavAnswers[] = "SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, rowid FROM POSSIBLE_ANSWERS "
                                     "WHERE HASH_KEY=? ORDER BY QUESTION_ORDER, rowid";
inline constexpr char SavInterviews[] =
    "SELECT INTERVIEW_ID, STORED_AT FROM INTERVIEWS WHERE HASH_KEY=? ORDER BY INTERVIEW_ID";
inline constexpr char SavResponses[] =
    "SELECT R.INTERVIEW_ID, A.rowid FROM INTERVIEWS I JOIN RESPONSES R ON R.INTERVIEW_ID=I.INTERVIEW_ID "
    "JOIN POSSIBLE_ANSWERS A ON A.HASH_KEY=R.HASH_KEY AND A.QUESTION_ORDER=R.QUESTION_ORDER AND "
    "A.POSSIBLE_ANSWER_DESCRIPTION=R.POSSIBLE_ANSWER_DESCRIPTION WHERE I.HASH_KEY=?";
// The counts from before records were kept, answer by answer.
inline constexpr char SavUnrecordedCounts[] =
    "SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS FROM UNRECORDED_COUNTS WHERE HASH_KEY=? "
    "AND COUNT_SELECTIONS>0 ORDER BY QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION";

// The results screen and the report build these two by joining texts. The
// key is quoted as an SQL literal (quotes doubled) and the number must be a
// whole number, so nothing read from a file can change the statement's shape.
QString questionsOfSurveyStatement(const QString& key);
QString answersOfQuestionStatement(const QString& questionNumber, const QString& key);

} // namespace sql

#pragma once

#include "store/connection.h"

#include <QString>
#include <QVector>

// The current survey: written by the screens that create, select or change
// a survey and read by every later screen. Empty at start, never cleared.
extern QString CurrentTitle;
extern QString CurrentAuthor;
extern QString CurrentStartDate;
extern QString CurrentEndDate;
extern QString CurrentIdentity;
extern QString CurrentNotes;
extern QString CurrentState;
extern QString CurrentUsername;
extern QString CurrentPassword;
extern QString CurrentKey;

// One survey as read from SURVEYS, each column as untrimmed text.
struct survey_information_struct {
    QString Title;
    QString Author;
    QString StartDate;
    QString EndDate;
    QString Identity;
    QString Notes;
    QString Key;
    QString Username;
    QString Password;
    QString State;
    // Only the administrator's list reads it.
    int Locked = 0;
};

namespace store {

// Whether a survey is current, in the sense of exit, create and select:
// the key with surrounding blanks removed is not empty.
bool hasCurrentSurvey();

// Reads every survey, ordered by title, into SurveyList[1..SurveyCount];
// element 0 stays empty. Counts first, then reads the rows, storing no more
// than were counted. Runs inside the caller's operation; throws DbError.
void LoadSurveyList(Operation& operation, Command& command, Query& query, int& SurveyCount,
                    QVector<survey_information_struct>& SurveyList);
// The administrator's variant, which also reads LOCKSTATE into Locked.
void LoadAdminSurveyList(Operation& operation, Command& command, Query& query, int& SurveyCount,
                         QVector<survey_information_struct>& SurveyList);

// Fills SurveyList[1..count] from an open result of either survey list
// statement, mapping the columns by name; returns how many were filled.
int ReadSurveyRows(Query& query, int count, QVector<survey_information_struct>& SurveyList);

} // namespace store

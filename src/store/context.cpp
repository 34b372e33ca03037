#include "store/context.h"

#include "store/statements.h"

QString CurrentTitle;
QString CurrentAuthor;
QString CurrentStartDate;
QString CurrentEndDate;
QString CurrentIdentity;
QString CurrentNotes;
QString CurrentState;
QString CurrentUsername;
QString CurrentPassword;
QString CurrentKey;

namespace store {

bool hasCurrentSurvey() { return !CurrentKey.trimmed().isEmpty(); }

int ReadSurveyRows(Query& query, int count, QVector<survey_information_struct>& SurveyList)
{
    const bool withLock = query.fieldCount() > 10;
    int element = 1;
    // Another computer may add a survey between the count and the rows;
    // those rows wait for the next time the list is read.
    for (query.first(); !query.eof() && element <= count; query.next(), ++element) {
        survey_information_struct& survey = SurveyList[element];
        // The statement lists NOTES before SURVEY_IDENTITY and STATE before
        // USERNAME; the record keeps the table's order.
        survey.Title = query.fieldText(0);
        survey.Author = query.fieldText(1);
        survey.StartDate = query.fieldText(2);
        survey.EndDate = query.fieldText(3);
        survey.Notes = query.fieldText(4);
        survey.Identity = query.fieldText(5);
        survey.Key = query.fieldText(6);
        survey.State = query.fieldText(7);
        survey.Username = query.fieldText(8);
        survey.Password = query.fieldText(9);
        survey.Locked = withLock ? static_cast<int>(query.fieldInt(10)) : 0;
    }
    return element - 1;
}

namespace {
void loadList(Operation& operation, Command& command, Query& query, const char* rowsStatement, int& SurveyCount,
              QVector<survey_information_struct>& SurveyList)
{
    const qint64 count = operation.wholeNumber(command, QString::fromLatin1(sql::CountSurveys));
    SurveyCount = static_cast<int>(count);
    if (SurveyCount == 0)
        return;
    SurveyList = QVector<survey_information_struct>(SurveyCount + 1);
    operation.open(query, QString::fromLatin1(rowsStatement));
    // A survey deleted elsewhere after the count leaves no empty entry behind.
    SurveyCount = ReadSurveyRows(query, SurveyCount, SurveyList);
    SurveyList.resize(SurveyCount + 1);
    query.close();
    query.clearSql();
}
} // namespace

void LoadSurveyList(Operation& operation, Command& command, Query& query, int& SurveyCount,
                    QVector<survey_information_struct>& SurveyList)
{
    loadList(operation, command, query, sql::SelectSurveyList, SurveyCount, SurveyList);
}

void LoadAdminSurveyList(Operation& operation, Command& command, Query& query, int& SurveyCount,
                         QVector<survey_information_struct>& SurveyList)
{
    loadList(operation, command, query, sql::SelectAdminSurveyList, SurveyCount, SurveyList);
}

} // namespace store

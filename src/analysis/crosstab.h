#pragma once

#include "store/connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Cross-tabulation of a survey's interview records and the statistics shown
// with it. No widgets: the screen, the tests, the benchmark and any export
// use the same figures.
namespace analysis
{

inline constexpr double kZ95 = 1.96;

// A share's confidence interval, both ends as fractions in [0, 1].
struct Interval {
    double low = 0;
    double high = 0;
};

// The Wilson score interval of `part` out of `whole`. It stays inside
// [0, 1] and is honest at 0 and at `whole`, where the normal
// approximation gives a width of nothing. With no base there is no
// knowledge at all: [0, 1].
Interval wilson(qint64 part, qint64 whole, double z = kZ95);
// part / whole, or 0 when there is no base.
double share(qint64 part, qint64 whole);
// The margin of error shown beside a share, in percentage points: the
// larger of the interval's two half-widths around the share, since the
// Wilson interval is not symmetric near 0 and 100 %.
double marginPoints(qint64 part, qint64 whole, double z = kZ95);

// Numbers as a Greek reader writes them: decimal comma, one decimal.
QString decimalText(double value, int decimals = 1);
// "40,4 %"
QString percentText(qint64 part, qint64 whole);
// "±9,6"
QString marginText(qint64 part, qint64 whole);

// Only the interviews that gave `answer` to question `questionOrder`.
struct Filter {
    QString questionOrder;
    QString answer;
    bool active() const { return !questionOrder.isEmpty(); }
};

// One question as offered for a cross-tabulation.
struct Question {
    QString order;
    QString text;
};

// Interviews by the answer they gave to one question (rows) and to another
// (columns). Answers nobody gave are there with zeros, so the table shows
// the whole questionnaire.
struct CrossTab {
    QStringList rowAnswers;
    QStringList columnAnswers;
    QVector<QVector<qint64>> counts; // [row][column]
    QVector<qint64> rowTotals;
    QVector<qint64> columnTotals;
    // Interviews in the table: those with a record of both questions,
    // within the filter.
    qint64 total = 0;
    // Interviews of the survey counted before records were kept; they are
    // in no figure of the table.
    qint64 unrecorded = 0;

    qint64 count(int row, int column) const { return counts.at(row).at(column); }
};

// The survey's questions by number. Runs in the caller's operation.
QVector<Question> readQuestions(store::Operation& operation, store::Query& query, const QString& key);
// The proposed answers of one question, in Greek alphabetical order.
QStringList readAnswers(store::Operation& operation, store::Query& query, const QString& key,
                        const QString& questionOrder);
// The cross-tabulation of two questions of the survey, all of it read in
// one read transaction of the caller's operation, so that its figures agree
// with each other whatever another computer stores meanwhile.
CrossTab readCrossTab(store::Operation& operation, store::Query& query, const QString& key, const QString& rowQuestion,
                      const QString& columnQuestion, const Filter& filter = {});

// What the reader is told when interviews from before records were kept
// are in none of the figures; empty when there are none.
QString unrecordedNote(const CrossTab& table);

// The table for a spreadsheet: tab-separated lines of counts, then column
// percentages, then their margins of error, each block with its titles,
// and the note on interviews from before records, if any. Tabs and line
// breaks inside answer texts become blanks.
QString tabSeparated(const CrossTab& table);

} // namespace analysis

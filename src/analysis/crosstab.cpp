/*
 * Reads a cross-tabulation of two survey questions from the store and turns its counts into
 * shares, Wilson margins and Greek-formatted text. readCrossTab reads both answer lists, the cell
 * counts and the unrecorded count inside one read transaction. It then maps each counted pair onto
 * list positions and sums the cells, row totals, column totals and grand total. wilson, share and
 * marginPoints give the statistics for each cell, decimalText formats them, and tabSeparated lays
 * out three blocks of the same table through appendBlock.
 */
#include "analysis/crosstab.h"

#include "store/statements.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <cmath>
#include <functional>

namespace analysis
{

Interval wilson(qint64 part, qint64 whole, double z)
{
    // Returning here keeps n below from ever being zero; a zero or negative base gets the widest
    // interval.
    if (whole <= 0)
        return {0.0, 1.0};
    const double n = static_cast<double>(whole);
    // part is clamped to [0, whole] so p stays a proportion even for a count outside its base.
    const double p = static_cast<double>(qBound<qint64>(0, part, whole)) / n;
    const double z2 = z * z;
    // With part 0 of whole 10 and z 1.96, z²/n is 0.384, so centre is 0.192/1.384 ≈ 0.139 and half
    // also comes to ≈ 0.139, giving [0, 0.278] where the plain share would have no width.
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    // At 0 and at the whole the formula lands on the bound itself; rounding
    // must not put it a hair outside.
    return {part <= 0 ? 0.0 : qMax(0.0, centre - half), part >= whole ? 1.0 : qMin(1.0, centre + half)};
}

double share(qint64 part, qint64 whole)
{
    // A zero base gives 0 rather than a NaN, so percentText reads "0,0 %" for an empty column.
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

double marginPoints(qint64 part, qint64 whole, double z)
{
    const Interval interval = wilson(part, whole, z);
    const double p = share(part, whole);
    // For 0 of 10 the half-width below the share is 0 and above it 0.278, so the margin is the
    // larger one, 27.8 points.
    return 100.0 * qMax(p - interval.low, interval.high - p);
}

QString decimalText(double value, int decimals)
{
    // The Greek locale writes a decimal comma; with grouping off, 1234.5 becomes "1234,5" rather
    // than "1.234,5".
    QLocale greek(QLocale::Greek, QLocale::Greece);
    greek.setNumberOptions(QLocale::OmitGroupSeparator);
    return greek.toString(value, 'f', decimals);
}

QString percentText(qint64 part, qint64 whole)
{
    return decimalText(100.0 * share(part, whole)) + QStringLiteral(" %");
}

QString marginText(qint64 part, qint64 whole) { return QStringLiteral("±") + decimalText(marginPoints(part, whole)); }

QVector<Question> readQuestions(store::Operation& operation, store::Query& query, const QString& key)
{
    QVector<Question> questions;
    operation.open(query, QString::fromLatin1(sql::SelectInterviewQuestions), {key});
    for (; !query.eof(); query.next())
        questions.append({query.fieldText(1), query.fieldText(0)});
    query.close();
    return questions;
}

QStringList readAnswers(store::Operation& operation, store::Query& query, const QString& key,
                        const QString& questionOrder)
{
    QStringList answers;
    operation.open(query, QString::fromLatin1(sql::SelectInterviewAnswers), {key, questionOrder});
    for (; !query.eof(); query.next())
        answers.append(query.fieldText(0));
    query.close();
    return answers;
}

namespace
{
// Where an answer stands in its list. Responses follow their answer's
// renames and deletions, and the list and the counts are read in one
// transaction, so every answer given is in the list; one that is not (a
// file edited by hand) is added at the end rather than dropped.
int indexOf(QStringList& answers, QHash<QString, int>& positions, const QString& answer)
{
    const auto found = positions.constFind(answer);
    if (found != positions.constEnd())
        return found.value();
    answers.append(answer);
    positions.insert(answer, answers.size() - 1);
    return answers.size() - 1;
}

QHash<QString, int> positionsOf(const QStringList& answers)
{
    QHash<QString, int> positions;
    for (int i = 0; i < answers.size(); ++i)
        positions.insert(answers.at(i), i);
    return positions;
}
} // namespace

CrossTab readCrossTab(store::Operation& operation, store::Query& query, const QString& key, const QString& rowQuestion,
                      const QString& columnQuestion, const Filter& filter)
{
    CrossTab table;
    // Every read up to commit falls inside this transaction, so the answer lists, counts and
    // unrecorded figure agree.
    operation.beginRead();
    table.rowAnswers = readAnswers(operation, query, key, rowQuestion);
    table.columnAnswers = readAnswers(operation, query, key, columnQuestion);

    struct Cell {
        QString row;
        QString column;
        qint64 count;
    };
    QVector<Cell> cells;
    // Only the counts are filtered; the answer lists stay whole, so answers with no filtered
    // interviews still show as zeros.
    if (filter.active())
        operation.open(query, QString::fromLatin1(sql::CrossTabCountsFiltered),
                       {rowQuestion, columnQuestion, key, filter.questionOrder, filter.answer});
    else
        operation.open(query, QString::fromLatin1(sql::CrossTabCounts), {rowQuestion, columnQuestion, key});
    for (; !query.eof(); query.next())
        cells.append({query.fieldText(0), query.fieldText(1), query.fieldInt(2)});
    query.close();

    operation.open(query, QString::fromLatin1(sql::UnrecordedInterviews), {key, key});
    // An empty result counts as no unrecorded interviews.
    table.unrecorded = query.eof() ? 0 : query.fieldInt(0);
    query.close();
    operation.commit();

    QHash<QString, int> rowPositions = positionsOf(table.rowAnswers);
    QHash<QString, int> columnPositions = positionsOf(table.columnAnswers);
    // Every cell is placed before the matrix is sized, because indexOf may append an unlisted
    // answer; sizing first would leave that answer's row or column out of range.
    QVector<std::pair<int, int>> places;
    places.reserve(cells.size());
    for (const Cell& cell : cells)
        places.append({indexOf(table.rowAnswers, rowPositions, cell.row),
                       indexOf(table.columnAnswers, columnPositions, cell.column)});

    table.counts = QVector<QVector<qint64>>(table.rowAnswers.size(), QVector<qint64>(table.columnAnswers.size(), 0));
    table.rowTotals = QVector<qint64>(table.rowAnswers.size(), 0);
    table.columnTotals = QVector<qint64>(table.columnAnswers.size(), 0);
    // A count of 5 at row 1, column 2 adds 5 to counts[1][2], rowTotals[1], columnTotals[2] and
    // total, so each total is the sum of its cells.
    for (int i = 0; i < cells.size(); ++i) {
        const auto [row, column] = places.at(i);
        table.counts[row][column] += cells.at(i).count;
        table.rowTotals[row] += cells.at(i).count;
        table.columnTotals[column] += cells.at(i).count;
        table.total += cells.at(i).count;
    }
    return table;
}

namespace
{
// Tab, line feed and carriage return become spaces so an answer text cannot split a cell or a line
// of the grid.
QString cellText(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// One block of the spreadsheet text: a title line, the column answers with
// the total column, one line per row answer and one of the column totals.
using Figure = std::function<QString(qint64 part, qint64 whole)>;
// figure gets each body cell with its column total as the base, and each row total with the grand
// total; totalFigure fills the bottom line.
void appendBlock(QString& out, const CrossTab& table, const QString& title, const Figure& figure,
                 const std::function<QString(qint64 total)>& totalFigure)
{
    const QChar tab(QLatin1Char('\t'));
    const QChar line(QLatin1Char('\n'));
    out += cellText(title) + line;
    for (const QString& answer : table.columnAnswers)
        out += tab + cellText(answer);
    out += tab + QCoreApplication::translate("CrossTab", "Σύνολο") + line;
    for (int r = 0; r < table.rowAnswers.size(); ++r) {
        out += cellText(table.rowAnswers.at(r));
        for (int c = 0; c < table.columnAnswers.size(); ++c)
            out += tab + figure(table.count(r, c), table.columnTotals.at(c));
        out += tab + figure(table.rowTotals.at(r), table.total) + line;
    }
    out += QCoreApplication::translate("CrossTab", "Σύνολο");
    for (int c = 0; c < table.columnAnswers.size(); ++c)
        out += tab + totalFigure(table.columnTotals.at(c));
    out += tab + totalFigure(table.total) + line;
}
} // namespace

QString unrecordedNote(const CrossTab& table)
{
    if (table.unrecorded <= 0)
        return QString();
    return QCoreApplication::translate(
               "CrossTab", "%1 συνεντεύξεις καταγράφηκαν πριν από την αναλυτική καταγραφή και δεν περιλαμβάνονται")
        .arg(table.unrecorded);
}

QString tabSeparated(const CrossTab& table)
{
    QString out;
    appendBlock(
        out, table, QCoreApplication::translate("CrossTab", "Συνεντεύξεις"),
        [](qint64 part, qint64) { return QString::number(part); }, [](qint64 total) { return QString::number(total); });
    out += QLatin1Char('\n');
    // A column without interviews has no shares and no margins: its cells
    // stay empty. A column's own total is all of its base.
    appendBlock(
        out, table, QCoreApplication::translate("CrossTab", "Ποσοστό στήλης (%)"),
        [](qint64 part, qint64 whole) { return whole > 0 ? decimalText(100.0 * share(part, whole)) : QString(); },
        [](qint64 total) { return total > 0 ? decimalText(100.0) : QString(); });
    out += QLatin1Char('\n');
    // Margins use each cell's share of its column; the totals line stays empty.
    appendBlock(
        out, table, QCoreApplication::translate("CrossTab", "Περιθώριο σφάλματος 95 % (± μονάδες)"),
        [](qint64 part, qint64 whole) { return whole > 0 ? decimalText(marginPoints(part, whole)) : QString(); },
        [](qint64) { return QString(); });
    if (table.unrecorded > 0)
        out += QLatin1Char('\n') + unrecordedNote(table) + QLatin1Char('\n');
    return out;
}

} // namespace analysis

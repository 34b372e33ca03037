/*
 * Builds two CSV exports for the given key: a table of answer counts per question, and a table
 * with one row per interview and one column per question. Each export reads through one read
 * operation that is committed before returning. The output is UTF-8 with a byte order mark,
 * semicolon separators and CRLF line ends, applied to text fields by csvField and csvLine. The
 * interview export first asks for each interview's responses as one JSON object, and falls back to
 * reading response by response when that statement fails with an Other error.
 */
#include "export/csv_export.h"

#include "analysis/crosstab.h"
#include "store/statements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>

namespace exporting
{

namespace
{
const QByteArray kByteOrderMark("\xEF\xBB\xBF");
const QByteArray kLineEnd("\r\n");

QString tr(const char* text) { return QCoreApplication::translate("CsvExport", text); }

// Empty text never counts. A tab or carriage return at the start counts as much as '=', '+', '-'
// or '@'.
bool startsFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// Stored as UTC in ISO form; shown as the local time a spreadsheet reads as
// a date. A text that is not a date is passed on as it is.
QString localTime(const QString& stored)
{
    const QDateTime when = QDateTime::fromString(stored, Qt::ISODate);
    if (!when.isValid())
        return stored;
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

// The apostrophe is added before the quoting check, so both can apply: "=1;2" becomes "'=1;2",
// which holds a ';' and so is returned as "\"'=1;2\"". Inner quotes are doubled, so a"b becomes
// "a""b". A comma is not a separator here and never causes quoting.
QByteArray csvField(const QString& text)
{
    QString field = startsFormula(text) ? QLatin1Char('\'') + text : text;
    bool quote = false;
    for (const QChar c : field) {
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return field.toUtf8();
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + field.toUtf8() + '"';
}

// An empty list gives a line holding only CRLF.
QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ';';
        line += csvField(fields.at(i));
    }
    return line + kLineEnd;
}

// Each row gives question number, question text, answer and count. A row's percentage is its count
// over the sum of all counts for its question: counts 3 and 1 for one question give 75 and 25.
QByteArray frequenciesCsv(store::Operation& operation, store::Query& query, const QString& key)
{
    struct Row {
        qint64 question;
        QString questionText;
        QString answer;
        qint64 count;
    };
    QVector<Row> rows;
    QHash<qint64, qint64> interviewsOf; // question number -> sum of its counts
    operation.beginRead();
    operation.open(query, QString::fromLatin1(sql::ExportAnswerCounts), {key});
    for (; !query.eof(); query.next()) {
        rows.append({query.fieldInt(0), query.fieldText(1), query.fieldText(2), query.fieldInt(3)});
        interviewsOf[rows.last().question] += rows.last().count;
    }
    query.close();
    operation.open(query, QString::fromLatin1(sql::UnrecordedInterviews), {key, key});
    // An empty result counts as zero unrecorded interviews.
    const qint64 unrecorded = query.eof() ? 0 : query.fieldInt(0);
    query.close();
    operation.commit();

    QByteArray out = kByteOrderMark;
    out += csvLine({tr("Αριθμός ερώτησης"), tr("Ερώτηση"), tr("Απάντηση"), tr("Πλήθος"), tr("Ποσοστό (%)")});
    for (const Row& row : rows) {
        // The question number and count are written as plain numbers without csvField, so they are
        // never quoted.
        out += QByteArray::number(row.question) + ';' + csvField(row.questionText) + ';' + csvField(row.answer) + ';' +
               QByteArray::number(row.count) + ';' +
               analysis::decimalText(100.0 * analysis::share(row.count, interviewsOf.value(row.question))).toUtf8() +
               kLineEnd;
    }
    // A blank line separates the table from the closing note.
    out += kLineEnd;
    out += csvField(tr("Συνεντεύξεις που μετρήθηκαν πριν από την αναλυτική καταγραφή (περιλαμβάνονται στα πλήθη)")) +
           ';' + QByteArray::number(unrecorded) + kLineEnd;
    return out;
}

QByteArray interviewsCsv(store::Operation& operation, store::Query& query, const QString& key)
{
    operation.beginRead();
    QVector<qint64> questions;
    QStringList header{tr("Α/Α συνέντευξης"), tr("Ημερομηνία και ώρα"), tr("Υπολογιστής")};
    // The order of these rows fixes the column order. Field 1 is the question number and field 0
    // its text, so a header reads "number. text".
    operation.open(query, QString::fromLatin1(sql::SelectInterviewQuestions), {key});
    for (; !query.eof(); query.next()) {
        questions.append(query.fieldInt(1));
        header.append(query.fieldText(1) + QStringLiteral(". ") + query.fieldText(0));
    }
    query.close();
    QHash<qint64, int> columnOf;
    for (int i = 0; i < questions.size(); ++i)
        columnOf.insert(questions.at(i), i);

    QByteArray out = kByteOrderMark;
    out += csvLine(header);
    // There is one slot per question column. putLine clears each slot after writing it, so the
    // next interview starts blank and an unanswered question gives an empty field.
    QVector<QString> answers(questions.size());
    auto put = [&](qint64 question, const QString& answer) {
        // A response to a question no longer in the questionnaire has no
        // column: deleting a question is refused once there are interviews.
        const auto column = columnOf.constFind(question);
        if (column != columnOf.constEnd())
            answers[column.value()] = answer;
    };
    auto putLine = [&](qint64 id, const QString& storedAt, const QString& computer) {
        out += QByteArray::number(id) + ';' + csvField(localTime(storedAt)) + ';' + csvField(computer);
        for (QString& answer : answers) {
            out += ';' + csvField(answer);
            answer.clear();
        }
        out += kLineEnd;
    };

    // One row per interview costs far less than one per response; an
    // interview whose answers together pass the largest value a statement
    // may return is read response by response instead.
    bool perInterview = true;
    // Only an Other error switches to the response-by-response statement; any other kind goes to
    // the caller.
    try {
        operation.open(query, QString::fromLatin1(sql::ExportInterviewResponses), {key});
    } catch (const store::DbError& error) {
        if (error.kind() != store::DbError::Other)
            throw;
        perInterview = false;
    }
    if (perInterview) {
        for (; !query.eof(); query.next()) {
            // The object's keys are question numbers as text. A value that is not a JSON string is
            // written as an empty field.
            const QJsonObject responses = QJsonDocument::fromJson(query.fieldText(3).toUtf8()).object();
            for (auto response = responses.constBegin(); response != responses.constEnd(); ++response)
                put(response.key().toLongLong(), response.value().toString());
            putLine(query.fieldInt(0), query.fieldText(1), query.fieldText(2));
        }
    } else {
        operation.open(query, QString::fromLatin1(sql::ExportInterviewResponsesOneByOne), {key});
        // Rows arrive grouped by interview id, and each change of id writes the previous
        // interview's line. -1 means no interview has been read yet; the last one is written after
        // the loop.
        qint64 current = -1;
        QString storedAt;
        QString computer;
        for (; !query.eof(); query.next()) {
            const qint64 id = query.fieldInt(0);
            if (id != current) {
                if (current >= 0)
                    putLine(current, storedAt, computer);
                current = id;
                storedAt = query.fieldText(1);
                computer = query.fieldText(2);
            }
            // A row whose question field is null adds no answer but still starts or continues its
            // interview's line.
            if (!query.field(3).isNull())
                put(query.fieldInt(3), query.fieldText(4));
        }
        if (current >= 0)
            putLine(current, storedAt, computer);
    }
    query.close();
    operation.commit();
    return out;
}

} // namespace exporting

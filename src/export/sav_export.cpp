/*
 * Reads one survey into memory, encodes it as a complete SPSS .sav file in a byte array through
 * ReadStat, and only then hands the bytes to replaceFile. readSurvey fills a Survey: questions
 * keyed by their order number, each question's answers coded 1, 2 and so on, a dense grid of codes
 * with one row per interview, and the counts of unrecorded interviews. encode declares ID,
 * STORED_AT, one variable per question and, only when there are unrecorded counts, WEIGHT. It then
 * writes the recorded cases, followed by one case per unrecorded answer. Because reading comes
 * first, a DbError leaves the file on disk untouched.
 */
#include "export/sav_export.h"

#include "export/file_writer.h"
#include "store/statements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QVector>

#include <readstat.h>

#include <cmath>
#include <limits>
#include <memory>

namespace exporting
{
namespace
{

// SPSS counts time in seconds from the start of the Gregorian calendar.
const qint64 kSpssEpochOffset = qint64(QDate(1582, 10, 14).daysTo(QDate(1970, 1, 1))) * 86400;
// The file label of the header and each line of the documents are fixed
// fields of these many bytes.
constexpr int kFileLabelBytes = 64;
constexpr int kDocumentLineBytes = 80;

// Translations in this file are looked up under the context "exporting::Sav" rather than through a
// class's own tr.
QString tr(const char* text) { return QCoreApplication::translate("exporting::Sav", text); }

struct Question {
    // The question's number as stored; it keys questionIndex and gives the variable's name.
    qint64 order = 0;
    QString text;
    QStringList answers;
    // insert replaces an existing key, so if two answers share a text the later code wins for
    // lookups by text.
    QHash<QString, int> codes; // answer text -> its code, from 1
};

// One case that stands for the interviews of before records: one answer to
// one question, weighing its count.
struct Unrecorded {
    // An index into Survey::questions, not the question's number; code starts at 1, as in
    // Question::codes.
    int question = 0;
    int code = 0;
    qint64 count = 0;
};

struct Survey {
    QString title;
    QVector<Question> questions;
    QVector<qint64> interviewIds;
    // Parallel to interviewIds: entry i belongs to interview i.
    QVector<double> storedAt; // SPSS DATETIME, NaN when unreadable
    // interviews x questions, row by row; NaN where there is no response.
    std::vector<double> codes;
    QVector<Unrecorded> unrecorded;
};

// STORED_AT as the program writes it (ISO 8601 in UTC); a record without a
// zone is taken as UTC too.
double spssDateTime(QString text)
{
    // A stored form with a space between date and time, at position 10, gets the 'T' that
    // Qt::ISODate expects.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // setTimeZone keeps the clock fields and does not shift them, so a text without an offset
    // reads as that time in UTC.
    if (when.timeSpec() == Qt::LocalTime)
        when.setTimeZone(QTimeZone::utc());
    // Adding the seconds between 14 October 1582 and 1 January 1970 turns the Unix count into the
    // SPSS count; a Unix value of 0 becomes kSpssEpochOffset itself.
    return double(when.toSecsSinceEpoch() + kSpssEpochOffset);
}

Survey readSurvey(store::Operation& operation, store::Query& query, const QString& key)
{
    Survey survey;
    // All the reads below share this transaction, so questions, answers, interviews and responses
    // describe one state of the file.
    operation.beginRead();
    operation.open(query, QString::fromLatin1(sql::SelectSurveyData), {key});
    if (query.eof())
        throw store::DbError(QStringLiteral("survey %1 is gone").arg(key), store::DbError::Gone);
    survey.title = query.fieldText(0);

    QHash<qint64, int> questionIndex;
    // An answer's rowid -> its question's index and its code.
    QHash<qint64, QPair<int, int>> answerOf;
    operation.open(query, QString::fromLatin1(sql::SavQuestions), {key});
    for (; !query.eof(); query.next()) {
        Question question;
        question.order = query.fieldInt(0);
        question.text = query.fieldText(1);
        // Maps a question's number to its position, in the order SavQuestions returns the
        // questions.
        questionIndex.insert(question.order, survey.questions.size());
        survey.questions.append(question);
    }
    operation.open(query, QString::fromLatin1(sql::SavAnswers), {key});
    for (; !query.eof(); query.next()) {
        const auto found = questionIndex.constFind(query.fieldInt(0));
        // An answer whose question number was not returned above has no variable to belong to and
        // is skipped.
        if (found == questionIndex.constEnd())
            continue;
        Question& question = survey.questions[*found];
        const QString answer = query.fieldText(1);
        question.answers.append(answer);
        // The code is the answer's position after appending: the first answer gets 1, the third 3.
        question.codes.insert(answer, question.answers.size());
        // Column 2 is the answer's rowid, which responses name; it leads straight to the grid
        // column and the code.
        answerOf.insert(query.fieldInt(2), {*found, int(question.answers.size())});
    }

    operation.open(query, QString::fromLatin1(sql::SavInterviews), {key});
    QHash<qint64, int> interviewIndex;
    interviewIndex.reserve(query.recordCount());
    for (; !query.eof(); query.next()) {
        interviewIndex.insert(query.fieldInt(0), survey.interviewIds.size());
        survey.interviewIds.append(query.fieldInt(0));
        survey.storedAt.append(spssDateTime(query.fieldText(1)));
    }
    const size_t width = size_t(survey.questions.size());
    // Each cell starts as NaN, which encode writes as missing. With 3 questions, interview 2 and
    // question 1 fall at 2*3+1 = 7.
    survey.codes.assign(size_t(survey.interviewIds.size()) * width, std::numeric_limits<double>::quiet_NaN());
    operation.open(query, QString::fromLatin1(sql::SavResponses), {key});
    for (; !query.eof(); query.next()) {
        const auto interview = interviewIndex.constFind(query.fieldInt(0));
        const auto answer = answerOf.constFind(query.fieldInt(1));
        // Responses naming an interview or answer not read above are dropped; a later response for
        // the same cell overwrites an earlier one.
        if (interview != interviewIndex.constEnd() && answer != answerOf.constEnd())
            survey.codes[size_t(*interview) * width + size_t(answer->first)] = answer->second;
    }

    operation.open(query, QString::fromLatin1(sql::SavUnrecordedCounts), {key});
    for (; !query.eof(); query.next()) {
        const auto question = questionIndex.constFind(query.fieldInt(0));
        if (question == questionIndex.constEnd())
            continue;
        // value gives 0 for a text that is no longer among the question's answers, so such counts
        // are dropped by the test that follows.
        const int code = survey.questions.at(*question).codes.value(query.fieldText(1));
        if (code > 0)
            survey.unrecorded.append({*question, code, query.fieldInt(2)});
    }
    // The query is closed before the commit ends the read transaction.
    query.close();
    operation.commit();
    return survey;
}

// Lines of at most maxBytes (UTF-8), broken between words where it can.
QVector<QByteArray> documentLines(const QString& text, int maxBytes)
{
    QVector<QByteArray> lines;
    QString line;
    // Splitting on spaces with SkipEmptyParts collapses runs of spaces; only spaces are break
    // points.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (longer.toUtf8().size() <= maxBytes) {
            line = longer;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line.toUtf8());
        line = word;
        // A word longer than maxBytes is cut into whole-character pieces. With 80 bytes and
        // two-byte Greek letters, a 100-letter word gives two 40-letter lines and leaves 20
        // letters in line, so that following words can join them.
        while (line.toUtf8().size() > maxBytes) {
            const QByteArray head = utf8Prefix(line, maxBytes);
            lines.append(head);
            line = line.mid(QString::fromUtf8(head).size());
        }
    }
    if (!line.isEmpty())
        lines.append(line.toUtf8());
    return lines;
}

ssize_t appendTo(const void* data, size_t length, void* context)
{
    // The data-writer callback: context is the byte array passed to readstat_begin_writing_sav,
    // and every byte is reported as written.
    static_cast<QByteArray*>(context)->append(static_cast<const char*>(data), qsizetype(length));
    return ssize_t(length);
}

QString readstatFailure(const QString& fileName, readstat_error_t code)
{
    return QStringLiteral("%1: %2").arg(fileName, QString::fromUtf8(readstat_error_message(code)));
}

// The whole file, in memory: ReadStat needs the number of cases before the
// first, and the file on disk is then written in one go.
bool encode(const Survey& survey, QByteArray* bytes, readstat_error_t* failure)
{
    // The deleter frees the writer on every return path, including each early false.
    struct WriterDeleter {
        void operator()(readstat_writer_t* writer) const { readstat_writer_free(writer); }
    };
    std::unique_ptr<readstat_writer_t, WriterDeleter> owner(readstat_writer_init());
    readstat_writer_t* writer = owner.get();
    // Each failing code is stored, and every caller returns at the first failure, so *failure ends
    // up holding the code that stopped encoding.
    auto check = [&](readstat_error_t code) {
        if (code != READSTAT_OK)
            *failure = code;
        return code == READSTAT_OK;
    };
    // The file label is cut to the header's 64-byte field on a whole character.
    if (!check(readstat_set_data_writer(writer, appendTo)) ||
        !check(readstat_writer_set_file_label(writer, utf8Prefix(survey.title, kFileLabelBytes).constData())) ||
        !check(readstat_writer_set_compression(writer, READSTAT_COMPRESS_ROWS)))
        return false;

    const bool weighted = !survey.unrecorded.isEmpty();
    QString about = tr("Μία περίπτωση ανά καταγεγραμμένη συνέντευξη της έρευνας «%1». Οι απαντήσεις κάθε ερώτησης "
                       "έχουν κωδικούς 1, 2, … με τη σειρά που καταχωρίστηκαν· τα κείμενά τους είναι οι ετικέτες "
                       "τιμών.")
                        .arg(survey.title);
    if (weighted)
        about += QLatin1Char(' ') +
                 tr("Οι συνεντεύξεις που μετρήθηκαν πριν από την τήρηση αρχείου συνεντεύξεων δεν έχουν "
                    "καταγραφή: για καθεμία απάντησή τους υπάρχει μία περίπτωση που έχει μόνο αυτή την "
                    "απάντηση και στη μεταβλητή WEIGHT το πλήθος της (οι καταγεγραμμένες συνεντεύξεις έχουν "
                    "WEIGHT 1). Με στάθμιση κατά WEIGHT οι συχνότητες κάθε ερώτησης δίνουν τον πίνακα "
                    "αποτελεσμάτων· οι διασταυρώσεις ισχύουν μόνο για τις καταγεγραμμένες συνεντεύξεις.");
    // The notes are kept alive until the header is written.
    const QVector<QByteArray> notes = documentLines(about, kDocumentLineBytes);
    for (const QByteArray& note : notes)
        readstat_add_note(writer, note.constData());

    // ID and STORED_AT are added first and so come before the questions in the file's variable
    // order.
    readstat_variable_t* id = readstat_add_variable(writer, "ID", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_format(id, "F10.0");
    readstat_variable_set_label(id, tr("Αριθμός συνέντευξης").toUtf8().constData());
    readstat_variable_set_measure(id, READSTAT_MEASURE_SCALE);
    readstat_variable_t* storedAt = readstat_add_variable(writer, "STORED_AT", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_format(storedAt, "DATETIME20");
    readstat_variable_set_label(storedAt, tr("Ημερομηνία και ώρα της συνέντευξης (UTC)").toUtf8().constData());
    readstat_variable_set_measure(storedAt, READSTAT_MEASURE_SCALE);

    QVector<readstat_variable_t*> variables;
    for (const Question& question : survey.questions) {
        // A negative order gets the prefix QM: order 3 names Q3, order -2 names QM2.
        const QByteArray name = (question.order < 0 ? QByteArrayLiteral("QM") : QByteArrayLiteral("Q")) +
                                QByteArray::number(std::llabs(question.order));
        // Each question has its own label set, named L plus the variable name, such as LQ3.
        readstat_label_set_t* labels = readstat_add_label_set(writer, READSTAT_TYPE_DOUBLE, ("L" + name).constData());
        // Value labels follow the codes from readSurvey, so code 1 is labelled with the first
        // answer; texts are cut at kValueLabelBytes.
        for (int code = 1; code <= question.answers.size(); ++code)
            readstat_label_double_value(labels, code,
                                        utf8Prefix(question.answers.at(code - 1), kValueLabelBytes).constData());
        readstat_variable_t* variable = readstat_add_variable(writer, name.constData(), READSTAT_TYPE_DOUBLE, 0);
        readstat_variable_set_format(variable, "F3.0");
        readstat_variable_set_label(variable, utf8Prefix(question.text, kVariableLabelBytes).constData());
        readstat_variable_set_label_set(variable, labels);
        readstat_variable_set_measure(variable, READSTAT_MEASURE_NOMINAL);
        variables.append(variable);
    }
    readstat_variable_t* weight = nullptr;
    if (weighted) {
        weight = readstat_add_variable(writer, "WEIGHT", READSTAT_TYPE_DOUBLE, 0);
        readstat_variable_set_format(weight, "F10.0");
        readstat_variable_set_label(weight,
                                    tr("Πλήθος συνεντεύξεων που αντιπροσωπεύει η περίπτωση").toUtf8().constData());
        readstat_variable_set_measure(weight, READSTAT_MEASURE_SCALE);
        // WEIGHT becomes the file's frequency weight, so weighted counts add the unrecorded
        // answers back in.
        if (!check(readstat_writer_set_fweight_variable(writer, weight)))
            return false;
    }

    // The case count is given up front and must equal the rows written below: one per recorded
    // interview plus one per unrecorded answer.
    const long cases = long(survey.interviewIds.size() + survey.unrecorded.size());
    if (!check(readstat_begin_writing_sav(writer, bytes, cases)) || !check(readstat_validate_metadata(writer)))
        return false;
    // Each variable is checked after metadata validation, so a bad name or label is reported
    // before any row is written.
    for (long v = 0; v < writer->variables_count; ++v) {
        if (!check(readstat_validate_variable(writer, readstat_get_variable(writer, int(v)))))
            return false;
    }

    // NaN stands for "no value" throughout and is written as a missing value rather than as a
    // number.
    auto number = [&](readstat_variable_t* variable, double value) {
        return check(std::isnan(value) ? readstat_insert_missing_value(writer, variable)
                                       : readstat_insert_double_value(writer, variable, value));
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    const int width = survey.questions.size();
    for (int i = 0; i < survey.interviewIds.size(); ++i) {
        if (!check(readstat_begin_row(writer)) || !number(id, double(survey.interviewIds.at(i))) ||
            !number(storedAt, survey.storedAt.at(i)))
            return false;
        for (int q = 0; q < width; ++q) {
            if (!number(variables.at(q), survey.codes[size_t(i) * size_t(width) + size_t(q)]))
                return false;
        }
        // WEIGHT exists only when weighted, and each recorded interview then weighs 1.
        if ((weight && !number(weight, 1)) || !check(readstat_end_row(writer)))
            return false;
    }
    for (const Unrecorded& answers : survey.unrecorded) {
        if (!check(readstat_begin_row(writer)) || !number(id, none) || !number(storedAt, none))
            return false;
        for (int q = 0; q < width; ++q) {
            if (!number(variables.at(q), q == answers.question ? double(answers.code) : none))
                return false;
        }
        // weight is never null here: a non-empty unrecorded list is what set weighted.
        if (!number(weight, double(answers.count)) || !check(readstat_end_row(writer)))
            return false;
    }
    return check(readstat_end_writing(writer));
}

} // namespace

// Checks the byte at maxBytes: if it continues a character, the cut moves back to that character's
// first byte. For "Όχι" (six bytes) and maxBytes 3, byte 3 continues χ, so the cut falls at 2 and
// leaves "Ό".
QByteArray utf8Prefix(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    int end = maxBytes;
    // Back to the first byte of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

bool writeSav(store::Operation& operation, store::Query& query, const QString& key, const QString& fileName,
              QString* error)
{
    // A DbError from reading passes to the caller before any bytes are encoded or written.
    const Survey survey = readSurvey(operation, query, key);
    QByteArray bytes;
    readstat_error_t failure = READSTAT_OK;
    // On an encoding failure the error names the ReadStat code that stopped it, and nothing is
    // written.
    if (!encode(survey, &bytes, &failure)) {
        if (error)
            *error = readstatFailure(fileName, failure);
        return false;
    }
    // replaceFile fills error itself on failure.
    return replaceFile(fileName, bytes, error);
}

} // namespace exporting

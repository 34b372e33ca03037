#pragma once

#include "store/connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A survey as CSV files for a spreadsheet set to Greek: UTF-8 with a
// byte-order mark (so that the spreadsheet does not guess another
// encoding), `;` between fields and the decimal comma, CRLF line ends.
// Fields holding `;`, quotes or line breaks are quoted with their quotes
// doubled. A text that a spreadsheet would run as a formula (starting with
// `=`, `+`, `-`, `@`, a tab or a carriage return) gets a leading apostrophe,
// so that it is shown as the text it is and never computed.
namespace exporting
{

// One field as written: guarded, then quoted when it needs it.
QByteArray csvField(const QString& text);
// Fields joined by `;`, ending in CRLF.
QByteArray csvLine(const QStringList& fields);

// The counts: a header, one row per proposed answer (question number,
// question text, answer text, count, share of the question's interviews
// in percent), then after an empty line the number of interviews counted
// before records were kept. Read in one read transaction of the caller's
// operation, so that the rows agree with each other. Throws DbError.
QByteArray frequenciesCsv(store::Operation& operation, store::Query& query, const QString& key);

// The records: a header, then one row per recorded interview (id, local
// date and time, computer, then the chosen answer's text for every question
// by number). Interviews counted before records were kept have no row. Read
// in one read transaction of the caller's operation. Throws DbError.
QByteArray interviewsCsv(store::Operation& operation, store::Query& query, const QString& key);

} // namespace exporting

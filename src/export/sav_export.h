#pragma once

#include "store/connection.h"

#include <QByteArray>
#include <QString>

// A survey's records as an SPSS data file (.sav), written through ReadStat.
// No widgets: the results screen only chooses the file name.
//
// One case per recorded interview: ID (the interview's number), STORED_AT
// (when it was stored, UTC, SPSS DATETIME), and one numeric variable per
// question, named Q and the question's number, labelled with the question's
// text, holding the code of the chosen answer (1, 2 ... in the order the
// answers were entered) with the answer texts as value labels.
//
// Interviews counted before records were kept have no record to make a case
// of. When the survey has any, each of their answers becomes one case that
// holds only that answer, with the variable WEIGHT holding its count (and
// set as the file's weight), so that weighted frequencies give the results
// table; the recorded interviews then weigh 1 each. The file's documents
// say so.
namespace exporting
{

// SPSS keeps at most this many bytes of a value label; longer answer texts
// are cut there, on a whole character.
inline constexpr int kValueLabelBytes = 120;
// The same for a variable label (question text).
inline constexpr int kVariableLabelBytes = 255;

// The longest prefix of text whose UTF-8 form fits in maxBytes.
QByteArray utf8Prefix(const QString& text, int maxBytes);

// Writes the survey `key` to fileName, whole or not at all: the file is
// made beside it under a temporary name and renamed over it only once
// complete, so a link or other file of that name is replaced, never written
// through, and a failure leaves whatever stood there as it was.
// Reads in one read transaction of its own on `operation` (which must have
// none open), before the file is touched; a failure to read throws
// store::DbError and writes nothing. A failure to write returns false with
// the file name and the system's reason in `error`.
bool writeSav(store::Operation& operation, store::Query& query, const QString& key, const QString& fileName,
              QString* error);

} // namespace exporting

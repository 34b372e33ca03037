#pragma once

#include <QByteArray>
#include <QString>

// Writing the files the program hands to other programs (exports, the
// chart picture), without widgets.
namespace exporting
{

// Writes `bytes` as a new regular file beside `fileName` and renames it over
// that name, so that the name always holds either the whole new content or
// what stood there before. Nothing is ever written through what stands
// there: a link, a FIFO or a device node is replaced itself, never opened; a
// folder is refused. On failure (a full disk, a folder that may not be
// written) the temporary file is removed, the old entry is left as it was,
// and `error` says why ("<file>: <the system's reason>").
bool replaceFile(const QString& fileName, const QByteArray& bytes, QString* error);

} // namespace exporting

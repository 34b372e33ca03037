#pragma once

#include <QString>

class QWidget;

namespace ui
{

// The file-open and file-save dialogs. Tests preset the next choice (a file, or a cancel)
// and read back how the dialog was asked for.
class FileDialog
{
public:
    struct Request {
        QString directory;
        QString fileName;
        QString filter;
        QString defaultSuffix;
        QString caption; // the dialog's title; Qt's own when empty
    };

    // Returns the chosen path, or an empty text when cancelled.
    static QString getOpenFileName(QWidget* parent, const Request& request);
    // The same for a file to write: asks before an existing file is
    // replaced.
    static QString getSaveFileName(QWidget* parent, const Request& request);
    // A folder to write into (the request's directory is offered first).
    static QString getExistingDirectory(QWidget* parent, const Request& request);

    // Test seam: the next call returns this path without showing anything.
    static void setNextFileName(const QString& path);
    static void setNextCancel();
    static void clearScript();
    static bool hasScriptedAnswer();
    static QList<Request> requests();
};

} // namespace ui

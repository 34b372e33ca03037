#pragma once

#include "store/connection.h"

#include <QString>

class QWidget;

namespace ui
{

// Tells the user that a piece of database work failed. `message` is the
// screen's own Greek text; when the file stayed busy on another computer
// for the whole wait, the user is told that instead, since trying again
// later will work. The engine's own text goes to standard error with the
// operation's name, whatever the user is shown.
void reportFailure(QWidget* parent, const QString& operation, const store::DbError& error, const QString& message);
// Only the standard-error line, for failures the screen reports its own way.
void logFailure(const QString& operation, const store::DbError& error);

// "The database is busy on another computer; try again."
QString busyMessage();
// "The database server cannot be reached; nothing was done; try again."
QString unreachableMessage();
// An operation met damaged pages: the next start offers the newest copy.
QString damagedFileMessage();
// "This survey is no longer in the database; another computer probably
// deleted it."
QString vanishedSurveyMessage();
// The status-bar text shown while a statement waits for the file.
QString busyStatusText();

// Shows a wait cursor and the busy text in the main window's status bar
// while a statement waits for the file, and keeps the window painted (user
// input waits). Set up once by whoever makes the work area.
void installBusyIndicator();

// The wait cursor for the length of a piece of work that may take a while
// (storing an interview, a copy of the file, a check of it).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace ui

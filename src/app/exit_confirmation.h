#pragma once

class QWidget;

namespace store {
class Connection;
class Command;
} // namespace store

namespace app {

// Leaving the program from the main window or the home screen: asks
// "Έξοδος;" and, on Yes, frees the current survey's lock so that other
// computers can take the survey. Returns true when the user answered Yes;
// the caller then lets its window close and ends the program.
bool confirmExit(QWidget* parent, store::Connection& connection, store::Command& command);

// Frees the current survey's lock, if a survey is current. Failures are
// swallowed: the program is ending and there is no one left to tell; the
// administrator can clear a lock that stays behind.
void releaseCurrentSurveyLock(store::Connection& connection, store::Command& command);

} // namespace app

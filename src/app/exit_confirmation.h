#pragma once

class QCloseEvent;
class QWidget;

namespace store
{
class Connection;
class Command;
} // namespace store

namespace app
{

// Leaving the program from the main window or the home screen: asks
// "Έξοδος;"; on Yes frees the current survey's lock, so that other computers
// can take the survey, lets the window close and ends the program; on No
// keeps the window open.
void closeProgram(QWidget* parent, QCloseEvent* event, store::Connection& connection, store::Command& command);

} // namespace app

#pragma once

#include <QString>

namespace app
{

// An installed program cannot keep data.mdb beside itself (the system's
// folders are not the user's, and a shared prefix serves every user), so it
// works in the user's own data folder instead. A program run from its build
// folder keeps starting wherever it is started, as before.

// The folder holding the files an installed program ships (FAQ.html,
// REPORT.rav): <prefix>/share/polvena for a program in <prefix>/bin that
// has them there, or whose own folder cannot be written. Empty for a
// program run from its build folder.
QString shippedFilesFolder(const QString& programFolder);

// ~/.local/share/polvena (under XDG_DATA_HOME when that is set).
QString userDataFolder();

// Makes `folder` ready to start in: creates it, an empty data.mdb when it
// has none (whole or not at all), and copies of the shipped files it lacks.
// Nothing there is ever overwritten: a user's own REPORT.rav stays. False
// with the system's reason in `why` when any of it cannot be done.
bool prepareDataFolder(const QString& folder, const QString& shippedFolder, QString* why);

// At start-up, before the main window takes the current folder as its
// start folder: an installed program moves into the user's data folder,
// made ready. False, after telling the user, when it cannot be made ready;
// the program then ends.
bool enterStartFolder();

} // namespace app

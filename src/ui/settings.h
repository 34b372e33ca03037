#pragma once

#include <QSettings>

namespace ui
{

// The user's own settings of the program (the server last used, the folder
// of the last copy, the day a shared file was last checked), in one file
// per user.
QSettings userSettings();

} // namespace ui

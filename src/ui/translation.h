#pragma once

class QCoreApplication;

namespace ui
{

// Qt's own texts (system menus of the child windows, the entries' right-click
// menus, standard buttons, the file, print and print preview dialogs) in
// Greek. Debian ships no Greek catalogue for Qt 6, so the program carries its
// own, built into the executable. Installing twice installs once. Returns
// false when the catalogue cannot be loaded; Qt then speaks English.
bool installQtTranslation(QCoreApplication* application);

} // namespace ui

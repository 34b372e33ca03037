/*
 * Opens the per-user settings in the platform's native format.
 */
#include "ui/settings.h"

namespace ui
{

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Darnholt"),
                     QStringLiteral("Polvena"));
}

} // namespace ui

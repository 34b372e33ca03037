#pragma once

#include <QIcon>

namespace ui
{

// The program's icon, drawn rather than shipped: three result bars.
QIcon programIcon();

} // namespace ui

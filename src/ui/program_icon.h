#pragma once

#include <QIcon>

class QPainter;

namespace ui
{

// The program's icon, drawn rather than shipped: three result bars.
QIcon programIcon();

// Draws the icon into the square (0, 0, size, size); the installed icons
// (PNG and SVG) are drawn by this too, so that they match the window's.
void paintProgramIcon(QPainter& painter, qreal size);

} // namespace ui

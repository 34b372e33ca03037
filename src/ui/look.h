#pragma once

#include <QColor>

// The colours the screens are drawn in.
namespace look
{
inline const QColor kSkyBlue(166, 202, 240);
inline const QColor kBlueText(0, 0, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kWorkArea(171, 171, 171);
inline const QColor kWhite(255, 255, 255);
} // namespace look

/*
 * Paints the icon as vectors at any size and renders it into transparent pixmaps at five sizes for
 * one QIcon.
 */
#include "ui/program_icon.h"

#include "ui/look.h"

#include <QPainter>
#include <QPixmap>

namespace ui
{

void paintProgramIcon(QPainter& painter, qreal size)
{
    // Saved and restored so the caller's painter keeps its pen, brush and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look::kSkyBlue);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    // At size 32 the bars are 6.4 wide at x 3.84, 12.16 and 20.48, with heights 11.52, 19.2 and
    // 15.36, all ending at y 28.8.
    const qreal bar = size / 5.0;
    const QColor colours[] = {look::kBlueText, look::kRed, QColor(0, 150, 80)};
    const qreal heights[] = {0.45, 0.75, 0.6};
    for (int i = 0; i < 3; ++i) {
        const qreal h = heights[i] * size * 0.8;
        painter.setBrush(colours[i]);
        painter.drawRect(QRectF(bar * (0.6 + i * 1.3), size * 0.9 - h, bar, h));
    }
    painter.restore();
}

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // Transparent, so the rounded corners stay see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintProgramIcon(painter, size);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ui

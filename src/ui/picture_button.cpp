/*
 * Paints a QAbstractButton by hand as a rounded rectangle with a vertical gradient in its colour,
 * a bold label and, when it has focus, a dotted inner outline. On each paint the shade follows the
 * pressed state and the hover flag kept by the enter and leave handlers. Return or Enter click it
 * as Space does, and newPictureButton only adds the object name and geometry.
 */
#include "ui/picture_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui
{

PictureButton::PictureButton(const QString& label, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize PictureButton::sizeHint() const
{
    // The mnemonic '&' is not measured; a 60x14 label gives a 100x38 hint.
    const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
    return {label.width() + 40, label.height() + 24};
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1.5 so the 1.2-wide outline is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);

    QColor fill = m_colour;
    // Pressed darkens the fill and hover lightens it; the gradient and outline below are then
    // derived from this shade.
    if (isDown())
        fill = fill.darker(115);
    else if (m_hovered)
        fill = fill.lighter(108);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, fill.lighter(115));
    gradient.setColorAt(1, fill.darker(110));
    painter.fillPath(path, gradient);
    painter.setPen(QPen(fill.darker(150), 1.2));
    painter.drawPath(path);

    // Dark text on light colours, white on dark ones.
    const QColor ink = qGray(m_colour.rgb()) > 150 ? QColor(20, 20, 60) : QColor(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(box.adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QPen focus(ink, 1, Qt::DotLine);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(4, 4, -4, -4), 5, 5);
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted so the key does not travel on to the parent widget.
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    // The repaint picks up the hover shade.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

PictureButton* newPictureButton(QWidget* parent, const QString& objectName, const QString& label, const QColor& colour,
                                const QRect& geometry)
{
    auto* button = new PictureButton(label, colour, parent);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    return button;
}

} // namespace ui

#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui
{

// A menu entry drawn as a coloured rounded rectangle with its label. It
// shows the hand cursor, takes focus by Tab and is pressed with the mouse,
// Enter or Space.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    PictureButton(const QString& label, const QColor& colour, QWidget* parent = nullptr);
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_colour;
    bool m_hovered = false;
};

// A picture-button with its object name and geometry.
PictureButton* newPictureButton(QWidget* parent, const QString& objectName, const QString& label, const QColor& colour,
                                const QRect& geometry);

} // namespace ui

#pragma once

#include <QWidget>

#include <initializer_list>

class QAbstractButton;
class QLineEdit;
class QPushButton;

namespace ui
{

// Base of the program's child screens: fixed client size, a background
// colour, 8-point DejaVu Sans, and Esc bound to the screen's cancel button.
class Screen : public QWidget
{
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);

    // The screen's show handler, run each time the program shows it (not
    // when the window system merely uncovers it).
    virtual void FormShow() {}
    // The screen's close handler, run however the screen closes: its own
    // buttons, Esc or the close box. Ignoring the event keeps it open.
    virtual void FormClose(QCloseEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // caption: the child window's title. withCloseBox: whether the frame has
    // a close box; otherwise it has no system buttons at all.
    void setupScreen(const QString& objectName, const QString& caption, const QSize& clientSize,
                     const QColor& background, bool withCloseBox);
};

// What every window of the program shares, screen or modal dialog: its
// name, caption, font, fixed client size and (when given) background.
void setupWindow(QWidget* window, const QString& objectName, const QString& caption, const QSize& clientSize,
                 const QColor& background = QColor());
// The frame of the program's modal dialogs: a caption with only the close
// box, at a fixed size.
inline constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The screen's font: DejaVu Sans 8 point.
QFont screenFont();
// The same in the condensed face, for captions wider than their room.
QFont condensedFont();
// Makes Esc anywhere inside screen press button.
void setCancelButton(QWidget* screen, QAbstractButton* button);
// Makes Enter anywhere inside screen press button; for screens without
// multi-line text boxes, which need Enter themselves.
void setDefaultButton(QWidget* screen, QAbstractButton* button);
// Hides a password entry's text behind '*', whatever the style's own mask.
void maskPassword(QLineEdit* edit);
// Keyboard order through widgets, first to last.
void setTabOrder(std::initializer_list<QWidget*> widgets);
// The menus' hidden cancel button "Έξοδος (ESC)": zero size, outside the
// visible area, and the screen's cancel button.
QPushButton* addHiddenCancelButton(QWidget* screen, const QString& objectName = QStringLiteral("Button1"));

} // namespace ui

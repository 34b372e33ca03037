/*
 * Supplies the shared fonts, the Screen base that turns Qt's show and close events into the
 * FormShow and FormClose hooks, and helpers for a window's frame and keyboard handling.
 * setupScreen removes the minimise and maximise buttons, so showScreen, which copies only the
 * close and minimise hints, gives such screens a close box at most.
 */
#include "ui/screen.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>

namespace ui
{

QFont screenFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    return font;
}

QFont condensedFont()
{
    QFont font = screenFont();
    font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    return font;
}

Screen::Screen(QWidget* parent) : QWidget(parent) { setFont(screenFont()); }

// The default accepts, so a screen closes unless a subclass ignores the event.
void Screen::FormClose(QCloseEvent* event) { event->accept(); }

void Screen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored frame; only the
    // program's own show calls FormShow.
    if (!event->spontaneous())
        FormShow();
}

// Every close, whatever its source, reaches FormClose here.
void Screen::closeEvent(QCloseEvent* event) { FormClose(event); }

void setupWindow(QWidget* window, const QString& objectName, const QString& caption, const QSize& clientSize,
                 const QColor& background)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setFont(screenFont());
    window->setFixedSize(clientSize);
    // The default QColor() is invalid, so without a colour the palette and fill are left as the
    // style sets them.
    if (background.isValid()) {
        window->setAutoFillBackground(true);
        QPalette p = window->palette();
        p.setColor(QPalette::Window, background);
        window->setPalette(p);
    }
}

void Screen::setupScreen(const QString& objectName, const QString& caption, const QSize& clientSize,
                         const QColor& background, bool withCloseBox)
{
    setupWindow(this, objectName, caption, clientSize, background);
    // CustomizeWindowHint makes the frame show only the hints that are set explicitly.
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (withCloseBox)
        flags |= Qt::WindowCloseButtonHint;
    else
        flags &= ~Qt::WindowCloseButtonHint;
    // A screen made without a parent starts with the default frame buttons;
    // fixed-size screens offer neither minimise nor maximise.
    flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint);
    // Setting window flags hides a visible widget, so this belongs before the screen is shown.
    setWindowFlags(flags);
}

void setCancelButton(QWidget* screen, QAbstractButton* button)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    shortcut->setObjectName(QStringLiteral("CancelShortcut"));
    // Limited to focus inside this screen, so Esc in each open screen presses only that screen's
    // own button.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

void setDefaultButton(QWidget* screen, QAbstractButton* button)
{
    // Both the main Return key and the keypad Enter are bound.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), screen);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
}

namespace
{
class AsteriskMask : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The hint is the mask character's code, so whatever dot the style uses is replaced by
        // '*'.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void maskPassword(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    auto* style = new AsteriskMask;
    // The edit takes ownership, so the style is deleted together with the edit.
    style->setParent(edit);
    edit->setStyle(style);
}

void setTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        // Each widget is linked to the next; a list of fewer than two widgets changes nothing.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QPushButton* addHiddenCancelButton(QWidget* screen, const QString& objectName)
{
    auto* button = new QPushButton(QCoreApplication::translate("Screen", "Έξοδος (ESC)"), screen);
    button->setObjectName(objectName);
    // Zero-sized, off the visible area and unfocusable, the button is never seen or reached by
    // Tab, yet the Esc shortcut still clicks it.
    button->setGeometry(-10, -10, 0, 0);
    button->setFocusPolicy(Qt::NoFocus);
    setCancelButton(screen, button);
    return button;
}

} // namespace ui

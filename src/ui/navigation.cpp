/*
 * Keeps one guarded pointer to the work area and moves screens in and out of it. showScreen wraps
 * a screen in a fixed-size sub-window that deletes itself on close, centres it and makes it
 * active, and MdiArea re-centres every sub-window when it is resized. destroyScreen hides the
 * holder and defers its deletion, while closeScreen goes through the sub-window so the screen's
 * close handling still runs.
 */
#include "ui/navigation.h"

#include "ui/failure.h"
#include "ui/look.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>

namespace ui
{

namespace
{
QPointer<MdiArea>& area()
{
    // A QPointer clears itself when the area is destroyed, so mdiArea() then returns null rather
    // than a dangling pointer.
    static QPointer<MdiArea> instance;
    return instance;
}
} // namespace

MdiArea::MdiArea(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("MdiArea"));
    setBackground(look::kWorkArea);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void MdiArea::centre(QMdiSubWindow* window) const
{
    // Example: a 800x600 viewport and a 300x200 window leave 500x400 free, so the window moves to
    // (250, 200); a window larger than the viewport gets negative free space, clamped to 0.
    const QSize free = viewport()->size() - window->size();
    window->move(qMax(0, free.width() / 2), qMax(0, free.height() / 2));
}

void MdiArea::resizeEvent(QResizeEvent* event)
{
    // The base class runs first so the viewport already has its new size when the windows are
    // centred.
    QMdiArea::resizeEvent(event);
    for (QMdiSubWindow* window : subWindowList())
        centre(window);
}

void setMdiArea(MdiArea* mdi)
{
    area() = mdi;
    if (mdi)
        installBusyIndicator();
}
MdiArea* mdiArea() { return area(); }

QMdiSubWindow* subWindowOf(QWidget* screen)
{
    for (QWidget* w = screen; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    }
    return nullptr;
}

QMdiSubWindow* showScreen(QWidget* screen)
{
    MdiArea* mdi = mdiArea();
    Q_ASSERT(mdi);
    // A screen's own window flags say which system buttons its frame has.
    const Qt::WindowFlags buttons = screen->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | buttons);
    sub->setObjectName(screen->objectName() + QStringLiteral("Window"));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(screen);
    sub->setWindowTitle(screen->windowTitle());
    mdi->addSubWindow(sub, sub->windowFlags());
    sub->adjustSize();
    sub->setFixedSize(sub->size());
    mdi->centre(sub);
    sub->show();
    sub->activateWindow();
    mdi->setActiveSubWindow(sub);
    return sub;
}

void openScreen(QWidget* opener, QWidget* screen)
{
    showScreen(screen);
    if (opener)
        destroyScreen(opener);
}

void destroyScreen(QWidget* screen)
{
    QWidget* holder = subWindowOf(screen);
    if (!holder)
        holder = screen;
    // Hidden at once because deleteLater only acts once control returns to the event loop.
    holder->hide();
    holder->deleteLater();
}

void closeScreen(QWidget* screen)
{
    // Closing the sub-window passes the close on to the screen; if the screen ignores it, the
    // sub-window stays, otherwise the delete-on-close attribute set in showScreen removes it.
    if (QMdiSubWindow* sub = subWindowOf(screen))
        sub->close();
    else
        screen->close();
}

} // namespace ui

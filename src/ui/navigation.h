#pragma once

#include <QMdiArea>

class QMdiSubWindow;
class QWidget;

namespace ui
{

// The main window's work area: grey, and it keeps its fixed-size child
// screens centred whenever it changes size.
class MdiArea : public QMdiArea
{
    Q_OBJECT
public:
    explicit MdiArea(QWidget* parent = nullptr);
    void centre(QMdiSubWindow* window) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The work area screens open in; set once by the main window (or a test host).
void setMdiArea(MdiArea* area);
MdiArea* mdiArea();

// Shows screen as a child window of the work area, at its fixed size, centred.
QMdiSubWindow* showScreen(QWidget* screen);
// Opens screen, then destroys opener without running its close handler. The
// destruction waits until the running event handler has returned.
void openScreen(QWidget* opener, QWidget* screen);
// Hides a screen at once and destroys it later, without its close handler.
void destroyScreen(QWidget* screen);
// Closes a screen the way the user does, running its close handler.
void closeScreen(QWidget* screen);
// The child window that holds a screen, if any.
QMdiSubWindow* subWindowOf(QWidget* screen);

} // namespace ui

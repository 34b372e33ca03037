#pragma once

#include "app/splash_screen.h"
#include "store/connection.h"

#include <QDateTime>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <functional>

class QLabel;
class QStatusBar;
class QTimer;

namespace ui {
class MdiArea;
}

namespace app {

// What the program needs from the display: its size in pixels, whether it
// can be switched to a given mode, and the switch itself. The default asks
// the screen and, on X11, the xrandr tool; tests put their own in place.
struct Display {
    std::function<QSize()> size;
    std::function<bool(int width, int height)> offersMode;
    std::function<void(int width, int height)> switchMode;
};
void setDisplay(const Display& display);
void resetDisplay();
const Display& display();

} // namespace app

// The main window: the grey work area every screen opens in, the status bar
// with the clock, and the start of everything else.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    ui::MdiArea* MdiArea1;
    QStatusBar* StatusBar1;
    // The status bar's three panels, left to right.
    QLabel* Panel[3];
    QTimer* Timer1;
    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void FormClose(QCloseEvent* event);
    void CheckScreenResolution();
    void SetScreenResolution(int width, int height);

    // The splash screen started by FormShow, while it exists.
    TForm5* splash() const { return m_splash; }

    // The clock's text for a moment, in the given locale's day and month
    // names: "dddd, mmmm d, yyyy,  hh:mm:ss AM/PM".
    static QString clockText(const QDateTime& moment, const QLocale& locale = QLocale());
    // Where the clock reads the time; nullptr restores the system clock.
    static void setTimeSource(std::function<QDateTime()> source);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_shown = false;
    QPointer<TForm5> m_splash;
};

namespace app {

// The program's main window, while it exists.
TForm1* mainWindow();
// The main window's clock timer (nullptr without a main window); the
// start-up sequence starts it once a first screen is open.
QTimer* clockTimer();

} // namespace app

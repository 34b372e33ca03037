/*
 * Builds the main window, which holds the work area every screen opens in, a status bar with a
 * clock, and the start of the program. The constructor registers the window so that mainWindow()
 * and clockTimer() can find it, builds its parts and runs FormCreate, which checks the screen
 * resolution before reading start-up values. All display questions go through a replaceable
 * Display of three functions. Its default reads the primary screen and, on X11, runs xrandr to
 * list and switch the desktop output's modes. The first show opens the splash screen, and each
 * tick of Timer1 writes the clock into the first panel.
 */
#include "app/main_window.h"

#include "app/exit_confirmation.h"
#include "app/splash_screen.h"
#include "app/termination.h"
#include "store/globals.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

namespace app
{

namespace
{

// A QPointer clears itself when the window is destroyed, so mainWindow() returns nullptr
// afterwards rather than a dangling pointer.
QPointer<TForm1>& theMainWindow()
{
    static QPointer<TForm1> instance;
    return instance;
}

// Empty unless a test sets it, and Timer1Timer then falls back to the system clock.
std::function<QDateTime()>& timeSource()
{
    static std::function<QDateTime()> instance;
    return instance;
}

// One output of the X server as xrandr lists it, with the modes it offers.
struct XOutput {
    QString name;
    QStringList modes;
};

// The output that carries the desktop: the primary one, or else the first
// connected one. Empty when not on X11 or when xrandr is not installed.
XOutput desktopOutput()
{
    // xrandr only speaks to an X server, so Wayland and other platforms get an empty output.
    // offersMode then reports no modes.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("--query")});
    // Waits at most 5 seconds. A timeout, a crash or a nonzero exit all give an empty output; the
    // process is killed and briefly awaited so that it is not left running.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // "NAME connected [primary] WxH+X+Y ..." opens an output; the indented
    // lines below it start with a mode such as "1024x768".
    QList<XOutput> outputs;
    int primary = -1;
    bool inConnected = false;
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // Header lines start in column 0, for example "HDMI-1 connected primary 1920x1080+0+0".
        // That line opens output HDMI-1 and marks it primary. A "disconnected" header clears
        // inConnected, so the mode lines under it are skipped.
        if (!line.at(0).isSpace()) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            inConnected = words.size() >= 2 && words.at(1) == QLatin1String("connected");
            if (inConnected) {
                outputs.append({words.at(0), {}});
                if (words.size() >= 3 && words.at(2) == QLatin1String("primary"))
                    primary = outputs.size() - 1;
            }
            continue;
        }
        if (inConnected) {
            // The first word of an indented line is the mode, so "   1024x768     60.00" adds
            // "1024x768".
            const QString mode = line.trimmed().section(QLatin1Char(' '), 0, 0);
            if (!mode.isEmpty())
                outputs.last().modes.append(mode);
        }
    }
    if (outputs.isEmpty())
        return {};
    // Uses the primary output if one was marked, otherwise the first connected output in xrandr's
    // order.
    return outputs.at(primary >= 0 ? primary : 0);
}

QString modeName(int width, int height) { return QStringLiteral("%1x%2").arg(width).arg(height); }

Display systemDisplay()
{
    Display d;
    d.size = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return QSize();
        // Gives physical pixels rather than logical ones. A 1024x768 logical screen at ratio 1.25
        // reports 1280x960. With no screen, the empty QSize never equals 1024x768.
        return screen->geometry().size() * screen->devicePixelRatio();
    };
    // Runs xrandr again on each call, so the answer reflects the outputs at that moment.
    d.offersMode = [](int width, int height) { return desktopOutput().modes.contains(modeName(width, height)); };
    d.switchMode = [](int width, int height) {
        const XOutput output = desktopOutput();
        // With no usable output, nothing is switched. The wait is bounded at 10 seconds and
        // xrandr's result is not checked; CheckScreenResolution reports success regardless.
        if (output.name.isEmpty())
            return;
        QProcess process;
        process.start(QStandardPaths::findExecutable(QStringLiteral("xrandr")),
                      {QStringLiteral("--output"), output.name, QStringLiteral("--mode"), modeName(width, height)});
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(1000);
        }
    };
    return d;
}

Display& currentDisplay()
{
    // Built on first use, so nothing queries the screen before a QApplication exists.
    static Display instance = systemDisplay();
    return instance;
}

} // namespace

void setDisplay(const Display& d) { currentDisplay() = d; }
// Puts the real screen and xrandr back after a test has replaced them with setDisplay.
void resetDisplay() { currentDisplay() = systemDisplay(); }
const Display& display() { return currentDisplay(); }

TForm1* mainWindow() { return theMainWindow(); }

QTimer* clockTimer()
{
    TForm1* window = theMainWindow();
    return window ? window->Timer1 : nullptr;
}

} // namespace app

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    // Registered first, so anything FormCreate triggers can already reach the window through
    // app::mainWindow().
    app::theMainWindow() = this;
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(tr("Polvena by Darnholt"));
    setFont(ui::screenFont());

    MdiArea1 = new ui::MdiArea(this);
    setCentralWidget(MdiArea1);
    // Screens opened through ui navigation land in this area. The destructor clears it only while
    // it is still this window's.
    ui::setMdiArea(MdiArea1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    const int widths[3] = {250, 320, 50};
    // The last panel is narrower than its text, which it clips.
    const QString texts[3] = {QString(), tr("Polvena by Darnholt"), tr("Version 1.0.0")};
    for (int i = 0; i < 3; ++i) {
        Panel[i] = new ui::Label(texts[i], StatusBar1);
        Panel[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        Panel[i]->setFixedWidth(widths[i]);
        Panel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Panel[i]->setIndent(2);
        StatusBar1->addWidget(Panel[i]);
    }

    // Created stopped; the start-up sequence starts it through app::clockTimer().
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // Not maximised yet: the start-up sequence does that.
    resize(794, 621);
    // Centred on the primary screen's available area, which excludes panels and docks.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // Runs inside the constructor, so a resolution answer that ends the program takes effect
    // before the window is ever shown.
    FormCreate();
}

TForm1::~TForm1()
{
    if (ui::mdiArea() == MdiArea1)
        ui::setMdiArea(nullptr);
}

void TForm1::FormCreate()
{
    // Any exception from the check or its message boxes ends the program instead of leaving it
    // half started.
    try {
        CheckScreenResolution();
    } catch (...) {
        app::terminateApplication();
    }
    DatabasePassword = QString::fromLatin1(store::kDatabasePassword);
    StartDirectory = QDir::toNativeSeparators(QDir::currentPath());
    LockedSurveyMessage = store::lockedSurveyMessageText();
}

void TForm1::FormShow()
{
    try {
        // A window of its own above the main window, deleted with it if the
        // start-up ends before the splash is done.
        m_splash = new TForm5(this);
        m_splash->show();
        m_splash->Timer1->start();
    } catch (...) {
        app::terminateApplication();
    }
}

void TForm1::Timer1Timer()
{
    const std::function<QDateTime()>& source = app::timeSource();
    Panel[0]->setText(clockText(source ? source() : QDateTime::currentDateTime()));
}

void TForm1::FormClose(QCloseEvent* event) { app::closeProgram(this, event, ADOConnection1, ADOCommand1); }

void TForm1::CheckScreenResolution()
{
    const app::Display& d = app::display();
    // Four outcomes. An exact 1024x768 returns silently. If the mode is not offered, only the
    // notice is shown. If the user agrees, the switch is made, followed by a notice and
    // termination. If the user declines, the notice is shown. A scripted message log answers No,
    // so it takes the last path.
    if (d.size() == QSize(1024, 768))
        return;
    const QString otherResolution =
        tr("Ο υπολογιστής σου είναι ρυθμισμένος σε διαφορετική ανάλυση οθόνης από το 1024 x 768 pixels.\r\rΑν δεν "
           "εμφανίζονται σωστά  οι οθόνες πρέπει να αλλάξεις την ανάλυση οθόνης στο 1024 x 768 pixels.");
    // Where the display cannot be switched, offering to do it would only
    // end the program for nothing.
    if (!d.offersMode(1024, 768)) {
        ui::MessageBox::information(this, otherResolution);
        return;
    }
    // "H" and the "T" of "Tο" are Latin letters in this text.
    if (ui::MessageBox::confirm(
            this, tr("H ανάλυση της οθόνης πρέπει να είναι 1024 x 768 pixels. Ο υπολογιστής σου είναι ρυθμισμένος "
                     "σε διαφορετική ανάλυση. Tο λογισμικό για να λειτουργήσει σωστά χρειάζεται ανάλυση οθόνης "
                     "1024 x 768 pixels.\r\rΝα γίνει η αλλαγή ανάλυσης της οθόνης αυτόματα;"))) {
        SetScreenResolution(1024, 768);
        ui::MessageBox::information(
            this, tr("Η αλλαγή της ανάλυσης οθόνης έχει πραγματοποιηθεί με επιτυχία.\rΤο λογισμικό θα τερματίσει "
                     "την λειτουργία του.\r\rΦόρτωσε ξανά το λογισμικό ώστε να\rμπορέσει να ξεκινήσει με την "
                     "ανάλυση οθόνης 1024 x 768 pixels."));
        app::terminateApplication();
        return;
    }
    ui::MessageBox::information(this, otherResolution);
}

void TForm1::SetScreenResolution(int width, int height) { app::display().switchMode(width, height); }

// The hour is shown on a 12-hour clock. For example, 00:07:03 becomes "12:07:03 AM", 12:30:00
// becomes "12:30:00 PM" and 13:05:09 becomes "01:05:09 PM". The day number is not padded, while
// the year is padded to four digits.
QString TForm1::clockText(const QDateTime& moment, const QLocale& locale)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The month stands before the day, so it takes the name's standalone
    // (nominative) form.
    return QStringLiteral("%1, %2 %3, %4,  %5:%6:%7 %8")
        .arg(locale.dayName(date.dayOfWeek(), QLocale::LongFormat),
             locale.standaloneMonthName(date.month(), QLocale::LongFormat), QString::number(date.day()),
             QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')), twoDigits(hour12),
             twoDigits(time.minute()), twoDigits(time.second()),
             time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

void TForm1::setTimeSource(std::function<QDateTime()> source) { app::timeSource() = std::move(source); }

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events also follow minimising and restoring; the flag lets the splash open only on the
    // first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Whether the close goes ahead is left to app::closeProgram through the event it receives.
void TForm1::closeEvent(QCloseEvent* event) { FormClose(event); }

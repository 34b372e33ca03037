// The main window: clock, resolution check, the globals it sets, and the
// exit confirmation that frees the current survey's lock.

#include "test_kit.h"

#include "app/main_window.h"
#include "app/termination.h"
#include "store/context.h"
#include "store/globals.h"
#include "ui/navigation.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

// Tests the main window TForm1: the clock text it formats, the screen-resolution check it runs
// while being constructed, the globals it sets, and the exit confirmation that releases the
// current survey's lock. The display is faked through app::setDisplay with callbacks that read the
// fixture's m_display, so a test sets the size and offer before constructing the window.
// kit::ScriptedMessages answers each message box in turn and records its text. The termination
// handler is replaced by a no-op for the whole case, so tests read app::terminationRequested()
// rather than having the program end. init clears that flag, reinstalls a 1024 x 768 display and
// clears CurrentKey before each test.
const QString kQuestion = QStringLiteral(
    "H ανάλυση της οθόνης πρέπει να είναι 1024 x 768 pixels. Ο υπολογιστής σου είναι ρυθμισμένος σε διαφορετική "
    "ανάλυση. Tο λογισμικό για να λειτουργήσει σωστά χρειάζεται ανάλυση οθόνης 1024 x 768 pixels.\r\rΝα γίνει η "
    "αλλαγή ανάλυσης της οθόνης αυτόματα;");
// Expected after kQuestion when the user answers Yes and the fake display records the switch
// without failing.
const QString kSwitched = QStringLiteral(
    "Η αλλαγή της ανάλυσης οθόνης έχει πραγματοποιηθεί με επιτυχία.\rΤο λογισμικό θα τερματίσει την λειτουργία "
    "του.\r\rΦόρτωσε ξανά το λογισμικό ώστε να\rμπορέσει να ξεκινήσει με την ανάλυση οθόνης 1024 x 768 pixels.");
// Expected after kQuestion when the user answers No, and on its own when the display offers no
// switch.
const QString kOtherResolution = QStringLiteral(
    "Ο υπολογιστής σου είναι ρυθμισμένος σε διαφορετική ανάλυση οθόνης από το 1024 x 768 pixels.\r\rΑν δεν "
    "εμφανίζονται σωστά  οι οθόνες πρέπει να αλλάξεις την ανάλυση οθόνης στο 1024 x 768 pixels.");
// The only message each exit test expects: the close is confirmed or refused on this question
// alone.
const QString kExit = QStringLiteral("Έξοδος;");

// A display of a given size that records the switches asked of it.
struct FakeDisplay {
    // Returned by the first display callback; resolutionCheck sets it before constructing TForm1,
    // because the check runs during construction.
    QSize size;
    // Returned by the second callback, which is asked whether a mode can be switched to; false
    // makes the window show kOtherResolution with no question.
    bool offers = true;
    // Filled by the third callback; after a Yes, resolutionCheck expects exactly one entry of 1024
    // x 768.
    QList<QSize> switches;
    void install()
    {
        // The lambdas capture this, so the FakeDisplay must outlive what it installs. m_display
        // lives as long as the fixture, and cleanupTestCase resets the display. init assigns a new
        // value into the same member, so the captured pointer keeps seeing the current values.
        app::setDisplay({[this] { return size; }, [this](int, int) { return offers; },
                         [this](int w, int h) { switches.append(QSize(w, h)); }});
    }
};

} // namespace

// One window per test, constructed on the stack. Globals such as CurrentKey, DatabasePassword and
// StartDirectory carry over between tests unless a test or init resets them.
class TestMainWindow : public QObject
{
    Q_OBJECT

    FakeDisplay m_display;

    // A main window as the program shows it, with the splash's start-up held
    // back so that only the window itself is under test.
    static void showWithoutStartUp(TForm1& window)
    {
        // The splash is checked only after show(), which is where the test expects it to exist.
        // Its timer is stopped and the splash hidden so that its start-up never runs during the
        // test.
        window.show();
        QVERIFY(window.splash());
        window.splash()->Timer1->stop();
        window.splash()->hide();
    }

private slots:
    void initTestCase()
    {
        // Installed once for the case; cleanupTestCase sets it back to nullptr.
        app::setTerminationHandler([] {});
    }

    void init()
    {
        // A test that ends the program leaves the flag set, so it is cleared for the next test.
        app::resetTerminationRequested();
        // Each test starts at exactly 1024 x 768 with a switch offered, which resolutionCheck
        // shows raises no question; a test changes the fields before constructing a window.
        m_display = FakeDisplay{QSize(1024, 768), true, {}};
        m_display.install();
        // An empty CurrentKey means no survey is current; the exit tests that need one set it
        // after this.
        CurrentKey.clear();
    }

    void cleanupTestCase()
    {
        // Reverses every global change the case made, so later code in the same process sees the
        // defaults.
        app::resetDisplay();
        app::setTerminationHandler(nullptr);
        TForm1::setTimeSource(nullptr);
    }

    // The expected format is weekday, month name, day, year, then two spaces and a 12-hour time
    // with two-digit fields and an AM/PM marker. For example 0:00:00 gives 12:00:00 AM, 13:00:01
    // gives 01:00:01 PM, and 9:05:07 gives 09:05:07 AM.
    void clockText_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale greek(QLocale::Greek, QLocale::Greece);
        QTest::newRow("noon") << QDateTime(QDate(2026, 1, 7), QTime(12, 0, 0)) << english
                              << "Wednesday, January 7, 2026,  12:00:00 PM";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 7), QTime(0, 0, 0)) << english
                                  << "Wednesday, January 7, 2026,  12:00:00 AM";
        QTest::newRow("morning, padded") << QDateTime(QDate(2025, 3, 9), QTime(9, 5, 7)) << english
                                         << "Sunday, March 9, 2025,  09:05:07 AM";
        QTest::newRow("last second of the day") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)) << english
                                                << "Wednesday, December 31, 2025,  11:59:59 PM";
        QTest::newRow("one in the afternoon")
            << QDateTime(QDate(2026, 8, 15), QTime(13, 0, 1)) << english << "Saturday, August 15, 2026,  01:00:01 PM";
        // Greek names, while the markers stay AM and PM as written.
        QTest::newRow("Greek noon") << QDateTime(QDate(2026, 1, 7), QTime(12, 0, 0)) << greek
                                    << "Τετάρτη, Ιανουάριος 7, 2026,  12:00:00 PM";
        QTest::newRow("Greek midnight") << QDateTime(QDate(2026, 5, 1), QTime(0, 30, 0)) << greek
                                        << "Παρασκευή, Μάιος 1, 2026,  12:30:00 AM";
    }

    void clockText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        // Only the two-argument overload is given a locale; clockWritesPanelZero uses the
        // one-argument form and compares against itself, so that test does not depend on the
        // machine's locale.
        QCOMPARE(TForm1::clockText(moment, locale), expected);
    }

    void windowAtCreation()
    {
        // Makes the working directory known, so StartDirectory can be compared with
        // QDir::currentPath().
        QDir::setCurrent(QDir::tempPath());
        // These three globals are cleared first, so the comparisons below show that constructing
        // the window sets them.
        DatabasePassword.clear();
        StartDirectory.clear();
        LockedSurveyMessage.clear();
        TForm1 window;
        QCOMPARE(window.objectName(), QStringLiteral("TForm1"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Polvena by Darnholt"));
        QCOMPARE(window.size(), QSize(794, 621));
        // The window registers its MDI area as the one ui::mdiArea() returns, which other screens
        // use.
        QCOMPARE(ui::mdiArea(), window.MdiArea1);
        // The clock is created stopped with a one-second interval, and the same timer is published
        // through app::clockTimer().
        QVERIFY(!window.Timer1->isActive());
        QCOMPARE(window.Timer1->interval(), 1000);
        QCOMPARE(app::clockTimer(), window.Timer1);
        // Panel 0 starts empty and is the one the clock writes; panels 1 and 2 hold fixed texts.
        const int widths[3] = {250, 320, 50};
        const QString texts[3] = {QString(), "Polvena by Darnholt", "Version 1.0.0"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(window.Panel[i]->width(), widths[i]);
            QCOMPARE(window.Panel[i]->text(), texts[i]);
        }
        // Panels appear left to right in this order.
        QVERIFY(window.Panel[0]->x() < window.Panel[1]->x());
        QVERIFY(window.Panel[1]->x() < window.Panel[2]->x());
        // The database password global is set to a fixed value during construction.
        QCOMPARE(DatabasePassword, QStringLiteral("rk407tqm"));
        QCOMPARE(StartDirectory, QDir::currentPath());
        QCOMPARE(LockedSurveyMessage, store::lockedSurveyMessageText());
        // Construction alone does not maximise the window.
        QVERIFY(!window.isMaximized());
    }

    void clockWritesPanelZero()
    {
        TForm1 window;
        // A fixed time source makes the clock's text predictable. The 10 ms interval lets
        // QTRY_COMPARE see a tick long before its timeout.
        TForm1::setTimeSource([] { return QDateTime(QDate(2026, 2, 3), QTime(12, 0, 0)); });
        window.Timer1->setInterval(10);
        window.Timer1->start();
        QTRY_COMPARE(window.Panel[0]->text(), TForm1::clockText(QDateTime(QDate(2026, 2, 3), QTime(12, 0, 0))));
        // Reset here as well as in cleanupTestCase, so that the tests after this one see real
        // time.
        TForm1::setTimeSource(nullptr);
    }

    // Any size other than 1024 x 768 asks, including 1024 x 600, where only the height differs. A
    // Yes with a switch offered switches to 1024 x 768 and ends the program. A No, or no switch
    // offered, shows kOtherResolution and carries on.
    void resolutionCheck_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QList<ui::MessageBox::Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<bool>("ends");
        using A = ui::MessageBox::Answer;
        QTest::newRow("1024 x 768: no question")
            << QSize(1024, 768) << true << QList<A>{} << QStringList{} << false << false;
        QTest::newRow("1280 x 1024, Yes") << QSize(1280, 1024) << true << QList<A>{ui::MessageBox::Yes}
                                          << QStringList{kQuestion, kSwitched} << true << true;
        QTest::newRow("800 x 600, No") << QSize(800, 600) << true << QList<A>{ui::MessageBox::No}
                                       << QStringList{kQuestion, kOtherResolution} << false << false;
        QTest::newRow("1024 x 600 asks too") << QSize(1024, 600) << true << QList<A>{ui::MessageBox::No}
                                             << QStringList{kQuestion, kOtherResolution} << false << false;
        QTest::newRow("switch not offered: the No message, no question")
            << QSize(1920, 1080) << false << QList<A>{} << QStringList{kOtherResolution} << false << false;
    }

    void resolutionCheck()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, offered);
        QFETCH(QList<ui::MessageBox::Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, switched);
        QFETCH(bool, ends);
        // Set before the window exists, because the check runs in its constructor.
        m_display.size = screen;
        m_display.offers = offered;
        // The answers are consumed in order; a row with no answers expects no question to be
        // asked.
        kit::ScriptedMessages scripted(answers);
        TForm1 window; // FormCreate runs the check
        QCOMPARE(scripted.texts(), messages);
        // The switch is always requested at 1024 x 768, whatever the screen's size.
        QCOMPARE(m_display.switches, switched ? QList<QSize>{QSize(1024, 768)} : QList<QSize>{});
        QCOMPARE(app::terminationRequested(), ends);
        // The globals are set whatever the answer.
        QCOMPARE(DatabasePassword, QStringLiteral("rk407tqm"));
    }

    // The switch callback throws. The window is still constructed, shows only the question (not
    // kSwitched), and requests termination. StartDirectory is still set, so the globals are
    // assigned even when the check fails.
    void resolutionCheckThatThrowsEndsTheProgram()
    {
        app::setDisplay({[] { return QSize(1280, 1024); }, [](int, int) { return true; },
                         [](int, int) { throw std::runtime_error("no such mode"); }});
        kit::ScriptedMessages scripted({ui::MessageBox::Yes});
        TForm1 window;
        QCOMPARE(scripted.texts(), QStringList{kQuestion});
        QVERIFY(app::terminationRequested());
        QCOMPARE(StartDirectory, QDir::currentPath());
    }

    void exitAnsweredNoChangesNothing()
    {
        // lockOf(key) reads 1 before the exit, so a later 1 shows that nothing was released.
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        CurrentKey = key;
        TForm1 window;
        showWithoutStartUp(window);
        kit::ScriptedMessages scripted({ui::MessageBox::No});
        // close() returns false because the question was answered No, and the window stays
        // visible.
        QVERIFY(!window.close());
        QCOMPARE(scripted.texts(), QStringList{kExit});
        QVERIFY(window.isVisible());
        QVERIFY(!app::terminationRequested());
        QCOMPARE(db.lockOf(key), 1);
    }

    // An empty or all-blank CurrentKey releases nothing. A key with blanks around it is matched
    // exactly as stored, not trimmed.
    void exitAnsweredYes_data()
    {
        QTest::addColumn<QString>("currentKey");
        QTest::addColumn<bool>("released");
        // A row whose key is the blank text itself shows whether a statement
        // ran: it would be unlocked.
        QTest::newRow("no current survey") << QString() << false;
        // The current survey's row is inserted with this blank text as its key, so a release run
        // with the blank key would show up as lock 0.
        QTest::newRow("blank current key") << QStringLiteral("   ") << false;
        QTest::newRow("current survey") << QStringLiteral("survey") << true;
        QTest::newRow("key with blanks around it, released as stored") << QStringLiteral(" k ") << true;
    }

    void exitAnsweredYes()
    {
        QFETCH(QString, currentKey);
        QFETCH(bool, released);
        kit::TempDatabase db;
        const QString other = db.addSurvey(QStringLiteral("Άλλη"), 1, 1);
        // Written directly rather than through addSurvey, so HASH_KEY can be any text, including
        // empty or blank, and starts with LOCKSTATE 1.
        db.exec(QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                               "HASH_KEY, USERNAME, PASSWORD, STATE, LOCKSTATE) VALUES ('Τρέχουσα', '', '', '', "
                               "'', '', ?, 'u', 'p', 1, 1)"),
                {currentKey});
        CurrentKey = currentKey;
        TForm1 window;
        showWithoutStartUp(window);
        kit::ScriptedMessages scripted({ui::MessageBox::Yes});
        // A Yes accepts the close and requests termination.
        QVERIFY(window.close());
        QCOMPARE(scripted.texts(), QStringList{kExit});
        QVERIFY(app::terminationRequested());
        // Only the current survey is unlocked; the other survey's lock shows the release is by
        // key.
        QCOMPARE(db.lockOf(currentKey), released ? 0 : 1);
        QCOMPARE(db.lockOf(other), 1);
    }

    // The database file is lost before the exit. Yes still closes the window and requests
    // termination, with the exit question as the only message.
    void exitWithTheDatabaseGoneEndsSilently()
    {
        kit::TempDatabase db;
        QVERIFY(kit::loseDatabase(db));
        const QString missing = db.path();
        // Off the server, the connection string is pointed at the lost file's path, so the final
        // check can show the exit did not create a new file there.
        if (!kit::onServer())
            ConnectionString = store::networkConnectionString(missing, QStringLiteral("rk407tqm"));
        // A key that matches no survey.
        CurrentKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        TForm1 window;
        showWithoutStartUp(window);
        kit::ScriptedMessages scripted({ui::MessageBox::Yes});
        QVERIFY(window.close());
        QCOMPARE(scripted.texts(), QStringList{kExit});
        QVERIFY(app::terminationRequested());
        if (!kit::onServer())
            QVERIFY(!QFile::exists(missing)); // not made anew where it was
    }
};

// Creates the application the widgets need and runs every private slot in declaration order.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

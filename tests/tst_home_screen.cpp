// The home screen, the About box and the network instructions.

#include "test_kit.h"

#include "app/about_box.h"
#include "app/home_screen.h"
#include "app/network_instructions.h"
#include "app/termination.h"
#include "store/context.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Receives what the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to the desktop, in the order it arrived, so a test can compare both what
    // was opened and in which order.
    QList<QUrl> opened;
public slots:
    // The slot's name must match the "open" string given to QDesktopServices::setUrlHandler,
    // because Qt calls the handler by that name.
    void open(const QUrl& url) { opened.append(url); }
};

// The text of the exit confirmation; tests look for it among the scripted message texts to tell a
// prompt to leave the program from other messages.
const QString kExit = QStringLiteral("Έξοδος;");

} // namespace

// Each private slot is a Qt Test function that runs in order of declaration, with init before
// each, so the URL log, the termination flag and CurrentKey always start empty.
class TestHomeScreen : public QObject
{
    Q_OBJECT

    UrlRecorder m_urls;

private slots:
    void initTestCase()
    {
        // A handler that does nothing, so a confirmed exit leaves the test process running while
        // app::terminationRequested still reports it.
        app::setTerminationHandler([] {});
        // Sends local file, web and mail links to m_urls instead of a browser or mail program,
        // which covers the FAQ file, the web page and the mailto address the tests expect.
        for (const char* scheme : {"file", "https", "http", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_urls, "open");
    }

    void init()
    {
        app::resetTerminationRequested();
        m_urls.opened.clear();
        // CurrentKey is global, and leavingTheHomeScreen sets it, so it is cleared to keep that
        // survey out of the next test.
        CurrentKey.clear();
    }

    void cleanupTestCase()
    {
        // The handlers point at m_urls, a member of this object, so they are removed before it
        // goes away.
        for (const char* scheme : {"file", "https", "http", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        app::setTerminationHandler(nullptr);
    }

    void layout()
    {
        kit::TempDatabase db;
        kit::ScreenHost host;
        auto* home = kit::open<TForm3>();
        QCOMPARE(home->windowTitle(), QStringLiteral("Αρχική"));
        // The containment checks below measure against home->rect(), so they rely on this fixed
        // size.
        QCOMPARE(home->size(), QSize(536, 290));
        QCOMPARE(home->palette().color(QPalette::Window), QColor(255, 255, 255));
        QVERIFY(!(ui::subWindowOf(home)->windowFlags() & Qt::WindowCloseButtonHint));
        // Left column top to bottom, then the right one.
        const QList<ui::PictureButton*> left{home->Image2, home->Image6, home->Image5};
        const QList<ui::PictureButton*> right{home->Image1, home->Image4, home->Image3};
        // The third left label is read from the button itself, because its text holds the web
        // page's host, which is checked below.
        const QStringList leftLabels{"Έρευνα", "Συχνές ερωτήσεις", home->Image5->text()};
        const QStringList rightLabels{"Εργασίες Διαχειριστή", "About", "Έξοδος"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(left[row]->text(), leftLabels[row]);
            QCOMPARE(right[row]->text(), rightLabels[row]);
            // geometry().right() is the last column the button covers, so the strict < means no
            // overlap: a right edge at 200 needs the right button at x 201 or more.
            QVERIFY(left[row]->geometry().right() < right[row]->x());
            QCOMPARE(left[row]->y(), right[row]->y());
            if (row > 0)
                QVERIFY(left[row]->y() > left[row - 1]->geometry().bottom());
            QVERIFY(home->rect().contains(left[row]->geometry()));
            QVERIFY(home->rect().contains(right[row]->geometry()));
        }
        QVERIFY(home->Image5->text().contains(TForm3::webPage().host()));
        QCOMPARE(home->Button1->text(), QStringLiteral("Έξοδος (ESC)"));
        // The button has zero size, so it takes no visible space on the screen although its text
        // names Esc.
        QCOMPARE(home->Button1->size(), QSize(0, 0));
    }

    // Each row names a button by object name and the one screen that should then be open.
    void menuEntriesOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Έρευνα") << "Image2"
                                << "TForm6";
        // No password is asked on the way to the administrator menu.
        QTest::newRow("Εργασίες Διαχειριστή") << "Image1"
                                              << "TForm22";
    }

    void menuEntriesOpenTheirScreens()
    {
        QFETCH(QString, button);
        QFETCH(QString, screen);
        kit::TempDatabase db;
        kit::ScreenHost host;
        kit::ScriptedMessages scripted;
        // QPointer becomes null once the home screen is deleted, which is how the test sees that a
        // menu entry closed it.
        QPointer<TForm3> home = kit::open<TForm3>();
        kit::press(home->findChild<QAbstractButton*>(button));
        QVERIFY(!home);
        // The host lists every open screen, so a list of exactly one name means the home screen is
        // gone and only the target opened.
        QCOMPARE(host.openScreenNames(), QStringList{screen});
        // Leaving by a menu entry is not leaving the program.
        QVERIFY(!scripted.texts().contains(kExit));
        QVERIFY(!app::terminationRequested());
    }

    void helpAndWebPagesAreOpened()
    {
        kit::TempDatabase db;
        QTemporaryDir folder;
        // The expected FAQ URL is FAQ.html in this folder, so the current folder is pinned to an
        // empty one; it is moved away at the end because the temporary folder is removed when the
        // test returns.
        QDir::setCurrent(folder.path());
        kit::ScreenHost host;
        kit::ScriptedMessages scripted;
        auto* home = kit::open<TForm3>();
        home->Image6->click();
        home->Image5->click();
        // The order follows the clicks: the FAQ page from Image6, then the web page from Image5.
        QCOMPARE(m_urls.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(QDir(folder.path()).filePath("FAQ.html")), TForm3::webPage()}));
        QCOMPARE(TForm3::webPage().scheme(), QStringLiteral("https"));
        QVERIFY(TForm3::webPage().host().endsWith(QLatin1String("example.org")));
        // Neither reports anything, and the home screen stays.
        QCOMPARE(scripted.texts(), QStringList());
        QCOMPARE(host.openScreenNames(), QStringList{"TForm3"});
        QDir::setCurrent(QDir::tempPath());
    }

    void aboutIsModalOverTheHomeScreen()
    {
        kit::TempDatabase db;
        kit::ScreenHost host;
        auto* home = kit::open<TForm3>();
        QString caption;
        QStringList texts;
        // The callback runs while the About box is shown modally and the click below is still
        // blocked in it, so its findings go into captured variables and are compared once the
        // click returns.
        kit::whenModal([&](QWidget* dialog) {
            auto* about = qobject_cast<TForm62*>(dialog);
            QVERIFY(about);
            caption = about->windowTitle();
            for (QLabel* label : about->findChildren<QLabel*>())
                texts.append(label->text());
            QVERIFY(about->Label1->font().bold());
            QVERIFY(about->Label1->font().pointSize() > about->Label2->font().pointSize());
            QVERIFY(about->Button1->isDefault());
            // linkActivated is emitted as a click on the link would emit it, and the resulting URL
            // is expected in m_urls.
            about->Label4->linkActivated(TForm62::webPage().toString());
            about->Label5->linkActivated(TForm62::mailAddress().toString());
            // Closing the box here lets the modal loop end and Image4's click return.
            about->Button1->click();
        });
        home->Image4->click();
        QCOMPARE(caption, QStringLiteral("About Polvena"));
        QVERIFY(texts.contains("Polvena"));
        QVERIFY(texts.contains("Version 1.0.0"));
        QCOMPARE(m_urls.opened, (QList<QUrl>{TForm62::webPage(), TForm62::mailAddress()}));
        QCOMPARE(TForm62::mailAddress().scheme(), QStringLiteral("mailto"));
        QVERIFY(TForm62::mailAddress().path().endsWith(QLatin1String("@example.com")));
        QCOMPARE(host.openScreenNames(), QStringList{"TForm3"});
    }

    void aboutClosesWithEsc()
    {
        // seen stays false if no modal dialog ever appears, which fails the test.
        bool seen = false;
        TForm62 about;
        kit::whenModal([&](QWidget* dialog) {
            seen = dialog == &about;
            // Esc rejects a QDialog, which ends exec.
            QTest::keyClick(&about, Qt::Key_Escape);
        });
        about.exec();
        QVERIFY(seen);
        QVERIFY(!about.isVisible());
    }

    void leavingTheHomeScreen_data()
    {
        // The four rows cover both ways of leaving, Esc or the exit button, with both answers to
        // the prompt.
        QTest::addColumn<bool>("byEsc");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Έξοδος, No") << false << false;
        QTest::newRow("Esc, No") << true << false;
        QTest::newRow("Έξοδος, Yes") << false << true;
        QTest::newRow("Esc, Yes") << true << true;
    }

    void leavingTheHomeScreen()
    {
        QFETCH(bool, byEsc);
        QFETCH(bool, yes);
        kit::TempDatabase db;
        // The survey is made current so that its lock shows the outcome: it stays 1 while the home
        // screen remains, and is 0 after Yes.
        const QString key = db.addSurvey(QStringLiteral("Έρευνα υπό επεξεργασία"), 1, 1);
        CurrentKey = key;
        kit::ScreenHost host;
        // A single scripted answer, used by the one exit prompt.
        kit::ScriptedMessages scripted({yes ? ui::MessageBox::Yes : ui::MessageBox::No});
        QPointer<TForm3> home = kit::open<TForm3>();
        if (byEsc)
            QTest::keyClick(home->Image2, Qt::Key_Escape);
        else
            home->Image3->click();
        kit::ScreenHost::settle();
        QCOMPARE(scripted.texts(), QStringList{kExit});
        QCOMPARE(app::terminationRequested(), yes);
        QCOMPARE(host.openScreenNames(), yes ? QStringList() : QStringList{"TForm3"});
        QCOMPARE(db.lockOf(key), yes ? 0 : 1);
    }

    void networkInstructions()
    {
        kit::TempDatabase db;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm21>();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Οδηγίες για τη λειτουργία του λογισμικού σε δίκτυο"));
        const QStringList lines{
            "1) Να εγκαταστήσετε το λογισμικό σε όλους τους υπολογιστές του δικτύου.",
            "2) Να ρυθμίσετε το shared folder (windows share directory) στο οποίο θα έχετε το αρχείο data.mdb",
            "To shared folder μπορεί να βρίσκεται σε ένα Ethernet Disk ή NAS και όχι απαραίτητα σε ένα υπολογιστή",
            "που θα λειτουργεί ως File Server.",
            "3) Να αντιγράψετε το αρχείο data.mdb στο shared folder.",
            "4) Όταν φορτώσετε (ανοίξετε) το πρόγραμμα, να επιλέξετε τη λειτουργία σε δίκτυο. Στη συνέχεια να",
            "δείξετε τη διαδρομή του shared folder.",
            "ΣΗΜΕΙΩΣΗ: Στο δίκτυο μπορεί να λειτουργήσουν μέχρι και 255 υπολογιστές ταυτόχρονα.",
            "Για να επαναφέρετε τη λειτουργία του προγράμματος από δίκτυο σε ένα μόνο υπολογιστή αρκεί να",
            "αντιγράψετε το αρχείο data.mdb από το shared folder στο directory όπου είναι εγκατεστημένο",
            "το πρόγραμμα για τον υπολογιστή αυτόν."};
        int previousTop = -1;
        // Label1 to Label11 are matched to the eleven lines in order, and each must sit strictly
        // lower than the one before.
        for (int i = 0; i < 11; ++i) {
            QLabel* label = screen->findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1));
            QVERIFY(label);
            QCOMPARE(label->text(), lines[i]);
            QVERIFY(label->y() > previousTop);
            previousTop = label->y();
            // Each line is whole on the screen.
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            QVERIFY(screen->rect().contains(label->geometry()));
        }
        QCOMPARE(screen->Button1->text(), QStringLiteral("\u039F\u039A"));
    }

    void networkInstructionsReturnToTheAdministratorMenu_data()
    {
        // 0 means the button is clicked; any other value is the Qt::Key sent to the screen.
        QTest::addColumn<int>("key"); // 0: the button is clicked
        QTest::newRow("ΟΚ") << 0;
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }

    void networkInstructionsReturnToTheAdministratorMenu()
    {
        QFETCH(int, key);
        kit::TempDatabase db;
        kit::ScreenHost host;
        QPointer<TForm21> screen = kit::open<TForm21>();
        // The keys used here are never 0, so 0 can mark the row that clicks the button.
        if (key)
            QTest::keyClick(screen, Qt::Key(key));
        else
            screen->Button1->click();
        kit::ScreenHost::settle();
        // Every way of dismissing the screen closes it and leaves only the administrator menu
        // open.
        QVERIFY(!screen);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm22"});
    }
};

// QTEST_MAIN builds the application and runs the slots, and each _data slot supplies the rows of
// the test with the same name.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"

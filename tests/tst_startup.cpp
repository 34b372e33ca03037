// The start-up sequence through the real main window and splash: where the
// database is, whether it opens, and which first screen follows.

#include "test_kit.h"

#include "app/location_dialog.h"
#include "app/main_window.h"
#include "app/splash_screen.h"
#include "app/termination.h"
#include "store/globals.h"
#include "store/schema.h"
#include "ui/file_dialog.h"
#include "ui/navigation.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

// Lets TForm4::Choice, and lists of it, serve as QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(TForm4::Choice)

namespace
{

const QString kNetworkHint = QStringLiteral(
    "Στo επόμενο παράθυρο να δείξετε τη διαδρομή δικτύου στην οποία βρίσκεται η βάση δεδομένων data.mdb");
// The \r\r pairs are part of the text the message box receives; scripted.texts() is compared
// exactly, so they must stay.
const QString kNotChosen = QStringLiteral("Δεν έχεις επιλέξει το αρχείο της βάσης δεδομένων.\r\rΝέα δοκιμή;");
const QString kDatabaseError = QStringLiteral("Παρουσιάστηκε σφάλμα με τη βάση δεδομένων.");
// Also the prefix of the newer-version message in startupTellsWhyTheFileCannotServe_data, joined
// there with \r\r.
const QString kError = QStringLiteral("Παρουσιάστηκε σφάλμα.");

// What the user picks in the file dialog of the network path.
enum class Pick { Cancel, SharedDatabase, SharedDatabaseCapitalised, TextFileNamedDataMdb };

QStringList openScreens(TForm1& window) { return kit::openScreenNames(window.MdiArea1); }

// Each call stores another distinct password, so the database ends with count rows in PASSWORD,
// the number sequence() checks again after the run.
void addPasswords(kit::TempDatabase& db, int count)
{
    for (int i = 0; i < count; ++i)
        db.setAdminPassword(QStringLiteral("admin%1").arg(i));
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A no-op handler, so the program's request to end only sets the flag
        // app::terminationRequested() reports and the test process goes on.
        app::setTerminationHandler([] {});
        // A fixed 1024 × 768 screen for every case; the other two callbacks answer false and do
        // nothing.
        app::setDisplay({[] { return QSize(1024, 768); }, [](int, int) { return false; }, [](int, int) {}});
    }

    void init()
    {
        // Every case asserts these process-wide values, so each starts from the same reset state:
        // no end requested, no scripted choices, mode 0, no connection string.
        app::resetTerminationRequested();
        TForm4::clearScript();
        NetworkMode = 0;
        AdminState = 0;
        ConnectionString.clear();
    }

    void cleanupTestCase()
    {
        app::setTerminationHandler(nullptr);
        app::resetDisplay();
        // The cases' start folders are temporary and already removed, so the working directory is
        // moved to a folder that still exists.
        QDir::setCurrent(QDir::tempPath());
    }

    void sequence_data()
    {
        QTest::addColumn<QList<TForm4::Choice>>("choices");
        QTest::addColumn<bool>("localDatabase"); // data.mdb in the start folder
        QTest::addColumn<int>("passwords");      // rows in PASSWORD of every database
        QTest::addColumn<QList<Pick>>("picks");
        QTest::addColumn<QList<ui::MessageBox::Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("screen"); // empty: the program ends
        // 4 once the first-run password screen is open and waiting.
        QTest::addColumn<int>("adminState");

        using C = TForm4::Choice;
        using A = ui::MessageBox::Answer;
        // Each choice in a row's list is answered, in order, each time the choice dialog opens;
        // the count of openings must equal the list's length.
        const auto single = QList<C>{TForm4::SingleComputer};
        const auto network = QList<C>{TForm4::Network};
        QTest::newRow("single, no password yet")
            << single << true << 0 << QList<Pick>{} << QList<A>{} << QStringList{} << "TForm19" << 4;
        QTest::newRow("single, one password")
            << single << true << 1 << QList<Pick>{} << QList<A>{} << QStringList{} << "TForm3" << 1;
        // Two computers saving a first password at once leave two rows.
        QTest::newRow("single, two passwords")
            << single << true << 2 << QList<Pick>{} << QList<A>{} << QStringList{} << "TForm3" << 1;
        QTest::newRow("single, three passwords")
            << single << true << 3 << QList<Pick>{} << QList<A>{} << QStringList{} << "TForm3" << 1;
        // A count kept in a byte would turn 256 into 0 and open the first-run screen TForm19; the
        // expected TForm3 rules that out.
        QTest::newRow("single, 256 passwords: no byte wrap to 0")
            << single << true << 256 << QList<Pick>{} << QList<A>{} << QStringList{} << "TForm3" << 1;
        // Single computer with no data.mdb in the start folder: one general error, the program
        // ends, and AdminState is 3.
        QTest::newRow("single, no data.mdb")
            << single << false << 1 << QList<Pick>{} << QList<A>{} << QStringList{kError} << "" << 3;
        QTest::newRow("network, data.mdb chosen") << network << false << 1 << QList<Pick>{Pick::SharedDatabase}
                                                  << QList<A>{} << QStringList{kNetworkHint} << "TForm3" << 1;
        QTest::newRow("network, data.mdb with no password yet")
            << network << false << 0 << QList<Pick>{Pick::SharedDatabase} << QList<A>{} << QStringList{kNetworkHint}
            << "TForm19" << 4;
        // Data.mdb exists (copied next to the shared file) but is refused for its name; Yes brings
        // the choice dialog back, SingleComputer then opens the local copy, so the connection
        // string is the local form.
        QTest::newRow("network, Data.mdb refused, Yes, then single computer")
            << QList<C>{TForm4::Network, TForm4::SingleComputer} << true << 1
            << QList<Pick>{Pick::SharedDatabaseCapitalised} << QList<A>{ui::MessageBox::Yes}
            << QStringList{kNetworkHint, kNotChosen} << "TForm3" << 1;
        QTest::newRow("network, Data.mdb refused, No")
            << network << false << 1 << QList<Pick>{Pick::SharedDatabaseCapitalised} << QList<A>{ui::MessageBox::No}
            << QStringList{kNetworkHint, kNotChosen} << "" << 3;
        QTest::newRow("network, cancelled, No")
            << network << false << 1 << QList<Pick>{Pick::Cancel} << QList<A>{ui::MessageBox::No}
            << QStringList{kNetworkHint, kNotChosen} << "" << 3;
        // Two network rounds use the two picks in order: Cancel, then the shared data.mdb; the
        // hint appears once per round.
        QTest::newRow("network, cancelled, Yes, network again")
            << QList<C>{TForm4::Network, TForm4::Network} << false << 1
            << QList<Pick>{Pick::Cancel, Pick::SharedDatabase} << QList<A>{ui::MessageBox::Yes}
            << QStringList{kNetworkHint, kNotChosen, kNetworkHint} << "TForm3" << 1;
        // The name is right but the content is not a database: the database error is shown and the
        // program ends.
        QTest::newRow("network, a text file named data.mdb")
            << network << false << 1 << QList<Pick>{Pick::TextFileNamedDataMdb} << QList<A>{}
            << QStringList{kNetworkHint, kDatabaseError} << "" << 3;
        QTest::newRow("exit in the choice dialog")
            << QList<C>{TForm4::Exit} << true << 1 << QList<Pick>{} << QList<A>{} << QStringList{} << "" << 3;
    }

    void sequence()
    {
        KIT_FILE_ONLY();
        QFETCH(QList<TForm4::Choice>, choices);
        QFETCH(bool, localDatabase);
        QFETCH(int, passwords);
        QFETCH(QList<Pick>, picks);
        QFETCH(QList<ui::MessageBox::Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(QString, screen);
        QFETCH(int, adminState);

        // The start folder, and a shared folder elsewhere.
        QTemporaryDir start;
        kit::TempDatabase shared;
        addPasswords(shared, passwords);
        // A capitalised copy in the shared folder for the SharedDatabaseCapitalised pick; the
        // copy's result is not checked.
        QFile::copy(shared.path(), QDir(shared.dir()).filePath("Data.mdb"));
        if (localDatabase)
            QVERIFY(QFile::copy(shared.path(), start.filePath("data.mdb")));
        QTemporaryDir other;
        QFile text(other.filePath("data.mdb"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Not a database, just a text file with the right name.\n");
        text.close();

        // TForm1 takes the working directory as StartDirectory, as the check after its
        // construction shows.
        QDir::setCurrent(start.path());
        // Answers message boxes from the given list in order and records every text shown, for the
        // comparison with messages.
        kit::ScriptedMessages scripted(answers);
        // The file dialog answers are queued in the order the rounds will ask.
        for (Pick pick : picks) {
            switch (pick) {
            case Pick::Cancel:
                ui::FileDialog::setNextCancel();
                break;
            case Pick::SharedDatabase:
                ui::FileDialog::setNextFileName(shared.path());
                break;
            case Pick::SharedDatabaseCapitalised:
                ui::FileDialog::setNextFileName(QDir(shared.dir()).filePath("Data.mdb"));
                break;
            case Pick::TextFileNamedDataMdb:
                ui::FileDialog::setNextFileName(other.filePath("data.mdb"));
                break;
            }
        }
        for (TForm4::Choice choice : choices)
            TForm4::setNextChoice(choice);

        TForm1 window;
        QCOMPARE(StartDirectory, start.path());
        window.show();
        QPointer<TForm5> splash = window.splash();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QVERIFY(splash->Timer1->isActive());
        QCOMPARE(splash->Timer1->interval(), 1700);
        // Calls the timer's handler directly instead of waiting the 1700 ms; settle lets the work
        // it set off finish before the checks.
        splash->Timer1Timer();
        kit::ScreenHost::settle();

        // Equal counts mean every queued choice was used and the dialog opened no more often.
        QCOMPARE(TForm4::timesAsked(), choices.size());
        QCOMPARE(scripted.texts(), messages);
        QCOMPARE(int(AdminState), adminState);
        // Maximised in both outcomes, whether a screen follows or the program ends.
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        if (screen.isEmpty()) {
            QVERIFY(app::terminationRequested());
            QCOMPARE(openScreens(window), QStringList());
            // On ending, the main window's timer is stopped and the splash is gone or hidden.
            QVERIFY(!window.Timer1->isActive());
            QVERIFY(!splash || !splash->isVisible());
        } else {
            QVERIFY(!app::terminationRequested());
            QCOMPARE(openScreens(window), QStringList{screen});
            QVERIFY(window.Timer1->isActive());
            // QPointer becomes null once the splash is deleted.
            QVERIFY(!splash); // destroyed once its handler returned
            // The last choice decides which database was opened: the picked shared file for
            // network, else data.mdb in the start folder.
            const bool networked = choices.constLast() == TForm4::Network;
            QCOMPARE(int(NetworkMode), networked ? 1 : 0);
            QCOMPARE(ConnectionString, networked ? store::networkConnectionString(shared.path(), "rk407tqm")
                                                 : store::localConnectionString(start.path(), "rk407tqm"));
        }
        // Nothing was created or changed on the way.
        QCOMPARE(QFile::exists(start.filePath("data.mdb")), localDatabase);
        QCOMPARE(shared.value("SELECT COUNT(*) FROM PASSWORD").toInt(), passwords);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), QByteArray("Not a database, just a text file with the right name.\n"));
    }

    // A file the program cannot use for a reason the user can act on says
    // which; a file it may not write warns before any work is lost.
    void startupTellsWhyTheFileCannotServe_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("screen");
        // The newer-version reason is joined to the general error with \r\r, and the program ends.
        QTest::newRow("made by a newer version")
            << "newer"
            << QStringList{kError + QStringLiteral("\r\r") +
                           QStringLiteral("Το αρχείο data.mdb έχει δημιουργηθεί από νεότερη έκδοση του λογισμικού "
                                          "και δεν μπορεί να χρησιμοποιηθεί από αυτή την έκδοση.")}
            << "";
        // A read-only database still opens TForm3, after the read-only warning.
        QTest::newRow("read-only file and folder")
            << "read-only" << QStringList{app::readOnlyDatabaseMessage()} << "TForm3";
    }

    void startupTellsWhyTheFileCannotServe()
    {
        KIT_FILE_ONLY();
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        QFETCH(QString, screen);
        // Permission bits do not stop root, so the read-only case would not test anything as root.
        if (fault == QLatin1String("read-only") && ::geteuid() == 0) {
            // Root writes read-only files anyway: the case runs again as an
            // unprivileged user in a user namespace of its own.
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            // unshare --user runs this same test binary in a new user namespace without mapping
            // root, so the child is unprivileged; the argument selects this one function and data
            // row.
            child.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QCoreApplication::applicationFilePath(),
                                                    QStringLiteral("startupTellsWhyTheFileCannotServe:read-only "
                                                                   "file and folder")});
            // Fails here, rather than hangs, when unshare cannot be started.
            QVERIFY2(child.waitForStarted(), "unshare is needed to run this case as root");
            QVERIFY(child.waitForFinished(60000));
            // Exit code 0 means every check of the child's run passed.
            QCOMPARE(child.exitCode(), 0);
            return;
        }

        QTemporaryDir start;
        {
            // The database is built in its own scope, so only the copied data.mdb remains when the
            // program starts.
            kit::TempDatabase made;
            addPasswords(made, 1);
            if (fault == QLatin1String("newer"))
                made.exec(QStringLiteral("PRAGMA user_version=%1").arg(store::kSchemaVersion + 1));
            QVERIFY(QFile::copy(made.path(), start.filePath("data.mdb")));
        }
        const QFileDevice::Permissions readOnly =
            QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (fault == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(start.filePath("data.mdb"), readOnly));
            // The folder keeps execute rights so data.mdb can be reached, but without write rights
            // nothing new can be created beside it.
            QVERIFY(QFile::setPermissions(start.path(), readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                            QFileDevice::ExeOther));
        }
        QDir::setCurrent(start.path());
        kit::ScriptedMessages scripted;
        TForm4::setNextChoice(TForm4::SingleComputer);
        {
            // Scoped so its teardown runs before the permissions are restored below.
            kit::Startup startup;
            QCOMPARE(scripted.texts(), messages);
            QCOMPARE(startup.openScreens(), screen.isEmpty() ? QStringList() : QStringList{screen});
            QCOMPARE(app::terminationRequested(), screen.isEmpty());
        }
        // Write rights restored so the temporary folder and file can be removed when start goes
        // out of scope; harmless for the other row.
        QFile::setPermissions(start.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(start.filePath("data.mdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void fileDialogIsAskedForDataMdbInTheStartFolder()
    {
        QTemporaryDir start;
        QDir::setCurrent(start.path());
        // After the cancel, No ends the program, so the single file dialog request is all there is
        // to inspect.
        kit::ScriptedMessages scripted({ui::MessageBox::No});
        ui::FileDialog::setNextCancel();
        TForm4::setNextChoice(TForm4::Network);
        TForm1 window;
        window.show();
        window.splash()->Timer1Timer();
        const QList<ui::FileDialog::Request> requests = ui::FileDialog::requests();
        // One request, opened in the start folder with data.mdb, the *.mdb filter and the mdb
        // suffix prefilled.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).directory, start.path());
        QCOMPARE(requests.at(0).fileName, QStringLiteral("data.mdb"));
        QCOMPARE(requests.at(0).filter, QStringLiteral("*.mdb"));
        QCOMPARE(requests.at(0).defaultSuffix, QStringLiteral("mdb"));
    }

    void splashTimerStartsTheSequenceByItself()
    {
        KIT_FILE_ONLY();
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("admin"));
        QDir::setCurrent(db.dir());
        kit::ScriptedMessages scripted;
        TForm4::setNextChoice(TForm4::SingleComputer);
        TForm1 window;
        window.show();
        QPointer<TForm5> splash = window.splash();
        // Here the real 1700 ms timer starts the sequence; the splash is deleted well within 5
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!splash, 5000);
        QCOMPARE(openScreens(window), QStringList{"TForm3"});
        QCOMPARE(TForm4::timesAsked(), 1);
    }

    void choiceDialog_data()
    {
        QTest::addColumn<QString>("press"); // a button's name, or "Esc"
        QTest::addColumn<TForm4::Choice>("choice");
        QTest::addColumn<int>("networkMode");
        QTest::addColumn<bool>("ends");
        QTest::newRow("this computer only") << "Button1" << TForm4::SingleComputer << 0 << false;
        QTest::newRow("network") << "Button2" << TForm4::Network << 1 << false;
        QTest::newRow("Έ&ξοδος") << "Button3" << TForm4::Exit << 0 << true;
        QTest::newRow("Esc") << "Esc" << TForm4::Exit << 0 << true;
        // Server is the fourth choice and sets NetworkMode 2; the program goes on.
        QTest::newRow("database server") << "Button4" << TForm4::Server << 2 << false;
        QTest::newRow("database server by its access key") << "Alt+Δ" << TForm4::Server << 2 << false;
        QTest::newRow("Έ&ξοδος by its access key") << "Alt+Ξ" << TForm4::Exit << 0 << true;
    }

    // The real dialog, shown modally.
    void choiceDialog()
    {
        QFETCH(QString, press);
        QFETCH(TForm4::Choice, choice);
        QFETCH(int, networkMode);
        QFETCH(bool, ends);
        QString caption = QStringLiteral("unseen");
        bool stuck = false;
        // The callback runs once the dialog is shown modally, while ask() below blocks until the
        // dialog closes.
        kit::whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TForm4*>(modal);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            // Taller by the room of the fourth button; the rest stands where it stood.
            QCOMPARE(dialog->size(), QSize(403, 198));
            QCOMPARE(dialog->Label1->text(),
                     QStringLiteral("Το λογισμικό θα λειτουργήσει μόνο στον παρόντα υπολογιστή ή σε δίκτυο;"));
            QCOMPARE(dialog->Label1->geometry(), QRect(8, 24, 387, 20));
            QCOMPARE(dialog->findChildren<QPushButton*>().size(), 4);
            const QList<std::pair<QPushButton*, QString>> given = {{dialog->Button1, "Μόνο στον παρόντα"},
                                                                   {dialog->Button2, "Σε δίκτυο"},
                                                                   {dialog->Button3, "Έ&ξοδος"},
                                                                   {dialog->Button4, "Σε &διακομιστή"}};
            const QList<QRect> geometries = {QRect(40, 72, 150, 27), QRect(213, 72, 150, 27), QRect(156, 114, 91, 27),
                                             QRect(126, 156, 150, 27)};
            for (int i = 0; i < given.size(); ++i) {
                QCOMPARE(given.at(i).first->text(), given.at(i).second);
                QCOMPARE(given.at(i).first->geometry(), geometries.at(i));
                // Each button lies wholly inside the dialog.
                QVERIFY(dialog->rect().contains(given.at(i).first->geometry()));
            }
            // Tab never lands on the three choices.
            QVERIFY(!(dialog->Button1->focusPolicy() & Qt::TabFocus));
            QVERIFY(!(dialog->Button2->focusPolicy() & Qt::TabFocus));
            QVERIFY(!(dialog->Button4->focusPolicy() & Qt::TabFocus));
            // Button3 is left out of the focus checks above.
            if (press == QLatin1String("Esc"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (press.startsWith(QLatin1String("Alt+"))) {
                // Access keys work in the active window only.
                dialog->activateWindow();
                // Access keys are handled only by the active window, so the test waits until the
                // dialog has focus.
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                // As a Greek keyboard sends it (keyClick takes Latin-1 keys only).
                QTest::sendKeyEvent(QTest::Click, dialog, Qt::Key(press.at(4).unicode()), press.at(4).toLower(),
                                    Qt::AltModifier);
                // The button shows the press briefly before it acts.
                stuck = !QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 2000);
                if (stuck)
                    dialog->done(QDialog::Rejected);
            } else
                dialog->findChild<QPushButton*>(press)->click();
        });
        // ask() returns only after the callback above has closed the dialog.
        QCOMPARE(TForm4::ask(nullptr), choice);
        QVERIFY2(!stuck, "the key left the dialog open");
        // The dialog has no title; the starting "unseen" value makes this fail if the callback
        // never ran.
        QCOMPARE(caption, QString());
        QCOMPARE(int(NetworkMode), networkMode);
        // Exit, by button, Esc or access key, requests the program's end; the other choices do
        // not.
        QCOMPARE(app::terminationRequested(), ends);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

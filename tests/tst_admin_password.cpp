// The administrator password: first-run setting (also by two computers at
// once), the check in front of the survey list, and the change.

#include "test_kit.h"

#include "admin/admin_menu.h"
#include "admin/admin_password_store.h"
#include "admin/change_password_form.h"
#include "admin/first_password_form.h"
#include "admin/password_check_form.h"
#include "app/termination.h"
#include "store/globals.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace
{

// The messages the screens must show, word for word. A carriage return alone separates the two
// lines of the longer ones.
const QString kLengthMessage =
    QStringLiteral("Το πεδίο \"Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες.");
const QString kMismatchMessage =
    QStringLiteral("Τα πεδία \"Password\" και \"Επιβεβαίωση Password\" πρέπει να έχουν το ίδιο περιεχόμενο.");
const QString kSaveFailedMessage =
    QStringLiteral("Παρουσιάστηκε σφάλμα.\rΗ καταχώρηση του Password δεν έχει πραγματοποιηθεί.");
const QString kWrongPasswordMessage = QStringLiteral("Λαθνασμένο Password.");
const QString kErrorMessage = QStringLiteral("Παρουσιάστηκε σφάλμα.");
const QString kNewLengthMessage =
    QStringLiteral("Το πεδίο \"Νέο Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες.");
const QString kNewMismatchMessage =
    QStringLiteral("Τα πεδία \"Νέο Password\" και \"Επιβεβαίωση νέου Password\" πρέπει να έχουν το ίδιο περιεχόμενο.");
const QString kPreviousWrongMessage = QStringLiteral(
    "Δεν επιτρέπεται η αλλαγή του Password.\rΛανθασμένο περιεχόμενο στο πεδίο \"Προηγούμενο Password\".");
const QString kChangedMessage = QStringLiteral("Η αλλαγή του Password έχει πραγματοποιηθεί.");
const QString kChangeFailedMessage =
    QStringLiteral("Παρουσιάστηκε σφάλμα.\rΗ αλλαγή του Password δεν έχει πραγματοποιηθεί.");

// Every row of the PASSWORD table as stored, so the size of the list tells how many passwords the
// file holds.
QStringList storedPasswords(kit::TempDatabase& db)
{
    QStringList stored;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT PASSWORD FROM PASSWORD")))
        stored.append(row.at(0).toString());
    return stored;
}

// The file holds exactly one administrator password, and it is `plain`.
bool storesOnly(kit::TempDatabase& db, const QString& plain)
{
    const QStringList stored = storedPasswords(db);
    // adminPasswordMatches does the comparison, so this holds whether the row keeps the password
    // as a digest or as plain text.
    return stored.size() == 1 && admin::adminPasswordMatches(stored.at(0), plain);
}

} // namespace

// Each slot makes its own file, messages and screens; init() resets the two process-wide values
// the screens change.
class TestAdminPassword : public QObject
{
    Q_OBJECT

private slots:
    // The empty handler stays for the whole run. A screen that ends the program then only raises
    // the flag that terminationRequested() reads.
    void initTestCase()
    {
        // The first-run screen ends the program; here it only records that.
        app::setTerminationHandler([] {});
    }

    void init()
    {
        // Clears that flag and sets AdminState to 3, a value neither screen result uses. A test
        // can then see whether the first-run screen set 4 on opening and whether a save set 1.
        app::resetTerminationRequested();
        AdminState = 3;
    }

    // ------------------------------------------------------------- first run

    void firstRunEntries_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message"); // empty: saved
        // stored is what the file must hold after a save; it is empty in rows that expect a
        // message.
        QTest::addColumn<QString>("stored");

        // Blanks and tabs around either box are dropped before both checks. "  abcdefgh  " and
        // "abcdefgh\t" both become abcdefgh, 8 characters, and are saved as that.
        QTest::newRow("8 with blanks around") << "  abcdefgh  "
                                              << "abcdefgh\t"
                                              << ""
                                              << "abcdefgh";
        // Here trimming leaves 7 characters, one under the least the screen takes.
        QTest::newRow("7 with blanks around") << "  abcdefg   "
                                              << "  abcdefg   " << kLengthMessage << "";
        // Eight characters, counting the inner blank, still give the length message.
        QTest::newRow("blank inside does not count") << "abc defg"
                                                     << "abc defg" << kLengthMessage << "";
        // Neither eight no-break spaces nor eight zero-width spaces pass as eight characters.
        QTest::newRow("no-break spaces are not characters")
            << QString(8, QChar(0x00A0)) << QString(8, QChar(0x00A0)) << kLengthMessage << "";
        QTest::newRow("zero-width spaces are not characters")
            << QString(8, QChar(0x200B)) << QString(8, QChar(0x200B)) << kLengthMessage << "";
        // Greek letters count one each: 8 are saved, 7 give the length message.
        QTest::newRow("8 Greek letters") << "αβγδεζηθ"
                                         << "αβγδεζηθ"
                                         << ""
                                         << "αβγδεζηθ";
        QTest::newRow("7 Greek letters") << "αβγδεζη"
                                         << "αβγδεζη" << kLengthMessage << "";
        // 30 characters is the most a box accepts, as passwordBoxes checks, and such a password is
        // saved whole.
        QTest::newRow("30, the most") << QString(30, 'x') << QString(30, 'x') << "" << QString(30, 'x');
        // The confirmation must match case for case.
        QTest::newRow("case differs") << "Abcdefgh"
                                      << "abcdefgh" << kMismatchMessage << "";
        // Both checks would fail here and the length message wins, so length is checked first.
        QTest::newRow("length before mismatch") << "abc"
                                                << "xyz" << kLengthMessage << "";
        // An empty confirmation gives the mismatch message, not the length one, because length is
        // judged on the password box.
        QTest::newRow("empty confirmation") << "abcdefgh"
                                            << "" << kMismatchMessage << "";
    }

    void firstRunEntries()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm19>();
        // Opening the first-run screen sets AdminState to 4.
        QCOMPARE(AdminState, 4);

        kit::typeText(screen->Edit1, password);
        kit::typeText(screen->Edit2, confirmation);
        kit::press(screen->Button2);

        if (message.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList());
            // A save leaves exactly the trimmed password in the file and sets AdminState to 1. It
            // replaces the screen with the home screen without ending the program.
            QVERIFY(storesOnly(db, stored));
            QCOMPARE(AdminState, 1);
            QCOMPARE(host.openScreenNames(), QStringList{"TForm3"});
            QVERIFY(!app::terminationRequested());
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            // A refused entry shows one error message, stores nothing, and keeps AdminState at 4,
            // the screen and its text.
            QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
            QCOMPARE(storedPasswords(db).size(), 0);
            QCOMPARE(AdminState, 4);
            QCOMPARE(host.current<TForm19>(), screen);
            QCOMPARE(screen->Edit1->text(), password); // nothing typed is lost
        }
    }

    void firstRunClosedWithoutPasswordEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close box";
        QTest::newRow("Έξοδος") << "button";
        QTest::newRow("Esc") << "esc";
    }

    // Leaving does not save a typed, matching pair. All three ways end the program without a
    // message, delete the screen, leave no screen open and store nothing.
    void firstRunClosedWithoutPasswordEndsTheProgram()
    {
        QFETCH(QString, how);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // QPointer turns null when the screen is deleted, which QVERIFY(!screen) checks below.
        QPointer<TForm19> screen = kit::open<TForm19>();
        // Typed but never saved.
        kit::typeText(screen->Edit1, QStringLiteral("abcdefgh"));
        kit::typeText(screen->Edit2, QStringLiteral("abcdefgh"));

        if (how == QLatin1String("close box"))
            ui::closeScreen(screen);
        else if (how == QLatin1String("button"))
            screen->Button1->click();
        else
            QTest::keyClick(screen->Edit2, Qt::Key_Escape);
        kit::ScreenHost::settle();

        QVERIFY(app::terminationRequested());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(AdminState, 4);
        QVERIFY(!screen);
        QCOMPARE(host.openScreenNames(), QStringList());
        QCOMPARE(storedPasswords(db).size(), 0);
    }

    void firstRunSaveFailureKeepsTheScreen()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm19>();
        // The file is lost after the screen opened, so each press fails at the save itself, not at
        // the checks before it.
        QVERIFY(kit::loseDatabase(db));

        kit::typeText(screen->Edit1, QStringLiteral("Mine12345"));
        kit::typeText(screen->Edit2, QStringLiteral("Mine12345"));
        kit::press(screen->Button2);
        kit::press(screen->Button2);

        // Both presses report the failure, since a failed save changes nothing that would block
        // the next try.
        QCOMPARE(messages.texts(), (QStringList{kSaveFailedMessage, kSaveFailedMessage}));
        QCOMPARE(AdminState, 4);
        QCOMPARE(host.current<TForm19>(), screen);
        QVERIFY(!app::terminationRequested());

        // Without a saved password, leaving still ends the program.
        ui::closeScreen(screen);
        kit::ScreenHost::settle();
        QVERIFY(app::terminationRequested());
    }

    // Another computer on the shared file saved its password while this one
    // showed the first-run screen: that password holds, this one is told so
    // once and goes on to the home screen instead of failing for ever.
    void firstRunAfterAnotherComputerSavedGoesHome()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm19>();
        // Stores another password after the screen opened, as a second computer on the shared file
        // would.
        db.setAdminPassword(QStringLiteral("Other1234"));

        kit::typeText(screen->Edit1, QStringLiteral("Mine12345"));
        kit::typeText(screen->Edit2, QStringLiteral("Mine12345"));
        kit::press(screen->Button2);

        // The one message is of the information kind. The file keeps the other computer's
        // password, not the one typed here.
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Information);
        QVERIFY(messages.texts().at(0).contains(QStringLiteral("άλλον υπολογιστή")));
        QCOMPARE(AdminState, 1);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm3"});
        QVERIFY(!app::terminationRequested());
        QVERIFY(storesOnly(db, QStringLiteral("Other1234")));
    }

    // Two computers on one empty shared file press "Κ&αταχώρηση" at the same
    // moment: one password is stored, and the other computer is told so.
    void firstRunRaceStoresOnePassword()
    {
        // kit::toolPath gives the built admin_first_save; QVERIFY2 prints that path if it is not
        // there.
        const QString tool = kit::toolPath("admin_first_save");
        QVERIFY2(QFile::exists(tool), qPrintable(tool));
        // Eight rounds, each on a fresh file, since a single round may not make the two saves
        // overlap at all.
        for (int round = 0; round < 8; ++round) {
            kit::TempDatabase db;
            const QString startFile = db.dir() + QStringLiteral("/start");
            const QStringList passwords{QStringLiteral("PasswordA1"), QStringLiteral("PasswordB2")};
            QProcess processes[2];
            for (int i = 0; i < 2; ++i) {
                // The tool's first argument is the connection string on a server and the data.mdb
                // path otherwise. Both processes share one start file.
                processes[i].start(tool,
                                   {kit::onServer() ? db.connectionString() : db.path(), passwords.at(i), startFile});
                QVERIFY(processes[i].waitForStarted());
            }
            for (QProcess& process : processes) {
                // canReadLine is tested before each wait, because the "ready" line may already be
                // buffered or may arrive in parts.
                while (!process.canReadLine())
                    QVERIFY2(process.waitForReadyRead(20000), "the tool never became ready");
                QCOMPARE(process.readLine().trimmed(), QByteArray("ready"));
            }
            // Created only after both said ready, so each tool has loaded its driver and is
            // polling for this file. Both then see it within about one polling pause.
            QFile start(startFile);
            QVERIFY(start.open(QIODevice::WriteOnly));
            start.close();

            QStringList outcomes;
            QString winner;
            for (int i = 0; i < 2; ++i) {
                // Each tool exits after one outcome line, so all of its standard output, trimmed,
                // is that line.
                QVERIFY(processes[i].waitForFinished(90000));
                const QString outcome = QString::fromUtf8(processes[i].readAllStandardOutput().trimmed());
                outcomes.append(outcome);
                if (outcome == QLatin1String("saved"))
                    winner = passwords.at(i);
            }
            // Which process wins is not fixed, so the outcomes are sorted and must be exactly one
            // saved and one already. If neither saved, winner stays empty, but the sorted check
            // fails first.
            QStringList sorted = outcomes;
            sorted.sort();
            QVERIFY2(sorted == (QStringList{"already", "saved"}), qPrintable(outcomes.join(QLatin1String(", "))));
            // The file holds one row, the winner's password.
            QVERIFY(storesOnly(db, winner));
        }
    }

    // ---------------------------------------------------------- password boxes

    void passwordBoxes_data()
    {
        // One row per screen with password boxes: first run, check and change.
        QTest::addColumn<QString>("screenName");
        QTest::newRow("first run") << "TForm19";
        QTest::newRow("check") << "TForm18";
        QTest::newRow("change") << "TForm16";
    }

    void passwordBoxes()
    {
        QFETCH(QString, screenName);
        kit::TempDatabase db;
        kit::ScreenHost host;
        ui::Screen* screen = nullptr;
        if (screenName == QLatin1String("TForm19"))
            screen = kit::open<TForm19>();
        else if (screenName == QLatin1String("TForm18"))
            screen = kit::open<TForm18>();
        else
            screen = kit::open<TForm16>();
        auto* first = screen->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QVERIFY(first);
        // QTRY_VERIFY retries, because focus can reach the first box only once events have run.
        QTRY_VERIFY(first->hasFocus());

        const QList<QLineEdit*> edits = screen->findChildren<QLineEdit*>();
        // TForm18 has one box, TForm19 two and TForm16 three.
        QCOMPARE(edits.size(), screenName == QLatin1String("TForm18") ? 1 : screenName == "TForm19" ? 2 : 3);
        for (QLineEdit* edit : edits) {
            // 3 Greek letters and 40 x are typed, 43 characters in all. The box keeps the first
            // 30, the 3 letters and 27 x, and shows them as 30 asterisks.
            kit::typeText(edit, QStringLiteral("αβγ") + QString(40, 'x'));
            QCOMPARE(edit->text(), QStringLiteral("αβγ") + QString(27, 'x'));
            QCOMPARE(edit->displayText(), QString(30, '*'));
        }
    }

    // ----------------------------------------------------------------- check

    void checkPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("granted");

        // Blanks around either side are ignored, but case matters, for Greek too, and an empty
        // entry is refused.
        QTest::newRow("right") << "Secret123"
                               << "Secret123" << true;
        QTest::newRow("blanks around typed") << "Secret123"
                                             << "  Secret123 " << true;
        QTest::newRow("blanks around stored") << " Secret123  "
                                              << "Secret123" << true;
        QTest::newRow("Greek") << "Κωδικός 2026"
                               << "Κωδικός 2026" << true;
        QTest::newRow("case differs") << "Secret123"
                                      << "secret123" << false;
        QTest::newRow("Greek case differs") << "Κωδικός 2026"
                                            << "ΚΩΔΙΚΌΣ 2026" << false;
        QTest::newRow("empty") << "Secret123"
                               << "" << false;
        // "digest:" rows hold the password as the program stores it now.
        QTest::newRow("digest, right") << "digest:Secret123"
                                       << " Secret123" << true;
        // A digest row accepts the plain password with blanks around it, Greek included, and
        // refuses a wrong one.
        QTest::newRow("digest, Greek") << "digest:Κωδικός 2026"
                                       << "Κωδικός 2026" << true;
        QTest::newRow("digest, wrong") << "digest:Secret123"
                                       << "Secret124" << false;
        // Types the first 30 characters of the stored digest, the most a box takes, so typing the
        // stored form must not open the list.
        QTest::newRow("digest typed as is") << "digest:Secret123"
                                            << "<digest>" << false;
    }

    void checkPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, granted);
        kit::TempDatabase db;
        // "digest:" has 7 characters, so mid(7) of "digest:Secret123" is Secret123, which is
        // digested before it is stored.
        if (stored.startsWith(QLatin1String("digest:")))
            stored = admin::digestAdminPassword(stored.mid(7));
        // Runs after the digest is made, so stored.left(30) is taken from the stored form.
        if (typed == QLatin1String("<digest>"))
            typed = stored.left(30);
        db.setAdminPassword(stored);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        QPointer<TForm18> screen = kit::open<TForm18>();
        QCOMPARE(screen->AdminAccessGranted, 0);

        kit::typeText(screen->Edit1, typed);
        // Return in the box acts as the check button.
        QTest::keyClick(screen->Edit1, Qt::Key_Return);
        kit::ScreenHost::settle();

        if (granted) {
            QCOMPARE(messages.texts(), QStringList());
            // On success the check screen is deleted and the survey list is the only screen.
            QVERIFY(!screen);
            QCOMPARE(host.openScreenNames(), QStringList{"TForm17"});
            // A plain password from before is kept as a digest from now on.
            QVERIFY(admin::isAdminPasswordDigest(storedPasswords(db).value(0)));
            // The stored row no longer holds the trimmed typed text, yet it still matches it.
            QVERIFY(!storedPasswords(db).value(0).contains(typed.trimmed()));
            QVERIFY(storesOnly(db, typed.trimmed()));
        } else {
            // A refusal leaves the row exactly as it was, digest or plain. It keeps the screen and
            // its text and shows one message.
            QCOMPARE(storedPasswords(db), QStringList{stored});
            QCOMPARE(messages.texts(), QStringList{kWrongPasswordMessage});
            QCOMPARE(host.current<TForm18>(), screen.data());
            QCOMPARE(screen->AdminAccessGranted, 0);
            QCOMPARE(screen->Edit1->text(), typed);
        }
    }

    // The check screen reads the stored password on its first press and keeps that value for as
    // long as the screen lives.
    void checkReadsTheStoredPasswordOncePerScreen()
    {
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("Secret123"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        kit::press(menu->Image3);
        auto* screen = host.current<TForm18>();
        QVERIFY(screen);

        kit::typeText(screen->Edit1, QStringLiteral("NotIt999"));
        kit::press(screen->Button2);
        // The first press read the stored password, and the flag shows it.
        QCOMPARE(screen->StoredAdminPasswordLoaded, 1);
        // Changed on another computer: this screen keeps what it read.
        db.exec(QStringLiteral("UPDATE PASSWORD SET PASSWORD = 'Changed99'"));
        screen->Edit1->clear();
        kit::typeText(screen->Edit1, QStringLiteral("Changed99"));
        kit::press(screen->Button2);
        // Changed99 is refused although it is in the file, because this screen compares with what
        // it read first; Secret123 is then accepted.
        QCOMPARE(messages.texts(), (QStringList{kWrongPasswordMessage, kWrongPasswordMessage}));
        screen->Edit1->clear();
        kit::typeText(screen->Edit1, QStringLiteral("Secret123"));
        kit::press(screen->Button2);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm17"});

        // A new check screen reads again, and access was not remembered.
        ui::closeScreen(host.currentScreen());
        kit::ScreenHost::settle();
        kit::press(host.current<TForm22>()->Image3);
        screen = host.current<TForm18>();
        QVERIFY(screen);
        // The new check screen starts without access, so nothing carried over from the last one.
        QCOMPARE(screen->AdminAccessGranted, 0);
        kit::typeText(screen->Edit1, QStringLiteral("Changed99"));
        kit::press(screen->Button2);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm17"});
        // Only the two earlier messages remain: the new screen read Changed99 and accepted it.
        QCOMPARE(messages.texts().size(), 2);
    }

    void checkReadFailureReadsAgainOnTheNextPress()
    {
        kit::TempDatabase db; // no password row: the read fails
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm18>();
        kit::typeText(screen->Edit1, QStringLiteral("Secret123"));
        kit::press(screen->Button2);
        // The failed read shows the general error, leaves the flag at 0 and keeps the screen.
        QCOMPARE(messages.texts(), QStringList{kErrorMessage});
        QCOMPARE(screen->StoredAdminPasswordLoaded, 0);
        QCOMPARE(host.current<TForm18>(), screen);

        db.setAdminPassword(QStringLiteral("Secret123"));
        // This press reads the password now in the file and checks the text typed before, so the
        // list opens without another message.
        kit::press(screen->Button2);
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm17"});
    }

    void checkLeftWithoutPasswordReturnsToTheMenu_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("close box") << false;
    }

    void checkLeftWithoutPasswordReturnsToTheMenu()
    {
        QFETCH(bool, byEsc);
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("Secret123"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm18>();
        kit::typeText(screen->Edit1, QStringLiteral("Secret123")); // right, but never checked
        if (byEsc)
            QTest::keyClick(screen->Edit1, Qt::Key_Escape);
        else
            ui::closeScreen(screen);
        kit::ScreenHost::settle();
        // Leaving either way goes back to the menu and shows nothing.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm22"});
        QCOMPARE(messages.texts(), QStringList());
    }

    // ---------------------------------------------------------------- change

    void changeChecksInOrder_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message"); // empty: changed
        // loaded is the StoredAdminPasswordLoaded value expected after the press.
        QTest::addColumn<int>("loaded");

        // The new password's length and match are checked before the stored password is read. With
        // a wrong previous entry these rows still show the new-password message and leave loaded
        // at 0.
        QTest::newRow("short new before wrong previous") << "wrong"
                                                         << "abcde"
                                                         << "abcde" << kNewLengthMessage << 0;
        // " abcdefg " trims to 7 characters.
        QTest::newRow("7 with blanks around") << "Secret123"
                                              << " abcdefg "
                                              << "abcdefg" << kNewLengthMessage << 0;
        QTest::newRow("mismatch before wrong previous") << "wrong"
                                                        << "abcdefgh"
                                                        << "abcdefgX" << kNewMismatchMessage << 0;
        // Only once both new boxes pass is the stored password read (loaded 1) and the previous
        // entry compared with it, case for case.
        QTest::newRow("wrong previous") << "wrong"
                                        << "abcdefgh"
                                        << "abcdefgh" << kPreviousWrongMessage << 1;
        QTest::newRow("previous in other case") << "SECRET123"
                                                << "abcdefgh"
                                                << "abcdefgh" << kPreviousWrongMessage << 1;
        // The confirmation is trimmed too, so "  αβγδεζηθ " equals the new password.
        QTest::newRow("right, Greek new") << "Secret123"
                                          << "αβγδεζηθ"
                                          << "  αβγδεζηθ "
                                          << "" << 1;
        // The previous entry is trimmed before comparing, and a new password equal to the old one
        // is accepted.
        QTest::newRow("same as previous") << " Secret123 "
                                          << "Secret123"
                                          << "Secret123"
                                          << "" << 1;
    }

    void changeChecksInOrder()
    {
        QFETCH(QString, previous);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(int, loaded);
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("Secret123"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        QPointer<TForm16> screen = kit::open<TForm16>();

        kit::typeText(screen->Edit1, previous);
        kit::typeText(screen->Edit2, password);
        kit::typeText(screen->Edit3, confirmation);
        kit::press(screen->Button2);

        if (message.isEmpty()) {
            // A change shows one information message, stores the trimmed new password, deletes the
            // screen and returns to the menu.
            QCOMPARE(messages.texts(), QStringList{kChangedMessage});
            QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Information);
            QVERIFY(storesOnly(db, password.trimmed()));
            QVERIFY(!screen);
            QCOMPARE(host.openScreenNames(), QStringList{"TForm22"});
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            // Any refusal leaves Secret123 as the only password.
            QVERIFY(storesOnly(db, QStringLiteral("Secret123")));
            QCOMPARE(host.current<TForm16>(), screen.data());
            QCOMPARE(int(screen->StoredAdminPasswordLoaded), loaded);
        }
    }

    // The change screen also reads the stored password once, on its first press, and compares the
    // previous entry with that from then on.
    void changeReadsTheStoredPasswordOncePerScreen()
    {
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("Secret123"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm16>();
        kit::typeText(screen->Edit1, QStringLiteral("wrong-one"));
        kit::typeText(screen->Edit2, QStringLiteral("NewPass99"));
        kit::typeText(screen->Edit3, QStringLiteral("NewPass99"));
        kit::press(screen->Button2);
        QCOMPARE(messages.texts(), QStringList{kPreviousWrongMessage});

        // Changed on another computer after the first press read Secret123.
        db.exec(QStringLiteral("UPDATE PASSWORD SET PASSWORD = 'Changed99'"));
        screen->Edit1->clear();
        kit::typeText(screen->Edit1, QStringLiteral("Secret123"));
        kit::press(screen->Button2);
        // The screen still compares with the Secret123 it read, and the update then overwrites
        // Changed99 with NewPass99.
        QCOMPARE(messages.texts(), (QStringList{kPreviousWrongMessage, kChangedMessage}));
        QVERIFY(storesOnly(db, QStringLiteral("NewPass99")));
    }

    // The password a change stores is the one a later check compares with.
    void changedPasswordIsTheOneTheCheckAccepts()
    {
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("Secret123"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        kit::press(kit::open<TForm22>()->Image5);
        auto* change = host.current<TForm16>();
        QVERIFY(change);
        kit::typeText(change->Edit1, QStringLiteral("Secret123"));
        kit::typeText(change->Edit2, QStringLiteral("NewPass99"));
        kit::typeText(change->Edit3, QStringLiteral("NewPass99"));
        kit::press(change->Button2);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm22"});

        kit::press(host.current<TForm22>()->Image3);
        auto* check = host.current<TForm18>();
        QVERIFY(check);
        kit::typeText(check->Edit1, QStringLiteral("Secret123"));
        kit::press(check->Button2);
        // After the change, the check screen refuses the old password and accepts the new one.
        QCOMPARE(messages.texts(), (QStringList{kChangedMessage, kWrongPasswordMessage}));
        check->Edit1->clear();
        kit::typeText(check->Edit1, QStringLiteral("NewPass99"));
        kit::press(check->Button2);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm17"});
    }

    void changeUpdateFailureIsReportedAndReturnsToTheMenu_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("update refused") << "refused";
        // Either the update is refused, or the row it would update is gone.
        QTest::newRow("row deleted after the read") << "deleted";
    }

    // Unlike the first-run and check screens, a failed change is not retried on the same screen.
    void changeUpdateFailureIsReportedAndReturnsToTheMenu()
    {
        QFETCH(QString, fault);
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("Secret123"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm16>();
        kit::typeText(screen->Edit1, QStringLiteral("wrong-one"));
        kit::typeText(screen->Edit2, QStringLiteral("NewPass99"));
        kit::typeText(screen->Edit3, QStringLiteral("NewPass99"));
        // The wrong entry makes the first press stop after the read, so the fault below comes
        // after the stored password is already in memory.
        kit::press(screen->Button2); // reads the stored password
        if (fault == QLatin1String("refused"))
            db.refuse(QStringLiteral("UPDATE"), QStringLiteral("PASSWORD"));
        else
            db.exec(QStringLiteral("DELETE FROM PASSWORD"));

        screen->Edit1->clear();
        kit::typeText(screen->Edit1, QStringLiteral("Secret123"));
        // The right previous entry now reaches the update, which fails.
        kit::press(screen->Button2);

        // The failed update shows an error message and still leaves the screen for the menu.
        QCOMPARE(messages.texts(), (QStringList{kPreviousWrongMessage, kChangeFailedMessage}));
        QCOMPARE(messages.shown().at(1).kind, ui::MessageBox::Error);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm22"});
        // The refused update leaves Secret123, and the deleted row leaves the table empty, with no
        // row created.
        QCOMPARE(storedPasswords(db), fault == QLatin1String("refused") ? QStringList{"Secret123"} : QStringList());
    }
};

// QTEST_MAIN makes the application object and runs every private slot, with init() before each.
QTEST_MAIN(TestAdminPassword)
#include "tst_admin_password.moc"

// Copies and restores as the administrator meets them, and the start-up's
// safekeeping: the day's copy, a damaged file, a share that cannot lock.

#include "test_kit.h"

#include "admin/admin_menu.h"
#include "admin/safekeeping_screens.h"
#include "app/location_dialog.h"
#include "app/main_window.h"
#include "app/splash_screen.h"
#include "app/termination.h"
#include "store/globals.h"
#include "store/safekeeping.h"
#include "ui/file_dialog.h"
#include "ui/picture_button.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The administrator password set on each test database that needs one; the restore rows type it
// into the password form, and the one wrong-password row types a different text.
const QString kAdminPassword = QStringLiteral("κωδικός-διαχειριστή");

// Reads the whole file; a missing or unopenable file gives an empty array, so a comparison against
// real bytes then fails rather than stopping the test.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of the survey tables of a file, in one text.
QString contentOf(const QString& path)
{
    // The file is opened read-only, so reading a copy neither creates nor changes it; sqlite3 can
    // hand back a handle even when opening fails, so it is closed before the marker text is
    // returned.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<cannot open>");
    }
    QString all;
    // Both queries sort their rows, so the text depends only on what the tables hold and not on
    // how rows are stored; a copy then compares equal to its source even if its pages differ.
    for (const char* statement :
         {"SELECT TITLE, LOCKSTATE FROM SURVEYS ORDER BY HASH_KEY",
          "SELECT HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS FROM POSSIBLE_ANSWERS "
          "ORDER BY 1, 2, 3"}) {
        sqlite3_stmt* rows = nullptr;
        // A missing table or column, as in a file from another program, adds a marker and goes on
        // to the next query instead of stopping.
        if (sqlite3_prepare_v2(db, statement, -1, &rows, nullptr) != SQLITE_OK) {
            all += QStringLiteral("<error>");
            continue;
        }
        while (sqlite3_step(rows) == SQLITE_ROW) {
            // Each column ends with a bar and each row with a newline; for example, a survey
            // titled X with lock state 0 adds "X|0|" and a newline.
            for (int i = 0; i < sqlite3_column_count(rows); ++i)
                all += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, i))) + u'|';
            all += u'\n';
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return all;
}

// Only plain files matching the pattern are listed, as bare names sorted by name; callers join
// them with the folder themselves.
QStringList copiesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("data-*.mdb")}, QDir::Files, QDir::Name);
}

// An administrator and a survey of enough answers to fill many pages.
void fillManyPages(kit::TempDatabase& db)
{
    // 300 answers of over 100 characters each, about 200 bytes apiece in UTF-8, give roughly 60 kB
    // of text, well past the 8 pages of 4096 bytes that damageMiddlePage requires.
    db.setAdminPassword(kAdminPassword);
    const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
    db.addQuestion(key, 1, QStringLiteral("Ερώτηση"));
    for (int i = 0; i < 300; ++i)
        db.addAnswer(key, 1, QStringLiteral("Απάντηση %1 ").arg(i) + QString(100, QChar(u'β')), i);
}

// Garbage over a page in the middle of the file, as dd would write it.
bool damageMiddlePage(const QString& path)
{
    // Files of 8 pages or fewer are refused with false, so the overwritten page always lies well
    // inside the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() <= 8 * 4096)
        return false;
    // The offset is the middle page rounded down to a 4096 boundary; for a 61440-byte file, 61440
    // / 4096 = 15 pages, 15 / 2 = 7, so bytes 28672 to 32767 are overwritten. It succeeds only if
    // the seek works and all 4096 bytes are written.
    return file.seek((file.size() / 4096 / 2) * 4096) && file.write(QByteArray(4096, '\x5a')) == 4096;
}

// Answers the administrator password dialog once it shows: types the
// password and goes on; a wrong one is then cancelled.
void answerPasswordDialog(const QString& typed, bool* asked = nullptr)
{
    // The handler runs when a modal dialog appears; any dialog that is not the password form is
    // closed, so the screen under test does not wait on it.
    kit::whenModal([typed, asked](QWidget* dialog) {
        auto* form = qobject_cast<TFormRestorePassword*>(dialog);
        if (!form) {
            if (dialog)
                dialog->close();
            return;
        }
        if (asked)
            *asked = true;
        // The text goes into the form's edit field and the first button submits it; if the form is
        // still visible afterwards, the second button closes it, and the caller checks what
        // followed from the messages shown.
        kit::typeText(form->Edit1, typed);
        form->Button1->click();
        if (form->isVisible())
            form->Button2->click();
    });
}

} // namespace

// Drives the administrator menu and the program start-up against temporary databases. Message
// boxes, file dialogs and the setup choice are scripted before each action, and the checks cover
// both the messages shown and the files left on disk.
class TestSafekeepingScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        // User-scope native settings are sent to a temporary folder, so remembered folders and the
        // daily check date written by the screens stay out of the real user's settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // A no-op termination handler lets a requested exit be read through terminationRequested
        // instead of ending the test run.
        app::setTerminationHandler([] {});
        // The display stub always reports a 1024 by 768 screen.
        app::setDisplay({[] { return QSize(1024, 768); }, [](int, int) { return false; }, [](int, int) {}});
    }

    void init()
    {
        // Runs before every test and every data row: it drops scripts left from the previous run,
        // restores the default lock VFS, and empties the program's settings, so a remembered
        // folder or check date cannot carry over.
        app::resetTerminationRequested();
        TForm4::clearScript();
        ui::FileDialog::clearScript();
        safekeeping::setLockTestVfs(nullptr);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Darnholt"), QStringLiteral("Polvena"))
            .clear();
    }

    void cleanupTestCase()
    {
        // The working directory is moved to the system temp folder, because tests point it at
        // temporary folders that are removed when they end.
        app::setTerminationHandler(nullptr);
        app::resetDisplay();
        QDir::setCurrent(QDir::tempPath());
    }

    void backupNowWritesACheckedCopyAndOffersItsFolderNextTime()
    {
        KIT_FILE_ONLY();
        kit::TempDatabase db;
        // The title holds markup and SQL text; the content comparison below shows it reaches the
        // copy unchanged.
        const QString key = db.addSurvey(QStringLiteral("Δημοσκόπηση <b>'; DROP TABLE SURVEYS;--"));
        db.addQuestion(key, 1, QStringLiteral("Ερώτηση"));
        db.addAnswer(key, 1, QStringLiteral("Ναι"), 3);
        QTemporaryDir target;

        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        kit::ScriptedMessages scripted;
        // The scripted dialog returns the target folder. The press must then write exactly one
        // copy there and show one information message naming the copy's full path.
        ui::FileDialog::setNextFileName(target.path());
        kit::press(menu->Image6);

        const QStringList copies = copiesIn(target.path());
        QCOMPARE(copies.size(), 1);
        // The name carries eight digits, a dash and four digits between data- and .mdb, which is
        // the date and time to the minute.
        QVERIFY2(QRegularExpression(QStringLiteral("^data-\\d{8}-\\d{4}\\.mdb$")).match(copies.first()).hasMatch(),
                 qPrintable(copies.first()));
        const QString copy = QDir(target.path()).filePath(copies.first());
        QCOMPARE(contentOf(copy), contentOf(db.path()));
        QCOMPARE(scripted.texts().size(), 1);
        QVERIFY2(scripted.texts().first().contains(copy), qPrintable(scripted.texts().first()));
        QCOMPARE(scripted.shown().first().kind, ui::MessageBox::Information);
        // Nothing passing is left beside the copy.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // The folder is offered next time; a second copy in the same minute
        // does not replace the first.
        ui::FileDialog::setNextFileName(target.path());
        kit::press(menu->Image6);
        // The second dialog must start in the folder chosen the first time, compared in absolute
        // form.
        QCOMPARE(ui::FileDialog::requests().last().directory, QFileInfo(target.path()).absoluteFilePath());
        QCOMPARE(copiesIn(target.path()).size(), 2);
        // Both entries' texts are checked exactly, including the & that marks the keyboard
        // shortcut letter.
        QCOMPARE(menu->Image6->text(), QStringLiteral("&Αντίγραφο ασφαλείας τώρα"));
        QCOMPARE(menu->Image7->text(), QStringLiteral("&Επαναφορά αντιγράφου"));
    }

    void backupNowTellsWhyNoCopyWasWritten_data()
    {
        // Each row names a fault to set up on the small disk and a fragment the error message must
        // contain.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << "read-only"
                                          << "δεν επιτρέπει εγγραφή";
        QTest::newRow("full disk") << "full"
                                   << "Δεν υπάρχει αρκετός ελεύθερος χώρος";
    }

    void backupNowTellsWhyNoCopyWasWritten()
    {
        KIT_FILE_ONLY();
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
        db.addQuestion(key, 1, QStringLiteral("Ερώτηση"));
        // Bigger than the small disk's room.
        for (int i = 0; i < 400; ++i)
            db.addAnswer(key, 1, QStringLiteral("Απάντηση %1 ").arg(i) + QString(200, QChar(u'α')));
        // The disk holds 128 KiB. The 400 answers of over 200 characters, about 400 bytes each in
        // UTF-8, come to roughly 160000 bytes, more than its 131072, so even a writable disk fails
        // for lack of room.
        kit::SmallDisk disk("size=128k,mode=0755");
        // The mount may be impossible where the test runs; in that case the test is skipped with
        // disk.why() as the reason.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        // For the read-only row the refusal comes from the write rights, not from the room on the
        // disk.
        if (fault == QLatin1String("read-only"))
            QVERIFY(disk.makeReadOnly());

        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        kit::ScriptedMessages scripted;
        ui::FileDialog::setNextFileName(disk.path());
        kit::press(menu->Image6);

        QCOMPARE(scripted.texts().size(), 1);
        QCOMPARE(scripted.shown().first().kind, ui::MessageBox::Error);
        QVERIFY2(scripted.texts().first().startsWith(QStringLiteral("Το αντίγραφο ασφαλείας δεν δημιουργήθηκε.")),
                 qPrintable(scripted.texts().first()));
        QVERIFY2(scripted.texts().first().contains(reason), qPrintable(scripted.texts().first()));
        // After the failure no file, hidden or not, may be left on the disk.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void restore_data()
    {
        // Each row gives the password typed, which file the dialog returns, whether a survey added
        // after the copy is held, the scripted answers, the start of every expected message, and
        // whether the live file ends up replaced.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("chosen"); // the copy, another program's file, or nothing asked
        QTest::addColumn<bool>("lockedElsewhere");
        QTest::addColumn<QList<ui::MessageBox::Answer>>("answers");
        QTest::addColumn<QStringList>("starts"); // how each message shown starts
        QTest::addColumn<bool>("restored");
        using A = ui::MessageBox::Answer;
        // The confirmation question begins with this text; the rows that reach it expect it as
        // their first message.
        const QString confirm = QStringLiteral("Η βάση δεδομένων θα αντικατασταθεί από το αντίγραφο της ");
        QTest::newRow("restored") << kAdminPassword << "copy" << false << QList<A>{A::Yes}
                                  << QStringList{confirm, QStringLiteral("Η επαναφορά ολοκληρώθηκε.")} << true;
        QTest::newRow("not confirmed") << kAdminPassword << "copy" << false << QList<A>{A::No} << QStringList{confirm}
                                       << false;
        // A wrong password stops before any file is asked for, so chosen is empty and the password
        // error is the only message.
        QTest::newRow("wrong password") << "λάθος"
                                        << "" << false << QList<A>{}
                                        << QStringList{QStringLiteral("Λανθασμένο password.")} << false;
        // This row adds its later survey with a held mark, so the restore is refused after the
        // confirmation and the refusal lists that survey.
        QTest::newRow("a survey held by a computer")
            << kAdminPassword << "copy" << true << QList<A>{A::Yes}
            << QStringList{confirm, QStringLiteral("Η επαναφορά δεν έγινε, γιατί αυτές οι έρευνες")} << false;
        QTest::newRow("another program's file")
            << kAdminPassword << "foreign" << false << QList<A>{} << QStringList{QStringLiteral("Το αρχείο ")} << false;
        QTest::newRow("the live file itself")
            << kAdminPassword << "live" << false << QList<A>{}
            << QStringList{QStringLiteral("Το αρχείο που επιλέξατε είναι η ίδια η βάση δεδομένων")} << false;
    }

    void restore()
    {
        KIT_FILE_ONLY();
        QFETCH(QString, password);
        QFETCH(QString, chosen);
        QFETCH(bool, lockedElsewhere);
        QFETCH(QList<ui::MessageBox::Answer>, answers);
        QFETCH(QStringList, starts);
        QFETCH(bool, restored);

        kit::TempDatabase db;
        db.setAdminPassword(kAdminPassword);
        const QString kept = db.addSurvey(QStringLiteral("Πριν από το αντίγραφο"));
        db.addQuestion(kept, 1, QStringLiteral("Ερώτηση"));
        db.addAnswer(kept, 1, QStringLiteral("Ναι"), 5);
        QTemporaryDir copies;
        // The copy is made through the store function rather than the screen and is dated a day
        // earlier; its content is what a successful restore must bring back.
        const QString copy =
            store::safekeeping::backupInto(db.path(), copies.path(), QDateTime::currentDateTime().addDays(-1));
        const QString copyContent = contentOf(copy);
        // Work done after the copy, which a restore gives up.
        db.addSurvey(QStringLiteral("Μετά το αντίγραφο"), 2, lockedElsewhere ? 1 : 0);
        // Every answer count is changed, so the live content differs from the copy even in the
        // survey both hold.
        db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS = 9"));
        const QString liveContent = contentOf(db.path());
        QVERIFY(liveContent != copyContent);
        // A valid SQLite file whose SURVEYS table has only a title column, so it opens but lacks
        // the tables and columns of the program's database.
        const QString foreign = copies.filePath(QStringLiteral("other.mdb"));
        {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "CREATE TABLE SURVEYS (TITLE TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
        }

        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        kit::ScriptedMessages scripted(answers);
        bool asked = false;
        // The handler is installed before the press; asked records that the password form
        // appeared, which every row requires.
        answerPasswordDialog(password, &asked);
        if (chosen == QLatin1String("copy"))
            ui::FileDialog::setNextFileName(copy);
        else if (chosen == QLatin1String("foreign"))
            ui::FileDialog::setNextFileName(foreign);
        else if (chosen == QLatin1String("live"))
            ui::FileDialog::setNextFileName(db.path());
        kit::press(menu->Image7);

        QVERIFY(asked);
        // The file dialog is shown only after an accepted password; only the wrong-password row
        // leaves chosen empty, and it expects no request.
        QCOMPARE(ui::FileDialog::requests().size(), chosen.isEmpty() ? 0 : 1);
        QCOMPARE(scripted.texts().size(), starts.size());
        for (int i = 0; i < starts.size(); ++i)
            QVERIFY2(scripted.texts().at(i).startsWith(starts.at(i)), qPrintable(scripted.texts().at(i)));
        // The backups folder is derived from the live file's path; a before-restore file may
        // appear there only when the restore goes through.
        const QString backups = store::safekeeping::automaticFolder(db.path());
        if (restored) {
            // The live file must now hold exactly what the copy held.
            QCOMPARE(contentOf(db.path()), copyContent);
            // What was replaced is kept, and named in the last message.
            const QStringList before = QDir(backups).entryList({QStringLiteral("*-before-restore.mdb")});
            QCOMPARE(before.size(), 1);
            const QString beforePath = QDir(backups).filePath(before.first());
            QCOMPARE(contentOf(beforePath), liveContent);
            QVERIFY(scripted.texts().last().contains(beforePath));
            // The program reads the restored file as its own.
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS")).toInt(), 1);
        } else {
            // Every declined or refused row leaves the live content untouched and writes no
            // before-restore file.
            QCOMPARE(contentOf(db.path()), liveContent);
            QCOMPARE(QDir(backups).entryList({QStringLiteral("*-before-restore.mdb")}), QStringList());
        }
        if (lockedElsewhere)
            QVERIFY(scripted.texts().last().contains(QStringLiteral("\rΜετά το αντίγραφο\r")));
        if (chosen == QLatin1String("foreign"))
            QVERIFY(scripted.texts().first().contains(QStringLiteral("δεν είναι αντίγραφο της βάσης δεδομένων")));
    }

    void onAServerTheEntriesNameTheServersTools()
    {
        // Runs only against the database server. There the two entries ask for no password or
        // file; they show two messages, naming pg_dump with the server path and pg_restore.
        if (!kit::onServer())
            QSKIP("a matter of the database server only");
        kit::TempDatabase db;
        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        kit::ScriptedMessages scripted;
        kit::press(menu->Image6);
        bool asked = false;
        answerPasswordDialog(kAdminPassword, &asked);
        kit::press(menu->Image7);
        kit::ScreenHost::settle();
        QVERIFY(!asked);
        QCOMPARE(ui::FileDialog::requests().size(), 0);
        QCOMPARE(scripted.texts().size(), 2);
        // The server path expected in the first message comes from the global connection string.
        const QString server = store::parseConnectionString(ConnectionString).filePath;
        QVERIFY2(scripted.texts().at(0).contains(QStringLiteral("pg_dump")) && scripted.texts().at(0).contains(server),
                 qPrintable(scripted.texts().at(0)));
        QVERIFY2(scripted.texts().at(1).contains(QStringLiteral("pg_restore")), qPrintable(scripted.texts().at(1)));
    }

    // The start-up on a file whose pages are damaged: its own message,
    // naming the newest copy, which may be put back at once.
    void startupOnADamagedFile_data()
    {
        // withCopy takes an automatic copy before the damage; an empty screen means the start-up
        // must end the program.
        QTest::addColumn<bool>("withCopy");
        QTest::addColumn<QList<ui::MessageBox::Answer>>("answers");
        QTest::addColumn<QString>("screen"); // empty: the program ends
        using A = ui::MessageBox::Answer;
        // Only accepting the offered copy reaches the TForm3 screen.
        QTest::newRow("copy put back") << true << QList<A>{A::Yes} << "TForm3";
        QTest::newRow("copy declined") << true << QList<A>{A::No} << "";
        QTest::newRow("no copy") << false << QList<A>{} << "";
    }

    void startupOnADamagedFile()
    {
        KIT_FILE_ONLY();
        QFETCH(bool, withCopy);
        QFETCH(QList<ui::MessageBox::Answer>, answers);
        QFETCH(QString, screen);

        QTemporaryDir start;
        // The database is copied out while the TempDatabase is in scope, to data.mdb in the folder
        // that later becomes the start-up's working directory.
        const QString live = start.filePath(QStringLiteral("data.mdb"));
        {
            kit::TempDatabase db;
            fillManyPages(db);
            QVERIFY(QFile::copy(db.path(), live));
        }
        const QString good = contentOf(live);
        QString newest;
        if (withCopy) {
            // The copy is dated two days back and its path must not be empty; without a copy,
            // newest stays empty and the expected message is built from it as it stands.
            newest = store::safekeeping::takeAutomaticCopy(live, QDateTime::currentDateTime().addDays(-2));
            QVERIFY(!newest.isEmpty());
        }
        // Garbage over a page in the middle of the answers, as dd would write.
        QVERIFY(damageMiddlePage(live));
        // The damaged bytes are kept: a declined start must leave the file exactly like this, and
        // a restore must keep these bytes as a -damaged file.
        const QByteArray damaged = bytesOf(live);

        QDir::setCurrent(start.path());
        kit::ScriptedMessages scripted(answers);
        // The setup dialog is scripted to the single-computer choice, so the start-up uses the
        // local data.mdb.
        TForm4::setNextChoice(TForm4::SingleComputer);
        kit::Startup startup;

        QVERIFY(!scripted.texts().isEmpty());
        QCOMPARE(scripted.texts().first(), safekeeping::damagedMessage(newest));
        // Declining, or having no copy, ends the program after the one message and leaves the
        // file's bytes as they were.
        if (screen.isEmpty()) {
            QVERIFY(app::terminationRequested());
            QCOMPARE(scripted.texts().size(), 1);
            QCOMPARE(bytesOf(live), damaged);
            return;
        }
        QVERIFY(!app::terminationRequested());
        QCOMPARE(startup.openScreens(), QStringList{screen});
        QCOMPARE(contentOf(live), good);
        // The restored file must also pass the store's quick check.
        QVERIFY(store::safekeeping::quickCheck(live));
        // The damaged bytes are kept, and the message says where.
        const QString backups = store::safekeeping::automaticFolder(live);
        const QStringList kept = QDir(backups).entryList({QStringLiteral("*-damaged.mdb")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(QDir(backups).filePath(kept.first())), damaged);
        // Two messages are expected: the damage notice, then one naming where the damaged file was
        // kept.
        QCOMPARE(scripted.texts().size(), 2);
        QVERIFY2(scripted.texts().at(1).contains(QDir(backups).filePath(kept.first())),
                 qPrintable(scripted.texts().at(1)));
    }

    // A shared file is read whole by its check: each computer checks it at
    // its first start of the day, not at every start.
    void sharedFileCheckedOnceADay()
    {
        KIT_FILE_ONLY();
        QTemporaryDir start;
        kit::TempDatabase shared;
        fillManyPages(shared);
        QDir::setCurrent(start.path());
        // Each start picks the network choice and the shared file; the start-up is returned in a
        // unique_ptr, so it is destroyed at the end of its block, before the next start.
        const auto startOnce = [&] {
            TForm4::setNextChoice(TForm4::Network);
            ui::FileDialog::setNextFileName(shared.path());
            return std::make_unique<kit::Startup>();
        };
        // A clean network start shows only this hint, so damage shows up as a second message.
        const QString hint = QStringLiteral(
            "Στo επόμενο παράθυρο να δείξετε τη διαδρομή δικτύου στην οποία βρίσκεται η βάση δεδομένων data.mdb");

        {
            kit::ScriptedMessages scripted;
            const auto startup = startOnce();
            QCOMPARE(scripted.texts(), QStringList{hint});
            QCOMPARE(startup->openScreens(), QStringList{QStringLiteral("TForm3")});
        }
        // Damage where the start-up itself reads nothing.
        QVERIFY(damageMiddlePage(shared.path()));
        {
            // A second start on the same day reads nothing of the damaged page, and the stored
            // check day is still today, so only the hint appears.
            kit::ScriptedMessages scripted;
            const auto startup = startOnce();
            QCOMPARE(scripted.texts(), QStringList{hint});
        }
        // The next day's first start finds it.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Darnholt"), QStringLiteral("Polvena"))
            .setValue(QStringLiteral("check/sharedDay"), QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        {
            kit::ScriptedMessages scripted;
            const auto startup = startOnce();
            // With the stored check day moved one day back, the start reads the whole file, shows
            // the damage message built with no copy path, and asks the program to end.
            QCOMPARE(scripted.texts().size(), 2);
            QCOMPARE(scripted.texts().at(1), safekeeping::damagedMessage(QString()));
            QVERIFY(app::terminationRequested());
        }
    }

    // The start-up takes the day's copy silently; a backups folder it may
    // not write gets a warning, and the program goes on.
    void startupTakesTheDaysCopy_data()
    {
        // writable chooses whether the backups folder can be written by the start-up.
        QTest::addColumn<bool>("writable");
        QTest::newRow("backups folder writable") << true;
        QTest::newRow("backups folder read-only") << false;
    }

    void startupTakesTheDaysCopy()
    {
        KIT_FILE_ONLY();
        QFETCH(bool, writable);
        QTemporaryDir start;
        const QString live = start.filePath(QStringLiteral("data.mdb"));
        {
            kit::TempDatabase db;
            db.setAdminPassword(kAdminPassword);
            QVERIFY(QFile::copy(db.path(), live));
        }
        // The folder path is worked out before it exists; the read-only row creates it, or links
        // it, itself.
        const QString backups = store::safekeeping::automaticFolder(live);
        kit::SmallDisk disk;
        if (!writable) {
            if (::geteuid() == 0) {
                // Root writes anywhere but on a read-only file system.
                if (!disk.mounted())
                    QSKIP(qPrintable(disk.why()));
                QVERIFY(disk.makeReadOnly());
                // A symbolic link puts the read-only disk at the backups folder's path.
                QVERIFY(QFile::link(disk.path(), backups));
            } else {
                // Without root, the folder gets only the owner's read and enter rights, so
                // creating a copy in it fails.
                QVERIFY(QDir().mkdir(backups));
                QVERIFY(QFile::setPermissions(backups, QFile::ReadOwner | QFile::ExeOwner));
            }
        }

        QDir::setCurrent(start.path());
        kit::ScriptedMessages scripted;
        TForm4::setNextChoice(TForm4::SingleComputer);
        kit::Startup startup;

        QVERIFY(!app::terminationRequested());
        QCOMPARE(startup.openScreens(), QStringList{QStringLiteral("TForm3")});
        if (writable) {
            QCOMPARE(scripted.texts(), QStringList());
            const QStringList copies = copiesIn(backups);
            QCOMPARE(copies.size(), 1);
            // The start-up's own copy ends in -auto.mdb and must hold the same content as the live
            // file.
            QVERIFY(copies.first().endsWith(QStringLiteral("-auto.mdb")));
            QCOMPARE(contentOf(QDir(backups).filePath(copies.first())), contentOf(live));
        } else {
            QCOMPARE(scripted.texts().size(), 1);
            QVERIFY2(scripted.texts().first().contains(QStringLiteral("ημερήσιου αντιγράφου ασφαλείας")) &&
                         scripted.texts().first().contains(QStringLiteral("δεν επιτρέπει εγγραφή")),
                     qPrintable(scripted.texts().first()));
            // The owner's write right is given back so the temporary folder can be removed
            // afterwards.
            QFile::setPermissions(backups, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // A shared folder whose locks let a second computer in is not used.
    void startupRefusesAShareThatCannotLock()
    {
        KIT_FILE_ONLY();
        QTemporaryDir start;
        kit::TempDatabase shared;
        shared.setAdminPassword(kAdminPassword);
        const QByteArray before = bytesOf(shared.path());
        // The unix-none SQLite VFS takes no locks, so the lock test sees a share whose locks do
        // not keep a second user out.
        safekeeping::setLockTestVfs("unix-none");

        QDir::setCurrent(start.path());
        // No answers the retry question, so the start-up ends instead of testing again.
        kit::ScriptedMessages scripted({ui::MessageBox::No});
        TForm4::setNextChoice(TForm4::Network);
        ui::FileDialog::setNextFileName(shared.path());
        kit::Startup startup;

        QVERIFY(app::terminationRequested());
        QCOMPARE(scripted.texts().size(), 2);
        // The second message is the unsafe-share text followed by the retry question after two
        // carriage returns; no screen opens and the shared file's bytes stay as they were.
        QCOMPARE(scripted.texts().at(1), safekeeping::unsafeShareMessage() + QStringLiteral("\r\rΝέα δοκιμή;"));
        QCOMPARE(startup.openScreens(), QStringList());
        QCOMPARE(bytesOf(shared.path()), before);
    }
};

// QTEST_MAIN supplies main, which creates the application and runs each private slot in turn; the
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSafekeepingScreens)
#include "tst_safekeeping_screens.moc"

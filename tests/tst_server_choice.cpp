// Working on a database server: the connection dialog, what it keeps for the
// next start, the address it builds, and the start-up through the real main
// window and splash when the server is chosen.

#include "test_kit.h"

#include "app/location_dialog.h"
#include "app/main_window.h"
#include "app/server_dialog.h"
#include "app/splash_screen.h"
#include "app/termination.h"
#include "store/globals.h"
#include "store/schema.h"
#include "ui/failure.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using Entries = TFormServer::Entries;

// Registering Entries as a meta-type lets buildsTheAddress_data use it as a QTest column and
// buildsTheAddress read it back with QFETCH.
Q_DECLARE_METATYPE(Entries)

// How QCOMPARE shows entries that differ.
char* toString(const Entries& e)
{
    // QTest frees the returned string with delete[], so it must be a qstrdup copy. The fields
    // appear in the order server, port, database, user, password, separated by " | ", and the
    // password is shown as well.
    return qstrdup(QStringLiteral("{%1 | %2 | %3 | %4 | %5}")
                       .arg(e.server, e.port, e.database, e.user, e.password)
                       .toUtf8()
                       .constData());
}

namespace
{

// The cases compare the dialog's messages word for word, including the \r breaks, so any change to
// the program's wording has to be made here too.
const QString kUnreachable = QStringLiteral("Δεν είναι δυνατή η σύνδεση με τον διακομιστή της βάσης δεδομένων.\r"
                                            "Ελέγξτε το όνομα του διακομιστή, τη θύρα και τη σύνδεση με το δίκτυο.");
const QString kDenied = QStringLiteral("Λανθασμένο όνομα χρήστη ή κωδικός για τον διακομιστή της βάσης δεδομένων.");
const QString kMissing = QStringLiteral("Δεν υπάρχει βάση δεδομένων με αυτό το όνομα στον διακομιστή.");
const QString kNotOurs =
    QStringLiteral("Η βάση δεδομένων στον διακομιστή δεν είναι βάση δεδομένων αυτού του λογισμικού.");
// Added to a failure message when another try is offered. For example, one dead-server attempt
// expects exactly kUnreachable + kAgain as the text shown.
const QString kAgain = QStringLiteral("\r\rΝέα δοκιμή;");
// Expected when the port is outside 1–65535 or is not plain digits; see the port rows of
// checksItsEntries_data.
const QString kBadPort = QStringLiteral("Η θύρα πρέπει να είναι ακέραιος αριθμός από 1 έως 65535.");
const QString kNoServer = QStringLiteral("Δεν έχεις συμπληρώσει τον διακομιστή.");
// Expected for a non-empty server with a space or a colon-port in it, unless it is a folder
// starting with /.
const QString kBadServer =
    QStringLiteral("Ο διακομιστής πρέπει να είναι όνομα υπολογιστή, διεύθυνση IP ή φάκελος που αρχίζει με /.");
const QString kNoDatabase = QStringLiteral("Δεν έχεις συμπληρώσει τη βάση δεδομένων.");

// Where the dialog keeps its entries, as the program opens them.
QString settingsFile()
{
    // Opens settings with the program's own format, scope and names, and keeps only the file name.
    // After initTestCase redirects the UserScope path, that name lies inside m_settings.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Darnholt"),
                     QStringLiteral("Polvena"))
        .fileName();
}

} // namespace

// Drives the server dialog, the address it builds, its failure messages and whole start-ups, with
// modal dialogs and message boxes answered by script.
class TestServerChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A temporary folder that could not be made would leave the settings redirect pointing
        // nowhere.
        QVERIFY(m_settings.isValid());
        // Every later QSettings of this scope and format, the program's included, resolves under
        // the temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Guards init, which deletes settingsFile(): if the redirect did not reach that file, the
        // case stops here.
        QVERIFY(settingsFile().startsWith(m_settings.path()));
        // An end requested by the program does nothing to the test process; the cases read
        // app::terminationRequested() instead.
        app::setTerminationHandler([] {});
        // The start-up gets a fixed 1024×768 size in place of the machine's screen.
        app::setDisplay({[] { return QSize(1024, 768); }, [](int, int) { return false; }, [](int, int) {}});
    }

    // Every case starts from nothing kept and nothing scripted.
    void init()
    {
        // With the file gone, the first dialog shows the defaults checked at 128 and 375, and
        // checksItsEntries can tell from the file's existence whether anything was kept.
        QFile::remove(settingsFile());
        app::resetTerminationRequested();
        TForm4::clearScript();
        TFormServer::clearScript();
        // Start-up cases read NetworkMode and ConnectionString afterwards, so values left by an
        // earlier case must not leak in.
        NetworkMode = 0;
        AdminState = 0;
        ConnectionString.clear();
    }

    // The start folders of the cases go away with them; the test server is
    // started from whatever folder is current.
    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

    void cleanupTestCase()
    {
        app::setTerminationHandler(nullptr);
        app::resetDisplay();
        // Leaves the current folder out of the removed temporary start folders.
        QDir::setCurrent(QDir::tempPath());
    }

    // Typed in the real dialog, kept for the next start, all but the
    // password.
    void remembersTheServerButNeverThePassword()
    {
        // The marker "Pw-7319" inside the password is what the file checks below search for.
        const QString password = QStringLiteral("Pw-7319-κλειδί");
        Entries first;
        // The lambda runs once the dialog is shown modally inside TFormServer::ask, so the checks
        // happen while ask is still blocked.
        kit::whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFormServer*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("TFormServer"));
            QCOMPARE(dialog->EditPassword->echoMode(), QLineEdit::Password);
            // Nothing kept yet: the usual port, and the names the set-up
            // instructions give.
            first = dialog->entries();
            // When nothing is kept, the cursor starts at the server field.
            QCOMPARE(dialog->focusWidget(), dialog->EditServer);
            // The defaults would otherwise stay in front of the typed text; the database field is
            // left at its default "polvena".
            dialog->EditPort->clear();
            dialog->EditUser->clear();
            // The surrounding spaces are trimmed in the accepted entries at 130, and a Greek host
            // name is kept as typed.
            kit::typeText(dialog->EditServer, QStringLiteral(" βάση.example.gr "));
            kit::typeText(dialog->EditPort, QStringLiteral("5433"));
            kit::typeText(dialog->EditUser, QStringLiteral("Γιώργος"));
            kit::typeText(dialog->EditPassword, password);
            // Return in the password field accepts the dialog, just as OK would.
            QTest::keyClick(dialog->EditPassword, Qt::Key_Return);
        });
        // Holds the entries on acceptance and is empty on cancel, as 141 shows.
        const std::optional<Entries> accepted = TFormServer::ask(nullptr);
        QCOMPARE(first, (Entries{"", "5432", "polvena", "polvena", ""}));
        QVERIFY(accepted);
        QCOMPARE(*accepted, (Entries{"βάση.example.gr", "5433", "polvena", "Γιώργος", password}));

        // The next start offers it again, without the password.
        Entries second;
        kit::whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFormServer*>(modal);
            QVERIFY(dialog);
            second = dialog->entries();
            // With the other fields kept, the cursor goes straight to the password.
            QCOMPARE(dialog->focusWidget(), dialog->EditPassword);
            // Cancelling leaves the kept entries alone; the file is checked afterwards and still
            // holds them.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!TFormServer::ask(nullptr));
        QCOMPARE(second, (Entries{"βάση.example.gr", "5433", "polvena", "Γιώργος", ""}));

        // Whatever is in the file, the password is not.
        QSettings kept(settingsFile(), QSettings::NativeFormat);
        QStringList keys = kept.allKeys();
        keys.sort();
        // Exactly four keys are kept, none of them for the password.
        QCOMPARE(keys, (QStringList{"server/database", "server/host", "server/port", "server/user"}));
        // Besides the key names, both the values and the raw bytes are searched for the marker.
        for (const QString& key : keys)
            QVERIFY2(!kept.value(key).toString().contains(QLatin1String("Pw-7319")), qPrintable(key));
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Pw-7319"));
    }

    // Each row types a server, port and database and presses OK. An empty message means accepted;
    // wrong is the objectName of the field that gets the cursor back.
    void checksItsEntries_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("wrong");   // the field the cursor goes back to
        QTest::newRow("host name") << "db.example.gr"
                                   << "5432"
                                   << "polvena"
                                   << ""
                                   << "";
        // Ports 1 and 65535 are the edges of the accepted range; 0 and 65536 just outside it are
        // refused below.
        QTest::newRow("IPv4 address, port 1") << "192.168.1.10"
                                              << "1"
                                              << "polvena"
                                              << ""
                                              << "";
        // Colons are accepted in an IPv6 address even though "db:5432" is refused as a server.
        QTest::newRow("IPv6 address, port 65535") << "fe80::1"
                                                  << "65535"
                                                  << "polvena"
                                                  << ""
                                                  << "";
        // A server starting with / is a socket folder, so a space in it is allowed, unlike in a
        // host name.
        QTest::newRow("socket folder with a space") << "/run/my postgres"
                                                    << "5432"
                                                    << "polvena"
                                                    << ""
                                                    << "";
        QTest::newRow("port 0") << "db"
                                << "0"
                                << "polvena" << kBadPort << "EditPort";
        QTest::newRow("port 65536") << "db"
                                    << "65536"
                                    << "polvena" << kBadPort << "EditPort";
        QTest::newRow("port -1") << "db"
                                 << "-1"
                                 << "polvena" << kBadPort << "EditPort";
        QTest::newRow("port 54.3") << "db"
                                   << "54.3"
                                   << "polvena" << kBadPort << "EditPort";
        QTest::newRow("port in letters") << "db"
                                         << "abc"
                                         << "polvena" << kBadPort << "EditPort";
        // A port of only a space counts as empty and gets the port message, not a message of its
        // own.
        QTest::newRow("port empty") << "db"
                                    << " "
                                    << "polvena" << kBadPort << "EditPort";
        QTest::newRow("port with a sign") << "db"
                                          << "+5432"
                                          << "polvena" << kBadPort << "EditPort";
        // Only ASCII digits make a port, even where Qt could read other digits as a number.
        QTest::newRow("Arabic-Indic digits are not a port") << "db"
                                                            << "٥٤٣٢"
                                                            << "polvena" << kBadPort << "EditPort";
        // A server of only spaces is treated as none.
        QTest::newRow("no server") << "  "
                                   << "5432"
                                   << "polvena" << kNoServer << "EditServer";
        QTest::newRow("a host name with a space") << "my host"
                                                  << "5432"
                                                  << "polvena" << kBadServer << "EditServer";
        QTest::newRow("a port typed into the server") << "db:5432"
                                                      << "5432"
                                                      << "polvena" << kBadServer << "EditServer";
        QTest::newRow("no database") << "db"
                                     << "5432"
                                     << "" << kNoDatabase << "EditDatabase";
    }

    // A wrong entry is named and the dialog stays open with it, keeping
    // nothing.
    void checksItsEntries()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, database);
        QFETCH(QString, message);
        QFETCH(QString, wrong);
        kit::ScriptedMessages scripted;
        // Built directly rather than through ask, so result(), visibility and focus can be read
        // after the click.
        TFormServer dialog;
        dialog.show();
        dialog.EditServer->setText(server);
        dialog.EditPort->setText(port);
        dialog.EditDatabase->setText(database);
        // Any message box is answered by the ScriptedMessages on the stack and recorded there.
        dialog.ButtonOK->click();
        if (message.isEmpty()) {
            QCOMPARE(scripted.texts(), QStringList());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            // The port text stays as typed in both branches, for example "54.3" after the refusal.
            QCOMPARE(dialog.EditPort->text(), port);
            // Acceptance writes the settings file, which init removed.
            QVERIFY(QFile::exists(settingsFile()));
        } else {
            QCOMPARE(scripted.texts(), QStringList{message});
            QCOMPARE(scripted.shown().at(0).kind, ui::MessageBox::Error);
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), wrong);
            QCOMPARE(dialog.EditPort->text(), port);
            // A refused entry writes nothing.
            QVERIFY(!QFile::exists(settingsFile()));
        }
    }

    // Each row gives entries, the exact URI expected from TFormServer::uri, and the host as it
    // reads back from that URI.
    void buildsTheAddress_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("host"); // as libpq reads it back
        // Every row expects connect_timeout=10 at the end, and none carries the password.
        QTest::newRow("host name") << Entries{"db.example.gr", "5432", "polvena", "polvena", "secret"}
                                   << "postgresql://db.example.gr:5432/polvena?user=polvena&connect_timeout=10"
                                   << "db.example.gr";
        // An empty user leaves the user parameter out entirely.
        QTest::newRow("IPv4 address, no user") << Entries{"192.168.1.10", "6543", "polvena", "", "secret"}
                                               << "postgresql://192.168.1.10:6543/polvena?connect_timeout=10"
                                               << "192.168.1.10";
        // An IPv6 host is put in brackets so its colons aren't read as a port.
        QTest::newRow("IPv6 address") << Entries{"fe80::1", "5432", "polvena", "polvena", ""}
                                      << "postgresql://[fe80::1]:5432/polvena?user=polvena&connect_timeout=10"
                                      << "fe80::1";
        // A socket folder can't go in the authority, so host and port move into the query with the
        // folder percent-encoded: space → %20, & → %26, = → %3D, / → %2F.
        QTest::newRow("socket folder")
            << Entries{"/tmp/my sockets&x=1", "5433", "polvena", "polvena", "secret"}
            << "postgresql:///polvena?host=%2Ftmp%2Fmy%20sockets%26x%3D1&port=5433&user=polvena&connect_timeout=10"
            << "/tmp/my sockets&x=1";
        // Names with the URI's own signs and Greek letters reach the server
        // as typed: %41 stays three characters, & and ? split nothing.
        QTest::newRow("Greek names and URI signs")
            << Entries{"db", "5432", "έρευνες/2024?a%41", "Γιώργος&password=x", "secret"}
            << "postgresql://db:5432/%CE%AD%CF%81%CE%B5%CF%85%CE%BD%CE%B5%CF%82/2024%3Fa%2541"
               "?user=%CE%93%CE%B9%CF%8E%CF%81%CE%B3%CE%BF%CF%82%26password%3Dx&connect_timeout=10"
            << "db";
    }

    void buildsTheAddress()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, uri);
        QFETCH(QString, host);
        const QString built = TFormServer::uri(entries);
        QCOMPARE(built, uri);
        // Decoded as libpq decodes it: %XX only.
        const QUrl url(built, QUrl::StrictMode);
        QVERIFY(url.isValid());
        const QUrlQuery query(url);
        // A socket-folder URI has an empty authority host, so the host is read from the query
        // instead.
        QCOMPARE(url.host().isEmpty() ? query.queryItemValue("host", QUrl::FullyDecoded) : url.host(), host);
        QCOMPARE(url.path(QUrl::FullyDecoded), QLatin1Char('/') + entries.database);
        QCOMPARE(query.queryItemValue("user", QUrl::FullyDecoded), entries.user);
        QVERIFY(!query.hasQueryItem("password"));
        // An empty password is skipped, since every string contains the empty string.
        QVERIFY(entries.password.isEmpty() || !built.contains(entries.password));
        // Wrapping the URI as a server connection string and parsing it back must give the same
        // URI as filePath.
        QCOMPARE(store::parseConnectionString(store::serverConnectionString(built)).filePath, built);
    }

    // Each DbError kind is mapped to the message expected from TFormServer::failureMessage.
    void namesWhyTheServerFailed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreachable") << int(store::DbError::Unreachable) << kUnreachable;
        QTest::newRow("user or password refused") << int(store::DbError::Denied) << kDenied;
        QTest::newRow("no such database") << int(store::DbError::Missing) << kMissing;
        QTest::newRow("not ours") << int(store::DbError::NotOurs) << kNotOurs;
        QTest::newRow("newer") << int(store::DbError::Newer)
                               << QStringLiteral("Η βάση δεδομένων στον διακομιστή έχει δημιουργηθεί από νεότερη "
                                                 "έκδοση του λογισμικού και δεν μπορεί να χρησιμοποιηθεί από αυτή "
                                                 "την έκδοση.");
        // Busy shares ui::busyMessage() rather than having a text of its own.
        QTest::newRow("busy") << int(store::DbError::Busy) << ui::busyMessage();
        // Anything else is the server's own business: its text helps whoever
        // set it up.
        QTest::newRow("other") << int(store::DbError::Other)
                               << QStringLiteral("Παρουσιάστηκε σφάλμα με τη βάση δεδομένων.\r\r"
                                                 "FATAL:  sorry, too many clients already");
    }

    void namesWhyTheServerFailed()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Every row uses the same server text, so the rows other than "other" also prove that text
        // is left out.
        const store::DbError error(QStringLiteral("FATAL:  sorry, too many clients already"),
                                   store::DbError::Kind(kind));
        QCOMPARE(TFormServer::failureMessage(error), message);
    }

    // answers are given in order to the "try again?" boxes; attempts is how many entries are
    // queued; cancelAtLast adds a cancelled dialog and a second location choice.
    void unreachableServerOffersAnotherTry_data()
    {
        QTest::addColumn<QList<ui::MessageBox::Answer>>("answers");
        QTest::addColumn<int>("attempts"); // times OK is pressed on a dead server
        QTest::addColumn<bool>("cancelAtLast");
        QTest::addColumn<QString>("screen"); // empty: the program ends
        using A = ui::MessageBox::Answer;
        QTest::newRow("no: the program ends") << QList<A>{A::No} << 1 << false << "";
        QTest::newRow("yes, the same again, no") << QList<A>{A::Yes, A::No} << 2 << false << "";
        // Cancel goes back to where the database is; this computer alone
        // then works as ever.
        QTest::newRow("yes, cancel, this computer only") << QList<A>{A::Yes} << 1 << true << "TForm19";
    }

    // A socket folder where nothing listens: no server is needed to be out
    // of reach of one.
    void unreachableServerOffersAnotherTry()
    {
        QFETCH(QList<ui::MessageBox::Answer>, answers);
        QFETCH(int, attempts);
        QFETCH(bool, cancelAtLast);
        QFETCH(QString, screen);

        // A data.mdb of this computer, for the way back to it.
        QTemporaryDir start;
        QString error;
        // Made for every row, though only the cancel row opens it.
        QVERIFY2(store::createDatabase(start.filePath(QStringLiteral("data.mdb")), &error), qPrintable(error));
        QDir::setCurrent(start.path());
        // An empty folder used as a socket folder, where no server listens.
        QTemporaryDir nowhere;
        const Entries typed{nowhere.path(), "5432", "polvena", "polvena", "Pw-5521"};

        kit::ScriptedMessages scripted(answers);
        // Choices are queued in the order they are asked: Server first, then SingleComputer once
        // the server dialog is cancelled.
        TForm4::setNextChoice(TForm4::Server);
        if (cancelAtLast)
            TForm4::setNextChoice(TForm4::SingleComputer);
        // One set of entries per OK press, with the cancel queued after them.
        for (int i = 0; i < attempts; ++i)
            TFormServer::setNextEntries(typed);
        if (cancelAtLast)
            TFormServer::setNextCancel();

        // Constructing kit::Startup runs the whole start-up, so all scripting must be queued
        // before this line.
        kit::Startup startup;

        // For example, in the cancel row TForm4 is asked twice, and TFormServer is asked 1 + 1 = 2
        // times.
        QCOMPARE(TForm4::timesAsked(), cancelAtLast ? 2 : 1);
        QCOMPARE(TFormServer::timesAsked(), attempts + (cancelAtLast ? 1 : 0));
        // Another try offers what was typed, password and all.
        const QList<Entries> offered = TFormServer::offered();
        // The first offer shows the defaults, since init removed the kept file.
        QCOMPARE(offered.at(0), (Entries{"", "5432", "polvena", "polvena", ""}));
        // Within one run a retry keeps the typed password, even though it is never written to
        // disk.
        for (int i = 1; i < offered.size(); ++i)
            QCOMPARE(offered.at(i), typed);

        QStringList expected;
        // One identical message per attempt, for example two for the Yes, No row.
        for (int i = 0; i < attempts; ++i)
            expected << kUnreachable + kAgain;
        QCOMPARE(scripted.texts(), expected);
        // No override cursor may be left set after the failed attempts.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        for (const QString& text : scripted.texts())
            QVERIFY(!text.contains(QLatin1String("Pw-5521")));

        if (screen.isEmpty()) {
            QVERIFY(app::terminationRequested());
            QCOMPARE(startup.openScreens(), QStringList());
            // After No, the server mode and the typed server's connection string remain set even
            // though the program ends.
            QCOMPARE(int(NetworkMode), 2);
            QCOMPARE(ConnectionString, store::serverConnectionString(TFormServer::uri(typed)));
            QVERIFY(!ConnectionString.contains(QLatin1String("Pw-5521")));
        } else {
            QVERIFY(!app::terminationRequested());
            QCOMPARE(startup.openScreens(), QStringList{screen});
            QCOMPARE(int(NetworkMode), 0);
            // Cancel returns to a local connection on the start folder, with the same second
            // argument the program passes.
            QCOMPARE(ConnectionString, store::localConnectionString(start.path(), "rk407tqm"));
        }
    }

    // Against a running server: kit::testServerUri() names a fresh empty
    // database on the test server, or nothing when none can be had.
    void withARunningServer_data()
    {
        // fault selects what is spoiled: empty spoils nothing, "empty" leaves the fresh database
        // without this program's tables, "user" uses an unknown login, and "database" names one
        // that isn't there.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // empty: the program goes on
        QTest::newRow("a database of this program") << ""
                                                    << "";
        QTest::newRow("an empty database") << "empty" << kNotOurs;
        QTest::newRow("an unknown user") << "user" << kDenied;
        QTest::newRow("no such database") << "database" << kMissing;
    }

    void withARunningServer()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // The test server's URI, or empty when none can be had.
        const QString server = kit::testServerUri();
        if (server.isEmpty())
            QSKIP("no database server can be had here");
        const QUrl url(server);
        const QUrlQuery query(url);
        Entries typed;
        // The URI is split back into dialog entries: the host comes from the query for a socket
        // folder, the port defaults to 5432, and the database is the path without its leading /.
        typed.server = query.hasQueryItem("host") ? query.queryItemValue("host", QUrl::FullyDecoded) : url.host();
        typed.port = query.hasQueryItem("port") ? query.queryItemValue("port") : QString::number(url.port(5432));
        typed.database = url.path(QUrl::FullyDecoded).mid(1);
        typed.user = query.hasQueryItem("user") ? query.queryItemValue("user", QUrl::FullyDecoded) : url.userName();
        typed.password = query.hasQueryItem("password") ? query.queryItemValue("password", QUrl::FullyDecoded)
                                                        : url.password(QUrl::FullyDecoded);
        if (fault.isEmpty()) {
            QString error;
            // Only the good row turns the fresh database into one of this program's.
            QVERIFY2(store::createDatabase(server, &error), qPrintable(error));
        } else if (fault == QLatin1String("user")) {
            typed.user = QStringLiteral("nobody_polvena_knows");
            typed.password = QStringLiteral("Pw-0457");
        } else if (fault == QLatin1String("database")) {
            typed.database += QStringLiteral("_not_there");
        }

        QTemporaryDir start;
        QDir::setCurrent(start.path());
        // Another try after a refusal asks for the password anew.
        kit::ScriptedMessages scripted({ui::MessageBox::Yes, ui::MessageBox::No});
        TForm4::setNextChoice(TForm4::Server);
        // Two entries are queued, one for the first attempt and one for the retry after Yes.
        TFormServer::setNextEntries(typed);
        TFormServer::setNextEntries(typed);
        kit::Startup startup;

        // A good database opens TForm19 in server mode with no message shown.
        if (message.isEmpty()) {
            QCOMPARE(scripted.texts(), QStringList());
            QCOMPARE(startup.openScreens(), QStringList{"TForm19"});
            QCOMPARE(int(NetworkMode), 2);
            QVERIFY(!app::terminationRequested());
            return;
        }
        QCOMPARE(scripted.texts(), (QStringList{message + kAgain, message + kAgain}));
        QVERIFY(app::terminationRequested());
        QCOMPARE(TFormServer::offered().size(), 2);
        // After a refused login the retry offers everything but the password; the other faults
        // keep it.
        Entries again = typed;
        if (fault == QLatin1String("user"))
            again.password.clear();
        QCOMPARE(TFormServer::offered().at(1), again);
    }

private:
    // Holds the redirected settings for the whole run and is removed with the test object.
    QTemporaryDir m_settings;
};

// QTEST_MAIN creates the application object and runs every private slot above as a case, with init
// and cleanup around each one.
QTEST_MAIN(TestServerChoice)
#include "tst_server_choice.moc"

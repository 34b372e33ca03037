/*
 * Asks for a PostgreSQL server's address, port, database, user and password, and turns the answers
 * into a libpq connection URI. The constructor fills the fields from the user's settings.
 * ButtonOKClick checks them with checkEntries, normalises the port, saves all but the password and
 * accepts. ask() shows the dialog and returns the entries, or nothing when it is cancelled. The
 * static uri() and failureMessage() need no dialog. A file-wide Script lets tests queue answers
 * that ask() presses in place of a user; it also records how often the dialog was offered and with
 * which entries.
 */
#include "app/server_dialog.h"

#include "store/connection.h"
#include "store/text.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/settings.h"
#include "ui/widgets.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QUrl>

namespace
{
// PostgreSQL's usual port, used when the settings hold none.
constexpr int kDefaultPort = 5432;
// A server that has not answered by then is taken as unreachable, rather
// than leaving the user before a frozen window for minutes.
constexpr int kConnectTimeoutSeconds = 10;

// One queued test answer: press Ά&κυρο when cancel is set, otherwise type entries and press OK.
struct Answer {
    bool cancel = false;
    TFormServer::Entries entries;
};

// Shared by every ask() in the process until clearScript resets all three members. answers is
// consumed from the front; offered and asked only grow.
struct Script {
    QList<Answer> answers;
    QList<TFormServer::Entries> offered;
    int asked = 0;
};

Script& script()
{
    static Script instance;
    return instance;
}

// The four settings keys used by the constructor and remember(). The password has no key.
const QString kServerKey = QStringLiteral("server/host");
const QString kPortKey = QStringLiteral("server/port");
const QString kDatabaseKey = QStringLiteral("server/database");
const QString kUserKey = QStringLiteral("server/user");

// A whole number 1-65535 written in digits only, or 0.
int portNumber(const QString& text)
{
    // Rejects signs, spaces, blanks and more than five digits before converting, so toInt cannot
    // overflow. "08080" gives 8080, "99999" gives 0, "+80" gives 0 and "" gives 0.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return 0;
    const int port = text.toInt();
    return port <= 65535 ? port : 0;
}

// Any text starting with a slash is taken as a socket folder and skips host validation in
// checkEntries.
bool isSocketFolder(const QString& server) { return server.startsWith(QLatin1Char('/')); }

// The host part of the address, or an empty URL when the text is no host
// name or IP address.
QUrl hostUrl(const QString& server)
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    QString host = server;
    // An IPv6 address may be typed as it is written in addresses.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // For example, "[::1]" is set as "::1" and is accepted. "db host" contains a space, so QUrl
    // empties the host and the result is invalid.
    url.setHost(host, QUrl::DecodedMode);
    // QUrl drops a host it cannot use (spaces, a port typed into it...).
    return url.host().isEmpty() ? QUrl() : url;
}

// Parent, name, geometry and character limit in one call; the limit itself is applied by
// ui::limitCharacters.
QLineEdit* newEdit(QWidget* parent, const QString& objectName, const QRect& geometry, int characters)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setGeometry(geometry);
    ui::limitCharacters(edit, characters);
    return edit;
}

} // namespace

// Compares all five fields, password included, so offered() entries can be checked whole.
bool TFormServer::Entries::operator==(const Entries& other) const
{
    return server == other.server && port == other.port && database == other.database && user == other.user &&
           password == other.password;
}

TFormServer::TFormServer(QWidget* parent) : QDialog(parent, ui::kDialogFlags)
{
    ui::setupWindow(this, QStringLiteral("TFormServer"), tr("Σύνδεση με διακομιστή"), QSize(336, 204), look::kSkyBlue);

    Label1 = ui::newLabel(this, QStringLiteral("Label1"), tr("Διακομιστής:"), QRect(12, 19, 110, 16));
    Label2 = ui::newLabel(this, QStringLiteral("Label2"), tr("Θύρα:"), QRect(12, 47, 110, 16));
    Label3 = ui::newLabel(this, QStringLiteral("Label3"), tr("Βάση δεδομένων:"), QRect(12, 75, 110, 16));
    Label4 = ui::newLabel(this, QStringLiteral("Label4"), tr("Χρήστης:"), QRect(12, 103, 110, 16));
    Label5 = ui::newLabel(this, QStringLiteral("Label5"), tr("Κωδικός:"), QRect(12, 131, 110, 16));
    // A host name is at most 253 characters; PostgreSQL cuts names at 63 bytes.
    EditServer = newEdit(this, QStringLiteral("EditServer"), QRect(124, 16, 200, 21), 253);
    EditServer->setToolTip(tr("Όνομα ή διεύθυνση IP του διακομιστή, ή φάκελος της υποδοχής του (αρχίζει με /)"));
    EditPort = newEdit(this, QStringLiteral("EditPort"), QRect(124, 44, 60, 21), 5);
    EditDatabase = newEdit(this, QStringLiteral("EditDatabase"), QRect(124, 72, 200, 21), 63);
    EditUser = newEdit(this, QStringLiteral("EditUser"), QRect(124, 100, 200, 21), 63);
    EditPassword = newEdit(this, QStringLiteral("EditPassword"), QRect(124, 128, 200, 21), 255);
    ui::maskPassword(EditPassword);
    EditPassword->setToolTip(tr("Κενό: ο κωδικός λαμβάνεται από το αρχείο ~/.pgpass"));

    ButtonOK = new QPushButton(tr("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(124, 166, 95, 27);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(tr("Ά&κυρο"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(229, 166, 95, 27);
    ButtonCancel->setAutoDefault(false);
    // Esc and the close box reject the dialog, as Ά&κυρο does.
    ui::setTabOrder({EditServer, EditPort, EditDatabase, EditUser, EditPassword, ButtonOK, ButtonCancel});

    connect(ButtonOK, &QPushButton::clicked, this, &TFormServer::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormServer::ButtonCancelClick);

    const QSettings kept = ui::userSettings();
    // The server defaults to empty, so a first run puts the cursor there. Once everything else has
    // been remembered, the focus lands on the always-empty password.
    setEntries({kept.value(kServerKey).toString(), kept.value(kPortKey, QString::number(kDefaultPort)).toString(),
                kept.value(kDatabaseKey, QStringLiteral("polvena")).toString(),
                kept.value(kUserKey, QStringLiteral("polvena")).toString(), QString()});
}

TFormServer::Entries TFormServer::entries() const
{
    // Blanks are trimmed from four fields but not from the password, where spaces may belong to
    // it.
    return {store::trimBlanks(EditServer->text()), store::trimBlanks(EditPort->text()),
            store::trimBlanks(EditDatabase->text()), store::trimBlanks(EditUser->text()), EditPassword->text()};
}

void TFormServer::setEntries(const Entries& entries)
{
    EditServer->setText(entries.server);
    EditPort->setText(entries.port);
    EditDatabase->setText(entries.database);
    EditUser->setText(entries.user);
    EditPassword->setText(entries.password);
    // The cursor waits in the first field still to be filled in.
    for (QLineEdit* edit : {EditServer, EditPort, EditDatabase, EditUser, EditPassword}) {
        // For example, with a remembered server and the default port, database and user, the first
        // empty field is the password.
        if (edit->text().isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    EditServer->setFocus();
}

bool TFormServer::checkEntries()
{
    const Entries typed = entries();
    QLineEdit* wrong = nullptr;
    QString message;
    // Only the first failure is reported, checked in field order. User and password may be left
    // empty; the password can then come from ~/.pgpass.
    if (typed.server.isEmpty()) {
        wrong = EditServer;
        message = tr("Δεν έχεις συμπληρώσει τον διακομιστή.");
    } else if (!isSocketFolder(typed.server) && !hostUrl(typed.server).isValid()) {
        wrong = EditServer;
        message = tr("Ο διακομιστής πρέπει να είναι όνομα υπολογιστή, διεύθυνση IP ή φάκελος που αρχίζει με /.");
    } else if (portNumber(typed.port) == 0) {
        wrong = EditPort;
        message = tr("Η θύρα πρέπει να είναι ακέραιος αριθμός από 1 έως 65535.");
    } else if (typed.database.isEmpty()) {
        wrong = EditDatabase;
        message = tr("Δεν έχεις συμπληρώσει τη βάση δεδομένων.");
    }
    // On failure, the offending field gets the focus and its text is selected so the next
    // keystroke replaces it.
    if (!wrong)
        return true;
    ui::MessageBox::error(this, message);
    wrong->setFocus();
    wrong->selectAll();
    return false;
}

void TFormServer::remember(const Entries& entries) const
{
    // Saves only what passed checkEntries, with the port already normalised.
    QSettings kept = ui::userSettings();
    kept.setValue(kServerKey, entries.server);
    kept.setValue(kPortKey, entries.port);
    kept.setValue(kDatabaseKey, entries.database);
    kept.setValue(kUserKey, entries.user);
    // Not entries.password: it stays in this process only.
}

void TFormServer::ButtonOKClick()
{
    if (!checkEntries())
        return;
    Entries accepted = entries();
    // The stored and displayed port is the cleaned number, so "08080" becomes "8080".
    accepted.port = QString::number(portNumber(accepted.port));
    setEntries(accepted);
    remember(accepted);
    accept();
}

void TFormServer::ButtonCancelClick() { reject(); }

std::optional<TFormServer::Entries> TFormServer::ask(QWidget* parent, const std::optional<Entries>& offered)
{
    TFormServer dialog(parent);
    if (offered)
        dialog.setEntries(*offered);
    // Counted and recorded before any answer is applied, so offered() holds what the user would
    // have seen first.
    ++script().asked;
    script().offered.append(dialog.entries());

    if (!script().answers.isEmpty()) {
        while (!script().answers.isEmpty()) {
            // A rejected set of entries leaves result() unaccepted after the click, because
            // ButtonOKClick returns before accept(). The loop then tries the next queued answer.
            // When the queue runs dry, the result is as if the dialog were cancelled.
            const Answer answer = script().answers.takeFirst();
            if (answer.cancel) {
                dialog.ButtonCancel->click();
                return std::nullopt;
            }
            dialog.setEntries(answer.entries);
            dialog.ButtonOK->click();
            if (dialog.result() == QDialog::Accepted)
                return dialog.entries();
        }
        dialog.reject();
        return std::nullopt;
    }

    // Centred on the parent's screen, or on the primary screen without a parent.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), dialog.size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.entries();
}

QString TFormServer::uri(const Entries& entries)
{
    // Assumes entries already passed checkEntries. An unchecked port would turn into 0 here.
    const QString port = QString::number(portNumber(entries.port));
    QUrl url;
    QStringList options;
    if (isSocketFolder(entries.server)) {
        // postgresql:///database?host=/folder: an empty host, so that libpq
        // looks for the socket in the folder the options name.
        url.setScheme(QStringLiteral("postgresql"));
        url.setHost(QStringLiteral(""));
        options << QStringLiteral("host=") + QString::fromLatin1(QUrl::toPercentEncoding(entries.server))
                << QStringLiteral("port=") + port;
    } else {
        url = hostUrl(entries.server);
        url.setPort(port.toInt());
    }
    // DecodedMode lets QUrl percent-encode any characters of the database name that a URL path
    // cannot hold.
    url.setPath(QLatin1Char('/') + entries.database, QUrl::DecodedMode);
    if (!entries.user.isEmpty())
        options << QStringLiteral("user=") + QString::fromLatin1(QUrl::toPercentEncoding(entries.user));
    // Always added, so libpq gives up on a silent server after this many seconds.
    options << QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
    url.setQuery(options.join(QLatin1Char('&')), QUrl::StrictMode);
    QString text = url.toString(QUrl::FullyEncoded);
    // QUrl writes an empty authority as "postgresql:/..."; libpq wants "//".
    if (isSocketFolder(entries.server) && !text.startsWith(QLatin1String("postgresql://")))
        text.replace(0, int(qstrlen("postgresql:")), QStringLiteral("postgresql://"));
    return text;
}

QString TFormServer::failureMessage(const store::DbError& error)
{
    // Known kinds get a plain sentence without the driver's text. Busy reuses the shared wording
    // from ui::busyMessage.
    switch (error.kind()) {
    case store::DbError::Unreachable:
        return tr("Δεν είναι δυνατή η σύνδεση με τον διακομιστή της βάσης δεδομένων.\r"
                  "Ελέγξτε το όνομα του διακομιστή, τη θύρα και τη σύνδεση με το δίκτυο.");
    case store::DbError::Denied:
        return tr("Λανθασμένο όνομα χρήστη ή κωδικός για τον διακομιστή της βάσης δεδομένων.");
    case store::DbError::Missing:
        return tr("Δεν υπάρχει βάση δεδομένων με αυτό το όνομα στον διακομιστή.");
    case store::DbError::NotOurs:
        return tr("Η βάση δεδομένων στον διακομιστή δεν είναι βάση δεδομένων αυτού του λογισμικού.");
    case store::DbError::Newer:
        return tr("Η βάση δεδομένων στον διακομιστή έχει δημιουργηθεί από νεότερη έκδοση του λογισμικού "
                  "και δεν μπορεί να χρησιμοποιηθεί από αυτή την έκδοση.");
    case store::DbError::Busy:
        return ui::busyMessage();
    default:
        break;
    }
    // Any other kind falls back to a general sentence, with the driver's own error text after a
    // blank line.
    return tr("Παρουσιάστηκε σφάλμα με τη βάση δεδομένων.") + QStringLiteral("\r\r") + error.text();
}

// Each call queues one answer, and they are used in the order queued, across later ask() calls.
void TFormServer::setNextEntries(const Entries& entries) { script().answers.append(Answer{false, entries}); }
void TFormServer::setNextCancel() { script().answers.append(Answer{true, {}}); }
void TFormServer::clearScript() { script() = Script(); }
int TFormServer::timesAsked() { return script().asked; }
QList<TFormServer::Entries> TFormServer::offered() { return script().offered; }

/*
 * The user-facing side of keeping the data file safe: taking a backup copy, restoring one, and the
 * start-up checks, all of them built on store::safekeeping. Each entry point reads the target from
 * the connection string. For a server target, backup and restore only explain how the server's own
 * tools do the job. Every storage failure is caught as store::DbError, logged with ui::logFailure,
 * and turned into a message by reasonOf, refusalOf or copyFailure. Per-user settings remember the
 * last backup folder and the file and day of the last successful check of a shared file. Restoring
 * first requires the administrator password through TFormRestorePassword.
 */
#include "admin/safekeeping_screens.h"

#include "admin/admin_password_store.h"
#include "admin/admin_widgets.h"
#include "store/globals.h"
#include "store/safekeeping.h"
#include "store/text.h"
#include "ui/failure.h"
#include "ui/file_dialog.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace safekeeping
{

namespace
{

// Free functions have no QObject translation context, so this tr uses the fixed context
// "Safekeeping".
QString tr(const char* text) { return QCoreApplication::translate("Safekeeping", text); }

// The value is null unless setLockTestVfs changes it, and it is passed to locksKeepOut exactly as
// stored.
const char* g_lockTestVfs = nullptr;

const QString kFolderKey = QStringLiteral("backup/folder");
// This key and the next form a pair: the absolute path of the shared file that last passed the
// quick check, and the day of that check as an ISO date string.
const QString kCheckedFileKey = QStringLiteral("check/sharedFile");
const QString kCheckedDayKey = QStringLiteral("check/sharedDay");

// The file, or for a server the connection's own text (which never holds
// the password), where its tools are pointed.
store::ConnectionTarget target() { return store::parseConnectionString(ConnectionString); }

QString shownPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

QString shownTime(const QDateTime& when)
{
    // The Greek locale is fixed, giving day/month/year with 24-hour hours and minutes whatever the
    // system's language.
    return QLocale(QLocale::Greek, QLocale::Greece).toString(when, QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The user's side of a failed copy or restore.
QString reasonOf(const store::DbError& error, const QString& folder)
{
    // Any kind not listed here yields an empty reason, and withReason then shows the bare message.
    switch (error.kind()) {
    case store::DbError::ReadOnly:
        return tr("Ο φάκελος %1 δεν επιτρέπει εγγραφή.").arg(shownPath(folder));
    case store::DbError::DiskFull:
        return tr("Δεν υπάρχει αρκετός ελεύθερος χώρος στον δίσκο του φακέλου %1.").arg(shownPath(folder));
    case store::DbError::Busy:
        return ui::busyMessage();
    case store::DbError::Damaged:
        return tr("Το αρχείο της βάσης δεδομένων είναι κατεστραμμένο.");
    case store::DbError::Missing:
        return tr("Το αρχείο ή ο φάκελος δεν είναι προσβάσιμος.");
    default:
        break;
    }
    return QString();
}

QString withReason(const QString& message, const QString& reason)
{
    // For example, message "A" with reason "B" gives "A\rB", and with an empty reason just "A".
    // Every message in this file uses \r as its line break.
    return reason.isEmpty() ? message : message + QStringLiteral("\r") + reason;
}

// Why a chosen copy cannot be put back; empty when it can.
QString refusalOf(const store::DbError& error, const QString& copy)
{
    // Only faults of the copy itself (not ours, damaged, newer) produce a refusal. Every other
    // kind returns empty.
    const QString name = shownPath(copy);
    switch (error.kind()) {
    case store::DbError::NotOurs:
        return tr("Το αρχείο %1 δεν είναι αντίγραφο της βάσης δεδομένων αυτού του λογισμικού.").arg(name);
    case store::DbError::Damaged:
        return tr("Το αρχείο %1 είναι κατεστραμμένο και δεν μπορεί να επαναφερθεί.").arg(name);
    case store::DbError::Newer:
        return tr("Το αρχείο %1 έχει δημιουργηθεί από νεότερη έκδοση του λογισμικού και δεν μπορεί να "
                  "επαναφερθεί από αυτή την έκδοση.")
            .arg(name);
    default:
        break;
    }
    return QString();
}

// Why a copy could not be checked or put back, as the user can act on it.
QString copyFailure(const store::DbError& error, const QString& copy, const QString& folder)
{
    // A refusal takes precedence over reasonOf. For Damaged, for instance, the text names the
    // chosen copy as damaged rather than the database.
    const QString refusal = refusalOf(error, copy);
    return refusal.isEmpty() ? reasonOf(error, folder) : refusal;
}

bool askAdminPassword(QWidget* parent)
{
    // The dialog is modal. It is Accepted only through Button1Click's accept(), after the password
    // matched.
    TFormRestorePassword dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

QString nothingChanged() { return tr("Δεν έγινε καμία αλλαγή στη βάση δεδομένων."); }

} // namespace

void setLockTestVfs(const char* vfs) { g_lockTestVfs = vfs; }

QString backupFolder()
{
    // A remembered folder is returned without checking that it still exists. The folder dialog
    // starts from it.
    const QString kept = ui::userSettings().value(kFolderKey).toString();
    if (!kept.isEmpty())
        return kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is used only when it exists as a directory; otherwise the home folder
    // is used.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void backupNow(QWidget* parent)
{
    if (target().onServer()) {
        ui::MessageBox::information(
            parent, tr("Η βάση δεδομένων βρίσκεται σε διακομιστή PostgreSQL, και αντίγραφα ασφαλείας της "
                       "παίρνονται με τα εργαλεία του διακομιστή (πακέτο postgresql-client), όχι από αυτό το "
                       "πρόγραμμα. Για παράδειγμα:\r\r"
                       "pg_dump --format=custom --file=polvena.dump \"%1\"\r\r"
                       "Η εντολή παίρνει συνεπές αντίγραφο ενώ οι υπολογιστές συνεχίζουν να εργάζονται. "
                       "Ζητήστε από τον διαχειριστή του διακομιστή να την προγραμματίσει να τρέχει κάθε μέρα.")
                        .arg(target().filePath));
        return;
    }
    ui::FileDialog::Request request;
    request.directory = backupFolder();
    request.caption = tr("Φάκελος για το αντίγραφο ασφαλείας");
    // An empty result means the user cancelled, and nothing is written.
    const QString folder = ui::FileDialog::getExistingDirectory(parent, request);
    if (folder.isEmpty())
        return;
    QString copy;
    try {
        ui::WaitCursor wait;
        // The WaitCursor is scoped to the try block, so the normal cursor is back before any
        // message box appears.
        copy = store::safekeeping::backupInto(target().filePath, folder, QDateTime::currentDateTime());
    } catch (const store::DbError& error) {
        ui::logFailure(QStringLiteral("back up the database"), error);
        ui::MessageBox::error(parent,
                              withReason(tr("Το αντίγραφο ασφαλείας δεν δημιουργήθηκε."), reasonOf(error, folder)));
        return;
    }
    // The folder is remembered only after a successful copy, so a folder that failed is not
    // offered next time.
    QSettings kept = ui::userSettings();
    kept.setValue(kFolderKey, QFileInfo(folder).absoluteFilePath());
    ui::MessageBox::information(
        parent,
        tr("Το αντίγραφο ασφαλείας δημιουργήθηκε και ελέγχθηκε. Βρίσκεται στο αρχείο:\r%1").arg(shownPath(copy)));
}

void restoreCopy(QWidget* parent)
{
    if (target().onServer()) {
        ui::MessageBox::information(
            parent, tr("Η βάση δεδομένων βρίσκεται σε διακομιστή PostgreSQL, και η επαναφορά ενός αντιγράφου της "
                       "γίνεται με τα εργαλεία του διακομιστή, ενώ κανένας υπολογιστής δεν εργάζεται σε αυτήν. "
                       "Για παράδειγμα, για ένα αντίγραφο του pg_dump:\r\r"
                       "pg_restore --clean --single-transaction --dbname=\"%1\" polvena.dump")
                        .arg(target().filePath));
        return;
    }
    // The password comes before the file choice. On cancel, or on a database error the dialog has
    // already reported, the function returns quietly.
    if (!askAdminPassword(parent))
        return;

    const QString live = target().filePath;
    ui::FileDialog::Request request;
    const QString automatic = store::safekeeping::automaticFolder(live);
    // The automatic copies folder is offered when it exists; otherwise the last backup folder is
    // offered.
    request.directory = QFileInfo(automatic).isDir() ? automatic : backupFolder();
    request.filter = QStringLiteral("*.mdb");
    request.caption = tr("Αντίγραφο ασφαλείας για επαναφορά");
    request.defaultSuffix = QStringLiteral("mdb");
    const QString copy = ui::FileDialog::getOpenFileName(parent, request);
    if (copy.isEmpty())
        return;
    // Comparing canonical paths also catches the live file reached through a different path or a
    // link.
    if (QFileInfo(copy).canonicalFilePath() == QFileInfo(live).canonicalFilePath()) {
        ui::MessageBox::error(parent, tr("Το αρχείο που επιλέξατε είναι η ίδια η βάση δεδομένων, όχι αντίγραφό "
                                         "της.\r") +
                                          nothingChanged());
        return;
    }

    store::safekeeping::Summary now;
    store::safekeeping::Summary then;
    try {
        ui::WaitCursor wait;
        // The copy is validated before either summary is read. A failure in any of the three steps
        // leaves the database untouched.
        store::safekeeping::checkCopy(copy);
        now = store::safekeeping::summarize(live);
        then = store::safekeeping::summarize(copy);
    } catch (const store::DbError& error) {
        ui::logFailure(QStringLiteral("check the copy to restore"), error);
        const QString refusal = refusalOf(error, copy);
        // When the error is not a refusal, the reason refers to the folder that holds the copy,
        // not to the backup folder.
        ui::MessageBox::error(parent, (refusal.isEmpty() ? withReason(tr("Το αντίγραφο δεν μπορεί να διαβαστεί."),
                                                                      reasonOf(error, QFileInfo(copy).path()))
                                                         : refusal) +
                                          QStringLiteral("\r") + nothingChanged());
        return;
    }

    const QString question =
        tr("Η βάση δεδομένων θα αντικατασταθεί από το αντίγραφο της %1:\r%2\r\r"
           "Σήμερα η βάση έχει %3 έρευνες και %4 συνεντεύξεις· το αντίγραφο έχει %5 έρευνες και %6 συνεντεύξεις.\r"
           "Ό,τι καταχωρήθηκε ή άλλαξε μετά τη δημιουργία του αντιγράφου θα χαθεί σε όλους τους υπολογιστές: "
           "έρευνες, ερωτηματολόγια, συνεντεύξεις και password.\r"
           "Η σημερινή βάση θα φυλαχτεί πρώτα ως αντίγραφο στον φάκελο %7.\r\r"
           "Να γίνει η επαναφορά;")
            // One arg() call: a '%' in a path is not taken for a marker.
            .arg(shownTime(store::safekeeping::takenAt(copy)), shownPath(copy), QString::number(now.surveys),
                 QString::number(now.interviews), QString::number(then.surveys), QString::number(then.interviews),
                 shownPath(automatic));
    // Nothing has been written before this confirmation, so declining leaves the database as it
    // was.
    if (!ui::MessageBox::confirm(parent, question))
        return;

    store::safekeeping::Restored restored;
    try {
        ui::WaitCursor wait;
        restored = store::safekeeping::restoreFrom(live, copy);
    } catch (const store::DbError& error) {
        ui::logFailure(QStringLiteral("restore the database"), error);
        // Folder-related reasons refer to the automatic folder, which the question named as the
        // place where the current database is saved first.
        ui::MessageBox::error(parent, withReason(tr("Η επαναφορά δεν έγινε."), copyFailure(error, copy, automatic)) +
                                          QStringLiteral("\r") + nothingChanged());
        return;
    }
    // A restore can return without being done when surveys are in use. Their names are listed one
    // per line.
    if (!restored.done()) {
        ui::MessageBox::error(parent,
                              tr("Η επαναφορά δεν έγινε, γιατί αυτές οι έρευνες χρησιμοποιούνται αυτή τη στιγμή σε "
                                 "υπολογιστή:\r%1\r\r"
                                 "Ζητήστε να κλείσει το πρόγραμμα σε εκείνους τους υπολογιστές. Αν κάποιος υπολογιστής "
                                 "σταμάτησε χωρίς να κλείσει το πρόγραμμα, ξεκλειδώστε την έρευνα από τα "
                                 "«Στοιχεία ερευνών».\r")
                                      .arg(restored.lockedSurveys.join(QStringLiteral("\r"))) +
                                  nothingChanged());
        return;
    }
    ui::MessageBox::information(parent, tr("Η επαναφορά ολοκληρώθηκε.\rΗ βάση δεδομένων όπως ήταν πριν φυλάχτηκε "
                                           "στο αρχείο:\r%1")
                                            .arg(shownPath(restored.replacedCopy)));
}

bool sharedFolderLocks(const QString& path)
{
    try {
        return store::safekeeping::locksKeepOut(path, g_lockTestVfs);
    } catch (const store::DbError& error) {
        // The opening that follows tells the user what is wrong with the file.
        ui::logFailure(QStringLiteral("test the shared folder's locks"), error);
        // Returning true means "do not refuse": only a test that ran and showed the locks failing
        // can stop the start-up.
        return true;
    }
}

QString unsafeShareMessage()
{
    return tr("Ο κοινόχρηστος φάκελος όπου βρίσκεται το αρχείο data.mdb δεν μπορεί να προφυλάξει το αρχείο από "
              "δύο υπολογιστές που γράφουν ταυτόχρονα: τα κλειδώματα αρχείων δεν λειτουργούν σε αυτόν.\r"
              "Για να μην καταστραφούν τα δεδομένα, το αρχείο δεν θα χρησιμοποιηθεί. Χρησιμοποιήστε κοινόχρηστο "
              "φάκελο διακομιστή αρχείων με κλειδώματα, ή διακομιστή βάσης δεδομένων.");
}

QString damagedMessage(const QString& newestCopy)
{
    const QString damaged =
        tr("Το αρχείο της βάσης δεδομένων data.mdb είναι κατεστραμμένο και δεν μπορεί να χρησιμοποιηθεί.");
    // With no copy found there is no question to ask, only advice, and offerRestoreOfDamaged then
    // shows it as an error.
    if (newestCopy.isEmpty())
        return damaged + tr("\rΔεν βρέθηκε αντίγραφο ασφαλείας του. Αν έχετε αντίγραφο, βάλτε το στη θέση του "
                            "αρχείου data.mdb και ξεκινήστε ξανά το πρόγραμμα.");
    return damaged + tr("\rΤο νεότερο αντίγραφο ασφαλείας είναι της %1:\r%2\r\r"
                        "Να επαναφερθεί αυτό το αντίγραφο; Το κατεστραμμένο αρχείο θα φυλαχτεί στον φάκελο "
                        "backups.")
                         .arg(shownTime(store::safekeeping::takenAt(newestCopy)), shownPath(newestCopy));
}

bool offerRestoreOfDamaged(QWidget* parent, const QString& path, const QString& findings)
{
    // The findings text is logged as a Damaged store::DbError, so it goes through the same log as
    // the other failures.
    ui::logFailure(QStringLiteral("check the database"), store::DbError(findings, store::DbError::Damaged));
    // The search covers the user's backup folder as well as the places newestCopy already knows
    // for this file.
    const QString newest = store::safekeeping::newestCopy(path, {backupFolder()});
    if (newest.isEmpty()) {
        ui::MessageBox::error(parent, damagedMessage(newest));
        return false;
    }
    // The same text is used, now ending in the question, so declining returns false and the file
    // is not used.
    if (!ui::MessageBox::confirm(parent, damagedMessage(newest)))
        return false;
    store::safekeeping::Restored restored;
    try {
        ui::WaitCursor wait;
        restored = store::safekeeping::restoreFrom(path, newest, true);
    } catch (const store::DbError& error) {
        ui::logFailure(QStringLiteral("restore the damaged database"), error);
        ui::MessageBox::error(parent,
                              withReason(tr("Η επαναφορά δεν έγινε."),
                                         copyFailure(error, newest, store::safekeeping::automaticFolder(path))));
        return false;
    }
    ui::MessageBox::information(parent, tr("Η επαναφορά ολοκληρώθηκε.\rΤο κατεστραμμένο αρχείο φυλάχτηκε στο "
                                           "αρχείο:\r%1")
                                            .arg(shownPath(restored.replacedCopy)));
    return true;
}

bool fileIsWhole(QWidget* parent, const QString& path, bool shared)
{
    // The absolute path is stored, so the same file reached through a relative path still matches
    // the marker.
    const QString checkedFile = QFileInfo(path).absoluteFilePath();
    // An ISO date string ties the marker to the calendar day: the first start on a new day checks
    // the file again.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    if (shared) {
        const QSettings kept = ui::userSettings();
        // Only shared files can skip the check; a local file is checked on every call.
        if (kept.value(kCheckedFileKey).toString() == checkedFile && kept.value(kCheckedDayKey).toString() == today)
            return true;
    }
    QString findings;
    try {
        ui::WaitCursor wait;
        // The marker is written only when the check passes, so a damaged shared file is checked
        // again at the next start.
        if (store::safekeeping::quickCheck(path, &findings)) {
            if (shared) {
                QSettings kept = ui::userSettings();
                kept.setValue(kCheckedFileKey, checkedFile);
                kept.setValue(kCheckedDayKey, today);
            }
            return true;
        }
    } catch (const store::DbError& error) {
        // Not a verdict on the pages: the opening that follows reports it.
        ui::logFailure(QStringLiteral("check the database"), error);
        // An error while running the check is not proof of damage, so the start-up goes on and the
        // opening reports it.
        return true;
    }
    // The result is true only when the user accepted the restore and it succeeded.
    return offerRestoreOfDamaged(parent, path, findings);
}

void takeDailyCopy(QWidget* parent, const QString& path)
{
    // The folder is worked out before the try block so that the warning can name it even when the
    // copy fails.
    const QString folder = store::safekeeping::automaticFolder(path);
    try {
        ui::WaitCursor wait;
        store::safekeeping::takeAutomaticCopy(path, QDateTime::currentDateTime());
    } catch (const store::DbError& error) {
        ui::logFailure(QStringLiteral("take the daily copy"), error);
        // The failure only produces a warning; the function returns nothing, so the start-up is
        // not stopped.
        ui::MessageBox::error(
            parent, withReason(tr("Προσοχή: δεν ήταν δυνατή η δημιουργία του ημερήσιου αντιγράφου ασφαλείας στον "
                                  "φάκελο %1.")
                                   .arg(shownPath(folder)),
                               reasonOf(error, folder)) +
                        tr("\rΤο πρόγραμμα συνεχίζει κανονικά· πάρτε αντίγραφο από τις «Εργασίες Διαχειριστή»."));
    }
}

} // namespace safekeeping

TFormRestorePassword::TFormRestorePassword(QWidget* parent) : QDialog(parent, ui::kDialogFlags)
{
    ui::setupWindow(this, QStringLiteral("TFormRestorePassword"), tr("Επαναφορά αντιγράφου ασφαλείας"), QSize(300, 132),
                    look::kSkyBlue);
    Label1 = admin::newLabel(this, QStringLiteral("Label1"), tr("Password διαχειριστή:"), QRect(24, 20, 252, 16));
    Edit1 = admin::newPasswordEdit(this, QStringLiteral("Edit1"), QRect(24, 40, 252, 22));
    Button1 = admin::newButton(this, QStringLiteral("Button1"), tr("&Συνέχεια"), QRect(24, 84, 120, 28));
    Button2 = admin::newButton(this, QStringLiteral("Button2"), tr("Άκυρο"), QRect(156, 84, 120, 28));
    // Button1 is the default, so Enter submits the password.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFormRestorePassword::Button1Click);
    // Cancel rejects directly, without touching the database.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->setFocus();
}

void TFormRestorePassword::Button1Click()
{
    const QString typed = store::trimBlanks(Edit1->text());
    QString stored;
    try {
        // Each press opens its own connection and reads the stored password afresh, with no
        // caching.
        store::Connection connection;
        store::Command command(connection);
        store::Operation operation(connection);
        stored = admin::readAdminPassword(operation, command);
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("read administrator password"), error,
                          tr("Παρουσιάστηκε σφάλμα με τη βάση δεδομένων."));
        // After a database error the dialog rejects, so restoreCopy stops without asking for a
        // file.
        reject();
        return;
    }
    if (!admin::adminPasswordMatches(stored, typed)) {
        ui::MessageBox::error(this, tr("Λανθασμένο password."));
        // The typed text is selected for retyping, and the dialog stays open for another try.
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    accept();
}

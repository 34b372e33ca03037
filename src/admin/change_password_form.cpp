/*
 * Lets the administrator replace the stored password by typing the old one and then the new one
 * twice. The constructor builds the form and clears the cached-password flag. Button2Click trims
 * all three fields, checks the new password, reads the stored value through
 * loadStoredPasswordOnce, matches the previous password against it and then writes the new digest.
 * Once the write has been attempted, the screen closes whatever the result, and each close event
 * opens TForm22 and closes the connection.
 */
#include "admin/change_password_form.h"

#include "admin/admin_menu.h"
#include "admin/admin_password_store.h"
#include "admin/admin_widgets.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm16::TForm16(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm16"), tr("Αλλαγή Password διαχειριστή"), QSize(448, 253), look::kSkyBlue, true);

    Label1 = admin::newLabel(this, QStringLiteral("Label1"), tr("Προηγούμενο Password:"), QRect(24, 14, 200, 16));
    Edit1 = admin::newPasswordEdit(this, QStringLiteral("Edit1"), QRect(24, 32, 200, 22));
    Label5 = admin::newLabel(this, QStringLiteral("Label5"), tr("*"), QRect(232, 35, 20, 16), true);
    Label2 = admin::newLabel(this, QStringLiteral("Label2"), tr("Νέο Password:"), QRect(24, 64, 200, 16));
    Edit2 = admin::newPasswordEdit(this, QStringLiteral("Edit2"), QRect(24, 82, 200, 22));
    Label12 = admin::newLabel(this, QStringLiteral("Label12"), tr("* (τουλάχιστον 8 χαρακτήρες)"),
                              QRect(232, 85, 200, 16), true);
    Label3 = admin::newLabel(this, QStringLiteral("Label3"), tr("Επιβεβαίωση νέου Password:"), QRect(24, 114, 200, 16));
    Edit3 = admin::newPasswordEdit(this, QStringLiteral("Edit3"), QRect(24, 132, 200, 22));
    Label4 = admin::newLabel(this, QStringLiteral("Label4"), tr("* (τουλάχιστον 8 χαρακτήρες)"),
                             QRect(232, 135, 200, 16), true);
    Label15 = admin::newLabel(this, QStringLiteral("Label15"), tr("* Να συμπληρωθούν υποχρεωτικά"),
                              QRect(24, 168, 300, 16), true);
    Button2 = admin::newButton(this, QStringLiteral("Button2"), tr("Α&λλαγή"), QRect(24, 204, 110, 28));
    Button1 = admin::newButton(this, QStringLiteral("Button1"), tr("Έ&ξοδος"), QRect(314, 204, 110, 28));

    connect(Button2, &QPushButton::clicked, this, &TForm16::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm16::Button1Click);
    ui::setCancelButton(this, Button1);
    ui::setDefaultButton(this, Button2);

    FormCreate();
}

// Clearing the flag makes the first press of Α&λλαγή read the stored password from the database.
void TForm16::FormCreate() { StoredAdminPasswordLoaded = 0; }

void TForm16::FormShow() { Edit1->setFocus(); }

void TForm16::Button1Click() { ui::closeScreen(this); }

void TForm16::Button2Click()
{
    // All three fields are trimmed the same way, so blanks typed around a password neither count
    // towards its length nor spoil the match with the confirmation.
    const QString previous = store::trimBlanks(Edit1->text());
    const QString password = store::trimBlanks(Edit2->text());
    const QString confirmation = store::trimBlanks(Edit3->text());

    // The new password is checked first, so a short one is reported before a
    // wrong previous one and the database is read only when it is acceptable.
    if (store::visibleCharacterCount(password) < admin::kMinimumPasswordLength) {
        ui::MessageBox::error(this, tr("Το πεδίο \"Νέο Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες."));
        return;
    }
    if (password != confirmation) {
        ui::MessageBox::error(this, tr("Τα πεδία \"Νέο Password\" και \"Επιβεβαίωση νέου Password\" πρέπει "
                                       "να έχουν το ίδιο περιεχόμενο."));
        return;
    }

    // The stored value is read at most once per screen, and the screen closes after any write
    // attempt, so the cached value is never used again after this screen's own write.
    if (!admin::loadStoredPasswordOnce(this, ADOConnection1, ADOCommand1, StoredAdminPassword,
                                       StoredAdminPasswordLoaded))
        return;

    // Both a digest and an older plain stored value are accepted here; in either case the write
    // below stores a digest.
    if (!admin::adminPasswordMatches(StoredAdminPassword, previous)) {
        ui::MessageBox::error(this, tr("Δεν επιτρέπεται η αλλαγή του Password.\rΛανθασμένο περιεχόμενο στο πεδίο "
                                       "\"Προηγούμενο Password\"."));
        return;
    }

    const QString notChanged = tr("Παρουσιάστηκε σφάλμα.\rΗ αλλαγή του Password δεν έχει πραγματοποιηθεί.");
    // Stays 0 when the statement throws, but in that case the catch closes the screen before the
    // value is read.
    int changed = 0;
    try {
        store::Operation operation(ADOConnection1);
        changed = admin::changeAdminPassword(operation, ADOCommand1, password);
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("change administrator password"), error, notChanged);
        // The screen closes even on failure, so a new attempt starts from a freshly opened screen
        // with its flag cleared and reads the stored password again.
        ui::closeScreen(this);
        return;
    }
    // A table emptied since the read changes no row: nothing was stored, so
    // this must not be reported as done.
    if (changed > 0)
        ui::MessageBox::information(this, tr("Η αλλαγή του Password έχει πραγματοποιηθεί."));
    else
        ui::MessageBox::error(this, notChanged);
    ui::closeScreen(this);
}

void TForm16::FormClose(QCloseEvent*)
{
    // Each close goes back to the menu, and this screen's connection is closed once the menu has
    // been opened.
    ui::openScreen(this, new TForm22);
    ADOConnection1.close();
}

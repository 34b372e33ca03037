/*
 * Shown when the database has no administrator password yet: it takes a password and its
 * confirmation, checks them, and stores the password through admin::saveFirstAdminPassword. The
 * shared AdminState value is what decides the outcome. It starts at 4 and returns to 4 on Exit or
 * on a failed save, and it becomes 1 only after a save has finished. FormClose goes by that value
 * alone: with 1 it opens TForm3, and with anything else it ends the program. Closing the window by
 * any route therefore counts as giving up.
 */
#include "admin/first_password_form.h"

#include "admin/admin_password_store.h"
#include "admin/admin_widgets.h"
#include "app/home_screen.h"
#include "app/termination.h"
#include "store/globals.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm19::TForm19(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm19"), tr("Καθορισμός Password διαχειριστή"), QSize(423, 223), look::kSkyBlue,
                true);

    Label1 = admin::newLabel(this, QStringLiteral("Label1"), tr("Password:"), QRect(24, 18, 200, 16));
    Edit1 = admin::newPasswordEdit(this, QStringLiteral("Edit1"), QRect(24, 36, 200, 22));
    Label3 = admin::newLabel(this, QStringLiteral("Label3"), tr("* (τουλάχιστον 8 χαρακτήρες)"),
                             QRect(232, 39, 185, 16), true);
    Label2 = admin::newLabel(this, QStringLiteral("Label2"), tr("Επιβεβαίωση Password:"), QRect(24, 70, 200, 16));
    Edit2 = admin::newPasswordEdit(this, QStringLiteral("Edit2"), QRect(24, 88, 200, 22));
    Label12 = admin::newLabel(this, QStringLiteral("Label12"), tr("* (τουλάχιστον 8 χαρακτήρες)"),
                              QRect(232, 91, 185, 16), true);
    Label15 = admin::newLabel(this, QStringLiteral("Label15"), tr("* Να συμπληρωθούν υποχρεωτικά"),
                              QRect(24, 126, 300, 16), true);
    Button2 = admin::newButton(this, QStringLiteral("Button2"), tr("Κ&αταχώρηση"), QRect(24, 170, 110, 28));
    Button1 = admin::newButton(this, QStringLiteral("Button1"), tr("Έ&ξοδος"), QRect(289, 170, 110, 28));

    connect(Button2, &QPushButton::clicked, this, &TForm19::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm19::Button1Click);
    ui::setCancelButton(this, Button1);
    ui::setDefaultButton(this, Button2);

    // FormCreate runs last, after every widget exists, and sets AdminState to 4. Until a save
    // succeeds, any close therefore ends the program.
    FormCreate();
}

void TForm19::FormCreate() { AdminState = 4; }

void TForm19::FormShow() { Edit1->setFocus(); }

void TForm19::Button1Click()
{
    AdminState = 4;
    ui::closeScreen(this);
}

void TForm19::Button2Click()
{
    // Both fields pass through store::trimBlanks before any test, so blanks that trimBlanks strips
    // neither count toward the length nor make the two fields differ.
    const QString password = store::trimBlanks(Edit1->text());
    const QString confirmation = store::trimBlanks(Edit2->text());

    // The length test runs before the comparison, so a short pair of passwords is reported as too
    // short even when the two also differ.
    if (store::visibleCharacterCount(password) < admin::kMinimumPasswordLength) {
        ui::MessageBox::error(this, tr("Το πεδίο \"Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες."));
        return;
    }
    if (password != confirmation) {
        ui::MessageBox::error(
            this, tr("Τα πεδία \"Password\" και \"Επιβεβαίωση Password\" πρέπει να έχουν το ίδιο περιεχόμενο."));
        return;
    }

    admin::FirstSave outcome = admin::FirstSave::Saved;
    try {
        // The Operation lives only inside the try block. Errors from saving arrive here as
        // store::DbError.
        store::Operation operation(ADOConnection1);
        outcome = admin::saveFirstAdminPassword(operation, ADOCommand1, password);
    } catch (const store::DbError& error) {
        // AdminState is put back to 4 so that closing the screen after a failed save still ends
        // the program.
        AdminState = 4;
        ui::reportFailure(this, QStringLiteral("save first administrator password"), error,
                          tr("Παρουσιάστηκε σφάλμα.\rΗ καταχώρηση του Password δεν έχει πραγματοποιηθεί."));
        return;
    }
    if (outcome == admin::FirstSave::AlreadySet) {
        // Another computer on the shared file was first: its password holds,
        // and this computer goes on like any other.
        ui::MessageBox::information(this, tr("Έχει ήδη καταχωρηθεί Password διαχειριστή από άλλον υπολογιστή.\r"
                                             "Το Password που πληκτρολογήσατε δεν έχει καταχωρηθεί· ισχύει "
                                             "εκείνο του άλλου υπολογιστή."));
    }
    // Both Saved and AlreadySet reach this point. Setting 1 before closing makes FormClose open
    // TForm3 rather than end the program.
    AdminState = 1;
    ui::closeScreen(this);
}

void TForm19::FormClose(QCloseEvent*)
{
    // The connection is closed before either branch, because one branch hands over to another
    // screen and the other ends the program.
    ADOConnection1.close();
    if (AdminState == 1)
        ui::openScreen(this, new TForm3);
    else
        app::terminateApplication();
}

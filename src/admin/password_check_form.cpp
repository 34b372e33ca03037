/*
 * Guards the administrator's area. On each press of Check, the typed text is compared with the
 * stored password, which is read from the database at most once while the screen is open. If the
 * stored password is not yet kept as a digest, it is converted after a correct match. A correct
 * password sets AdminAccessGranted and closes the screen. FormClose then opens TForm17 when access
 * was granted and TForm22 otherwise, so Exit and a window close both lead to TForm22.
 */
#include "admin/password_check_form.h"

#include "admin/admin_menu.h"
#include "admin/admin_password_store.h"
#include "admin/admin_survey_list.h"
#include "admin/admin_widgets.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm18::TForm18(QWidget* parent) : ui::Screen(parent)
{
    // Wide enough for the whole caption in the title bar.
    setupScreen(QStringLiteral("TForm18"), tr("Έλεγχος πρόσβασης διαχειριστή"), QSize(280, 166), look::kSkyBlue, true);

    Label1 = admin::newLabel(this, QStringLiteral("Label1"), tr("Password:"), QRect(32, 26, 216, 16));
    Edit1 = admin::newPasswordEdit(this, QStringLiteral("Edit1"), QRect(32, 44, 216, 22));
    Button2 = admin::newButton(this, QStringLiteral("Button2"), tr("Έλε&γχος"), QRect(32, 112, 100, 28));
    Button1 = admin::newButton(this, QStringLiteral("Button1"), tr("Έ&ξοδος"), QRect(148, 112, 100, 28));

    connect(Button2, &QPushButton::clicked, this, &TForm18::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm18::Button1Click);
    ui::setCancelButton(this, Button1);
    ui::setDefaultButton(this, Button2);

    FormCreate();
}

void TForm18::FormCreate()
{
    // Both flags start at 0: access is not granted, and the stored password is fetched on the
    // first press that needs it.
    AdminAccessGranted = 0;
    StoredAdminPasswordLoaded = 0;
}

void TForm18::FormShow() { Edit1->setFocus(); }

void TForm18::Button1Click() { ui::closeScreen(this); }

void TForm18::Button2Click()
{
    const QString typed = store::trimBlanks(Edit1->text());

    // The cache and its flag are passed in together. When the helper returns false, the press ends
    // here and the screen stays open.
    if (!admin::loadStoredPasswordOnce(this, ADOConnection1, ADOCommand1, StoredAdminPassword,
                                       StoredAdminPasswordLoaded))
        return;

    if (!admin::adminPasswordMatches(StoredAdminPassword, typed)) {
        ui::MessageBox::error(this, tr("Λαθνασμένο Password."));
        return;
    }
    // The conversion runs only after a match, so the typed text is known to be the password that
    // the digest is built from.
    if (!admin::isAdminPasswordDigest(StoredAdminPassword)) {
        // A file from before keeps the password itself; it is kept as a
        // digest from now on. Access does not depend on this succeeding.
        try {
            store::Operation operation(ADOConnection1);
            admin::convertAdminPassword(operation, ADOCommand1, StoredAdminPassword, typed);
        } catch (const store::DbError& error) {
            // A failed conversion is only logged. Access below is granted either way.
            ui::logFailure(QStringLiteral("convert administrator password to a digest"), error);
        }
    }
    AdminAccessGranted = 1;
    ui::closeScreen(this);
}

void TForm18::FormClose(QCloseEvent*)
{
    ADOConnection1.close();
    // Exit never sets AdminAccessGranted, so leaving without a correct password opens TForm22.
    if (AdminAccessGranted == 1)
        ui::openScreen(this, new TForm17);
    else
        ui::openScreen(this, new TForm22);
}

/*
 * Builds the administrator's menu screen: seven picture buttons and a hidden cancel button, each
 * wired to its own handler. Four buttons open another screen or show a text, two hand the work to
 * the safekeeping functions, and the Επιστροφή button and the hidden button both call
 * ui::closeScreen. Every close event on this screen opens TForm3, so each way of leaving the menu
 * that closes it leads to the same place.
 */
#include "admin/admin_menu.h"

#include "admin/change_password_form.h"
#include "admin/password_check_form.h"
#include "admin/safekeeping_screens.h"
#include "app/home_screen.h"
#include "app/network_instructions.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"

#include <QCloseEvent>
#include <QPushButton>

TForm22::TForm22(QWidget* parent) : ui::Screen(parent)
{
    // The size is fixed at 612×264, and the rectangles below are laid out for it: two rows of
    // 282-wide tiles with 16-pixel margins (16 + 282 + 16 + 282 + 16 = 612), then a bottom row
    // whose last button ends at x 596.
    setupScreen(QStringLiteral("TForm22"), tr("Εργασίες Διαχειριστή"), QSize(612, 264), look::kWhite, false);

    // Created in reading order, which is also the Tab order.
    Image3 = ui::newPictureButton(this, QStringLiteral("Image3"), tr("Στοιχεία ερευνών"), QColor(70, 130, 180),
                                  QRect(16, 16, 282, 84));
    Image5 = ui::newPictureButton(this, QStringLiteral("Image5"), tr("Αλλαγή password"), QColor(218, 165, 32),
                                  QRect(314, 16, 282, 84));
    Image1 = ui::newPictureButton(this, QStringLiteral("Image1"),
                                  tr("Οδηγίες για τη δημιουργία αντιγράφου της βάσης δεδομένων"), QColor(46, 139, 87),
                                  QRect(16, 112, 282, 84));
    Image4 =
        ui::newPictureButton(this, QStringLiteral("Image4"), tr("Οδηγίες για τη λειτουργία του λογισμικού σε δίκτυο"),
                             QColor(106, 90, 205), QRect(314, 112, 282, 84));
    // The bottom row's free room, left of "Επιστροφή".
    Image6 = ui::newPictureButton(this, QStringLiteral("Image6"), tr("&Αντίγραφο ασφαλείας τώρα"), QColor(0, 128, 128),
                                  QRect(16, 212, 214, 38));
    Image7 = ui::newPictureButton(this, QStringLiteral("Image7"), tr("&Επαναφορά αντιγράφου"), QColor(184, 92, 0),
                                  QRect(240, 212, 214, 38));
    Image2 = ui::newPictureButton(this, QStringLiteral("Image2"), tr("Επιστροφή"), QColor(178, 34, 34),
                                  QRect(466, 212, 130, 38));
    // Never shown, but its clicked signal is connected below to Button1Click, which closes the
    // screen exactly like Image2Click.
    Button1 = ui::addHiddenCancelButton(this);

    connect(Image3, &QAbstractButton::clicked, this, &TForm22::Image3Click);
    connect(Image5, &QAbstractButton::clicked, this, &TForm22::Image5Click);
    connect(Image1, &QAbstractButton::clicked, this, &TForm22::Image1Click);
    connect(Image4, &QAbstractButton::clicked, this, &TForm22::Image4Click);
    connect(Image6, &QAbstractButton::clicked, this, &TForm22::Image6Click);
    connect(Image7, &QAbstractButton::clicked, this, &TForm22::Image7Click);
    connect(Image2, &QAbstractButton::clicked, this, &TForm22::Image2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm22::Button1Click);
}

// The four translated pieces are joined with no separator, so each piece carries its own trailing
// blank or carriage return; a new wording of any piece must keep that.
QString TForm22::backupInstructions()
{
    return tr("Να αντιγράψετε (να κάνετε copy) σε ") +
           tr("ένα USB Flash Drive ή σε ένα CD ή σε άλλο μέσο, το αρχείο data.mdb\r") +
           tr("Κατά τη διάρκεια της αντιγραφής, ") +
           tr("το πρόγραμμα δεν πρέπει να είναι φορτωμένο, δηλαδή να μην τρέχει.");
}

void TForm22::Image1Click() { ui::MessageBox::plain(this, backupInstructions()); }

void TForm22::Image6Click() { safekeeping::backupNow(this); }

void TForm22::Image7Click() { safekeeping::restoreCopy(this); }

void TForm22::Image2Click() { ui::closeScreen(this); }

void TForm22::Image3Click() { ui::openScreen(this, new TForm18); }

void TForm22::Image4Click() { ui::openScreen(this, new TForm21); }

void TForm22::Image5Click() { ui::openScreen(this, new TForm16); }

void TForm22::Button1Click() { ui::closeScreen(this); }

// Runs on every close event, whatever caused it, and opens TForm3 in this screen's place; the
// event itself is neither inspected nor ignored.
void TForm22::FormClose(QCloseEvent*) { ui::openScreen(this, new TForm3); }

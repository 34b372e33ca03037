#include "app/network_instructions.h"

#include "admin/admin_menu.h"
#include "ui/look.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

TForm21::TForm21(QWidget* parent) : ui::Screen(parent)
{
    // 20 pixels wider than the 521 the text was laid out for: even in the
    // condensed face the longest line needs 517.
    setupScreen(QStringLiteral("TForm21"), tr("Οδηγίες για τη λειτουργία του λογισμικού σε δίκτυο"), QSize(541, 394),
                look::kSkyBlue, false);
    const QFont condensed = ui::condensedFont();

    // "To" at the start of the third line is written with Latin letters.
    const QString lines[11] = {
        tr("1) Να εγκαταστήσετε το λογισμικό σε όλους τους υπολογιστές του δικτύου."),
        tr("2) Να ρυθμίσετε το shared folder (windows share directory) στο οποίο θα έχετε το αρχείο data.mdb"),
        tr("To shared folder μπορεί να βρίσκεται σε ένα Ethernet Disk ή NAS και όχι απαραίτητα σε ένα υπολογιστή"),
        tr("που θα λειτουργεί ως File Server."),
        tr("3) Να αντιγράψετε το αρχείο data.mdb στο shared folder."),
        tr("4) Όταν φορτώσετε (ανοίξετε) το πρόγραμμα, να επιλέξετε τη λειτουργία σε δίκτυο. Στη συνέχεια να"),
        tr("δείξετε τη διαδρομή του shared folder."),
        tr("ΣΗΜΕΙΩΣΗ: Στο δίκτυο μπορεί να λειτουργήσουν μέχρι και 255 υπολογιστές ταυτόχρονα."),
        tr("Για να επαναφέρετε τη λειτουργία του προγράμματος από δίκτυο σε ένα μόνο υπολογιστή αρκεί να"),
        tr("αντιγράψετε το αρχείο data.mdb από το shared folder στο directory όπου είναι εγκατεστημένο"),
        tr("το πρόγραμμα για τον υπολογιστή αυτόν."),
    };
    // A blank line before each numbered step and before the note.
    const int tops[11] = {16, 48, 66, 84, 116, 148, 166, 214, 232, 250, 268};
    for (int i = 0; i < 11; ++i) {
        Label[i] = new ui::Label(lines[i], this);
        Label[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        Label[i]->setFont(condensed);
        Label[i]->setGeometry(10, tops[i], 521, 16);
    }

    // Greek capitals omicron and kappa.
    Button1 = new QPushButton(tr("ΟΚ"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(233, 340, 75, 27);
    Button1->setDefault(true);
    ui::setDefaultButton(this, Button1);
    ui::setCancelButton(this, Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm21::Button1Click);
}

void TForm21::Button1Click() { ui::closeScreen(this); }

void TForm21::FormClose(QCloseEvent* event)
{
    // Always back to the administrator menu, which opened this screen.
    event->accept();
    ui::showScreen(new TForm22);
}

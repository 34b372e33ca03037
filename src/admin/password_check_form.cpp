#include "admin/password_check_form.h"

TForm18::TForm18(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(tr("Έλεγχος πρόσβασης διαχειριστή"));
}

#include "admin/change_password_form.h"

TForm16::TForm16(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm16"));
    setWindowTitle(tr("Αλλαγή Password διαχειριστή"));
}

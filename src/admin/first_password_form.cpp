#include "admin/first_password_form.h"

TForm19::TForm19(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(tr("Καθορισμός Password διαχειριστή"));
}

#include "admin/admin_menu.h"

TForm22::TForm22(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm22"));
    setWindowTitle(tr("Εργασίες Διαχειριστή"));
}

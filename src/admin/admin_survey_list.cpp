#include "admin/admin_survey_list.h"

TForm17::TForm17(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(tr("Έρευνες"));
}

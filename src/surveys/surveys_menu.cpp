#include "surveys/surveys_menu.h"

TForm6::TForm6(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(tr("Έρευνες"));
}

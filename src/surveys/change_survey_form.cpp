#include "surveys/change_survey_form.h"

TForm13::TForm13(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(tr("Αλλαγή βασικών στοιχείων έρευνας"));
}

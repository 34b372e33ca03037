#include "surveys/create_survey_form.h"

TForm7::TForm7(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(tr("Δημιουργία νέας έρευνας"));
}

#include "surveys/select_survey_form.h"

TForm12::TForm12(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(tr("Επιλογή έρευνας"));
}

#include "surveys/delete_survey_form.h"

TForm14::TForm14(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm14"));
    setWindowTitle(tr("Διαγραφή έρευνας"));
}

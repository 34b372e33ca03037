#include "app/home_screen.h"

TForm3::TForm3(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(tr("Αρχική"));
}

#include "app/network_instructions.h"

TForm21::TForm21(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("TForm21"));
    setWindowTitle(tr("Οδηγίες για τη λειτουργία του λογισμικού σε δίκτυο"));
}

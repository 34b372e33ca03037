#include "app/about_box.h"

TForm62::TForm62(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm62")); }

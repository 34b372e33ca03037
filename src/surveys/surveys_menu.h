#pragma once

#include "ui/screen.h"

class TForm6 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
};

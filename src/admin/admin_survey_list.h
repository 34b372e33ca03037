#pragma once

#include "ui/screen.h"

class TForm17 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);
};

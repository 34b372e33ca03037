#pragma once

#include "ui/screen.h"

class TForm21 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);
};

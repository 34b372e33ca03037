#pragma once

#include "ui/screen.h"

class TForm16 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);
};

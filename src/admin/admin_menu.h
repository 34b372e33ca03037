#pragma once

#include "ui/screen.h"

class TForm22 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);
};

#pragma once

#include "ui/screen.h"

class TForm7 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

#pragma once

#include "ui/screen.h"

class TForm3 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

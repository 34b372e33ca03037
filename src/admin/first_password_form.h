#pragma once

#include "ui/screen.h"

class TForm19 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);
};

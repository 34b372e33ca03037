#pragma once

#include "ui/screen.h"

class TForm12 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);
};

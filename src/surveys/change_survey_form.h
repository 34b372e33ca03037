#pragma once

#include "ui/screen.h"

class TForm13 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);
};

#pragma once

#include "ui/screen.h"

class TForm18 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);
};

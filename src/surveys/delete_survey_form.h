#pragma once

#include "ui/screen.h"

class TForm14 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
};

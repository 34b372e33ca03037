#pragma once

#include "ui/screen.h"

class QLabel;
class QPushButton;

// How to set up the program for several computers sharing one data.mdb.
// Opened from the administrator menu, and returns there.
class TForm21 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);

    QLabel* Label[11]; // Label1 to Label11, top to bottom
    QPushButton* Button1;

    void Button1Click();
    void FormClose(QCloseEvent* event) override;
};

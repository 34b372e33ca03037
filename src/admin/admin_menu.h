#pragma once

#include "ui/screen.h"

class QPushButton;

namespace ui
{
class PictureButton;
}

// The administrator's menu. It asks for no password itself: only the survey
// list behind "Στοιχεία ερευνών" goes through the password check.
class TForm22 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);

    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image5Click();
    void Image6Click();
    void Image7Click();
    void Button1Click();
    void FormClose(QCloseEvent* event) override;

    // The text of the backup instructions, as shown.
    static QString backupInstructions();

    ui::PictureButton* Image3;
    ui::PictureButton* Image5;
    ui::PictureButton* Image1;
    ui::PictureButton* Image4;
    ui::PictureButton* Image6;
    ui::PictureButton* Image7;
    ui::PictureButton* Image2;
    QPushButton* Button1;
};

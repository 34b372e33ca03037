#pragma once

#include "store/connection.h"
#include "ui/screen.h"

#include <QUrl>

class QPushButton;

namespace ui {
class PictureButton;
}

// "Αρχική": the way to the surveys, the administrator's tasks, the help
// page, the About box and out of the program.
class TForm3 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    ui::PictureButton* Image1; // Εργασίες Διαχειριστή
    ui::PictureButton* Image2; // Έρευνα
    ui::PictureButton* Image3; // Έξοδος
    ui::PictureButton* Image4; // About
    ui::PictureButton* Image5; // the web address
    ui::PictureButton* Image6; // Συχνές ερωτήσεις
    QPushButton* Button1;      // hidden, Esc
    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};

    void FormCreate();
    void Button1Click();
    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image5Click();
    void Image6Click();
    void FormClose(QCloseEvent* event) override;

    // The help page beside the program, in the current folder.
    static QUrl helpPage();
    // The web page drawn on Image5.
    static QUrl webPage();
};

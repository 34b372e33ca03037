/*
 * Builds the home screen: six picture buttons in two columns lead to the survey menu, the
 * administrator menu, the help page, the web page, the About box and out. A hidden cancel button
 * gives Esc the same way out as the exit button. Closing the screen goes through FormClose, which
 * asks for confirmation and releases the current survey's lock via closeProgram, using this
 * screen's own connection and command.
 */
#include "app/home_screen.h"

#include "admin/admin_menu.h"
#include "app/about_box.h"
#include "app/exit_confirmation.h"
#include "store/globals.h"
#include "surveys/surveys_menu.h"
#include "ui/look.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"
#include "ui/screen.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>

namespace
{
const char kWebAddress[] = "www.example.org/polvena";
}

TForm3::TForm3(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm3"), tr("Αρχική"), QSize(536, 290), look::kWhite, false);

    QFont buttonFont = ui::screenFont();
    buttonFont.setPointSize(10);
    // Captures buttonFont by reference, so every button gets the same 10-point screen font.
    const auto makeButton = [&](const char* name, const QString& label, const QColor& colour, const QRect& at) {
        ui::PictureButton* button = ui::newPictureButton(this, QLatin1String(name), label, colour, at);
        button->setFont(buttonFont);
        return button;
    };
    // Two columns of three; the tab order runs down the left column first.
    const int left = 24, right = 280, width = 232, height = 72;
    const int rows[3] = {22, 108, 194};
    Image2 = makeButton("Image2", tr("Έρευνα"), QColor(46, 110, 190), QRect(left, rows[0], width, height));
    Image6 = makeButton("Image6", tr("Συχνές ερωτήσεις"), QColor(32, 150, 140), QRect(left, rows[1], width, height));
    Image5 = makeButton("Image5", QString::fromLatin1(kWebAddress), QColor(96, 160, 64),
                        QRect(left, rows[2], width, height));
    Image1 =
        makeButton("Image1", tr("Εργασίες Διαχειριστή"), QColor(226, 138, 36), QRect(right, rows[0], width, height));
    Image4 = makeButton("Image4", tr("About"), QColor(128, 96, 184), QRect(right, rows[1], width, height));
    Image3 = makeButton("Image3", tr("Έξοδος"), QColor(196, 56, 56), QRect(right, rows[2], width, height));
    ui::setTabOrder({Image2, Image6, Image5, Image1, Image4, Image3});

    // Hidden, so Esc reaches Button1Click, which closes the screen just as Image3 does.
    Button1 = ui::addHiddenCancelButton(this);

    connect(Image1, &QAbstractButton::clicked, this, &TForm3::Image1Click);
    connect(Image2, &QAbstractButton::clicked, this, &TForm3::Image2Click);
    connect(Image3, &QAbstractButton::clicked, this, &TForm3::Image3Click);
    connect(Image4, &QAbstractButton::clicked, this, &TForm3::Image4Click);
    connect(Image5, &QAbstractButton::clicked, this, &TForm3::Image5Click);
    connect(Image6, &QAbstractButton::clicked, this, &TForm3::Image6Click);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);

    FormCreate();
}

void TForm3::FormCreate()
{
    // Closed first so the connection string is never changed on an open connection.
    ADOConnection1.close();
    ADOConnection1.setConnectionString(ConnectionString);
}

void TForm3::Button1Click() { ui::closeScreen(this); }

void TForm3::Image1Click()
{
    // The administrator menu itself asks for no password; only its survey
    // list does.
    ui::openScreen(this, new TForm22);
}

void TForm3::Image2Click() { ui::openScreen(this, new TForm6); }

void TForm3::Image3Click() { ui::closeScreen(this); }

void TForm3::Image4Click()
{
    // Runs on the stack and blocks until the box is dismissed; it is destroyed on return.
    TForm62 about(this);
    about.exec();
}

void TForm3::Image5Click() { QDesktopServices::openUrl(webPage()); }

void TForm3::Image6Click() { QDesktopServices::openUrl(helpPage()); }

// Resolved against the current folder at click time, which the start-up routine may have moved
// into the user's data folder.
QUrl TForm3::helpPage() { return QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("FAQ.html"))); }

QUrl TForm3::webPage() { return QUrl(QStringLiteral("https://") + QLatin1String(kWebAddress)); }

// Whether the window really closes is decided inside closeProgram: on No the event is ignored.
void TForm3::FormClose(QCloseEvent* event) { app::closeProgram(this, event, ADOConnection1, ADOCommand1); }

/*
 * Asks at start-up whether the program works on this computer alone, on a network or on a server,
 * and stores the answer in NetworkMode (0, 1 or 2). Each choice button sets NetworkMode and
 * m_choice and then closes the dialog. Exit, Esc and the window's close all go through Button3,
 * which also ends the program. ask() can be scripted: queued choices are played by clicking the
 * matching button, so the same slots and side effects run without showing anything.
 */
#include "app/location_dialog.h"

#include "app/termination.h"
#include "store/globals.h"
#include "ui/look.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QScreen>

namespace
{
// Shared by all calls to ask; choices are consumed in order, and asked counts every call, scripted
// or not.
struct Script {
    QList<TForm4::Choice> choices;
    int asked = 0;
};
Script& script()
{
    static Script instance;
    return instance;
}
} // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    ui::setupWindow(this, QStringLiteral("TForm4"), QString(), QSize(403, 198), look::kSkyBlue);

    Label1 = new ui::Label(tr("Το λογισμικό θα λειτουργήσει μόνο στον παρόντα υπολογιστή ή σε δίκτυο;"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // One line only in the condensed face.
    Label1->setFont(ui::condensedFont());
    Label1->setGeometry(8, 24, 387, 20);
    Label1->setAlignment(Qt::AlignCenter);

    Button1 = new QPushButton(tr("Μόνο στον παρόντα"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 72, 150, 27);
    Button2 = new QPushButton(tr("Σε δίκτυο"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(213, 72, 150, 27);
    // The two choices are made deliberately, with the mouse; the keyboard
    // alone reaches only the way out.
    Button1->setFocusPolicy(Qt::ClickFocus);
    Button2->setFocusPolicy(Qt::ClickFocus);
    Button3 = new QPushButton(tr("Έ&ξοδος"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(156, 114, 91, 27);
    // Below the way out, which keeps its place: the dialog grew for it.
    Button4 = new QPushButton(tr("Σε &διακομιστή"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(126, 156, 150, 27);
    // Like the other two choices, never reached by Tab; its access key is
    // a deliberate choice.
    Button4->setFocusPolicy(Qt::ClickFocus);
    // With no default button, Enter alone chooses nothing.
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm4::Button4Click);
}

void TForm4::Button1Click()
{
    NetworkMode = 0;
    m_choice = SingleComputer;
    done(QDialog::Accepted);
}

void TForm4::Button2Click()
{
    NetworkMode = 1;
    m_choice = Network;
    done(QDialog::Accepted);
}

void TForm4::Button3Click()
{
    m_choice = Exit;
    done(QDialog::Rejected);
    // The dialog is closed first, then the program is ended, even when this click came from a
    // scripted ask.
    app::terminateApplication();
}

void TForm4::Button4Click()
{
    NetworkMode = 2;
    m_choice = Server;
    done(QDialog::Accepted);
}

// Esc and closing the window end the program like Exit does, instead of just dismissing the
// dialog.
void TForm4::reject() { Button3->click(); }

TForm4::Choice TForm4::ask(QWidget* parent)
{
    TForm4 dialog(parent);
    ++script().asked;
    if (!script().choices.isEmpty()) {
        // A scripted choice clicks the real button, so an Exit choice terminates the application
        // here too; the dialog is never shown.
        const Choice next = script().choices.takeFirst();
        QPushButton* button = next == SingleComputer ? dialog.Button1
                              : next == Network      ? dialog.Button2
                              : next == Server       ? dialog.Button4
                                                     : dialog.Button3;
        button->click();
        return dialog.choice();
    }
    // Centred on the parent's screen, or on the primary screen when there is no parent; with no
    // screen at all, the dialog keeps its own position.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), dialog.size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    dialog.exec();
    return dialog.choice();
}

void TForm4::setNextChoice(Choice choice) { script().choices.append(choice); }
// Resets both the queue and the call count.
void TForm4::clearScript() { script() = Script(); }
int TForm4::timesAsked() { return script().asked; }

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asked at every start: does the program work on this computer alone, on a
// data.mdb in a shared folder, or on a database server?
class TForm4 : public QDialog
{
    Q_OBJECT
public:
    enum Choice { SingleComputer, Network, Exit, Server };

    explicit TForm4(QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4; // Σε &διακομιστή

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    Choice choice() const { return m_choice; }

    // Creates the dialog, shows it modally and discards it; the choice is
    // also left in NetworkMode. "Έ&ξοδος" has already ended the program
    // when this returns Exit.
    static Choice ask(QWidget* parent);

    // Test seam: the next ask() presses the button of this choice instead of
    // waiting for the user. timesAsked() counts every ask() since the reset.
    static void setNextChoice(Choice choice);
    static void clearScript();
    static int timesAsked();

public slots:
    // Esc and closing the window mean "Έ&ξοδος".
    void reject() override;

private:
    Choice m_choice = Exit;
};

#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui
{
class Label;
}

// Collects the new text of one proposed answer. It does not touch the
// store: the caller checks the text and stores it.
class TForm10 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    void FormCreate();
    void Button2Click();
    void Button1Click();

    // Set by the caller before exec().
    QString OldAnswer;
    // The accepted text, trimmed and not blank, or "DEFAULTEMPLY" when
    // nothing was accepted.
    QString NewAnswer;
    unsigned char AnswerAccepted = 0;

    ui::Label* Label1;
    QPlainTextEdit* Label2; // the old answer, whole, however long
    ui::Label* Label3;
    QLineEdit* Edit1;
    ui::Label* Label4;
    QPushButton* Button2; // Αλλα&γή
    QPushButton* Button1; // Έ&ξοδος

    void done(int result) override; // every way of closing ends here

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
};

/*
 * Asks for the new text of one proposed answer. The caller sets OldAnswer before showing the
 * dialog and reads NewAnswer after it closes. FormShow shows the old answer whole and grows the
 * dialog by the lines it needs. Αλλαγή trims the typed text, refuses one with no visible
 * characters, and sets NewAnswer. Every other way out goes through done(), which leaves
 * QuestionForm::noAnswerMarker() in NewAnswer.
 */
#include "questionnaire/answer_dialog.h"

#include "questionnaire/question_form.h"
#include "store/text.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>

namespace
{
// Left edge and wrapping width shared by the old-answer box and the edit field; the red asterisk
// sits 6 pixels past that width.
constexpr int kOldTextLeft = 45;
// Wider than the dialog was first drawn, so that its caption is not cut.
constexpr int kDialogWidth = 340;
constexpr int kOldTextWidth = 270;

// Lines the old answer takes at the label's width, broken as the label
// breaks it: at word boundaries, or inside a word that is too long.
int lineCount(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // Each createLine() with a width set takes as much text as fits; the loop ends when no text is
    // left. qMax keeps an empty answer at one line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}
} // namespace

TForm10::TForm10(QWidget* parent) : QDialog(parent, ui::kDialogFlags)
{
    ui::setupWindow(this, QStringLiteral("TForm10"), tr("Αλλαγή προτεινόμενης απάντησης"), QSize(kDialogWidth, 147),
                    look::kSkyBlue);

    Label1 = ui::newLabel(this, QStringLiteral("Label1"), tr("Από:"), QRect(12, 15, 32, 16));
    // A read-only, frameless text box stands in for a label so that a long word can break
    // mid-word. It takes no focus, so typing always goes to Edit1.
    Label2 = new QPlainTextEdit(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setReadOnly(true);
    Label2->setFrameShape(QFrame::NoFrame);
    Label2->setFocusPolicy(Qt::NoFocus);
    Label2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label2->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // With no document margin, the box wraps at the same width lineCount measured.
    Label2->document()->setDocumentMargin(0);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::Text, look::kBlueText);
    blue.setColor(QPalette::Base, look::kSkyBlue);
    Label2->setPalette(blue);
    Label3 = ui::newLabel(this, QStringLiteral("Label3"), tr("Σε:"), QRect(20, 47, 24, 16));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::limitCharacters(Edit1, 150);
    Label4 = ui::newLabel(this, QStringLiteral("Label4"), QStringLiteral("*"),
                          QRect(kOldTextLeft + kOldTextWidth + 6, 47, 10, 16));
    ui::setTextColour(Label4, look::kRed);
    Button2 = new QPushButton(tr("Αλλα&γή"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = new QPushButton(tr("Έ&ξοδος"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // Esc rejects the dialog, which ends in done() as Έ&ξοδος does.

    connect(Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    FormCreate();
}

void TForm10::FormCreate() { AnswerAccepted = 0; }

void TForm10::showEvent(QShowEvent* event)
{
    // Only a show made by the program lays the dialog out and puts the cursor in Edit1; one made
    // by the window system, such as a restore, does not.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TForm10::FormShow()
{
    Label2->setPlainText(OldAnswer);
    // A long answer is shown whole: the dialog grows by the lines it needs.
    const int lineHeight = QFontMetrics(Label2->font()).lineSpacing();
    // With a 16-pixel line spacing and an answer of 3 lines, extra is 32: every control below
    // moves down 32 and the dialog is 179 high.
    const int extra = (lineCount(OldAnswer, Label2->font(), kOldTextWidth) - 1) * lineHeight;
    Label2->setGeometry(kOldTextLeft, 15, kOldTextWidth + 6, lineHeight + extra + 2);
    Label3->move(20, 47 + extra);
    Edit1->setGeometry(kOldTextLeft, 44 + extra, kOldTextWidth, 21);
    Label4->move(kOldTextLeft + kOldTextWidth + 6, 47 + extra);
    Button2->setGeometry(kOldTextLeft, 80 + extra, 75, 25);
    Button1->setGeometry(kDialogWidth - 84, 110 + extra, 75, 25);
    setFixedSize(kDialogWidth, 147 + extra);
    Edit1->setFocus();
}

void TForm10::Button2Click()
{
    const QString text = store::trimBlanks(Edit1->text());
    // Blank or invisible-only input shows the error and keeps the dialog open; NewAnswer stays as
    // it was.
    if (store::visibleCharacterCount(text) == 0) {
        ui::MessageBox::error(this, tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        return;
    }
    NewAnswer = text;
    // Set before accept(), which ends in done(); otherwise done() would replace NewAnswer with the
    // marker.
    AnswerAccepted = 1;
    accept();
}

void TForm10::Button1Click() { reject(); }

void TForm10::done(int result)
{
    if (AnswerAccepted == 0)
        NewAnswer = QuestionForm::noAnswerMarker();
    QDialog::done(result);
}

/*
 * Builds and drives the six-row view of a questionnaire. The constructor creates every widget as a
 * child of the screen and keeps the row controls in arrays. LoadQuestionnaire reads the whole
 * questionnaire into `data`, resets the scroll bar and fills the rows. From then on the scroll
 * bar's value is the number of the top question: moving it runs ScrollBar1Change, which empties
 * the rows and refills them from memory. Every FillRows ends by calling rowsFilled, so the owning
 * screen can react.
 */
#include "questionnaire/questionnaire_grid.h"

#include "store/context.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/widgets.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>

namespace questionnaire
{

const QColor QuestionnaireGrid::kAlternateRow(232, 248, 255);

namespace
{

// A one-pixel white rule made as a plain widget whose Window colour fills its background; the
// object names run Shape1, Shape2 and on, in the order of creation.
void whiteLine(QWidget* screen, int number, const QRect& place)
{
    auto* line = new QWidget(screen);
    line->setObjectName(QStringLiteral("Shape%1").arg(number));
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, look::kWhite);
    line->setPalette(p);
    line->setGeometry(place);
}

// Every header sits at y 9, 14 pixels high, in bold blue text.
ui::Label* headerLabel(QWidget* screen, const char* name, const QString& text, int left, int width)
{
    ui::Label* label = ui::newLabel(screen, QString::fromLatin1(name), text, QRect(left, 9, width, 14));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    ui::setTextColour(label, look::kBlueText);
    return label;
}

// Base is the palette role that the text edit and the list paint behind their text.
void colourBase(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, colour);
    widget->setPalette(p);
}
} // namespace

QuestionnaireGrid::QuestionnaireGrid(QWidget* screen, const GridPlaces& places) : QObject(screen), m_screen(screen)
{
    headerLabel(screen, "Label2", tr("Α / Α"), 10, 33);
    headerLabel(screen, "Label3", tr("ΕΡΩΤΗΣΗ"), 220, 200);
    headerLabel(screen, "Label4", tr("ΠΡΟΤΕΙΝΟΜΕΝΕΣ ΑΠΑΝΤΗΣΕΙΣ"), 508, 199);

    int shape = 0;
    // Eight horizontal rules, Shape1 to Shape8; the width right - 8 + 1 makes a rule end on x =
    // right itself, e.g. 702 pixels wide for right 709.
    for (const int y : {8, 23, 123, 227, 331, 435, 539, 648})
        whiteLine(screen, ++shape, QRect(8, y, places.right - 8 + 1, 1));
    QList<int> columns{8, 44, 467, 709};
    // Only a grid with a button column gets a fifth vertical rule, at its right edge.
    if (places.buttonColumn)
        columns.append(places.right);
    // Each vertical rule runs from y 8 to y 649 inclusive, 642 pixels.
    for (const int x : columns)
        whiteLine(screen, ++shape, QRect(x, 8, 1, 649 - 8 + 1));

    // The names the rows' controls have always had.
    static const char* const labelNames[kRows] = {"Label1", "Label5", "Label6", "Label7", "Label8", "Label9"};
    for (int row = 0; row < kRows; ++row) {
        // rowTop gives 27, 131, 235 … 547, so each 89-pixel-high row leaves 15 pixels before the
        // next.
        const int top = rowTop(row);
        ui::Label* number =
            ui::newLabel(screen, QString::fromLatin1(labelNames[row]), QString(), QRect(10, top + 37, 34, 16));
        number->setAlignment(Qt::AlignCenter);
        numberLabels[row] = number;

        auto* memo = new QPlainTextEdit(screen);
        memo->setObjectName(QStringLiteral("Memo%1").arg(row + 1));
        memo->setGeometry(50, top, 413, 89);
        memo->setReadOnly(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setFocusPolicy(Qt::ClickFocus);
        memos[row] = memo;

        auto* list = new QListWidget(screen);
        list->setObjectName(QStringLiteral("ListBox%1").arg(row + 1));
        list->setGeometry(472, top, 231, 89);
        list->setFocusPolicy(Qt::ClickFocus);
        // Every item has the same height, so the list never measures them
        // one by one.
        list->setUniformItemSizes(true);
        listBoxes[row] = list;

        // Indices 1, 3 and 5 are the second, fourth and sixth rows on screen.
        if (row % 2 == 1) {
            colourBase(memo, kAlternateRow);
            colourBase(list, kAlternateRow);
        }
    }

    ScrollBar1 = new QScrollBar(Qt::Vertical, screen);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(places.scrollBar.x(), places.scrollBar.y(), 16, 641);
    // The value is the number of the top question; a page step of 1 makes a click in the trough
    // move one question, as an arrow does.
    ScrollBar1->setRange(1, places.scrollMaximum);
    ScrollBar1->setValue(1);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(1);
    ScrollBar1->setFocusPolicy(places.scrollTabFocus ? Qt::StrongFocus : Qt::ClickFocus);
    // valueChanged also fires on setValue from code, so a move made in code refills the rows
    // unless the signal is blocked.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &QuestionnaireGrid::ScrollBar1Change);

    Label10 = ui::newLabel(screen, QStringLiteral("Label10"), QString(),
                           QRect(places.countLabel.x(), places.countLabel.y(), 260, 16));
    ui::setTextColour(Label10, look::kBlueText);
}

// Reads into a local Questionnaire so that `data` changes only after a complete read; a DbError
// leaves an empty questionnaire, an empty count label and empty rows before the failure is
// reported.
bool QuestionnaireGrid::LoadQuestionnaire(store::Connection& connection, store::Command& command, store::Query& query)
{
    Questionnaire loaded;
    try {
        store::Operation op(connection);
        questionnaire::LoadQuestionnaire(op, command, query, CurrentKey, loaded);
    } catch (const store::DbError& error) {
        data = Questionnaire();
        Label10->clear();
        EmptyRows();
        FillRows(); // nothing to fill: the row buttons go off
        ui::reportFailure(m_screen, QStringLiteral("load questionnaire"), error, tr("Παρουσιάστηκε σφάλμα."));
        return false;
    }
    data = std::move(loaded);
    Label10->setText(tr("Καταχωρήθηκαν ") + QString::number(data.QuestionCount) + tr(" ερωτήσεις"));
    EmptyRows();
    if (data.QuestionCount == 0) {
        FillRows();  // nothing to fill: the row buttons go off
        return true; // the scroll bar keeps its range and position
    }
    {
        // The rows are filled once below, not again by the move.
        const QSignalBlocker blocker(ScrollBar1);
        // Allows every top question that still fills all six rows: 10 questions give a maximum of
        // 5 (questions 5 to 10 shown); six or fewer give 1, a range with no movement.
        ScrollBar1->setMaximum(data.QuestionCount > kRows ? data.QuestionCount - (kRows - 1) : 1);
        ScrollBar1->setValue(1);
    }
    // Set here because the blocked signal never reached ScrollBar1Change.
    TopQuestion = 1;
    FillRows();
    return true;
}

// FillRows writes only the rows that have a question, and addItems appends, so each refill must
// start from empty rows.
void QuestionnaireGrid::EmptyRows()
{
    for (int row = 0; row < kRows; ++row) {
        numberLabels[row]->clear();
        memos[row]->clear();
        listBoxes[row]->clear();
    }
}

void QuestionnaireGrid::FillRows()
{
    // Row k shows question p = TopQuestion + k, counted from 1; with TopQuestion 5 and 8
    // questions, rows 0 to 3 show questions 5 to 8 and the loop stops at row 4.
    for (int k = 0; k < kRows; ++k) {
        const int p = TopQuestion + k;
        if (p > data.QuestionCount || p < 1)
            break;
        numberLabels[k]->setText(data.Questions[p].QuestionOrder);
        memos[k]->setPlainText(data.Questions[p].QuestionDescription);
        const answerstype& answers = data.AnswerLists[p];
        // One call for the whole list: the list lays itself out once.
        listBoxes[k]->addItems(answers.Answers.mid(1, answers.AnswerCount));
    }
    // Runs even when no row was filled, as after a failed load.
    if (rowsFilled)
        rowsFilled();
}

void QuestionnaireGrid::ScrollBar1Change()
{
    TopQuestion = ScrollBar1->value();
    EmptyRows();
    FillRows();
}

} // namespace questionnaire

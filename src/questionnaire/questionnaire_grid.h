#pragma once

#include "questionnaire/questionnaire_store.h"
#include "store/connection.h"

#include <QObject>
#include <QPoint>

#include <array>
#include <functional>

class QListWidget;
class QPlainTextEdit;
class QScrollBar;
class QWidget;

namespace ui
{
class Label;
}

namespace questionnaire
{

// Where the editor and the read-only view differ in their grid.
struct GridPlaces {
    int right;           // x of the grid's right edge
    bool buttonColumn;   // a column for the row buttons up to `right`
    QPoint scrollBar;    // top left of the scroll bar
    int scrollMaximum;   // the scroll bar's range as designed: 1 to this
    bool scrollTabFocus; // whether Tab reaches the scroll bar
    QPoint countLabel;   // top left of the question count
};

// The six-row window on a questionnaire shared by the editor and the
// read-only view: header, white grid lines, six rows of number, question
// text and answers, the scroll bar moving the window one question at a
// time, and the question count. The whole questionnaire is held in memory,
// so scrolling never touches the file.
class QuestionnaireGrid : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRows = 6;
    // The background of rows 2, 4 and 6.
    static const QColor kAlternateRow;

    QuestionnaireGrid(QWidget* screen, const GridPlaces& places);

    // Reads the current survey's questionnaire and shows its first six
    // questions; on failure tells the user and leaves the rows empty.
    // Returns whether it loaded.
    bool LoadQuestionnaire(store::Connection& connection, store::Command& command, store::Query& query);
    void EmptyRows();
    // Fills the rows from TopQuestion on; rows after the last question stay
    // as they are (empty), then runs rowsFilled.
    void FillRows();
    void ScrollBar1Change();

    // Run after every FillRows (the editor enables its row buttons here).
    std::function<void()> rowsFilled;

    Questionnaire data;
    qint32 TopQuestion = 1;

    std::array<ui::Label*, kRows> numberLabels{};
    std::array<QPlainTextEdit*, kRows> memos{};
    std::array<QListWidget*, kRows> listBoxes{};
    QScrollBar* ScrollBar1 = nullptr;
    ui::Label* Label10 = nullptr; // question count

    // Top of each row's memo and list box.
    static int rowTop(int row) { return 27 + row * 104; }

private:
    QWidget* m_screen;
};

} // namespace questionnaire

/*
 * Shows a cross-tabulation of two survey questions as a grid, optionally limited to the interviews
 * that gave one answer to a third question, and copies or prints it. The constructor places the
 * combo boxes, grid and buttons at fixed positions, wires them and calls FormCreate, which reads
 * the questions and fills the boxes. A change of row, column or filter answer runs ShowTable,
 * which reads the table into m_table through the shared connection and hands CrossTabModel a
 * pointer to it. Changing the filter question first refills the answer box in
 * FilterQuestionChange. Copy and print both work from m_table: tab-separated text for the
 * clipboard, or HTML on a landscape page sent to a print preview or straight to a PDF file.
 */
#include "results/crosstab_form.h"

#include "results/report.h"
#include "results/report_document.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>

namespace
{
// A function-local static keeps the file name for the whole process. When setPdfOutput has made it
// non-empty, ButtonPrintClick writes the PDF there without showing the preview dialog.
QString& pdfOutput()
{
    static QString fileName;
    return fileName;
}

// The background of the first column, which names the row answers. The totals row and totals
// column use kTotals, and every other cell is white.
const QColor kAnswerColumn(255, 255, 198);
const QColor kTotals(206, 255, 255);
// Sets both the height of the grid's header and the number of lines fitted() fills with a column
// answer, so the captions and the header stay the same size.
constexpr int kHeaderLines = 3;

// A stored text as a tooltip. Qt shows a tooltip that looks like HTML as
// HTML, so the text goes escaped inside a paragraph of its own: a stored
// "<b>x</b>" reads as those characters.
QString plainTip(const QString& text)
{
    // Line breaks become <br/>, so text stored on several lines keeps them in the tooltip.
    return QStringLiteral("<p>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")) +
           QStringLiteral("</p>");
}

// A question as the boxes offer it: its number and its text on one line
// (the box cuts it to its width; the whole text is the entry's tooltip).
QString questionCaption(const analysis::Question& question)
{
    // simplified() folds line breaks and repeated spaces into single spaces, so a question stored
    // on several lines still fits on one line of the box.
    return question.order + QStringLiteral(". ") + question.text.simplified();
}

// The longest start of `text` that fits `lines` lines of `width` pixels,
// broken at words, with an ellipsis when it had to be cut.
QString fitted(const QFontMetrics& metrics, const QString& text, int width, int lines)
{
    // The height the text may take, for example 3 lines at a 15-pixel line spacing give 45 pixels.
    const int room = lines * metrics.lineSpacing();
    // A word wider than the column is not broken by wrapping: it must fit
    // on its own.
    auto fits = [&](const QString& candidate) {
        const QRect bounds =
            metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignHCenter, candidate);
        return bounds.height() <= room && bounds.width() <= width;
    };
    if (fits(text))
        return text;
    // A binary search over prefix lengths, where low is the longest prefix known to fit with the
    // ellipsis. For 10 characters the first try is 5: if that fits, low becomes 5 and the next try
    // is 8; otherwise high becomes 4. The search assumes that once a prefix fails, every longer
    // one fails too.
    int low = 0;
    int high = text.size();
    while (low < high) {
        // Rounds up so that middle is always above low and each pass narrows the range.
        const int middle = (low + high + 1) / 2;
        if (fits(text.left(middle) + QChar(0x2026)))
            low = middle;
        else
            high = middle - 1;
    }
    // Never half of a character made of two UTF-16 units.
    if (low > 0 && text.at(low - 1).isHighSurrogate())
        --low;
    // If not even one character fits with the ellipsis, only the ellipsis is returned.
    return text.left(low) + QChar(0x2026);
}

// A share and its margin, or nothing when the column has no interviews.
QString shareLine(qint64 part, qint64 whole)
{
    // A column or total of zero interviews would have no share to show, so its cells show only the
    // count.
    if (whole <= 0)
        return QString();
    return analysis::percentText(part, whole) + QLatin1Char(' ') + analysis::marginText(part, whole);
}
} // namespace

// The cross-tabulation as a grid: the first column names the row answers,
// then one column per column answer and the row totals; the last row holds
// each column's base. Plain text throughout.
class CrossTabModel : public QAbstractTableModel
{
public:
    explicit CrossTabModel(QObject* parent) : QAbstractTableModel(parent) {}

    // captions: the column answers as the header has room for them.
    void setTable(const analysis::CrossTab* table, const QStringList& captions = {})
    {
        beginResetModel();
        // A table with no interviews is dropped, so the model shows no rows and no columns. The
        // model does not own the table, and the pointer must stay valid until the next setTable.
        m_table = table && table->total > 0 ? table : nullptr;
        m_captions = captions;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // One row per row answer, plus the totals row at the end.
        return parent.isValid() || !m_table ? 0 : m_table->rowAnswers.size() + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // The label column, one column per column answer, then the totals column.
        return parent.isValid() || !m_table ? 0 : m_table->columnAnswers.size() + 2;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_table || !index.isValid())
            return {};
        const int rows = m_table->rowAnswers.size();
        const int columns = m_table->columnAnswers.size();
        const int r = index.row();
        // Shifted by one so that c indexes columnAnswers and columnTotals directly; c is -1 in the
        // label column.
        const int c = index.column() - 1;
        const bool totalsRow = r == rows;
        const bool totalsColumn = c == columns;
        // The tooltip repeats the cell's display text, escaped, so an answer cut off by the cell's
        // width can still be read in full.
        if (role == Qt::ToolTipRole)
            return plainTip(data(index, Qt::DisplayRole).toString());
        switch (role) {
        case Qt::DisplayRole:
            if (c < 0)
                return totalsRow ? CrossTabForm::tr("Σύνολο (βάση n)") : m_table->rowAnswers.at(r);
            if (totalsRow) {
                // The bottom-right cell holds the grand total; the others hold the base of their
                // column.
                const qint64 base = totalsColumn ? m_table->total : m_table->columnTotals.at(c);
                return QStringLiteral("n = %1").arg(base);
            }
            // The totals column shows each row's share of all interviews. For example, 30 of 120
            // gives 25 %.
            if (totalsColumn)
                return QString::number(m_table->rowTotals.at(r)) + QLatin1Char('\n') +
                       shareLine(m_table->rowTotals.at(r), m_table->total);
            // Body cells carry column percentages: a count of 12 in a column of 40 gives 30 %.
            return QString::number(m_table->count(r, c)) + QLatin1Char('\n') +
                   shareLine(m_table->count(r, c), m_table->columnTotals.at(c));
        case Qt::TextAlignmentRole:
            return c < 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
        case Qt::BackgroundRole:
            if (c < 0)
                return kAnswerColumn;
            if (totalsRow || totalsColumn)
                return kTotals;
            return look::kWhite;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!m_table || orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        // The corner above the label column stays blank.
        if (section == 0)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        // The tooltip asks for EditRole, which gives the whole answer instead of the caption cut
        // to fit the header.
        if (role == Qt::ToolTipRole)
            return plainTip(headerData(section, orientation, Qt::EditRole).toString());
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (section - 1 == m_table->columnAnswers.size())
            return CrossTabForm::tr("Σύνολο");
        // The caption from fitted() is used only for display, and only while there is one for this
        // section.
        if (role == Qt::DisplayRole && section - 1 < m_captions.size())
            return m_captions.at(section - 1);
        // value() returns an empty string for a section past the end of the list.
        return m_table->columnAnswers.value(section - 1);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells can be selected but never edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    // Points into CrossTabForm::m_table. ShowTable detaches the model before it replaces that
    // member.
    const analysis::CrossTab* m_table = nullptr;
    QStringList m_captions;
};

CrossTabForm::CrossTabForm(QWidget* parent) : ui::Screen(parent)
{
    // Sets the screen's object name, title, size and background colour through ui::Screen.
    setupScreen(QStringLiteral("CrossTabForm"), tr("Διασταύρωση ερωτήσεων"), QSize(760, 640), look::kSkyBlue, true);

    auto combo = [this](const char* name, const QRect& place) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(place);
        // Long entries in a box's drop-down list are cut at the right; the tooltip gives the whole
        // text.
        box->view()->setTextElideMode(Qt::ElideRight);
        return box;
    };
    ui::newLabel(this, QStringLiteral("LabelRows"), tr("Γραμμές:"), {8, 12, 70, 16});
    ComboRows = combo("ComboRows", {80, 8, 290, 24});
    ui::newLabel(this, QStringLiteral("LabelColumns"), tr("Στήλες:"), {388, 12, 70, 16});
    ComboColumns = combo("ComboColumns", {460, 8, 292, 24});
    ui::newLabel(this, QStringLiteral("LabelFilter"), tr("Φίλτρο:"), {8, 42, 70, 16});
    ComboFilterQuestion = combo("ComboFilterQuestion", {80, 38, 290, 24});
    ui::newLabel(this, QStringLiteral("LabelFilterAnswer"), tr("Απάντηση:"), {388, 42, 70, 16});
    ComboFilterAnswer = combo("ComboFilterAnswer", {460, 38, 292, 24});

    LabelBase = ui::newLabel(this, QStringLiteral("LabelBase"), QString(), {8, 70, 744, 18});
    ui::setTextColour(LabelBase, look::kBlueText);
    LabelNote = ui::newLabel(this, QStringLiteral("LabelNote"), QString(), {8, 90, 744, 30});
    LabelNote->setWordWrap(true);
    LabelNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::setTextColour(LabelNote, look::kRed);

    m_model = new CrossTabModel(this);
    GridCrossTab = new QTableView(this);
    GridCrossTab->setObjectName(QStringLiteral("GridCrossTab"));
    GridCrossTab->setModel(m_model);
    GridCrossTab->setGeometry(8, 124, 744, 472);
    GridCrossTab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCrossTab->verticalHeader()->hide();
    // Two lines per cell (count; share and margin); a long answer wraps
    // within them and the rest is in its tooltip.
    GridCrossTab->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // 34 pixels hold the two lines of a cell: the count, then the share and margin.
    GridCrossTab->verticalHeader()->setDefaultSectionSize(34);
    GridCrossTab->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each answer column is 104 pixels wide; ShowTable fits captions to this width minus 8.
    GridCrossTab->horizontalHeader()->setDefaultSectionSize(104);
    GridCrossTab->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    GridCrossTab->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    // The header's height is three lines of its font plus 8 pixels of padding.
    GridCrossTab->horizontalHeader()->setFixedHeight(kHeaderLines * GridCrossTab->fontMetrics().lineSpacing() + 8);
    // Beyond the last column the header is a header, not the screen's blue.
    QPalette header = GridCrossTab->horizontalHeader()->palette();
    header.setColor(QPalette::Window, header.color(QPalette::Button));
    GridCrossTab->horizontalHeader()->setPalette(header);
    GridCrossTab->setWordWrap(true);
    GridCrossTab->setTextElideMode(Qt::ElideRight);

    ButtonCopy = new QPushButton(tr("&Αντιγραφή"), this);
    ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
    ButtonCopy->setToolTip(tr("Αντιγραφή του πίνακα για υπολογιστικό φύλλο"));
    ButtonCopy->setGeometry(464, 606, 92, 26);
    ButtonPrint = new QPushButton(tr("Ε&κτύπωση"), this);
    ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
    ButtonPrint->setGeometry(562, 606, 92, 26);
    ButtonExit = new QPushButton(tr("Έ&ξοδος"), this);
    ButtonExit->setObjectName(QStringLiteral("ButtonExit"));
    ButtonExit->setGeometry(660, 606, 92, 26);
    // Escape presses the exit button.
    ui::setCancelButton(this, ButtonExit);

    connect(ComboRows, &QComboBox::currentIndexChanged, this, &CrossTabForm::ShowTable);
    connect(ComboColumns, &QComboBox::currentIndexChanged, this, &CrossTabForm::ShowTable);
    connect(ComboFilterQuestion, &QComboBox::currentIndexChanged, this, &CrossTabForm::FilterQuestionChange);
    connect(ComboFilterAnswer, &QComboBox::currentIndexChanged, this, &CrossTabForm::ShowTable);
    connect(ButtonCopy, &QPushButton::clicked, this, &CrossTabForm::ButtonCopyClick);
    connect(ButtonPrint, &QPushButton::clicked, this, &CrossTabForm::ButtonPrintClick);
    // The exit button closes the screen; FormClose then closes the connection and shows the next
    // screen.
    connect(ButtonExit, &QPushButton::clicked, this, [this] { ui::closeScreen(this); });
    // The box shows the whole text of the question or answer chosen.
    for (QComboBox* box : {ComboRows, ComboColumns, ComboFilterQuestion, ComboFilterAnswer})
        connect(box, &QComboBox::currentIndexChanged, box,
                [box] { box->setToolTip(box->currentData(Qt::ToolTipRole).toString()); });

    ui::setTabOrder({ComboRows, ComboColumns, ComboFilterQuestion, ComboFilterAnswer, GridCrossTab, ButtonCopy,
                     ButtonPrint, ButtonExit});
    // Called last, after every signal is connected, so that filling the boxes updates their
    // tooltips and the final ShowTable draws the first table.
    FormCreate();
}

void CrossTabForm::FormCreate()
{
    // Every read on this screen goes through ADOConnection1 and ADOQuery1 under CurrentKey.
    ADOConnection1.setConnectionString(ConnectionString);
    try {
        store::Operation op(ADOConnection1);
        // If the read fails, the failure is reported and the boxes are filled from whatever
        // m_questions holds.
        m_questions = analysis::readQuestions(op, ADOQuery1, CurrentKey);
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("read the questions of the survey"), error,
                          tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
    }
    // While m_filling is set, ShowTable returns at once, so adding items does not read a table for
    // every index change.
    m_filling = true;
    // This first entry carries no data; ShowTable and FilterQuestionChange read its empty data as
    // "no filter".
    ComboFilterQuestion->addItem(tr("Χωρίς φίλτρο"));
    for (const analysis::Question& question : m_questions) {
        for (QComboBox* box : {ComboRows, ComboColumns, ComboFilterQuestion}) {
            // Each entry shows the number and text cut to the box's width less 30 pixels. Its data
            // is the question's number, which the reads use as a key.
            box->addItem(box->fontMetrics().elidedText(questionCaption(question), Qt::ElideRight, box->width() - 30),
                         question.order);
            box->setItemData(box->count() - 1, plainTip(question.text), Qt::ToolTipRole);
        }
    }
    // Question 1 in the rows and question 2 in the columns to start with.
    ComboColumns->setCurrentIndex(m_questions.size() > 1 ? 1 : 0);
    ComboFilterAnswer->setEnabled(false);
    m_filling = false;
    for (QComboBox* box : {ComboRows, ComboColumns, ComboFilterQuestion, ComboFilterAnswer})
        box->setToolTip(box->currentData(Qt::ToolTipRole).toString());
    // A single read for the starting choices, once the boxes are filled.
    ShowTable();
}

void CrossTabForm::FormClose(QCloseEvent*)
{
    ADOConnection1.close();
    // Closing this screen opens a new TForm55 screen.
    ui::showScreen(new TForm55);
}

void CrossTabForm::FilterQuestionChange()
{
    // Empty when "no filter" is chosen; in that case no answers are read and the answer box stays
    // empty and disabled.
    const QString order = ComboFilterQuestion->currentData().toString();
    QStringList answers;
    if (!order.isEmpty()) {
        try {
            store::Operation op(ADOConnection1);
            answers = analysis::readAnswers(op, ADOQuery1, CurrentKey, order);
        } catch (const store::DbError& error) {
            ui::reportFailure(this, QStringLiteral("read the answers of question ") + order, error,
                              tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
        }
    }
    // Clearing and refilling the answer box changes its index several times, and m_filling keeps
    // each change from reading a table.
    m_filling = true;
    ComboFilterAnswer->clear();
    for (const QString& answer : answers) {
        ComboFilterAnswer->addItem(
            ComboFilterAnswer->fontMetrics().elidedText(answer, Qt::ElideRight, ComboFilterAnswer->width() - 30),
            answer);
        ComboFilterAnswer->setItemData(ComboFilterAnswer->count() - 1, plainTip(answer), Qt::ToolTipRole);
    }
    // The box is enabled for any chosen question, even when reading its answers failed and the box
    // is empty; ShowTable then reads no table.
    ComboFilterAnswer->setEnabled(!order.isEmpty());
    m_filling = false;
    // Set by hand, because the box's tooltip may not have followed the refill.
    ComboFilterAnswer->setToolTip(ComboFilterAnswer->currentData(Qt::ToolTipRole).toString());
    ShowTable();
}

void CrossTabForm::ShowTable()
{
    if (m_filling)
        return;
    // The model lets go of m_table before it is cleared, so the view never reads a table that is
    // being replaced.
    m_model->setTable(nullptr);
    m_table = {};
    m_filter = {};
    const QString rowQuestion = ComboRows->currentData().toString();
    const QString columnQuestion = ComboColumns->currentData().toString();
    const QString filterQuestion = ComboFilterQuestion->currentData().toString();
    // The filter applies only when an answer is chosen; currentIndex is -1 when the answer box is
    // empty.
    if (!filterQuestion.isEmpty() && ComboFilterAnswer->currentIndex() >= 0)
        m_filter = {filterQuestion, ComboFilterAnswer->currentData().toString()};
    // A filter question without an answer to choose lets no interview in.
    const bool filterWithoutAnswer = !filterQuestion.isEmpty() && !m_filter.active();
    // With no question in the rows or columns, or a filter question without an answer, m_table
    // stays empty and the grid shows nothing.
    if (!rowQuestion.isEmpty() && !columnQuestion.isEmpty() && !filterWithoutAnswer) {
        try {
            store::Operation op(ADOConnection1);
            m_table = analysis::readCrossTab(op, ADOQuery1, CurrentKey, rowQuestion, columnQuestion, m_filter);
        } catch (const store::DbError& error) {
            ui::reportFailure(this,
                              QStringLiteral("cross-tabulate questions ") + rowQuestion + QStringLiteral(" and ") +
                                  columnQuestion,
                              error, tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
            // A failed read leaves no partial table behind.
            m_table = {};
        }
    }
    // The header shows what fits of each answer in three lines; the whole
    // text is its tooltip.
    QStringList captions;
    const QFontMetrics metrics(GridCrossTab->horizontalHeader()->font());
    // The room for a caption, 104 − 8 = 96 pixels with the default width.
    const int width = GridCrossTab->horizontalHeader()->defaultSectionSize() - 8;
    for (const QString& answer : m_table.columnAnswers)
        captions.append(fitted(metrics, answer, width, kHeaderLines));
    m_model->setTable(&m_table, captions);
    // Column 0 is wider, 180 pixels, to hold the row answers.
    if (m_model->columnCount() > 0)
        GridCrossTab->setColumnWidth(0, 180);
    LabelBase->setText(baseText());
    LabelNote->setText(noteText());
    // Copying needs interviews. Printing needs only a row question, and then prints the headings
    // and the base even when the table is empty.
    ButtonCopy->setEnabled(m_table.total > 0);
    ButtonPrint->setEnabled(!rowQuestion.isEmpty());
}

QString CrossTabForm::questionText(const QString& order) const
{
    // A linear search by question number; the text is empty when no question has that number.
    for (const analysis::Question& question : m_questions) {
        if (question.order == order)
            return question.text;
    }
    return QString();
}

QString CrossTabForm::filterText() const
{
    if (!m_filter.active())
        return QString();
    // The filter text is built only while a filter question and an answer are both set.
    return tr("μόνο όσοι απάντησαν «%1» στην ερώτηση %2").arg(m_filter.answer, m_filter.questionOrder);
}

QString CrossTabForm::baseText() const
{
    QString text = tr("Βάση: %1 συνεντεύξεις").arg(m_table.total);
    if (m_filter.active())
        text += QStringLiteral(" (") + filterText() + QLatin1Char(')');
    return text;
}

QString CrossTabForm::noteText() const { return analysis::unrecordedNote(m_table); }

// The clipboard gets analysis::tabSeparated's text of m_table, ready to paste into a spreadsheet.
void CrossTabForm::ButtonCopyClick() { QGuiApplication::clipboard()->setText(analysis::tabSeparated(m_table)); }

QString CrossTabForm::printHtml() const
{
    // Every stored or translated text is escaped before it joins the HTML, so no answer can add
    // markup to the report.
    auto esc = [](const QString& text) { return text.toHtmlEscaped(); };
    const QString rowQuestion = ComboRows->currentData().toString();
    const QString columnQuestion = ComboColumns->currentData().toString();
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h3>") + esc(tr("Διασταύρωση ερωτήσεων")) + QStringLiteral(" — ") + esc(CurrentTitle) +
            QStringLiteral("</h3>");
    html += QStringLiteral("<p>") + esc(tr("Γραμμές: ερώτηση %1").arg(rowQuestion)) + QStringLiteral(" — ") +
            esc(questionText(rowQuestion)) + QStringLiteral("<br/>") +
            esc(tr("Στήλες: ερώτηση %1").arg(columnQuestion)) + QStringLiteral(" — ") +
            esc(questionText(columnQuestion)) + QStringLiteral("<br/>") + esc(baseText()) + QStringLiteral("<br/>") +
            esc(tr("Ποσοστά στήλης, με περιθώριο σφάλματος 95 % σε ποσοστιαίες μονάδες")) + QStringLiteral("</p>");
    if (!noteText().isEmpty())
        html += QStringLiteral("<p><i>") + esc(noteText()) + QStringLiteral("</i></p>");
    // The table mirrors the grid: column percentages in the body, each row total as a share of all
    // interviews, and the bases in the last row.
    if (m_table.total > 0) {
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"font-size:7pt\">");
        html += QStringLiteral("<thead><tr><th></th>");
        for (const QString& answer : m_table.columnAnswers)
            html += QStringLiteral("<th>") + esc(answer) + QStringLiteral("</th>");
        html += QStringLiteral("<th>") + esc(tr("Σύνολο")) + QStringLiteral("</th></tr></thead>");
        // Each cell has the count on one line and, below it, the share and margin against `whole`;
        // the share is left out when `whole` is zero.
        auto cell = [&](qint64 part, qint64 whole) {
            return QStringLiteral("<td align=\"center\">") + QString::number(part) + QStringLiteral("<br/>") +
                   esc(shareLine(part, whole)) + QStringLiteral("</td>");
        };
        for (int r = 0; r < m_table.rowAnswers.size(); ++r) {
            html += QStringLiteral("<tr><td>") + esc(m_table.rowAnswers.at(r)) + QStringLiteral("</td>");
            for (int c = 0; c < m_table.columnAnswers.size(); ++c)
                html += cell(m_table.count(r, c), m_table.columnTotals.at(c));
            html += cell(m_table.rowTotals.at(r), m_table.total) + QStringLiteral("</tr>");
        }
        html += QStringLiteral("<tr><td>") + esc(tr("Σύνολο (βάση n)")) + QStringLiteral("</td>");
        for (int c = 0; c < m_table.columnAnswers.size(); ++c)
            html += QStringLiteral("<td align=\"center\">n = %1</td>").arg(m_table.columnTotals.at(c));
        html += QStringLiteral("<td align=\"center\">n = %1</td></tr></table>").arg(m_table.total);
    }
    html += QStringLiteral("</body></html>");
    return html;
}

// An empty name restores the preview dialog.
void CrossTabForm::setPdfOutput(const QString& fileName) { pdfOutput() = fileName; }

void CrossTabForm::ButtonPrintClick()
{
    report::ReportDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    document.setDefaultFont(font);
    // The HTML is laid out in DejaVu Sans at 9 points; the table itself asks for 7 points.
    document.setHtml(printHtml());
    // Columns of answers side by side need the width of the page.
    QPageLayout layout = report::pageLayout();
    layout.setOrientation(QPageLayout::Landscape);

    // Both PDF paths use this lambda. A failed write is logged to stderr with its reason and shown
    // to the user with the native path.
    auto save = [&](const QPageLayout& pageLayout, const QString& fileName, QWidget* parent) {
        QString why;
        if (report::writePdf(document, pageLayout, fileName, &why))
            return;
        QTextStream(stderr) << "polvena: write the cross-tabulation " << fileName << ": " << why << Qt::endl;
        ui::MessageBox::error(parent, tr("Ο πίνακας δεν εκτυπώθηκε.") + QLatin1Char('\r') +
                                          QDir::toNativeSeparators(fileName) + QLatin1Char('\r') + why);
    };
    // With a PDF file set, the file is written at once and no dialog opens.
    if (!pdfOutput().isEmpty()) {
        save(layout, pdfOutput(), this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    printer.setDocName(QStringLiteral("Polvena"));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(tr("Προεπισκόπηση εκτύπωσης"));
    preview.resize(900, 700);
    // The lambda captures document, save and preview by reference; all three live until exec()
    // returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        // Saving as PDF from the dialog goes the same checked way.
        const QPaintEngine* engine = target->paintEngine();
        // When the dialog's target is a PDF file, the file is written through save(), so a failure
        // is reported rather than ignored.
        if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty() && engine &&
            engine->type() == QPaintEngine::Pdf) {
            save(target->pageLayout(), target->outputFileName(), &preview);
            return;
        }
        // Paginating for the target's own page layout makes the preview and the paper match
        // whatever the user picks in the dialog.
        document.paginate(target->pageLayout());
        document.print(target);
    });
    preview.exec();
}

/*
 * Drives the results screen, which shows a survey's questions, the answer counts of the current
 * question as a grid and a chart, and starts printing, exporting, the survey report and the
 * cross-tab screen. FormCreate reads the questions through ADOConnection1 into the question model.
 * Moving the current row, by grid or navigator, puts the question number into the hidden DBEdit1,
 * whose change runs ShowAnswers over ADOConnection2. ShowAnswers fills the answer grid, shows the
 * one chart view of the chosen kind and view, and saves it as CHART.WMF. It also leaves
 * ResultsStatement in place, and Button2Click adds ReportQuestionText, for TForm66::PrintReport to
 * read.
 */
#include "results/results_form.h"

#include "export/csv_export.h"
#include "export/sav_export.h"
#include "export/file_writer.h"
#include "results/crosstab_form.h"
#include "results/emf_device.h"
#include "results/report.h"
#include "results/survey_report.h"
#include "store/context.h"
#include "store/globals.h"
#include "store/statements.h"
#include "store/text.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/file_dialog.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/screen.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTextStream>

#include <cstdio>

// Built by ShowAnswers for the question on display and kept so that the printed report reads the
// same answers as the screen.
QString ResultsStatement;
// The trimmed number of the current question, taken from DBEdit1; it selects the answers in
// ShowAnswers.
QString ResultsQuestionOrder;
// Set by Button2Click from the question text just before PrintReport, which prints it as
// "parameter1".
QString ReportQuestionText;
// The combo box index last chosen, kept across screens for the run; readers clamp it to 0..2 since
// only three kinds exist.
qint32 ChartKind = 0;

namespace results
{
// The chart picture lives in StartDirectory; ShowAnswers rewrites it, and it is removed on close
// or when the answers cannot be read.
QString chartFilePath() { return QDir(StartDirectory).filePath(QStringLiteral("CHART.WMF")); }
} // namespace results

// Rows read from a result, shown read-only and as plain text, with the
// grids' column titles and colours.
class ResultRows : public QAbstractTableModel
{
public:
    // How one column looks: title, cell background (invalid for none), and the alignments of its
    // title and of its cells.
    struct Column {
        QString title;
        QColor background;
        Qt::Alignment titleAlignment;
        Qt::Alignment alignment;
    };

    ResultRows(const QVector<Column>& columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns) {}

    // A full model reset, so the grids and the widget mapper re-read every row and the current row
    // is recomputed.
    void setRows(const QVector<QStringList>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    const QVector<QStringList>& rows() const { return m_rows; }

    // A flat table: a valid parent has no children, so views never ask for nested rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // QStringList::value gives an empty string for a column a row lacks, so short rows show
        // blanks rather than failing.
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Column& column = m_columns.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_rows.at(index.row()).value(index.column());
        case Qt::BackgroundRole:
            // An invalid colour returns no value, leaving the style's own background, as for the
            // hidden question-text column.
            return column.background.isValid() ? QVariant(column.background) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant(column.alignment);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (role) {
        case Qt::DisplayRole:
            return m_columns.at(section).title;
        case Qt::TextAlignmentRole:
            return QVariant(m_columns.at(section).titleAlignment);
        case Qt::FontRole: {
            // Condensed, so that "Αριθμός ερώτησης" stays whole beside the
            // scroll bar of a long questionnaire.
            QFont font = ui::condensedFont();
            font.setBold(true);
            return font;
        }
        default:
            return {};
        }
    }
    // No ItemIsEditable flag, so cells cannot be edited even if a view's edit triggers allow it.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    QVector<Column> m_columns;
    QVector<QStringList> m_rows;
};

// ----------------------------------------------------------------- ChartView

ChartView::ChartView(const QString& name, chart::Kind kind, bool threeD, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_threeD(threeD)
{
    // Qt then does not clear the background before paintEvent, so each paint must cover the whole
    // widget.
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The layout is computed here and on resize, not in paintEvent, so repaints only draw the stored
// layout.
void ChartView::setPoints(const QVector<chart::Point>& points)
{
    m_points = points;
    m_layout = chart::layOut(m_points, m_kind, m_threeD, QRectF(rect()));
    update();
}

void ChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is fitted to the widget's rectangle, so a resize needs a new one before the next
    // paint.
    m_layout = chart::layOut(m_points, m_kind, m_threeD, QRectF(rect()));
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    chart::paint(painter, m_layout, m_points);
}

// Draws the same layout as the screen into an EMF device of the widget's size, so the file matches
// what is shown; `error` may be null.
bool ChartView::SaveToMetafileEnh(const QString& fileName, QString* error) const
{
    EmfDevice device;
    device.setSize(size());
    device.setFileName(fileName);
    device.setDescription(QStringLiteral("Chart"));
    QPainter painter;
    // A device that cannot start gives no reason of its own, so the message is built here from the
    // file name.
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("%1: the picture could not be started.").arg(fileName);
        return false;
    }
    chart::paint(painter, m_layout, m_points);
    // Failures while writing are only known at end(), and the device then holds the reason.
    if (!painter.end()) {
        if (error)
            *error = device.errorString();
        return false;
    }
    return true;
}

// ------------------------------------------------------------------- TForm55

namespace
{
// Cell backgrounds of the question-number, answer and count columns.
const QColor kQuestionColumn(235, 236, 234);
const QColor kAnswerColumn(255, 255, 198);
const QColor kCountColumn(206, 255, 255);

// A read-only grid that selects one whole row at a time, with fixed 18-pixel rows and single-line,
// elided cells.
QTableView* grid(QWidget* parent, const char* name, QAbstractItemModel* model, const QRect& place)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setGeometry(place);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(18);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    // The chosen row stays marked when the focus moves elsewhere.
    QPalette p = view->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(p);
    return view;
}

// Buttons are 30 by 26 pixels placed side by side: index 3 starts at x = 90, so four buttons fill
// the 120-pixel navigator.
QPushButton* navigatorButton(QWidget* navigator, const char* name, QStyle::StandardPixmap icon, const QString& hint,
                             int index)
{
    auto* button = new QPushButton(navigator);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(navigator->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setGeometry(index * 30, 0, 30, 26);
    return button;
}
} // namespace

TForm55::TForm55(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm55"), tr("Αποτελέσματα"), QSize(688, 669), look::kSkyBlue, true);

    // Column 0 holds the question text and column 1 its number, as FormCreate reads them; the grid
    // hides column 0, and the mapper shows it in DBRichEdit1.
    m_questions = new ResultRows({{QString(), QColor(), Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft},
                                  {tr("Αριθμός ερώτησης"), kQuestionColumn, Qt::AlignCenter, Qt::AlignCenter}},
                                 this);
    m_answers = new ResultRows(
        {{tr("Απάντηση"), kAnswerColumn, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter},
         {tr("Συχνότητα"), kCountColumn, Qt::AlignCenter, Qt::AlignCenter}},
        this);

    DBGrid1 = grid(this, "DBGrid1", m_questions, {4, 4, 124, 108});
    DBGrid1->setColumnHidden(0, true);
    // One column that always fits, with or without the vertical scroll bar
    // of a long questionnaire.
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGrid1->setToolTip(tr("Κάνε click για να επιλέξεις αριθμό ερώτησης"));

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(4, 114, 120, 26);
    NavigatorFirst = navigatorButton(DBNavigator1, "NavigatorFirst", QStyle::SP_MediaSkipBackward, tr("Πρώτη"), 0);
    NavigatorPrior =
        navigatorButton(DBNavigator1, "NavigatorPrior", QStyle::SP_MediaSeekBackward, tr("Προηγούμενη"), 1);
    NavigatorNext = navigatorButton(DBNavigator1, "NavigatorNext", QStyle::SP_MediaSeekForward, tr("Επόμενη"), 2);
    NavigatorLast = navigatorButton(DBNavigator1, "NavigatorLast", QStyle::SP_MediaSkipForward, tr("Τελευταία"), 3);

    DBRichEdit1 = new QPlainTextEdit(this);
    DBRichEdit1->setObjectName(QStringLiteral("DBRichEdit1"));
    DBRichEdit1->setGeometry(132, 4, 216, 136);
    DBRichEdit1->setReadOnly(true);
    DBRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBRichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBRichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette white = DBRichEdit1->palette();
    white.setColor(QPalette::Base, look::kWhite);
    DBRichEdit1->setPalette(white);

    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->hide();

    // The answer column starts at 214 pixels and the count column takes the rest of the 332-pixel
    // grid.
    DBGrid2 = grid(this, "DBGrid2", m_answers, {352, 4, 332, 136});
    DBGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->setColumnWidth(0, 214);

    const QRect chartPlace(1, 144, 685, 490);
    // One view per kind and view, all in the same place; chartOf picks one by [kind][3D] and
    // ShowAnswers shows only that one.
    DBChart1 = new ChartView(QStringLiteral("DBChart1"), chart::VerticalBar, false, this);
    DBChart2 = new ChartView(QStringLiteral("DBChart2"), chart::VerticalBar, true, this);
    DBChart3 = new ChartView(QStringLiteral("DBChart3"), chart::HorizontalBar, false, this);
    DBChart4 = new ChartView(QStringLiteral("DBChart4"), chart::HorizontalBar, true, this);
    DBChart5 = new ChartView(QStringLiteral("DBChart5"), chart::Pie, false, this);
    DBChart6 = new ChartView(QStringLiteral("DBChart6"), chart::Pie, true, this);
    for (ChartView* view : {DBChart1, DBChart2, DBChart3, DBChart4, DBChart5, DBChart6}) {
        view->setGeometry(chartPlace);
        view->hide();
    }

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Vertical Bar"), QStringLiteral("Horizontal Bar"), QStringLiteral("Pie")});
    ComboBox1->setGeometry(8, 639, 150, 24);
    // The box shows the kind that is drawn: the one chosen last in this run.
    ComboBox1->setCurrentIndex(qBound(0, static_cast<int>(ChartKind), 2));

    CheckBox1 = new QCheckBox(tr("3D"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(172, 639, 60, 24);

    ButtonExport = new QPushButton(tr("Ε&ξαγωγή"), this);
    ButtonExport->setObjectName(QStringLiteral("ButtonExport"));
    // The room between the given "3D" box and print button holds the three
    // later buttons, their captions in the condensed face.
    ButtonExport->setGeometry(236, 638, 74, 26);
    ButtonExport->setFont(ui::condensedFont());
    auto* exportMenu = new QMenu(ButtonExport);
    ActionExportFrequencies = exportMenu->addAction(tr("Συχνότητες σε CSV…"));
    ActionExportInterviews = exportMenu->addAction(tr("Συνεντεύξεις σε CSV…"));
    ActionExportSpss = exportMenu->addAction(tr("Συνεντεύξεις για SPSS (.sav)…"));
    ButtonExport->setMenu(exportMenu);

    // The whole survey in one document.
    ButtonSurveyReport = new QPushButton(tr("Αναφορά έ&ρευνας"), this);
    ButtonSurveyReport->setObjectName(QStringLiteral("ButtonSurveyReport"));
    ButtonSurveyReport->setGeometry(314, 638, 100, 26);
    ButtonSurveyReport->setFont(ui::condensedFont());
    // One question against another, from the interview records.
    ButtonCrossTab = new QPushButton(tr("&Διασταύρωση"), this);
    ButtonCrossTab->setObjectName(QStringLiteral("ButtonCrossTab"));
    ButtonCrossTab->setGeometry(418, 638, 74, 26);
    ButtonCrossTab->setFont(ui::condensedFont());
    Button2 = new QPushButton(tr("Ε&κτύπωση"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(496, 638, 90, 26);
    Button1 = new QPushButton(tr("Έ&ξοδος"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(592, 638, 90, 26);
    ui::setCancelButton(this, Button1);

    // The mapper carries the current question row into the two text widgets: column 0 to
    // DBRichEdit1, column 1 to DBEdit1.
    DataSource1 = new QDataWidgetMapper(this);
    DataSource1->setModel(m_questions);
    DataSource1->addMapping(DBRichEdit1, 0, "plainText");
    DataSource1->addMapping(DBEdit1, 1, "text");

    connect(Button1, &QPushButton::clicked, this, &TForm55::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm55::Button2Click);
    connect(ButtonCrossTab, &QPushButton::clicked, this, &TForm55::ButtonCrossTabClick);
    connect(ActionExportFrequencies, &QAction::triggered, this, &TForm55::ExportFrequenciesClick);
    connect(ActionExportInterviews, &QAction::triggered, this, &TForm55::ExportInterviewsClick);
    connect(ActionExportSpss, &QAction::triggered, this, &TForm55::ExportSpssClick);
    connect(ButtonSurveyReport, &QPushButton::clicked, this, &TForm55::ButtonSurveyReportClick);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm55::CheckBox1Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm55::ComboBox1Change);
    connect(DBEdit1, &QLineEdit::textChanged, this, &TForm55::DBEdit1Change);
    connect(NavigatorFirst, &QPushButton::clicked, DataSource1, &QDataWidgetMapper::toFirst);
    connect(NavigatorPrior, &QPushButton::clicked, DataSource1, &QDataWidgetMapper::toPrevious);
    connect(NavigatorNext, &QPushButton::clicked, DataSource1, &QDataWidgetMapper::toNext);
    connect(NavigatorLast, &QPushButton::clicked, DataSource1, &QDataWidgetMapper::toLast);
    // The grid and the navigator move one current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The guard stops a loop: the mapper's change selects the grid row, which would
                // set the mapper again.
                if (current.isValid() && current.row() != DataSource1->currentIndex())
                    DataSource1->setCurrentIndex(current.row());
            });
    // E.g., with 5 questions at row 4, First and Prior are enabled and Next and Last are disabled.
    connect(DataSource1, &QDataWidgetMapper::currentIndexChanged, this, [this](int row) {
        if (DBGrid1->currentIndex().row() != row)
            DBGrid1->selectRow(row);
        NavigatorFirst->setEnabled(row > 0);
        NavigatorPrior->setEnabled(row > 0);
        NavigatorNext->setEnabled(row + 1 < m_questions->rowCount());
        NavigatorLast->setEnabled(row + 1 < m_questions->rowCount());
    });

    ui::setTabOrder({DBGrid1, NavigatorFirst, NavigatorPrior, NavigatorNext, NavigatorLast, DBRichEdit1, DBGrid2,
                     ComboBox1, CheckBox1, ButtonExport, ButtonSurveyReport, ButtonCrossTab, Button2, Button1});

    // Printing waits for a successful ShowAnswers, and the navigator waits for a current row.
    Button2->setEnabled(false);
    for (QPushButton* button : {NavigatorFirst, NavigatorPrior, NavigatorNext, NavigatorLast})
        button->setEnabled(false);

    // Runs after the connections above, so that toFirst's change reaches DBEdit1Change and draws
    // the first results.
    FormCreate();
}

// Both connections get the same connection string: the first reads questions, the second answers,
// so the two queries stay open side by side.
void TForm55::FormCreate()
{
    ADOConnection1.setConnectionString(ConnectionString);
    ADOConnection2.setConnectionString(ConnectionString);
    QVector<QStringList> rows;
    try {
        store::Operation op(ADOConnection1);
        op.open(ADOQuery2, sql::questionsOfSurveyStatement(CurrentKey));
        // Sorted once read, by number, not by the statement.
        ADOQuery2.sort(1, Qt::AscendingOrder);
        for (; !ADOQuery2.eof(); ADOQuery2.next())
            rows.append({ADOQuery2.fieldText(0), ADOQuery2.fieldText(1)});
    } catch (const store::DbError& error) {
        // On failure the grid stays empty, so ShowAnswers does nothing and printing stays
        // disabled.
        ui::reportFailure(this, QStringLiteral("read the questions of the survey"), error,
                          tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
        return;
    }
    m_questions->setRows(rows);
    // The first question by number is the current row; setting it fills
    // the hidden number box, whose change draws the first results.
    if (!rows.isEmpty())
        DataSource1->toFirst();
}

// Removes the chart picture, closes both connections, and opens the TForm6 screen in this one's
// place.
void TForm55::FormClose(QCloseEvent*)
{
    emf::removeFile(results::chartFilePath());
    ADOConnection1.close();
    ADOConnection2.close();
    ui::showScreen(new TForm6);
}

void TForm55::Button1Click() { ui::closeScreen(this); }

void TForm55::DBEdit1Change()
{
    // Blanks are trimmed before the number goes into the answers statement.
    ResultsQuestionOrder = store::trimBlanks(DBEdit1->text());
    ShowAnswers();
}

void TForm55::ComboBox1Change()
{
    // Stored for the run so the next results screen opens on the same kind.
    ChartKind = ComboBox1->currentIndex();
    ShowAnswers();
}

void TForm55::CheckBox1Click() { ShowAnswers(); }

ChartView* TForm55::chartOf(int kind, bool threeD) const
{
    // E.g., kind 2 with 3D checked gives DBChart6; an index outside 0..2 is clamped.
    ChartView* const charts[3][2] = {{DBChart1, DBChart2}, {DBChart3, DBChart4}, {DBChart5, DBChart6}};
    return charts[qBound(0, kind, 2)][threeD ? 1 : 0];
}

// The first view not hidden; none before the first answers are shown or after a failed read.
ChartView* TForm55::visibleChart() const
{
    for (ChartView* view : {DBChart1, DBChart2, DBChart3, DBChart4, DBChart5, DBChart6}) {
        if (!view->isHidden())
            return view;
    }
    return nullptr;
}

void TForm55::ShowAnswers()
{
    // Nothing to show before a question is on display.
    if (m_questions->rowCount() == 0)
        return;
    // Built even if the read below fails, so ResultsStatement always names the question on
    // display.
    ResultsStatement = sql::answersOfQuestionStatement(ResultsQuestionOrder, CurrentKey);

    QVector<QStringList> rows;
    QVector<chart::Point> points;
    QString labelColumn;
    try {
        store::Operation op(ADOConnection2);
        op.open(ADOQuery1, ResultsStatement);
        // The answer column's field name becomes the chart's label source.
        labelColumn = ADOQuery1.fieldName(0);
        for (; !ADOQuery1.eof(); ADOQuery1.next()) {
            const QString answer = ADOQuery1.fieldText(0);
            const qint64 count = ADOQuery1.fieldInt(1);
            rows.append({answer, QString::number(count)});
            // Each record gives both a grid row and a chart point, so table and chart come from
            // one read.
            points.append({answer, count});
        }
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("read the answers of question ") + ResultsQuestionOrder, error,
                          tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
        // Show nothing rather than another question's answers, and leave
        // no picture of them for the report.
        m_answers->setRows({});
        for (ChartView* view : {DBChart1, DBChart2, DBChart3, DBChart4, DBChart5, DBChart6})
            view->hide();
        emf::removeFile(results::chartFilePath());
        Button2->setEnabled(false);
        return;
    }
    m_answers->setRows(rows);

    // The chart is swapped only after a successful read; on failure every view was already hidden
    // above.
    for (ChartView* view : {DBChart1, DBChart2, DBChart3, DBChart4, DBChart5, DBChart6})
        view->hide();
    // Only the chart on display is laid out; the others are filled when
    // they are chosen, by this same routine.
    ChartView* shown = chartOf(ChartKind, CheckBox1->isChecked());
    shown->setPoints(points);
    shown->XLabelsSource = labelColumn;
    shown->show();
    Button2->setEnabled(true);

    QString error;
    // The file is rewritten for every question shown; a failure goes to stderr each time but to
    // the user only once per screen.
    if (!shown->SaveToMetafileEnh(results::chartFilePath(), &error)) {
        QTextStream(stderr) << "polvena: write CHART.WMF: " << error << Qt::endl;
        if (!m_chartFailureShown) {
            m_chartFailureShown = true;
            ui::MessageBox::error(this,
                                  tr("Το γράφημα δεν αποθηκεύτηκε στο αρχείο CHART.WMF.") + QLatin1Char('\r') + error);
        }
    }
}

void TForm55::Button2Click()
{
    // The holder lives only for this call; ReportQuestionText must be set before PrintReport,
    // which reads it.
    TForm66 holder(this);
    ReportQuestionText = store::trimBlanks(DBRichEdit1->toPlainText());
    holder.PrintReport();
}

void TForm55::ButtonCrossTabClick() { ui::openScreen(this, new CrossTabForm); }

void TForm55::ExportFrequenciesClick() { exportFile(Export::Frequencies); }

void TForm55::ExportInterviewsClick() { exportFile(Export::Interviews); }

void TForm55::ExportSpssClick() { exportFile(Export::Spss); }

void TForm55::exportFile(Export what)
{
    ui::FileDialog::Request request;
    request.directory = StartDirectory;
    // The suggested file name depends on the export; only SPSS uses .sav.
    switch (what) {
    case Export::Frequencies:
        request.fileName = tr("Συχνότητες.csv");
        break;
    case Export::Interviews:
        request.fileName = tr("Συνεντεύξεις.csv");
        break;
    case Export::Spss:
        request.fileName = tr("Συνεντεύξεις.sav");
        break;
    }
    request.filter = what == Export::Spss ? tr("Αρχεία SPSS (*.sav)") : tr("Αρχεία CSV (*.csv)");
    request.defaultSuffix = what == Export::Spss ? QStringLiteral("sav") : QStringLiteral("csv");
    const QString path = ui::FileDialog::getSaveFileName(this, request);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;

    // A connection of its own: the screen's queries hold what it shows.
    store::Connection connection;
    store::Query query(connection);
    bool written = false;
    QString why;
    try {
        store::Operation op(connection);
        if (what == Export::Spss) {
            // The SPSS file is written by writeSav itself; the CSV exports are built in memory
            // first and then written with replaceFile.
            written = exporting::writeSav(op, query, CurrentKey, path, &why);
        } else {
            const QByteArray bytes = what == Export::Interviews ? exporting::interviewsCsv(op, query, CurrentKey)
                                                                : exporting::frequenciesCsv(op, query, CurrentKey);
            written = exporting::replaceFile(path, bytes, &why);
        }
    } catch (const store::DbError& error) {
        // Interviews and SPSS exports read the same records, so both get the interviews message.
        ui::reportFailure(this,
                          what == Export::Frequencies ? QStringLiteral("read the counts to export")
                                                      : QStringLiteral("read the interviews to export"),
                          error, tr("Παρουσιάστηκε σφάλμα."));
        return;
    }
    // A write failure is logged to stderr and shown with its reason; a read failure was already
    // reported above.
    if (!written) {
        std::fprintf(stderr, "polvena: export: %s\n", qPrintable(why));
        ui::MessageBox::error(this, tr("Το αρχείο δεν γράφτηκε· ό,τι υπήρχε με αυτό το όνομα έμεινε όπως ήταν.") +
                                        QLatin1Char('\r') + why);
        return;
    }
    ui::MessageBox::information(this, tr("Η εξαγωγή ολοκληρώθηκε.") + QLatin1Char('\r') + path);
}

void TForm55::ButtonSurveyReportClick()
{
    // The chart of the kind and view on the screen; before any question is
    // shown, the kind last chosen, flat.
    chart::Kind kind = static_cast<chart::Kind>(qBound(0, static_cast<int>(ChartKind), 2));
    bool threeD = CheckBox1->isChecked();
    if (const ChartView* shown = visibleChart()) {
        kind = shown->kind();
        threeD = shown->threeD();
    }
    report::printSurveyReport(this, kind, threeD);
}

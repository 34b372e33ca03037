#pragma once

#include "results/chart_painter.h"
#include "store/connection.h"
#include "ui/screen.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class ResultRows;

// Kept for the whole run: the answers statement last shown (the report
// runs it again), the question on display, the question text handed to the
// report, and the chart kind last chosen (0 vertical bars, 1 horizontal
// bars, 2 pie).
extern QString ResultsStatement;
extern QString ResultsQuestionOrder;
extern QString ReportQuestionText;
extern qint32 ChartKind;

namespace results
{
// CHART.WMF in the start folder: the chart on display, for the report and
// for other programs.
QString chartFilePath();
} // namespace results

// One of the six charts of the results screen, each a fixed kind and view.
class ChartView : public QWidget
{
    Q_OBJECT
public:
    ChartView(const QString& name, chart::Kind kind, bool threeD, QWidget* parent);

    chart::Kind kind() const { return m_kind; }
    bool threeD() const { return m_threeD; }
    void setPoints(const QVector<chart::Point>& points);
    QVector<chart::Point> points() const { return m_points; }
    // The column the series takes its labels from.
    QString XLabelsSource;

    // Writes the chart as drawn on the screen to an enhanced metafile,
    // replacing an older file; false with the reason when it cannot.
    bool SaveToMetafileEnh(const QString& fileName, QString* error) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    chart::Kind m_kind;
    bool m_threeD;
    QVector<chart::Point> m_points;
    // Laid out when the points or the size change, not at every paint; the
    // screen and the metafile draw the same layout.
    chart::Layout m_layout;
};

// The results of the current survey, question by question: the answers
// with their counts in a grid and as a chart, and the printed report.
class TForm55 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm55(QWidget* parent = nullptr);

    void FormCreate();
    void FormClose(QCloseEvent* event) override;
    void Button1Click();
    void Button2Click();
    void ButtonCrossTabClick();
    // The survey's counts, or its interview records, to a CSV or SPSS file
    // the user chooses.
    void ExportFrequenciesClick();
    void ExportInterviewsClick();
    void ExportSpssClick();
    // Every question of the survey in one document.
    void ButtonSurveyReportClick();
    void CheckBox1Click();
    void ComboBox1Change();
    void DBEdit1Change();
    void ShowAnswers();

    // The chart on display, or none.
    ChartView* visibleChart() const;
    // The six charts by kind (vertical, horizontal, pie) and view (flat, 3D).
    ChartView* chartOf(int kind, bool threeD) const;

    QTableView* DBGrid1;
    QWidget* DBNavigator1;
    QPushButton* NavigatorFirst;
    QPushButton* NavigatorPrior;
    QPushButton* NavigatorNext;
    QPushButton* NavigatorLast;
    QPlainTextEdit* DBRichEdit1;
    QLineEdit* DBEdit1;
    QTableView* DBGrid2;
    ChartView* DBChart1;
    ChartView* DBChart2;
    ChartView* DBChart3;
    ChartView* DBChart4;
    ChartView* DBChart5;
    ChartView* DBChart6;
    QComboBox* ComboBox1;
    QCheckBox* CheckBox1;
    QPushButton* ButtonSurveyReport; // Αναφορά έ&ρευνας
    QPushButton* ButtonCrossTab; // &Διασταύρωση
    QPushButton* ButtonExport;   // Ε&ξαγωγή…, with its menu
    QAction* ActionExportFrequencies;
    QAction* ActionExportInterviews;
    QAction* ActionExportSpss;
    QPushButton* Button2;        // Ε&κτύπωση
    QPushButton* Button1; // Έ&ξοδος

    store::Connection ADOConnection1;
    store::Query ADOQuery2{ADOConnection1};
    store::Connection ADOConnection2;
    store::Query ADOQuery1{ADOConnection2};

private:
    enum class Export { Frequencies, Interviews, Spss };
    void exportFile(Export what);

    ResultRows* m_questions;
    ResultRows* m_answers;
    QDataWidgetMapper* DataSource1;
    // A chart file that cannot be written is reported once per visit; the
    // chart on the screen is shown all the same.
    bool m_chartFailureShown = false;
};

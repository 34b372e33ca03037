#pragma once

#include "results/chart_painter.h"
#include "store/connection.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QDateTime;
class QPageLayout;
class QPagedPaintDevice;
class QWidget;

class QPrinter;
class QWidget;

namespace report
{
class ReportDocument;

// What a template may ask for: the file is one anyone may edit, so it is
// refused before it can exhaust the program.
inline constexpr qint64 kMaxTemplateBytes = 256 * 1024;
inline constexpr int kMaxSectionDepth = 8;
inline constexpr qint64 kMaxReportBytes = 4 * 1024 * 1024;
inline constexpr int kMaxPages = 100;

// A time format without its time-zone field ('t' to 'tttt') and the
// blanks that went with it.
QString timeFormatWithoutZone(const QString& format);
// The printing time as the report shows it ("parameter2"): the desktop's
// short date and, unless the time is 00:00:00, a blank and its long time
// without the time zone's name.
QString printedDateTimeText(const QDateTime& moment);

// Writes the report as a PDF on pages of `layout`. The file appears whole
// or not at all; on failure `error` holds the system's reason.
bool writePdf(ReportDocument& document, const QPageLayout& layout, const QString& fileName, QString* error);
// The same for any report that prints itself onto a PDF device laid out
// with `layout`.
bool writePdf(const std::function<void(QPagedPaintDevice&)>& print, const QPageLayout& layout, const QString& fileName,
              QString* error);

// The A4 page of the report, with its margins.
QPageLayout pageLayout();

// Shows a report in the print preview on A4 pages. Saving as PDF from the
// preview goes through `save` (file name, the preview's page layout and the
// dialog as the parent of its messages), whole or not at all; the
// preview's own pages and a real printer get `print`.
void showPrintPreview(QWidget* parent,
                      const std::function<void(const QPageLayout&, const QString&, QWidget*)>& save,
                      const std::function<void(QPrinter*)>& print);
} // namespace report

// The report project: the template REPORT.rav (HTML with Mustache tags),
// its named text parameters and its data rows. Executing it fills the
// template and gives a document ready to print.
class ReportProject
{
public:
    struct Row {
        QString answer;
        qint64 count = 0;
    };

    QString ProjectFile;
    void SetParam(const QString& name, const QString& value) { m_parameters.insert(name, value); }
    QString param(const QString& name) const { return m_parameters.value(name); }
    void setRows(const QVector<Row>& rows) { m_rows = rows; }
    // The chart of the rows, of this kind and view, goes where the template
    // names it; without it the chart is left out.
    void setChart(chart::Kind kind, bool threeD)
    {
        m_hasChart = true;
        m_kind = kind;
        m_threeD = threeD;
    }

    // Loads and fills the template; on failure returns nothing and says
    // why in `error`.
    std::unique_ptr<report::ReportDocument> Execute(QString* error) const;

private:
    QMap<QString, QString> m_parameters;
    QVector<Row> m_rows;
    bool m_hasChart = false;
    chart::Kind m_kind = chart::VerticalBar;
    bool m_threeD = false;
};

// Holder of the report's pieces; never shown. The results screen makes one
// for each print.
class TForm66 : public QObject
{
    Q_OBJECT
public:
    explicit TForm66(QWidget* parent);

    // Prints the question on display: the answers of ResultsStatement, read
    // once for both the table and the chart, the question text
    // ReportQuestionText as "parameter1", the date and time as
    // "parameter2", and the chart of the kind and view on the screen.
    // Shows the print preview, from which the user prints or saves a PDF.
    // Failures are shown in an error box with their own text, and nothing
    // is printed.
    void PrintReport();

    ReportProject RvProject1;
    store::Connection ADOConnection1;
    store::Query ADOQuery1{ADOConnection1};

    // Test seam: with a file name set, the report is written there as PDF
    // instead of being shown in the print preview.
    static void setPdfOutput(const QString& fileName);
    static QString pdfOutput();

private:
    // Writes the PDF, telling the user when it cannot be written.
    void savePdf(report::ReportDocument& document, const QPageLayout& layout, const QString& fileName,
                 QWidget* parent);

    QWidget* m_parent;
};

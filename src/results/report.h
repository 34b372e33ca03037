#pragma once

#include "store/connection.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class QTextDocument;
class QWidget;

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
    // The chart picture; none leaves the chart out of the report.
    void setChart(const QImage& picture) { m_chart = picture; }

    // Loads and fills the template; on failure returns nothing and says
    // why in `error`.
    std::unique_ptr<QTextDocument> Execute(QString* error) const;

private:
    QMap<QString, QString> m_parameters;
    QVector<Row> m_rows;
    QImage m_chart;
};

// Holder of the report's pieces; never shown. The results screen makes one
// for each print.
class TForm66 : public QObject
{
    Q_OBJECT
public:
    explicit TForm66(QWidget* parent);

    // Prints the question on display: the answers of ResultsStatement, the
    // question text ReportQuestionText as "parameter1", the date and time
    // as "parameter2", and the chart CHART.WMF. Shows the print preview,
    // from which the user prints or saves a PDF. Failures are shown in an
    // error box with their own text, and nothing is printed.
    void PrintReport();

    ReportProject RvProject1;
    store::Connection ADOConnection1;
    store::Query ADOQuery1{ADOConnection1};

    // Test seam: with a file name set, the report is written there as PDF
    // instead of being shown in the print preview.
    static void setPdfOutput(const QString& fileName);

    // The chart picture file read back for the report: an empty image when
    // the file is missing or unreadable.
    static QImage chartPicture(const QString& fileName, QString* error = nullptr);

private:
    QWidget* m_parent;
};

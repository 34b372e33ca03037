#include "results/report.h"

#include "results/chart_painter.h"
#include "results/emf_device.h"
#include "results/results_form.h"
#include "store/globals.h"
#include "surveys/survey_key.h"
#include "ui/failure.h"
#include "ui/message_box.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

#include <kainjow/mustache.hpp>

namespace
{

QString& pdfOutput()
{
    static QString fileName;
    return fileName;
}

const QUrl kChartUrl(QStringLiteral("chart://CHART.WMF"));

std::string utf8(const QString& text) { return text.toStdString(); }

QString tr(const char* text) { return QCoreApplication::translate("TForm66", text); }

} // namespace

// ------------------------------------------------------------- ReportProject

std::unique_ptr<QTextDocument> ReportProject::Execute(QString* error) const
{
    // What went wrong, the file, and why, one to a line.
    auto fail = [&](const QString& what, const QString& why) {
        *error = what + QLatin1Char('\r') + QDir::toNativeSeparators(ProjectFile) + QLatin1Char('\r') + why;
        return nullptr;
    };
    const QString invalid = tr("Το αρχείο της αναφοράς δεν είναι έγκυρο:");

    QFile file(ProjectFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Το αρχείο της αναφοράς δεν ανοίγει:"), file.errorString());
    const QByteArray bytes = file.readAll();
    const QString source = QString::fromUtf8(bytes);
    if (source.toUtf8() != bytes)
        return fail(invalid, QStringLiteral("The file is not UTF-8 text."));

    kainjow::mustache::mustache project(utf8(source));
    if (!project.is_valid())
        return fail(invalid, QString::fromStdString(project.error_message()));

    // Every value goes in through {{...}}, which escapes it: stored texts
    // print as the characters they are, never as markup.
    qint64 total = 0;
    for (const Row& row : m_rows)
        total += qMax<qint64>(0, row.count);
    kainjow::mustache::data rows{kainjow::mustache::data::type::list};
    for (const Row& row : m_rows) {
        kainjow::mustache::data item;
        item.set("POSSIBLE_ANSWER_DESCRIPTION", utf8(row.answer));
        item.set("COUNT_SELECTIONS", utf8(QString::number(row.count)));
        item.set("percent", utf8(chart::percentText(row.count, total)));
        rows.push_back(item);
    }
    kainjow::mustache::data values;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        values.set(utf8(it.key()), utf8(it.value()));
    values.set("rows", rows);
    values.set("total", utf8(QString::number(total)));
    if (!m_chart.isNull()) {
        values.set("chart", utf8(kChartUrl.toString()));
        values.set("chart_width", "620");
        values.set("chart_height", utf8(QString::number(qRound(620.0 * m_chart.height() / m_chart.width()))));
    } else {
        values.set("chart", kainjow::mustache::data::type::bool_false);
    }
    const std::string html = project.render(values);
    if (!project.is_valid())
        return fail(invalid, QString::fromStdString(project.error_message()));

    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    document->setDefaultFont(font);
    if (!m_chart.isNull())
        document->addResource(QTextDocument::ImageResource, kChartUrl, m_chart);
    document->setHtml(QString::fromStdString(html));
    return document;
}

// -------------------------------------------------------------------- TForm66

TForm66::TForm66(QWidget* parent) : QObject(parent), m_parent(parent) { setObjectName(QStringLiteral("TForm66")); }

void TForm66::setPdfOutput(const QString& fileName) { pdfOutput() = fileName; }

QImage TForm66::chartPicture(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    QByteArray svg;
    QString why;
    if (!emf::toSvg(file.readAll(), &svg, &why)) {
        if (error)
            *error = why;
        return {};
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        if (error)
            *error = QStringLiteral("The chart's picture could not be drawn.");
        return {};
    }
    // Three times the screen's pixels: sharp on paper at the report's size.
    const QSizeF natural = QSizeF(renderer.defaultSize()) / emf::kUnitsPerPixel;
    const QSize size = (natural * 3).toSize();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return picture;
}

void TForm66::PrintReport()
{
    QVector<ReportProject::Row> rows;
    try {
        store::Operation op(ADOConnection1);
        op.open(ADOQuery1, ResultsStatement);
        for (; !ADOQuery1.eof(); ADOQuery1.next())
            rows.append({ADOQuery1.fieldText(0), ADOQuery1.fieldInt(1)});
        ADOQuery1.close();
        ADOQuery1.clearSql();
    } catch (const store::DbError& error) {
        ui::reportFailure(m_parent, QStringLiteral("read the answers for the report"), error,
                          tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
        return;
    }

    RvProject1.ProjectFile = QDir(StartDirectory).filePath(QStringLiteral("REPORT.rav"));
    RvProject1.SetParam(QStringLiteral("parameter1"), ReportQuestionText);
    RvProject1.SetParam(QStringLiteral("parameter2"), KeyDateTimeText(QDateTime::currentDateTime()));
    RvProject1.setRows(rows);
    QString pictureError;
    const QImage picture = chartPicture(results::chartFilePath(), &pictureError);
    if (picture.isNull())
        // Its failure to be written was shown already; the answers are
        // still worth printing.
        QTextStream(stderr) << "polvena: report without the chart: " << pictureError << Qt::endl;
    RvProject1.setChart(picture);

    QString error;
    const std::unique_ptr<QTextDocument> document = RvProject1.Execute(&error);
    if (!document) {
        QTextStream(stderr) << "polvena: print report: " << QString(error).replace(QLatin1Char('\r'), QLatin1Char(' '))
                            << Qt::endl;
        ui::MessageBox::error(m_parent, error);
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Polvena"));
    if (!pdfOutput().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfOutput());
        document->print(&printer);
        if (printer.printerState() == QPrinter::Error)
            ui::MessageBox::error(m_parent, tr("Η αναφορά δεν εκτυπώθηκε.") + QLatin1Char('\r') + pdfOutput());
        return;
    }
    QPrintPreviewDialog preview(&printer, m_parent);
    preview.setWindowTitle(tr("Προεπισκόπηση εκτύπωσης"));
    preview.resize(900, 700);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* target) { document->print(target); });
    preview.exec();
}

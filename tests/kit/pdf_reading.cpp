/*
 * Reads back a PDF the program wrote by running poppler's command-line tools and parsing what they
 * print. Every reader goes through runTool, so a tool that fails, crashes or runs past five
 * minutes yields a line saying so instead of its output, and the text readers pass that line on.
 * savePreviewAsPdf queues its action for the next modal dialog, so it must be called before the
 * code that opens the preview with exec().
 */
#include "pdf_reading.h"

#include "test_kit.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace kit
{

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // The limit is 300000 ms, five minutes; a timeout, a crash and a nonzero exit all give the
    // failure line with the tool's standard error.
    process.start(program, arguments);
    // A report of hundreds of pages takes its time.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& pdf)
{
    // The trailing "-" sends the text to standard output, which runTool returns.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString pdfPageText(const QString& pdf, int page)
{
    // -f and -l are the first and last page, both set to page, so only that page is read; pages
    // count from 1.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                 QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

int pdfPageCount(const QString& pdf)
{
    // pdfinfo prints a line such as "Pages:   12", found among its other lines by the multiline
    // anchor, giving 12; a failure line has none, giving -1.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int pdfImageCount(const QString& pdf)
{
    // One line each after the two header lines.
    const QStringList lines = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return qMax(0, static_cast<int>(lines.size()) - 2);
}

QImage pdfPage(const QString& pdf, int page, int dpi)
{
    // For report.pdf and page 3 the prefix is report.pdf-page3, and -singlefile makes pdftoppm
    // write prefix.png with no page suffix; if the tool fails, the QImage is null.
    const QString prefix = pdf + QStringLiteral("-page%1").arg(page);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

void savePreviewAsPdf(const QString& pdf)
{
    whenModal([pdf](QWidget* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        QVERIFY(preview);
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->findChild<QPrintPreviewWidget*>()->print();
        preview->reject();
    });
}

} // namespace kit

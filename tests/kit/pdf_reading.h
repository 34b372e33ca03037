#pragma once

// What poppler's tools read from a PDF the program wrote: its text, pages,
// images and rendering, as another program sees it.

#include <QImage>
#include <QString>
#include <QStringList>

namespace kit
{

// Runs a tool and gives its standard output, or a line saying it failed.
QString runTool(const QString& program, const QStringList& arguments);

// The text of the whole file, or of one page, laid out as printed.
QString pdfText(const QString& pdf);
QString pdfPageText(const QString& pdf, int page);
int pdfPageCount(const QString& pdf);
// The images pdfimages lists.
int pdfImageCount(const QString& pdf);
// One page as poppler draws it.
QImage pdfPage(const QString& pdf, int page, int dpi);

// Answers the next print preview as its "save as PDF" does once the file is
// chosen: prints into `pdf`, then closes the preview.
void savePreviewAsPdf(const QString& pdf);

} // namespace kit

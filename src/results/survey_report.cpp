/*
 * Reads one survey, its questions and their answers in a single read transaction, then lays the
 * whole report out as pages of blocks and paints those pages onto a paged device. A block is a
 * height plus a function that draws it at a given top left. build stacks the blocks down each page
 * and starts a new page when the next block does not fit. paginate runs build only when the page
 * layout changes, and print calls paginate before painting, so the pages always match the device.
 * printSurveyReport reads the data on its own connection, then either writes a PDF straight to the
 * test file or opens the print preview, which prints or saves through the same print.
 */
#include "results/survey_report.h"

#include "analysis/crosstab.h"
#include "results/report.h"
#include "results/report_document.h"
#include "store/context.h"
#include "store/globals.h"
#include "store/statements.h"
#include "store/text.h"
#include "ui/failure.h"
#include "ui/message_box.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextStream>

#include <limits>

namespace report
{

namespace
{

// Looks strings up under the "SurveyReport" context, so this file's translations are kept apart
// from the other screens'.
QString tr(const char* text) { return QCoreApplication::translate("SurveyReport", text); }

// The report's units: pixels of 96 to the inch, as the one-question
// report's; text is laid out on a device of that resolution whatever the
// screen, so that the pages come out the same on every computer.
constexpr double kDpi = 96;
// The band under the content that is kept for the page number; paginate takes it off the page
// height.
constexpr double kFooter = 28;
constexpr double kSectionGap = 28;
constexpr double kPad = 4;
// The chart's height, in parts of its width: between the lowest and the
// tallest the one-question report allows, so that a question of ten
// answers takes no more than a page.
constexpr double kChartHeight = 0.42;
// The three number columns have fixed widths, and the answer column gets the rest: a content width
// of 720 leaves 720−96−80−144 = 400 for the answers.
constexpr double kCountWidth = 96;
constexpr double kShareWidth = 80;
constexpr double kMarginWidth = 144;

// readSurvey reads the fields by position 0 to 5, so this column order must stay as it is.
const char kSurveyRow[] =
    "SELECT TITLE, AUTHOR, START_DATE, END_DATE, SURVEY_IDENTITY, NOTES FROM SURVEYS WHERE HASH_KEY=?";

// A function-local static, so it is built once, on the first call; 96/0.0254 = 3779.5 dots per
// metre, rounded to 3780.
QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return image;
    }();
    return &device;
}

QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Stored text as the characters it is: line breaks stay line breaks, and
// nothing in it is read as markup.
using Text = std::shared_ptr<QTextLayout>;

// Turns a carriage return plus line feed into one line separator, so "A\r\nB" is laid out as two
// lines; QTextLayout breaks the line there.
Text laidOut(QString text, const QFont& f, double width, Qt::Alignment alignment = Qt::AlignLeft)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    auto layout = std::make_shared<QTextLayout>(text, f, layoutDevice());
    QTextOption option(alignment);
    // An answer of one long word still keeps to its column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width is at least 1, so a column narrower than its padding still gets laid out.
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// An empty text has no lines, so it is given the height of one line of its font; an empty cell
// still takes a full row.
double heightOf(const Text& text)
{
    const int lines = text->lineCount();
    return lines == 0 ? QFontMetricsF(text->font(), layoutDevice()).height() : text->lineAt(lines - 1).rect().bottom();
}

} // namespace

// One piece that goes on a page whole, drawn at the given top left within
// the page's content.
struct SurveyReport::Block {
    // The space the block takes on the page; build fits blocks by this height alone, not by what
    // paint draws.
    double height = 0;
    std::function<void(QPainter&, const QPointF&)> paint;
};

struct SurveyReport::Page {
    // Each block with its top, measured from the top of the page's content.
    QVector<QPair<double, Block>> items;
};

// ------------------------------------------------------------------- reading

qint64 baseOf(const QVector<chart::Point>& answers)
{
    // Compared as a long double before the cast, so a sum beyond qint64 is clamped and never
    // converted out of range.
    const long double sum = chart::totalOf(answers);
    return sum >= static_cast<long double>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                               : static_cast<qint64>(sum);
}

qint64 interviewsOf(const SurveyData& data)
{
    // Zero when the survey has no questions.
    qint64 most = 0;
    for (const SurveyQuestion& question : data.questions)
        most = qMax(most, baseOf(question.answers));
    return most;
}

SurveyData readSurvey(store::Operation& operation, store::Query& query, const QString& key)
{
    SurveyData data;
    operation.beginRead();
    operation.open(query, QString::fromLatin1(kSurveyRow), {key});
    // The header fields are filled only when the row exists; when it is missing they stay empty
    // and the questions are still read.
    data.found = !query.eof();
    if (data.found) {
        data.title = query.fieldText(0);
        data.author = query.fieldText(1);
        data.startDate = query.fieldText(2);
        data.endDate = query.fieldText(3);
        data.identity = query.fieldText(4);
        data.notes = query.fieldText(5);
    }
    query.close();
    // The questions and their answers as the results screen reads them, so
    // that the report shows them in the same order.
    operation.open(query, sql::questionsOfSurveyStatement(key));
    // Sorted on column 1, the column the next line takes as the question's order; column 0 becomes
    // its text.
    query.sort(1, Qt::AscendingOrder);
    for (; !query.eof(); query.next())
        data.questions.append({store::trimBlanks(query.fieldText(1)), store::trimBlanks(query.fieldText(0)), {}});
    query.close();
    // Every question's answers come from a separate statement inside the same transaction; field 0
    // is the label and field 1 the count.
    for (SurveyQuestion& question : data.questions) {
        operation.open(query, sql::answersOfQuestionStatement(question.order, key));
        for (; !query.eof(); query.next())
            question.answers.append({query.fieldText(0), query.fieldInt(1)});
        query.close();
    }
    operation.commit();
    return data;
}

// ------------------------------------------------------------------- layout

SurveyReport::SurveyReport(SurveyData data, chart::Kind kind, bool threeD, QString printedAt)
    : m_data(std::move(data)), m_kind(kind), m_threeD(threeD), m_printedAt(std::move(printedAt))
{
}

SurveyReport::~SurveyReport() = default;

int SurveyReport::pageCount() const { return m_pages.size(); }

void SurveyReport::paginate(const QPageLayout& layout)
{
    // build always adds the title page, so the page list is empty only before the first build; a
    // repeat call with the same layout does nothing.
    if (layout == m_paginatedFor && !m_pages.isEmpty())
        return;
    m_paginatedFor = layout;
    // The paint rect is converted to 96-to-the-inch units: 7.5 by 10 inches gives 720 by 960,
    // which leaves 720 by 932 for content above the footer.
    const QSizeF page = layout.paintRect(QPageLayout::Inch).size() * kDpi;
    m_content = QSizeF(page.width(), page.height() - kFooter);
    build(m_content.width());
}

void SurveyReport::build(double width)
{
    m_pages.clear();
    const double room = m_content.height();
    double y = 0;
    auto newPage = [&] {
        m_pages.append(std::make_shared<Page>());
        y = 0;
    };
    auto place = [&](const Block& block) {
        // A block that does not fit opens a new page, unless the page is still empty; a block
        // taller than a page therefore still goes onto a page of its own.
        if (y > 0 && y + block.height > room)
            newPage();
        m_pages.last()->items.append({y, block});
        y += block.height;
    };
    auto gap = [&](double height) {
        // No gap at the top of a page.
        if (y > 0)
            y += height;
    };
    // Text a line to a block, so that text of any length flows on.
    auto lines = [](const Text& text, double x = 0) {
        QVector<Block> blocks;
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const double top = line.y();
            // A line's height runs to the next line's top, and the last one to its own bottom, so
            // the blocks stack exactly as the lines did in the layout.
            const double height = (i + 1 < text->lineCount() ? text->lineAt(i + 1).y() : line.rect().bottom()) - top;
            // The lambda holds the shared layout, which lives as long as any of its blocks. The
            // line is shifted up by its own top and right by x, the column it starts in.
            blocks.append({height, [text, i, top, x](QPainter& painter, const QPointF& at) {
                               text->lineAt(i).draw(&painter, at + QPointF(x, -top));
                           }});
        }
        return blocks;
    };
    auto spacer = [](double height) { return Block{height, [](QPainter&, const QPointF&) {}}; };

    // ---- the title page
    newPage();
    const QFont normal = font(10);
    const QFont bold = font(10, true);
    for (const Block& block : lines(laidOut(store::trimBlanks(m_data.title), font(20, true), width, Qt::AlignHCenter)))
        place(block);
    place(spacer(36));
    // Labels take the first 210 units, less 8 as a gap before the value; the values are laid out
    // in the remaining width, starting at x = 210.
    const double labelWidth = 210;
    const QString none = QStringLiteral("–");
    const QList<QPair<QString, QString>> fields{
        {tr("Συντάκτης"), m_data.author},
        {tr("Ημερομηνία έναρξης"), m_data.startDate},
        {tr("Ημερομηνία λήξης"), m_data.endDate},
        {tr("Ταυτότητα έρευνας"), m_data.identity},
        {tr("Σημειώσεις"), m_data.notes},
        {tr("Αριθμός συνεντεύξεων"), QString::number(interviewsOf(m_data))},
        {tr("Αριθμός ερωτήσεων"), QString::number(m_data.questions.size())},
        {tr("Ημερομηνία εκτύπωσης"), m_printedAt},
    };
    for (const auto& [label, value] : fields) {
        const QString shown = store::trimBlanks(value);
        const Text labelText = laidOut(label + QLatin1Char(':'), bold, labelWidth - 8);
        QVector<Block> valueLines =
            lines(laidOut(shown.isEmpty() ? none : shown, normal, width - labelWidth), labelWidth);
        if (!valueLines.isEmpty()) {
            // The label goes with the value's first line.
            Block& first = valueLines.first();
            // A label that wraps to more lines than the value's first line makes that first block
            // taller, so the next block does not draw over the label.
            first.height = qMax(first.height, heightOf(labelText));
            first.paint = [labelText, paintValue = first.paint](QPainter& painter, const QPointF& at) {
                labelText->draw(&painter, at);
                paintValue(painter, at);
            };
        }
        for (const Block& block : valueLines)
            place(block);
        place(spacer(8));
    }

    // ---- the questions
    const double answerWidth = width - kCountWidth - kShareWidth - kMarginWidth;
    // The left edges of the four columns and then the right edge; with a width of 720 they are 0,
    // 400, 496, 576 and 720.
    const QVector<double> columns{0, answerWidth, answerWidth + kCountWidth, answerWidth + kCountWidth + kShareWidth,
                                  width};
    // One row of the table: the cells' texts, laid out in their columns,
    // framed.
    auto row = [&](const QStringList& cells, const QFont& f, bool shaded) {
        QVector<Text> texts;
        double height = 0;
        for (int c = 0; c < cells.size(); ++c) {
            // A row of two cells, such as the base row, lets its second cell run to the right edge
            // of the table instead of stopping at the count column.
            const bool wholeRow = cells.size() == 2 && c == 1;
            const double left = columns.at(c);
            const double right = wholeRow ? width : columns.at(c + 1);
            texts.append(laidOut(cells.at(c), f, right - left - 2 * kPad, c == 0 ? Qt::AlignLeft : Qt::AlignRight));
            height = qMax(height, heightOf(texts.last()));
        }
        // The row is as tall as its tallest cell, plus padding above and below.
        height += 2 * kPad;
        return Block{height, [texts, height, shaded, columns, width](QPainter& painter, const QPointF& at) {
                         const QRectF frame(at, QSizeF(width, height));
                         if (shaded)
                             painter.fillRect(frame, QColor(235, 236, 234));
                         painter.setPen(QPen(QColor(120, 120, 120), 0.6));
                         painter.drawRect(frame);
                         for (int c = 0; c < texts.size(); ++c) {
                             const double left = columns.at(c);
                             // A divider is drawn only at the left of the cells the row has, so a
                             // two-cell row gets a single divider.
                             if (c > 0)
                                 painter.drawLine(QPointF(at.x() + left, at.y()),
                                                  QPointF(at.x() + left, at.y() + height));
                             painter.setPen(Qt::black);
                             texts.at(c)->draw(&painter, at + QPointF(left + kPad, kPad));
                             // The pen goes back to grey after each text, so the next divider is
                             // drawn grey rather than black.
                             painter.setPen(QPen(QColor(120, 120, 120), 0.6));
                         }
                     }};
    };
    // Built once and placed again on every page that a table continues onto.
    const Block header =
        row({tr("Απάντηση"), tr("Συχνότητα"), tr("Ποσοστό"), tr("Περιθώριο σφάλματος (95 %)")}, bold, true);
    // For example, a width of 720 gives a chart 302.4 units high.
    const double chartHeight = width * kChartHeight;

    bool firstQuestion = true;
    for (const SurveyQuestion& question : m_data.questions) {
        const qint64 base = baseOf(question.answers);
        QVector<Block> lead = lines(laidOut(tr("Ερώτηση %1").arg(question.order), font(12, true), width));
        lead += lines(laidOut(question.text, normal, width));
        if (base == 0) {
            lead.append(spacer(4));
            lead +=
                lines(laidOut(tr("Δεν έχουν καταγραφεί συνεντεύξεις για αυτή την ερώτηση."), font(10, true), width));
        }
        lead.append(spacer(6));
        const QVector<chart::Point> points = question.answers;
        const chart::Kind kind = m_kind;
        const bool threeD = m_threeD;
        // The lambda holds copies of the points and the view, and the chart is laid out only when
        // it is painted, in the rectangle it is drawn into.
        lead.append({chartHeight, [points, kind, threeD, width, chartHeight](QPainter& painter, const QPointF& at) {
                         const QRectF rect(at, QSizeF(width, chartHeight));
                         const chart::Layout layout = chart::layOut(points, kind, threeD, chartDesignArea(rect.size()));
                         paintChart(painter, rect, layout, points);
                     }});
        lead.append(spacer(8));

        QVector<Block> rows;
        for (const chart::Point& answer : question.answers) {
            // A negative count goes into the share and the margin as zero, but the count column
            // prints the stored value.
            const qint64 count = qMax<qint64>(0, answer.value);
            rows.append(
                row({answer.label, QString::number(answer.value), base == 0 ? none : analysis::percentText(count, base),
                     base == 0 ? none : analysis::marginText(count, base)},
                    normal, false));
        }
        rows.append(row({tr("Βάση (n)"), QString::number(base)}, bold, true));

        // The whole question's height, header included; it decides whether the question moves to
        // the next page.
        double total = header.height;
        for (const Block& block : lead + rows)
            total += block.height;

        if (firstQuestion) {
            // The first question always starts on a new page, after the title page.
            newPage();
            firstQuestion = false;
        } else {
            gap(kSectionGap);
            // A question goes whole onto the next page unless it is longer
            // than a page; then it starts on a page of its own.
            if (y > 0 && y + total > room)
                newPage();
        }
        for (const Block& block : lead)
            place(block);
        // The titles of the columns never end a page alone; a table going on
        // over a page break takes them along.
        if (y > 0 && y + header.height + rows.first().height > room)
            newPage();
        place(header);
        for (const Block& block : rows) {
            // A row that does not fit opens a new page that starts with the column titles again.
            if (y > 0 && y + block.height > room) {
                newPage();
                place(header);
            }
            place(block);
        }
    }
}

// ----------------------------------------------------------------- painting

void SurveyReport::paintPage(QPainter& painter, int index) const
{
    for (const auto& [top, block] : m_pages.at(index)->items) {
        // The pen and brush are reset before each block, since a table row leaves a grey pen
        // behind.
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        block.paint(painter, QPointF(0, top));
    }
    const Text footer = laidOut(tr("Σελίδα %1 από %2").arg(index + 1).arg(m_pages.size()), font(8), m_content.width(),
                                Qt::AlignHCenter);
    painter.setPen(Qt::black);
    // The page number is centred, with its bottom at the foot of the footer band: at a content
    // height of 932 that is 932 + 28 = 960.
    footer->draw(&painter, QPointF(0, m_content.height() + kFooter - heightOf(footer)));
}

void SurveyReport::print(QPagedPaintDevice& device)
{
    paginate(device.pageLayout());
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    // The layout is in 96-to-the-inch units, so the painter is scaled to the device: a 600 dpi
    // printer gives 6.25.
    const double scale = device.logicalDpiX() / kDpi;
    painter.scale(scale, scale);
    for (int i = 0; i < m_pages.size(); ++i) {
        // A new page only between pages, so there is no blank page at the start.
        if (i > 0)
            device.newPage();
        // Saved and restored for each page, so any painter state a block changes does not carry
        // over to the next page.
        painter.save();
        paintPage(painter, i);
        painter.restore();
    }
}

// ----------------------------------------------------------------- printing

namespace
{

void savePdf(SurveyReport& survey, const QPageLayout& layout, const QString& fileName, QWidget* parent)
{
    QString why;
    if (writePdf([&](QPagedPaintDevice& writer) { survey.print(writer); }, layout, fileName, &why))
        return;
    // The failure is written to standard error and also shown to the user, with the file's path in
    // the platform's separators.
    QTextStream(stderr) << "polvena: write the survey report " << fileName << ": " << why << Qt::endl;
    ui::MessageBox::error(parent, tr("Η αναφορά δεν εκτυπώθηκε.") + QLatin1Char('\r') +
                                      QDir::toNativeSeparators(fileName) + QLatin1Char('\r') + why);
}

} // namespace

void printSurveyReport(QWidget* parent, chart::Kind kind, bool threeD)
{
    SurveyData data;
    // The read uses its own connection from ConnectionString, and a database error stops the
    // report before anything is laid out.
    try {
        store::Connection connection;
        connection.setConnectionString(ConnectionString);
        store::Query query(connection);
        store::Operation op(connection);
        data = readSurvey(op, query, CurrentKey);
    } catch (const store::DbError& error) {
        ui::reportFailure(parent, QStringLiteral("read the survey for its report"), error,
                          tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
        return;
    }
    if (!data.found) {
        QTextStream(stderr) << "polvena: survey report: the survey " << CurrentKey << " is not in the file" << Qt::endl;
        ui::MessageBox::error(parent, ui::vanishedSurveyMessage());
        return;
    }
    // The print time is taken once, so every page shows the same time.
    SurveyReport survey(std::move(data), kind, threeD, printedDateTimeText(QDateTime::currentDateTime()));

    // When the test PDF path is set, the report goes straight to that file on the default page
    // layout, with no preview.
    if (!TForm66::pdfOutput().isEmpty()) {
        savePdf(survey, pageLayout(), TForm66::pdfOutput(), parent);
        return;
    }
    // Saving as PDF from the preview uses the layout chosen in the dialog, and printing
    // repaginates for the printer's own layout through print.
    showPrintPreview(
        parent,
        [&](const QPageLayout& layout, const QString& fileName, QWidget* dialog) {
            savePdf(survey, layout, fileName, dialog);
        },
        [&](QPrinter* target) { survey.print(*target); });
}

} // namespace report

#include "results/report_document.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>

#include <functional>

namespace report
{

namespace
{

// The document's units: pixels of 96 to the inch, as the template's
// sizes are written.
constexpr double kDpi = 96;
// The chart is laid out at the screen chart's width and scaled to the
// page, so that its marks and legend keep the screen's proportions; it
// is never taller than on the screen, and no lower than this share of its
// width, below which the legend would crowd out the bars.
constexpr double kDesignWidth = 685;
constexpr double kTallest = 490.0 / 685.0;
constexpr double kLowest = 0.33;
// A page high enough for any report: for measuring what one page needs.
constexpr double kEndlessPage = 1e7;
// Rows moved with the last one when it would start a page alone.
constexpr int kRowsKeptWithLast = 2;

bool isChart(const QTextFormat& format)
{
    return format.isImageFormat() && QUrl(format.toImageFormat().name()) == chartUrl();
}

} // namespace

QUrl chartUrl() { return QUrl(QStringLiteral("chart://CHART.WMF")); }

QRectF chartDesignArea(const QSizeF& size)
{
    const double scale = size.width() / kDesignWidth;
    return QRectF(0, 0, kDesignWidth, size.height() / scale);
}

void paintChart(QPainter& painter, const QRectF& rect, const chart::Layout& layout, const QVector<chart::Point>& points)
{
    const double scale = rect.width() / kDesignWidth;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    chart::paint(painter, layout, points);
    painter.restore();
}

// Draws every <img> of the document: the chart with the chart painter, any
// other picture as nothing, so that no file or address a template names is
// ever read.
class ChartObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit ChartObject(QObject* parent) : QObject(parent) {}

    QVector<chart::Point> points;
    chart::Kind kind = chart::VerticalBar;
    bool threeD = false;
    bool present = false;
    QSizeF size;

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        return present && isChart(format) ? size : QSizeF(0, 0);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        if (!present || !isChart(format) || rect.isEmpty())
            return;
        if (chartDesignArea(rect.size()) != m_laidOut) {
            m_laidOut = chartDesignArea(rect.size());
            m_layout = chart::layOut(points, kind, threeD, m_laidOut);
        }
        paintChart(*painter, rect, m_layout, points);
    }

    void forget() { m_laidOut = QRectF(); }

private:
    chart::Layout m_layout;
    QRectF m_laidOut;
};

ReportDocument::ReportDocument(QObject* parent)
    : QTextDocument(parent), m_chart(new ChartObject(this)), m_device(1, 1, QImage::Format_RGB32)
{
    m_device.setDotsPerMeterX(qRound(kDpi / 0.0254));
    m_device.setDotsPerMeterY(qRound(kDpi / 0.0254));
    setUndoRedoEnabled(false);
    setDocumentMargin(0);
    documentLayout()->setPaintDevice(&m_device);
    // In place of Qt's own image handler, which reads any file a picture
    // names.
    documentLayout()->registerHandler(QTextFormat::ImageObject, m_chart);
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::setChart(const QVector<chart::Point>& points, chart::Kind kind, bool threeD)
{
    m_chart->points = points;
    m_chart->kind = kind;
    m_chart->threeD = threeD;
    m_chart->present = true;
    m_chart->forget();
    m_paginatedFor = QPageLayout();
}

QSizeF ReportDocument::chartSize() const { return m_chart->size; }

QVariant ReportDocument::loadResource(int, const QUrl&)
{
    // Something, so that Qt does not go and read the file itself; empty, so
    // that it shows nothing.
    return QVariant(QByteArray());
}

void ReportDocument::paginate(const QPageLayout& layout)
{
    if (layout == m_paginatedFor)
        return;
    m_paginatedFor = layout;
    // Undo the rows moved for another paper.
    for (int position : std::as_const(m_breaks)) {
        QTextCursor cursor(this);
        cursor.setPosition(position);
        QTextBlockFormat format = cursor.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        cursor.setBlockFormat(format);
    }
    m_breaks.clear();

    const QSizeF page = layout.paintRect(QPageLayout::Inch).size() * kDpi;
    const QTextFrameFormat root = rootFrame()->frameFormat();
    const double width =
        qMax(1.0, page.width() - root.leftMargin() - root.rightMargin() - 2 * (root.padding() + root.border()) - 1);

    int charts = 0;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (isChart(it.fragment().charFormat()))
                charts += it.fragment().length();
        }
    }

    const double tallest = width * kTallest;
    const double lowest = width * kLowest;
    double height = tallest;
    bool onePage = false;
    if (m_chart->present && charts > 0) {
        // What everything else takes, measured on one endless page.
        m_chart->size = QSizeF(width, lowest);
        setPageSize(QSizeF(page.width(), kEndlessPage));
        const double rest = documentLayout()->documentSize().height() - charts * lowest;
        const double room = (page.height() - rest) / charts - 2;
        onePage = room >= lowest;
        if (onePage)
            height = qMin(tallest, room);
    }
    m_chart->size = QSizeF(width, height);
    setPageSize(page);
    // Where the layout rounds differently from the measure, give the chart
    // back a little at a time.
    while (onePage && pageCount() > 1 && height > lowest) {
        height = qMax(lowest, height - 6);
        m_chart->size = QSizeF(width, height);
        setPageSize(page);
    }
    keepLastRowsTogether();
}

void ReportDocument::keepLastRowsTogether()
{
    QVector<QTextTable*> tables;
    std::function<void(QTextFrame*)> collect = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                tables.append(table);
            collect(child);
        }
    };
    collect(rootFrame());

    const double pageHeight = pageSize().height();
    for (QTextTable* table : std::as_const(tables)) {
        auto pageOf = [&](int row) {
            const QTextBlock block = table->cellAt(row, 0).firstCursorPosition().block();
            return static_cast<int>(documentLayout()->blockBoundingRect(block).top() / pageHeight);
        };
        const int last = table->rows() - 1;
        const int header = table->format().headerRowCount();
        if (last - 1 <= header || pageOf(last) == pageOf(last - 1))
            continue;
        // The last row starts a page: the rows before it go along, as long
        // as some stay behind.
        int first = last - 1;
        while (first - 1 > header && last - first < kRowsKeptWithLast && pageOf(first - 1) == pageOf(first))
            --first;
        QTextCursor cursor = table->cellAt(first, 0).firstCursorPosition();
        QTextBlockFormat format = cursor.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
        m_breaks.append(cursor.position());
    }
}

} // namespace report

#include "report_document.moc"

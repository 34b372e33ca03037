#pragma once

#include "results/chart_painter.h"

#include <QImage>
#include <QPageLayout>
#include <QTextDocument>
#include <QUrl>
#include <QVector>

namespace report
{

class ChartObject;

// Where the template places the chart: <img src="chart://CHART.WMF">.
QUrl chartUrl();

// The chart is laid out at the screen chart's width and scaled to the
// room it gets on paper, so that its marks and legend keep the screen's
// proportions. The area to lay it out in, for a room of `size`.
QRectF chartDesignArea(const QSizeF& size);
// Draws a chart laid out in chartDesignArea(rect.size()) into `rect`.
void paintChart(QPainter& painter, const QRectF& rect, const chart::Layout& layout,
                const QVector<chart::Point>& points);

// The filled report as pages. The chart is drawn by the chart painter
// straight onto the page, so it stays vectors and text on paper and in a
// PDF; the template's other pictures, style sheets and addresses load
// nothing, since the template is a file anyone may edit.
class ReportDocument : public QTextDocument
{
public:
    explicit ReportDocument(QObject* parent = nullptr);
    ~ReportDocument() override;

    // The points of the chart, of the kind and view shown on the screen.
    void setChart(const QVector<chart::Point>& points, chart::Kind kind, bool threeD);

    // Lays the document out on the pages of `layout`: the chart takes the
    // room the rest leaves on one page, within bounds, and the last row of
    // a table never stands alone at the top of a page.
    void paginate(const QPageLayout& layout);

    // The chart's size on the page, in the document's units.
    QSizeF chartSize() const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void keepLastRowsTogether();

    ChartObject* m_chart;
    // Where rows were moved to a new page, to undo for another paper.
    QVector<int> m_breaks;
    QPageLayout m_paginatedFor;
    // Lays the text out at 96 dots per inch whatever the screen, so that
    // the pages come out the same on every computer.
    QImage m_device;
};

} // namespace report

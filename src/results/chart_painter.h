#pragma once

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;

// The results chart: vertical bars, horizontal bars or a pie, flat or in
// 3D, one colour per answer, a legend at the bottom and a mark with each
// answer's share of the total on light grey with an arrow. One painter
// draws it on the screen, into the metafile and thus into the report.
namespace chart
{

enum Kind { VerticalBar = 0, HorizontalBar = 1, Pie = 2 };

struct Point {
    QString label;
    qint64 value = 0;
};

inline constexpr double kArrowLength = 8;
// Depth of the 3D views, in percent of the plot's smaller side.
inline constexpr int kBarDepthPercent = 35;
inline constexpr int kPieDepthPercent = 40;
inline const QColor kMarkBackground(226, 226, 226);

// A share of the total in percent, as the marks show it: up to two
// decimals with the Greek decimal comma ("33,33 %", "50 %"). A zero total
// gives "0 %": nothing has been counted, so nothing has a share.
QString percentText(qint64 value, qint64 total);
// The same of a total that may lie past what a qint64 holds: counts set by
// hand near the largest one add up beyond it.
QString percentText(qint64 value, long double total);
// The sum of the counts (a negative count counts as none), right however
// large the counts are.
long double totalOf(const QVector<Point>& points);
// The colour of the point at index; distinct for every answer.
QColor pointColour(int index);
// DejaVu Sans at the size of an 8-point screen font.
QFont chartFont();

struct Mark {
    int point = -1;
    QString text;
    QRectF box;
    QPolygonF arrow; // from the bar or slice to the box
};

struct LegendEntry {
    int point = -1;
    QRectF swatch;
    QRectF textBox;
    QString text; // shortened with "…" where the full text has no room
};

// Where everything goes; computed apart from drawing so that the geometry
// can be checked.
struct Layout {
    Kind kind = VerticalBar;
    bool threeD = false;
    QRectF panel;
    QRectF plot;
    // The sum of the counts, held at the largest qint64 where it lies past
    // it; the shares are taken of `sum`, the sum itself.
    qint64 total = 0;
    long double sum = 0;
    QStringList percents;

    QVector<QRectF> bars; // front faces
    QPointF depth;        // how far the back of a 3D bar lies, right and up

    QRectF pie;             // the circle, or the top face's ellipse in 3D
    double thickness = 0;   // height of a 3D pie's side
    QVector<double> starts; // degrees, Qt's convention (0 at 3 o'clock, counter-clockwise)
    QVector<double> spans;

    QVector<Mark> marks;
    QVector<LegendEntry> legend;
    // When the legend has no room for every answer: "+ N ακόμη".
    QString legendMore;
    QRectF legendMoreBox;
    // Marks that found no free place, or whose arrows would meet, are left
    // out, and so are the marks of a pie's zero shares; their percentages
    // then stand in the legend, so that no share goes unshown.
    bool percentInLegend = false;
};

Layout layOut(const QVector<Point>& points, Kind kind, bool threeD, const QRectF& area);
void paint(QPainter& painter, const Layout& layout, const QVector<Point>& points);
void paint(QPainter& painter, const QVector<Point>& points, Kind kind, bool threeD, const QRectF& area);

} // namespace chart

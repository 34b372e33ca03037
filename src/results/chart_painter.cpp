/*
 * Turns a list of answer counts into a bar or pie chart inside one panel: layOut plans everything
 * as a Layout, and paint draws that plan, so the geometry is computed once and can be painted
 * again. The plan has a legend at the bottom of the panel and a plot above it with the bars or the
 * pie. Percentage marks are joined to their bar or slice by arrows; they are placed largest share
 * first and are left out where they would overlap. When any mark finds no place, layOut plans a
 * second time with each answer's percentage written in the legend instead. pointColour and
 * chartFont serve both planning and drawing, so sizes and colours agree.
 */
#include "results/chart_painter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <numeric>

namespace chart
{

namespace
{

constexpr double kMargin = 10;    // inside the panel's border
constexpr double kLegendGap = 10; // between the plot and the legend
constexpr double kMarkPadX = 5;
constexpr double kMarkPadY = 2;
constexpr double kMarkSpacing = 3; // kept free between two marks
constexpr double kSwatch = 10;
constexpr double kSwatchGap = 5;
constexpr double kColumnGap = 18;
constexpr double kMinColumn = 150;      // narrower legend columns would show little of an answer
constexpr double kBarFill = 0.7;        // a bar's share of its slot
constexpr double kLegendShare = 0.42;   // of the panel's height, at most
constexpr double kLegendComfort = 0.25; // of the panel's height, before answers are shortened
// How many places a bar's mark tries, each further out than the last; with more than 24 bars only
// the first is tried.
constexpr int kMaxMarkLevels = 2;
// Elevation 315 looks down on the chart at 45 degrees: a 3D pie's top is
// an ellipse as high as sin(45°) of its width.
const double kTilt = M_SQRT1_2;

const QColor kBorder(128, 128, 128);
const QColor kMarkFrame(128, 128, 128);
const QColor kArrow(80, 80, 80);
const QColor kText(0, 0, 0);
const QColor kFloor(240, 240, 240);
const QColor kFloorEdge(200, 200, 200);
const QColor kBaseline(170, 170, 170);

// Rounds each edge by itself, not the size: left 0.4 and right 10.6 give 0 to 11, 11 pixels wide.
QRectF snapped(const QRectF& r)
{
    return QRectF(QPointF(qRound(r.left()), qRound(r.top())), QPointF(qRound(r.right()), qRound(r.bottom())));
}

// A label on one line: answers are single-line entries, but a stored text
// may still hold a line break or a tab.
QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& ch : line) {
        // Other_Control covers the C0 and C1 controls, tab and newline among them.
        if (ch.category() == QChar::Other_Control || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = QLatin1Char(' ');
    }
    return line;
}

// A negative count is treated as zero in the sizes, sums and orders below.
qint64 shown(qint64 value) { return qMax<qint64>(0, value); }

struct Fonts {
    QFont font = chartFont();
    QFontMetricsF metrics{font};
    double markHeight() const { return qCeil(metrics.height()) + 2 * kMarkPadY; }
    double markWidth(const QString& text) const { return qCeil(metrics.horizontalAdvance(text)) + 2 * kMarkPadX; }
    // A legend line is as tall as the text or the swatch, whichever is larger, plus 3.
    double lineHeight() const { return qMax<double>(qCeil(metrics.height()), kSwatch) + 3; }
    double widestMark(const QStringList& texts) const
    {
        double widest = 0;
        for (const QString& text : texts)
            widest = qMax(widest, markWidth(text));
        return widest;
    }
};

// The legend as planned: `more` and moreBox are set only when some answers do not fit, and
// `height` is 0 when there are no answers.
struct LegendPlan {
    QVector<LegendEntry> entries;
    QString more;
    QRectF moreBox;
    double height = 0;
};

LegendPlan planLegend(const QVector<Point>& points, const QStringList& percents, bool withPercent, const QRectF& inner,
                      const Fonts& fonts)
{
    LegendPlan plan;
    const int n = points.size();
    if (n == 0)
        return plan;
    const QFontMetricsF& fm = fonts.metrics;
    const double line = fonts.lineHeight();
    const double width = inner.width();
    // Turns the height shares into whole lines, at least 1: an inner height of 400 with 16-pixel
    // lines gives 10 and 6.
    const int maxRows = qMax(1, static_cast<int>(inner.height() * kLegendShare / line));
    const int comfortableRows = qMax(1, static_cast<int>(inner.height() * kLegendComfort / line));

    QStringList labels;
    QStringList suffixes;
    QVector<double> natural;
    double widest = 0;
    double row = 0;
    for (int i = 0; i < n; ++i) {
        labels.append(oneLine(points.at(i).label));
        suffixes.append(withPercent ? QStringLiteral(" (%1)").arg(percents.at(i)) : QString());
        // An entry's natural width is swatch, gap and text with any percentage; `row` adds these
        // with a gap between each two, the width of all entries on one line.
        const double w = kSwatch + kSwatchGap + qCeil(fm.horizontalAdvance(labels.at(i) + suffixes.at(i)));
        natural.append(w);
        widest = qMax(widest, w);
        row += w + (i > 0 ? kColumnGap : 0);
    }

    // One centred row when every answer fits on it whole; otherwise a grid
    // of equal columns, as many as keep every answer whole; otherwise
    // columns enough to keep the legend low (long answers shortened to
    // their column), but never narrower than kMinColumn.
    int columns = 0;
    double columnWidth = 0;
    bool singleRow = false;
    if (row <= width) {
        singleRow = true;
        columns = n;
    } else {
        // Tries the most columns first, each as wide as the widest entry: for 10 answers, widest
        // 200 and width 700, 4 columns need 854 pixels and 3 need 636, so 3 columns of 4 rows are
        // taken if maxRows allows 4.
        for (int c = n; c >= 1; --c) {
            const double gridWidth = c * widest + (c - 1) * kColumnGap;
            if (gridWidth <= width && (n + c - 1) / c <= maxRows) {
                columns = c;
                columnWidth = widest;
                break;
            }
        }
        if (columns == 0) {
            // Enough columns for comfortableRows rows, narrowed to fit the width: 30 answers with
            // 6 comfortable rows make 5 columns; in 700 pixels those are 125.6 wide, under
            // kMinColumn, so 4 columns of 161.5 are used instead.
            columns = (n + comfortableRows - 1) / comfortableRows;
            columnWidth = (width - (columns - 1) * kColumnGap) / columns;
            if (columnWidth < kMinColumn) {
                columns = qMax(1, static_cast<int>((width + kColumnGap) / (kMinColumn + kColumnGap)));
                columnWidth = (width - (columns - 1) * kColumnGap) / columns;
            }
        }
    }

    int shownCount = n;
    const int capacity = columns * maxRows;
    // When the answers outnumber the places, the last place tells how many are left out: 40 places
    // and 45 answers show 39 entries and a "+ 6" line.
    if (n > capacity) {
        shownCount = capacity - 1;
        plan.more = QCoreApplication::translate("Chart", "+ %1 ακόμη").arg(n - shownCount);
    }
    const int places = shownCount + (plan.more.isEmpty() ? 0 : 1);
    const int rows = singleRow ? 1 : (places + columns - 1) / columns;
    plan.height = rows * line;
    // The legend hangs from the bottom of the inner rectangle; the plot takes what is above it.
    const double top = inner.bottom() - plan.height;

    if (singleRow) {
        // A single row is centred; its text boxes are as wide as the texts, so nothing is
        // shortened.
        double x = inner.left() + (width - row) / 2;
        for (int i = 0; i < n; ++i) {
            LegendEntry entry;
            entry.point = i;
            entry.swatch = snapped(QRectF(x, top + (line - kSwatch) / 2, kSwatch, kSwatch));
            entry.textBox = QRectF(x + kSwatch + kSwatchGap, top, natural.at(i) - kSwatch - kSwatchGap, line);
            entry.text = labels.at(i) + suffixes.at(i);
            plan.entries.append(entry);
            x += natural.at(i) + kColumnGap;
        }
        return plan;
    }

    const double gridWidth = columns * columnWidth + (columns - 1) * kColumnGap;
    const double left = inner.left() + (width - gridWidth) / 2;
    const double textWidth = columnWidth - kSwatch - kSwatchGap;
    for (int i = 0; i < places; ++i) {
        // Places fill row by row, counting from 0: place 7 in 3 columns is column 1 of row 2.
        const double x = left + (i % columns) * (columnWidth + kColumnGap);
        const double y = top + (i / columns) * line;
        if (i == shownCount) {
            // The "+ N" line takes the place after the last shown entry and ends the plan.
            plan.moreBox = QRectF(x, y, columnWidth, line);
            break;
        }
        LegendEntry entry;
        entry.point = i;
        entry.swatch = snapped(QRectF(x, y + (line - kSwatch) / 2, kSwatch, kSwatch));
        entry.textBox = QRectF(x + kSwatch + kSwatchGap, y, textWidth, line);
        // The percentage is never the part that gets shortened.
        const double labelRoom = textWidth - fm.horizontalAdvance(suffixes.at(i));
        entry.text = fm.elidedText(labels.at(i), Qt::ElideRight, qMax(0.0, labelRoom)) + suffixes.at(i);
        plan.entries.append(entry);
    }
    return plan;
}

// Marks in order of importance: the largest shares get the free places
// first.
QVector<int> byValue(const QVector<Point>& points)
{
    // stable_sort keeps equal shares in answer order, so a tie goes to the earlier answer.
    QVector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return shown(points.at(a).value) > shown(points.at(b).value); });
    return order;
}

bool collides(const QRectF& box, const QVector<QRectF>& taken)
{
    // Each candidate box is grown by half of kMarkSpacing on every side before it is tested
    // against the boxes already taken.
    const QRectF padded = box.adjusted(-kMarkSpacing / 2, -kMarkSpacing / 2, kMarkSpacing / 2, kMarkSpacing / 2);
    return std::any_of(taken.cbegin(), taken.cend(), [&](const QRectF& r) { return r.intersects(padded); });
}

// Bars: every mark tries the place at the end of its arrow first, then
// places further out, and is left out where none is free.
// An arrow starts at the middle of the bar's end (of its top face in 3D)
// and is kArrowLength long beyond the bar's far edge (`reach`, the bar with
// its 3D faces).
bool placeBarMarks(Layout& layout, const QVector<Point>& points, const QVector<QPointF>& anchors,
                   const QVector<QRectF>& reach, const QRectF& room, const Fonts& fonts)
{
    const double height = fonts.markHeight();
    const double widest = fonts.widestMark(layout.percents);
    // Marks may cover a neighbouring bar, as they are drawn over the bars,
    // but never one another. Among many bars, though, that turns into
    // clutter: there a mark needs free room, in line with its bar's end.
    const bool many = points.size() > 24;
    // With many bars, the bars themselves, faces included, count as taken, so a mark never lands
    // on any bar.
    QVector<QRectF> taken;
    if (many)
        taken = reach;
    bool all = true;
    QVector<Mark> marks;
    for (int i : byValue(points)) {
        const QString& text = layout.percents.at(i);
        const double width = fonts.markWidth(text);
        const QPointF anchor = anchors.at(i);
        bool placed = false;
        const int levels = many ? 1 : kMaxMarkLevels;
        for (int level = 0; level < levels && !placed; ++level) {
            QRectF box;
            QPointF end;
            if (layout.kind == VerticalBar) {
                // Vertical bars: the box's bottom is kArrowLength above the bar's top face, raised
                // by one box height and kMarkSpacing per level; the box is then slid sideways into
                // the room.
                const double bottom = reach.at(i).top() - kArrowLength - level * (height + kMarkSpacing);
                box = QRectF(anchor.x() - width / 2, bottom - height, width, height);
                if (box.left() < room.left())
                    box.moveLeft(room.left());
                if (box.right() > room.right())
                    box.moveRight(room.right());
                // The arrow ends on the box's bottom edge, straight above the anchor where it can,
                // but at least 2 pixels in from the box's corners.
                end = QPointF(qBound(box.left() + 2, anchor.x(), box.right() - 2), box.bottom());
            } else {
                // Horizontal bars step out by the widest mark per level, so the levels form
                // columns of equal width.
                const double left = reach.at(i).right() + kArrowLength + level * (widest + kMarkSpacing);
                box = QRectF(left, anchor.y() - height / 2, width, height);
                if (box.top() < room.top())
                    box.moveTop(room.top());
                if (box.bottom() > room.bottom())
                    box.moveBottom(room.bottom());
                end = QPointF(box.left(), qBound(box.top() + 2, anchor.y(), box.bottom() - 2));
            }
            box = snapped(box);
            // Each further level lies further out, so once a box leaves the room no later level
            // can fit.
            if (!room.contains(box))
                break;
            // An overlap tries the next level instead.
            if (collides(box, taken))
                continue;
            taken.append(box);
            Mark mark;
            mark.point = i;
            mark.text = text;
            mark.box = box;
            mark.arrow = QPolygonF{anchor, end};
            marks.append(mark);
            placed = true;
        }
        // A single mark left out makes the result false, and layOut then plans again with
        // percentages in the legend.
        all = all && placed;
    }
    // Placement ran by size; the marks go back into answer order.
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.point < b.point; });
    layout.marks = marks;
    return all;
}

void layOutBars(Layout& layout, const QVector<Point>& points, const QRectF& room, const Fonts& fonts)
{
    const int n = points.size();
    const QRectF plot = layout.plot;
    // The depth is held to less than the room between two bars, so that
    // every bar shows its side; many answers make thin, shallow bars.
    const double along = layout.kind == VerticalBar ? plot.width() : plot.height();
    const double slotGuess = along / n;
    // In 3D the depth is the smaller of a share of the plot's shorter side and 45% of a slot, and
    // at least 1 pixel: 10 bars over 600 pixels cap it at 27.
    const double depth = layout.threeD
                             ? qMin(kBarDepthPercent / 100.0 * qMin(plot.width(), plot.height()) * 0.5 * M_SQRT1_2,
                                    qMax(1.0, slotGuess * 0.45))
                             : 0;
    // The faces go right and up, as y grows downwards.
    layout.depth = QPointF(depth, -depth);
    qint64 highest = 0;
    for (const Point& p : points)
        highest = qMax(highest, shown(p.value));

    const double widestMark = fonts.widestMark(layout.percents);

    QVector<QPointF> anchors;
    QVector<QRectF> reach;
    if (layout.kind == VerticalBar) {
        // Above the bars stays room for the 3D top, an arrow and a mark, so the tallest bar's mark
        // still fits; the area also gives up `depth` on the right for the side faces.
        const double top = depth + kArrowLength + fonts.markHeight() + kMarkSpacing;
        const QRectF area(plot.left(), plot.top() + top, plot.width() - depth, plot.height() - top);
        const double slot = area.width() / n;
        // The bar takes 70% of its slot, less 60% of the depth for its side face: slot 60 and
        // depth 27 give round(42 - 16.2) = 26 pixels.
        const double width = qMax(1.0, qRound(slot * kBarFill - depth * 0.6) * 1.0);
        for (int i = 0; i < n; ++i) {
            // Heights are in proportion to the highest count; with all counts 0 every bar is flat.
            const double h = highest > 0 ? area.height() * shown(points.at(i).value) / highest : 0;
            const double left = qRound(area.left() + i * slot + (slot - width) / 2);
            const QRectF bar(QPointF(left, qRound(area.bottom() - h)), QPointF(left + width, qRound(area.bottom())));
            layout.bars.append(bar);
            // The anchor is the middle of the top face, half the depth to the right and up.
            anchors.append(QPointF(bar.center().x() + depth / 2, bar.top() - depth / 2));
            // `reach` is the bar together with its top and side faces.
            reach.append(bar.adjusted(0, -depth, depth, 0));
        }
    } else {
        // Marks of horizontal bars sit to their right, so the room kept there is as wide as the
        // widest mark.
        const double right = depth + kArrowLength + widestMark + kMarkSpacing;
        const QRectF area(plot.left(), plot.top() + depth, plot.width() - right, plot.height() - depth);
        const double slot = area.height() / n;
        const double height = qMax(1.0, qRound(slot * kBarFill - depth * 0.6) * 1.0);
        for (int i = 0; i < n; ++i) {
            const double w = highest > 0 ? area.width() * shown(points.at(i).value) / highest : 0;
            const double top = qRound(area.top() + i * slot + (slot - height) / 2);
            const QRectF bar(QPointF(qRound(area.left()), top), QPointF(qRound(area.left() + w), top + height));
            layout.bars.append(bar);
            anchors.append(QPointF(bar.right() + depth / 2, bar.center().y() - depth / 2));
            reach.append(bar.adjusted(0, -depth, depth, 0));
        }
    }
    layout.percentInLegend = !placeBarMarks(layout, points, anchors, reach, room, fonts);
}

// Whether two arrows (polylines) share any point, touching included.
bool arrowsMeet(const QPolygonF& a, const QPolygonF& b)
{
    auto side = [](const QPointF& o, const QPointF& p, const QPointF& q) {
        // The sign of the cross product tells on which side of the line o–p the point q lies; a
        // magnitude below 1e-9 counts as on the line.
        const double cross = (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
        return qAbs(cross) < 1e-9 ? 0 : (cross > 0 ? 1 : -1);
    };
    auto onSegment = [](const QPointF& p, const QPointF& s, const QPointF& t) {
        return qMin(s.x(), t.x()) - 1e-9 <= p.x() && p.x() <= qMax(s.x(), t.x()) + 1e-9 &&
               qMin(s.y(), t.y()) - 1e-9 <= p.y() && p.y() <= qMax(s.y(), t.y()) + 1e-9;
    };
    for (int i = 1; i < a.size(); ++i) {
        const QPointF p = a.at(i - 1), q = a.at(i);
        for (int j = 1; j < b.size(); ++j) {
            const QPointF r = b.at(j - 1), t = b.at(j);
            // Two segments cross when each has its ends strictly on opposite sides of the other;
            // otherwise they meet only if an end lies on the other segment, which onSegment checks
            // with the same tolerance.
            const int d1 = side(r, t, p), d2 = side(r, t, q), d3 = side(p, q, r), d4 = side(p, q, t);
            if (d1 * d2 < 0 && d3 * d4 < 0)
                return true;
            if ((d1 == 0 && onSegment(p, r, t)) || (d2 == 0 && onSegment(q, r, t)) || (d3 == 0 && onSegment(r, p, q)) ||
                (d4 == 0 && onSegment(t, p, q)))
                return true;
        }
    }
    return false;
}

// Half the width of the pie's outline (top ellipse, side, bottom ellipse)
// at height y.
double pieHalfWidth(const Layout& layout, double y)
{
    const QRectF& e = layout.pie;
    const double rx = e.width() / 2;
    const double ry = e.height() / 2;
    const double cy = e.center().y();
    // The ellipse's half width at a distance dy from its centre row, and 0 outside it: rx 100, ry
    // 70 and dy 35 give 100·√0.75 ≈ 86.6.
    auto arc = [&](double dy) { return qAbs(dy) >= ry ? 0.0 : rx * qSqrt(1 - (dy / ry) * (dy / ry)); };
    if (y <= cy)
        return arc(cy - y);
    // Between the top ellipse's centre row and the bottom one's, the side keeps the full width.
    if (y <= cy + layout.thickness)
        return rx;
    return arc(y - cy - layout.thickness);
}

void layOutPie(Layout& layout, const QVector<Point>& points, const QRectF& room, const Fonts& fonts)
{
    const int n = points.size();
    const QRectF plot = layout.plot;
    const double markHeight = fonts.markHeight();
    const double widest = fonts.widestMark(layout.percents);
    // Room kept on each side of the pie for an arrow and the widest mark, and above and below it
    // for an arrow and a mark.
    const double side = kArrowLength + widest + 6;
    const double vertical = kArrowLength + markHeight + 4;

    double rx = 0;
    double ry = 0;
    double thickness = 0;
    if (layout.threeD) {
        const double depthShare = kPieDepthPercent / 100.0 * 0.5;
        // In 3D the pie's height is 2·ry plus the side, rx·(2·kTilt + depthShare); rx is the
        // largest value that fits both the width and that height, and never less than 10.
        rx = qMin((plot.width() - 2 * side) / 2, (plot.height() - 2 * vertical) / (2 * kTilt + depthShare));
        rx = qMax(rx, 10.0);
        ry = rx * kTilt;
        thickness = rx * depthShare;
    } else {
        rx = qMax(10.0, qMin((plot.width() - 2 * side) / 2, (plot.height() - 2 * vertical) / 2));
        ry = rx;
    }
    // The centre is raised by half the side's thickness, so the top ellipse and the side together
    // are centred in the plot.
    const QPointF centre(plot.center().x(), plot.center().y() - thickness / 2);
    layout.pie = QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    layout.thickness = thickness;

    // Clockwise from twelve o'clock, in the order of the answers.
    QVector<double> middles;
    long double done = 0;
    for (int i = 0; i < n; ++i) {
        const qint64 value = shown(points.at(i).value);
        // Negative spans run clockwise, as angles grow anticlockwise; each start comes from the
        // running total, so the last slice ends at twelve o'clock again. Counts 1 and 3 give 90 to
        // 0 and 0 to -270.
        const double span = layout.sum > 0 ? static_cast<double>(-360.0L * value / layout.sum) : 0;
        const double start = 90.0 - (layout.sum > 0 ? static_cast<double>(360.0L * done / layout.sum) : 0);
        layout.starts.append(start);
        layout.spans.append(span);
        // With nothing counted there are no slices; the marks stand evenly
        // round the empty circle.
        middles.append(layout.total > 0 ? start + span / 2 : 90.0 - 360.0 * (i + 0.5) / n);
        done += value;
    }

    struct Candidate {
        int point;
        QPointF anchor;
        QPointF elbow;
        QRectF box;
        bool right;
    };
    QVector<Candidate> candidates;
    bool all = true;
    for (int i = 0; i < n; ++i) {
        // A share of nothing has no slice to point at: its mark would sit on
        // the seam of two others, sharing an arrow with every other zero
        // there and pushing the real shares' marks away. Its "0 %" stands
        // in the legend instead.
        if (layout.sum > 0 && shown(points.at(i).value) == 0) {
            all = false;
            continue;
        }
        const double angle = qDegreesToRadians(middles.at(i));
        const double c = qCos(angle);
        const double s = qSin(angle);
        // The anchor is the middle of the slice's outer edge on the top ellipse; y is subtracted
        // because screen y grows downwards.
        QPointF anchor(centre.x() + rx * c, centre.y() - ry * s);
        if (s < 0)
            anchor.ry() += thickness; // the near half: from the bottom of the side
        // The elbow lies kArrowLength further out in the same direction.
        const QPointF elbow = anchor + QPointF(c, -s) * kArrowLength;
        const double width = fonts.markWidth(layout.percents.at(i));
        // Marks at twelve and six o'clock, where the cosine is about 0, go on the right.
        const bool right = c >= -1e-9;
        const QRectF box = right ? QRectF(elbow.x(), elbow.y() - markHeight / 2, width, markHeight)
                                 : QRectF(elbow.x() - width, elbow.y() - markHeight / 2, width, markHeight);
        candidates.append({i, anchor, elbow, box, right});
    }

    // Each side is a column of marks kept apart from top to bottom; where
    // the column is too long for the room, or two arrows would meet, the
    // smallest shares give way.
    QVector<Mark> marks;
    // Uses <=, so of two equal shares the first argument is the one that gives way.
    auto smaller = [&](int a, int b) { return shown(points.at(a).value) <= shown(points.at(b).value); };
    for (const bool right : {true, false}) {
        QVector<Candidate> column;
        for (const Candidate& c : std::as_const(candidates)) {
            if (c.right == right)
                column.append(c);
        }
        // Each pass lays out the whole column; if it fails, one mark is removed and the pass
        // starts again, so a column of m marks takes at most m passes.
        while (!column.isEmpty()) {
            std::stable_sort(column.begin(), column.end(),
                             [](const Candidate& a, const Candidate& b) { return a.box.top() < b.box.top(); });
            QVector<QRectF> boxes;
            for (const Candidate& c : std::as_const(column))
                boxes.append(c.box);
            // Downward sweep: each box at least at the room's top and kMarkSpacing below the one
            // above.
            for (int k = 0; k < boxes.size(); ++k) {
                if (boxes[k].top() < room.top())
                    boxes[k].moveTop(room.top());
                if (k > 0 && boxes[k].top() < boxes[k - 1].bottom() + kMarkSpacing)
                    boxes[k].moveTop(boxes[k - 1].bottom() + kMarkSpacing);
            }
            // Upward sweep: each box at most at the room's bottom and kMarkSpacing above the one
            // below; if the first box then lies above the room, the column is too tall.
            for (int k = boxes.size() - 1; k >= 0; --k) {
                if (boxes[k].bottom() > room.bottom())
                    boxes[k].moveBottom(room.bottom());
                if (k + 1 < boxes.size() && boxes[k].bottom() > boxes[k + 1].top() - kMarkSpacing)
                    boxes[k].moveBottom(boxes[k + 1].top() - kMarkSpacing);
            }
            int giveWay = -1;
            if (boxes.constFirst().top() >= room.top() - 0.01) {
                QVector<Mark> placed;
                for (int k = 0; k < column.size(); ++k) {
                    QRectF box = boxes.at(k);
                    // Moved up or down, a mark must still stay off the pie.
                    const double half =
                        qMax(pieHalfWidth(layout, box.top()),
                             qMax(pieHalfWidth(layout, box.bottom()),
                                  (box.top() <= centre.y() + thickness && box.bottom() >= centre.y()) ? rx : 0.0));
                    // The outline is widest where the box meets the side band between the two
                    // ellipses' centre rows, hence rx there; the box is pushed to 4 pixels off the
                    // pie at that width, then back inside the room.
                    if (right && box.left() < centre.x() + half + 4)
                        box.moveLeft(centre.x() + half + 4);
                    if (!right && box.right() > centre.x() - half - 4)
                        box.moveRight(centre.x() - half - 4);
                    if (box.right() > room.right())
                        box.moveRight(room.right());
                    if (box.left() < room.left())
                        box.moveLeft(room.left());
                    box = snapped(box);
                    const Candidate& c = column.at(k);
                    Mark mark;
                    mark.point = c.point;
                    mark.text = layout.percents.at(c.point);
                    mark.box = box;
                    const QPointF end(right ? box.left() : box.right(), box.center().y());
                    // The arrow runs from the anchor to the elbow, then to the middle of the box's
                    // near edge.
                    mark.arrow = QPolygonF{c.anchor, c.elbow, end};
                    placed.append(mark);
                }
                // Arrows that meet, in this column or with the other
                // side's, point at no slice clearly.
                for (int k = 0; k < placed.size() && giveWay < 0; ++k) {
                    for (int j = k + 1; j < placed.size() && giveWay < 0; ++j) {
                        // Within the column, the smaller of the two shares gives way.
                        if (arrowsMeet(placed.at(k).arrow, placed.at(j).arrow))
                            giveWay = smaller(column.at(k).point, column.at(j).point) ? k : j;
                    }
                    // The right side's marks are already final, so when an arrow meets one of
                    // them, the new mark gives way.
                    for (int j = 0; j < marks.size() && giveWay < 0; ++j) {
                        if (arrowsMeet(placed.at(k).arrow, marks.at(j).arrow))
                            giveWay = k;
                    }
                }
                if (giveWay < 0) {
                    marks += placed;
                    break;
                }
            } else {
                // No room for them all: the smallest share of this side.
                giveWay = 0;
                for (int k = 1; k < column.size(); ++k) {
                    if (smaller(column.at(k).point, column.at(giveWay).point))
                        giveWay = k;
                }
            }
            // The removed mark has no place, so the percentages move to the legend.
            column.removeAt(giveWay);
            all = false;
        }
    }
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.point < b.point; });
    layout.marks = marks;
    layout.percentInLegend = !all;
}

void drawBars(QPainter& painter, const Layout& layout)
{
    const QPointF back = layout.depth;
    if (layout.bars.isEmpty())
        return;
    const QRectF first = layout.bars.constFirst();
    const QRectF last = layout.bars.constLast();
    painter.setRenderHint(QPainter::Antialiasing, layout.threeD);
    if (layout.kind == VerticalBar) {
        // A 3D floor or a flat baseline runs 6 pixels past the outer bars; the floor is the
        // baseline swept back by the depth.
        const double left = first.left() - 6;
        const double right = last.right() + 6;
        const double base = first.bottom();
        if (layout.threeD) {
            painter.setPen(QPen(kFloorEdge, 1));
            painter.setBrush(kFloor);
            painter.drawPolygon(QPolygonF{QPointF(left, base), QPointF(right, base), QPointF(right, base) + back,
                                          QPointF(left, base) + back});
        } else {
            painter.setPen(QPen(kBaseline, 1));
            // The half-pixel offset centres the 1-pixel line on a pixel row, as antialiasing is
            // off for flat bars.
            painter.drawLine(QPointF(left, base + 0.5), QPointF(right, base + 0.5));
        }
    } else {
        const double top = first.top() - 6;
        const double bottom = last.bottom() + 6;
        const double wall = first.left();
        if (layout.threeD) {
            painter.setPen(QPen(kFloorEdge, 1));
            painter.setBrush(kFloor);
            painter.drawPolygon(QPolygonF{QPointF(wall, bottom), QPointF(wall, top), QPointF(wall, top) + back,
                                          QPointF(wall, bottom) + back});
        } else {
            painter.setPen(QPen(kBaseline, 1));
            painter.drawLine(QPointF(wall - 0.5, top), QPointF(wall - 0.5, bottom));
        }
    }

    // Nearer bars are drawn last: the depth runs up and to the right, so
    // the bars on the left and at the bottom are in front.
    QVector<int> order(layout.bars.size());
    std::iota(order.begin(), order.end(), 0);
    if (layout.kind == HorizontalBar)
        std::reverse(order.begin(), order.end());
    for (int i : std::as_const(order)) {
        const QRectF bar = layout.bars.at(i);
        const QColor colour = pointColour(i);
        if (!layout.threeD) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            // A flat bar with no width or no height is drawn as a darker 1-pixel line at its base.
            if (bar.height() < 1 || bar.width() < 1) {
                // A zero count still shows where its bar would stand.
                painter.setPen(QPen(colour.darker(120), 1));
                if (layout.kind == VerticalBar)
                    painter.drawLine(QPointF(bar.left(), bar.bottom() - 0.5), QPointF(bar.right(), bar.bottom() - 0.5));
                else
                    painter.drawLine(QPointF(bar.left() + 0.5, bar.top()), QPointF(bar.left() + 0.5, bar.bottom()));
                continue;
            }
            painter.drawRect(bar);
            continue;
        }
        const QColor edge = colour.darker(150);
        painter.setPen(QPen(edge, 0.8));
        // The top and side faces are the bar's top and right edges swept back by the depth.
        const QPolygonF top{bar.topLeft(), bar.topRight(), bar.topRight() + back, bar.topLeft() + back};
        const QPolygonF side{bar.topRight(), bar.bottomRight(), bar.bottomRight() + back, bar.topRight() + back};
        // The front is left out below half a pixel, but the top and side are always drawn, so a
        // zero count still shows its top face.
        if (bar.height() >= 0.5 && bar.width() >= 0.5) {
            painter.setBrush(colour);
            painter.drawRect(bar);
        }
        painter.setBrush(colour.lighter(135));
        painter.drawPolygon(top);
        painter.setBrush(colour.darker(130));
        painter.drawPolygon(side);
    }
}

// The side of a 3D pie between two angles of its near half.
QPolygonF pieSide(const Layout& layout, double from, double to)
{
    const QRectF& e = layout.pie;
    const QPointF c = e.center();
    const double rx = e.width() / 2;
    const double ry = e.height() / 2;
    QPolygonF upper;
    // About one point every 2 degrees, and at least 2 steps: 180 to 270 degrees gives 46 steps.
    const int steps = qMax(2, static_cast<int>(qAbs(to - from) / 2) + 1);
    for (int k = 0; k <= steps; ++k) {
        const double a = qDegreesToRadians(from + (to - from) * k / steps);
        upper.append(QPointF(c.x() + rx * qCos(a), c.y() - ry * qSin(a)));
    }
    // The upper arc, followed by the same points lowered by the thickness in reverse, closes one
    // band of the side.
    QPolygonF shape = upper;
    for (int k = upper.size() - 1; k >= 0; --k)
        shape.append(upper.at(k) + QPointF(0, layout.thickness));
    return shape;
}

void drawPie(QPainter& painter, const Layout& layout)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF e = layout.pie;
    // With nothing counted only the outline is drawn; in 3D the lower half of the bottom ellipse
    // and two upright edges form the side.
    if (layout.total <= 0) {
        // Nothing counted: an empty circle, no slice.
        painter.setPen(QPen(kBorder, 1.2));
        painter.setBrush(Qt::NoBrush);
        if (layout.threeD) {
            const QRectF lower = e.translated(0, layout.thickness);
            // Angles are in sixteenths of a degree: 180 degrees anticlockwise from 180 degrees,
            // the lower half.
            painter.drawArc(lower, 180 * 16, 180 * 16);
            painter.drawLine(QPointF(e.left(), e.center().y()), QPointF(e.left(), lower.center().y()));
            painter.drawLine(QPointF(e.right(), e.center().y()), QPointF(e.right(), lower.center().y()));
        }
        painter.drawEllipse(e);
        return;
    }

    if (layout.threeD) {
        // Only the near half of the side is seen; its pieces never overlap,
        // since x runs one way along that half.
        for (int i = 0; i < layout.starts.size(); ++i) {
            const double span = layout.spans.at(i);
            if (span == 0)
                continue;
            double a = layout.starts.at(i) + span; // spans run clockwise: a < b
            double b = layout.starts.at(i);
            // Both are shifted by whole turns until a is at least 0, so the slice lies between 0
            // and 720 degrees.
            while (a < 0) {
                a += 360;
                b += 360;
            }
            // The near half is 180 to 360 degrees, and again 540 to 720 for a slice that passes
            // 360: a = 350, b = 600 gives 350 to 360 and 540 to 600.
            for (const double near : {180.0, 540.0}) {
                const double from = qMax(a, near);
                const double to = qMin(b, near + 180);
                if (to - from <= 0.01)
                    continue;
                const QColor colour = pointColour(i).darker(135);
                painter.setPen(QPen(colour.darker(115), 0.8));
                painter.setBrush(colour);
                painter.drawPolygon(pieSide(layout, from, to));
            }
        }
    }

    // Thin white seams between slices, thinner still where slices are many.
    painter.setPen(QPen(Qt::white, layout.starts.size() > 24 ? 0.5 : 1.2));
    for (int i = 0; i < layout.starts.size(); ++i) {
        const double span = layout.spans.at(i);
        if (span == 0)
            continue;
        painter.setBrush(pointColour(i));
        // A slice of the whole is drawn as the ellipse itself, without the path's line from the
        // centre to its edge.
        if (qAbs(span) >= 359.999) {
            painter.drawEllipse(e);
            continue;
        }
        // The path starts at the centre; arcTo adds a line to the arc's start, and closing returns
        // to the centre.
        QPainterPath slice(e.center());
        slice.arcTo(e, layout.starts.at(i), span);
        slice.closeSubpath();
        painter.drawPath(slice);
    }
}

} // namespace

// The count form forwards to the long double form, which layOut calls with the exact sum.
QString percentText(qint64 value, qint64 total) { return percentText(value, static_cast<long double>(total)); }

QString percentText(qint64 value, long double total)
{
    // This also catches a total that is not a number.
    if (!(total > 0))
        return QStringLiteral("0 %");
    QLocale greek(QLocale::Greek, QLocale::Greece);
    greek.setNumberOptions(QLocale::OmitGroupSeparator);
    const long double share = 100.0L * static_cast<long double>(qMax<qint64>(0, value)) / total;
    // Two decimals in the Greek locale, without group separators; then trailing zeros and a bare
    // decimal comma are cut: 1 of 8 gives "12,5 %", 1 of 4 gives "25 %", 1 of 3 gives "33,33 %".
    QString text = greek.toString(static_cast<double>(share), 'f', 2);
    const QString comma = greek.decimalPoint();
    // The check keeps the zeros of a text without a decimal separator.
    if (text.contains(comma)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(comma))
            text.chop(comma.size());
    }
    return text + QStringLiteral(" %");
}

QColor pointColour(int index)
{
    // Strong, distinct colours first, red leading; after them the hues go
    // round the circle by the golden angle, in three shades, so that even
    // a hundred answers never share a colour.
    static const QColor base[] = {
        QColor(214, 39, 40),   QColor(31, 119, 180),  QColor(44, 160, 44),   QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(23, 190, 207),  QColor(227, 119, 194), QColor(188, 189, 34),
        QColor(140, 86, 75),   QColor(127, 127, 127), QColor(0, 84, 147),    QColor(174, 199, 232),
    };
    constexpr int baseCount = int(sizeof base / sizeof base[0]);
    if (index >= 0 && index < baseCount)
        return base[index];
    // After the fixed colours, the hue steps by 0.618… each time, saturation cycles through 0.45,
    // 0.65 and 0.85 with k, and brightness through 0.95, 0.8 and 0.65 every three: index 12 gives
    // hue 0.11, index 13 hue about 0.728.
    const int k = index - baseCount;
    const double hue = std::fmod(0.11 + k * 0.618033988749895, 1.0);
    const double saturation = 0.45 + 0.2 * (k % 3);
    const double value = 0.95 - 0.15 * ((k / 3) % 3);
    return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), static_cast<float>(value)).toRgb();
}

QFont chartFont()
{
    // A pixel size rather than a point size, so measured and drawn text take the same pixels;
    // Fonts measures with this same font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

long double totalOf(const QVector<Point>& points)
{
    // 128 bits hold the sum of any 2^64 counts; the result is exact up to
    // 2^64, and its rounding beyond that never shows in a percentage.
    __int128 sum = 0;
    for (const Point& p : points)
        sum += shown(p.value);
    return static_cast<long double>(sum);
}

Layout layOut(const QVector<Point>& points, Kind kind, bool threeD, const QRectF& area)
{
    Layout layout;
    layout.kind = kind;
    layout.threeD = threeD;
    layout.panel = area;
    layout.sum = totalOf(points);
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // `sum` is exact and feeds the percentages and slices; `total` is the same value clamped to
    // the largest qint64.
    layout.total = layout.sum >= static_cast<long double>(largest) ? largest : static_cast<qint64>(layout.sum);
    for (const Point& p : points)
        layout.percents.append(percentText(p.value, layout.sum));
    if (points.isEmpty())
        return layout;

    const Fonts fonts;
    const QRectF inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // First without percentages in the legend; if some marks find no
    // place, again with them.
    for (const bool withPercent : {false, true}) {
        const LegendPlan legend = planLegend(points, layout.percents, withPercent, inner, fonts);
        layout.legend = legend.entries;
        layout.legendMore = legend.more;
        layout.legendMoreBox = legend.moreBox;
        // The plot takes the inner height above the legend and its gap, at least 20 pixels.
        layout.plot =
            QRectF(inner.left(), inner.top(), inner.width(), qMax(20.0, inner.height() - legend.height - kLegendGap));
        // The second pass appends again, so the first pass's bars and angles are cleared; the
        // layout functions replace the marks.
        layout.bars.clear();
        layout.starts.clear();
        layout.spans.clear();
        const QRectF room = layout.plot;
        if (kind == Pie)
            layOutPie(layout, points, room, fonts);
        else
            layOutBars(layout, points, room, fonts);
        // The first pass ends the loop when every mark found a place; the second always ends it,
        // with the percentages in the legend.
        if (!layout.percentInLegend || withPercent) {
            layout.percentInLegend = withPercent;
            break;
        }
    }
    return layout;
}

void paint(QPainter& painter, const Layout& layout, const QVector<Point>& points)
{
    // save and restore leave the caller's painter as it was.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(chartFont());

    // A white panel with a single border.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(layout.panel);
    painter.setPen(QPen(kBorder, 1));
    painter.setBrush(Qt::NoBrush);
    // The border rectangle is one pixel smaller, so its 1-pixel pen stays inside the panel.
    painter.drawRect(layout.panel.adjusted(0, 0, -1, -1));

    if (!points.isEmpty()) {
        if (layout.kind == Pie)
            drawPie(painter, layout);
        else
            drawBars(painter, layout);

        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kArrow, 1));
        // Arrows are drawn before the boxes, so each box covers its arrow's end.
        for (const Mark& mark : layout.marks)
            painter.drawPolyline(mark.arrow);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const Mark& mark : layout.marks) {
            painter.setPen(QPen(kMarkFrame, 1));
            painter.setBrush(kMarkBackground);
            painter.drawRect(mark.box.adjusted(0, 0, -1, -1));
            painter.setPen(kText);
            painter.drawText(mark.box, Qt::AlignCenter, mark.text);
        }

        for (const LegendEntry& entry : layout.legend) {
            const QColor colour = pointColour(entry.point);
            painter.setPen(QPen(colour.darker(140), 1));
            painter.setBrush(colour);
            painter.drawRect(entry.swatch.adjusted(0, 0, -1, -1));
            painter.setPen(kText);
            painter.drawText(entry.textBox, Qt::AlignLeft | Qt::AlignVCenter, entry.text);
        }
        if (!layout.legendMore.isEmpty()) {
            painter.setPen(QColor(90, 90, 90));
            painter.drawText(layout.legendMoreBox, Qt::AlignLeft | Qt::AlignVCenter, layout.legendMore);
        }
    }
    painter.restore();
}

void paint(QPainter& painter, const QVector<Point>& points, Kind kind, bool threeD, const QRectF& area)
{
    // Lays the chart out afresh on each call.
    paint(painter, layOut(points, kind, threeD, area), points);
}

} // namespace chart

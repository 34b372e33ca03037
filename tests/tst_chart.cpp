// The chart painter and the metafile it writes: shares as the marks show
// them, marks and legend kept inside the chart and apart for every kind and
// awkward data, and the metafile read back by another program (libemf2svg).

#include "results/chart_painter.h"
#include "results/emf_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace
{

// The area every layout and metafile in these tests is drawn in; its 685 by 490 size also sets the
// metafile frame checked in theMetafileIsAWellFormedEnhancedMetafile.
const QRectF kArea(0, 0, 685, 490);

// Builds count answers whose labels are cut to length characters, with counts of (i * 37) % 23
// plus 40 on every fifth answer. For example, i = 0 gives 40, i = 1 gives 14, i = 2 gives 5 and i
// = 5 gives 1 + 40 = 41. With zero set, every count is 0.
QVector<chart::Point> answers(int count, int length, bool zero = false)
{
    QVector<chart::Point> points;
    // Repeated twice below, the filler makes each label run well past the 150 characters the
    // longest test row asks for, so truncate has something to cut in every row.
    const QString filler = QStringLiteral(
        "Συμφωνώ απόλυτα με την πρόταση, αλλά μόνο εφόσον εφαρμοστεί σε όλη τη χώρα και με διαφάνεια για όλους ");
    for (int i = 0; i < count; ++i) {
        QString label = QStringLiteral("Απάντηση %1 ").arg(i + 1) + filler.repeated(2);
        label.truncate(length);
        // The extra 40 on every fifth answer gives a few large shares among small ones, which
        // mixes wide and thin slices or tall and short bars.
        points.append({label, zero ? 0 : (i * 37) % 23 + (i % 5 == 0 ? 40 : 0)});
    }
    return points;
}

// Paints the chart into an in-memory metafile and converts that to SVG text. On either failure it
// returns a message instead, which then fails the caller's checks and shows why.
QString svgOf(const QVector<chart::Point>& points, chart::Kind kind, bool threeD)
{
    EmfDevice device;
    device.setSize(kArea.size().toSize());
    QPainter painter(&device);
    chart::paint(painter, points, kind, threeD, kArea);
    // end() finishes the metafile; device.data() is read only after it, so the conversion sees the
    // whole file.
    if (!painter.end())
        return QStringLiteral("painting failed: ") + device.errorString();
    QByteArray svg;
    QString error;
    if (!emf::toSvg(device.data(), &svg, &error))
        return QStringLiteral("conversion failed: ") + error;
    return QString::fromUtf8(svg);
}

// Whether two segments share any point, touching ends included.
bool segmentsMeet(const QLineF& a, const QLineF& b)
{
    // Cross product of o→p and o→q. Its sign tells on which side of the line through o and p the
    // point q lies, and it is zero when the three are in line.
    auto cross = [](const QPointF& o, const QPointF& p, const QPointF& q) {
        return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
    };
    // Bounding-box test with 1e-9 of slack. It is used only once a point is already on the other
    // segment's line, so it decides whether the point lies between that segment's ends.
    auto within = [](const QPointF& p, const QLineF& l) {
        return qMin(l.x1(), l.x2()) - 1e-9 <= p.x() && p.x() <= qMax(l.x1(), l.x2()) + 1e-9 &&
               qMin(l.y1(), l.y2()) - 1e-9 <= p.y() && p.y() <= qMax(l.y1(), l.y2()) + 1e-9;
    };
    // d1 and d2 place a's ends relative to b's line; d3 and d4 place b's ends relative to a's
    // line.
    const double d1 = cross(b.p1(), b.p2(), a.p1());
    const double d2 = cross(b.p1(), b.p2(), a.p2());
    const double d3 = cross(a.p1(), a.p2(), b.p1());
    const double d4 = cross(a.p1(), a.p2(), b.p2());
    // Opposite strict signs on both pairs mean each segment has one end on each side of the
    // other's line, which is a proper crossing. For example, a from (0,0) to (2,2) and b from
    // (0,2) to (2,0) give opposite signs in both pairs.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Otherwise the segments meet only if some end lies on the other's line and within its extent.
    // This covers ends that touch and collinear overlap.
    return (qAbs(d1) < 1e-9 && within(a.p1(), b)) || (qAbs(d2) < 1e-9 && within(a.p2(), b)) ||
           (qAbs(d3) < 1e-9 && within(b.p1(), a)) || (qAbs(d4) < 1e-9 && within(b.p2(), a));
}

// Splits a polyline into its consecutive segments: n points give n - 1 segments, and fewer than
// two points give none.
QVector<QLineF> segmentsOf(const QPolygonF& line)
{
    QVector<QLineF> segments;
    for (int k = 1; k < line.size(); ++k)
        segments.append(QLineF(line.at(k - 1), line.at(k)));
    return segments;
}

} // namespace

// Qt Test cases; QTEST_MAIN runs each private slot, and each _data slot feeds rows to the slot
// with the same name minus the suffix.
class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void percentText_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("expected");
        // Expected texts use a comma as the decimal mark, a space before the percent sign and at
        // most two decimals, with trailing zeros dropped: 1 of 8 gives 12,5 % and 1 of 2 gives 50
        // %.
        QTest::newRow("whole") << qint64(1) << qint64(2) << "50 %";
        QTest::newRow("two decimals, Greek comma") << qint64(1) << qint64(3) << "33,33 %";
        QTest::newRow("one decimal") << qint64(1) << qint64(8) << "12,5 %";
        QTest::newRow("all of it") << qint64(7) << qint64(7) << "100 %";
        QTest::newRow("none of it") << qint64(0) << qint64(9) << "0 %";
        // Nothing counted yet: no share at all, not a division by zero.
        QTest::newRow("zero total") << qint64(0) << qint64(0) << "0 %";
        // Here value times 100 does not fit in a qint64, so these rows fail any computation that
        // multiplies first in 64-bit integers.
        const qint64 largest = std::numeric_limits<qint64>::max();
        QTest::newRow("largest of the largest") << largest << largest << "100 %";
        // largest / 3 over largest is a third minus a rounding sliver, which still shows as 33,33
        // %.
        QTest::newRow("largest, a third") << largest / 3 << largest << "33,33 %";
    }

    void percentText()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, total);
        QFETCH(QString, expected);
        // QFETCH pulls each column by name and type, which must match the addColumn calls in the
        // _data slot exactly.
        QCOMPARE(chart::percentText(value, total), expected);
    }

    // Counts near the largest 64-bit integer: their sum no longer fits in
    // one, yet total and shares come out right.
    void sharesOfHugeCounts_data()
    {
        QTest::addColumn<QVector<qint64>>("counts");
        QTest::addColumn<QStringList>("expected");
        const qint64 largest = std::numeric_limits<qint64>::max();
        // largest + 10 no longer fits in a qint64. The 10 is a vanishing share that rounds to 0 %,
        // and the largest count rounds to 100 %.
        QTest::newRow("largest and ten") << QVector<qint64>{largest, 10} << QStringList{"100 %", "0 %"};
        // The true total is twice the largest qint64, so the layout's total cannot be a plain
        // 64-bit sum, yet it must stay positive.
        QTest::newRow("twice the largest") << QVector<qint64>{largest, largest} << QStringList{"50 %", "50 %"};
        QTest::newRow("three times the largest")
            << QVector<qint64>{largest, largest, largest} << QStringList{"33,33 %", "33,33 %", "33,33 %"};
        // largest / 4 * 3 plus largest / 4 is about largest, so the total is about twice largest.
        // The shares are then 3/8 = 37,5 %, 1/8 = 12,5 % and 1/2 = 50 %.
        QTest::newRow("a quarter past half")
            << QVector<qint64>{largest / 4 * 3, largest / 4, largest} << QStringList{"37,5 %", "12,5 %", "50 %"};
    }

    void sharesOfHugeCounts()
    {
        QFETCH(QVector<qint64>, counts);
        QFETCH(QStringList, expected);
        QVector<chart::Point> points;
        for (qint64 count : counts)
            points.append({QStringLiteral("Απάντηση %1").arg(points.size() + 1), count});
        // Kinds 0 to 2 are the three kinds the layout rows name bars, horizontal and pie. The
        // percents are expected to be the same whichever kind lays them out.
        for (int kind = 0; kind < 3; ++kind) {
            const chart::Layout layout = chart::layOut(points, chart::Kind(kind), false, kArea);
            QCOMPARE(layout.percents, expected);
            // A sum that wrapped past the largest qint64 would come out negative, which this check
            // catches.
            QVERIFY(layout.total > 0);
            if (kind == chart::Pie) {
                // Each pie span must be zero or negative, and the spans must add up to a full turn
                // of -360 degrees once rounded.
                double covered = 0;
                for (double span : layout.spans) {
                    QVERIFY(span <= 0);
                    covered += span;
                }
                QCOMPARE(qRound(covered), -360);
            } else {
                // Bars as long as their counts, the largest the longest.
                const int largest = int(std::max_element(counts.cbegin(), counts.cend()) - counts.cbegin());
                // A bar's length along the value axis: its height for vertical bars and its width
                // for horizontal ones.
                auto length = [&](int i) {
                    return kind == chart::VerticalBar ? layout.bars.at(i).height() : layout.bars.at(i).width();
                };
                for (int i = 0; i < counts.size(); ++i)
                    QVERIFY(length(i) >= 0 && length(i) <= length(largest));
            }
        }
    }

    // A pie of many answers, most of them never chosen: the marks' arrows
    // never cross or touch, and each starts at its own slice's edge, in
    // the middle of the slice.
    void pieArrowsStayApartAndStartAtTheirSlices_data()
    {
        QTest::addColumn<QVector<qint64>>("counts");
        QTest::addColumn<bool>("threeD");
        // Twenty answers in which only positions 0, 4, 9, 13 and 19 get 20, so zero-share slices
        // sit between the large ones.
        QVector<qint64> fifteenZeros(20, 0);
        for (int i : {0, 4, 9, 13, 19})
            fifteenZeros[i] = 20;
        // One answer of 20, four of 1 at positions 1 to 4, and two of 7 at positions 11 and 12,
        // with zeros elsewhere. Tiny and empty slices therefore crowd next to each other.
        QVector<qint64> clustered(20, 0);
        clustered[0] = 20;
        for (int i = 1; i < 5; ++i)
            clustered[i] = 1;
        for (int i : {11, 12})
            clustered[i] = 7;
        // Forty answers: every seventh gets 30, other multiples of 3 get 0, and the rest get 1.
        // For example, i = 0 and i = 21 give 30, i = 3 gives 0 and i = 1 gives 1.
        QVector<qint64> thinSlices;
        for (int i = 0; i < 40; ++i)
            thinSlices.append(i % 7 == 0 ? 30 : (i % 3 == 0 ? 0 : 1));
        // Every set runs both flat and in 3D, where the pie is an ellipse with a side below its
        // near half.
        for (const bool threeD : {false, true}) {
            const char* view = threeD ? " 3D" : "";
            QTest::newRow(qPrintable(QStringLiteral("20 answers, 15 of them zero%1").arg(view)))
                << fifteenZeros << threeD;
            QTest::newRow(qPrintable(QStringLiteral("zeros beside small shares%1").arg(view))) << clustered << threeD;
            QTest::newRow(qPrintable(QStringLiteral("40 thin slices%1").arg(view))) << thinSlices << threeD;
            QTest::newRow(qPrintable(QStringLiteral("one zero%1").arg(view))) << QVector<qint64>{5, 0, 3, 2} << threeD;
        }
    }

    void pieArrowsStayApartAndStartAtTheirSlices()
    {
        QFETCH(QVector<qint64>, counts);
        QFETCH(bool, threeD);
        QVector<chart::Point> points;
        for (qint64 count : counts)
            points.append({QStringLiteral("Απάντηση %1").arg(points.size() + 1), count});
        const chart::Layout layout = chart::layOut(points, chart::Pie, threeD, kArea);
        QVERIFY(!layout.marks.isEmpty());

        // The pie rectangle's centre and half-axes give each slice's edge point on the ellipse.
        const QPointF centre = layout.pie.center();
        const double rx = layout.pie.width() / 2;
        const double ry = layout.pie.height() / 2;
        for (const chart::Mark& mark : layout.marks) {
            const int i = mark.point;
            // The middle of the slice, on its outer edge (the bottom of the
            // side on the near half of a 3D pie).
            const double middle = qDegreesToRadians(layout.starts.at(i) + layout.spans.at(i) / 2);
            // Angles count counter-clockwise from three o'clock while screen y grows downward,
            // hence the minus on the sine. A middle angle of 90 degrees gives the top point
            // (centre x, centre y - ry).
            QPointF edge(centre.x() + rx * qCos(middle), centre.y() - ry * qSin(middle));
            // A negative sine is the lower, near half. There the arrow starts at the bottom of the
            // side, thickness lower. The shift applies to flat rows too, so there the thickness
            // must stay below the half-pixel tolerance.
            if (qSin(middle) < 0)
                edge.ry() += layout.thickness;
            // A half-pixel tolerance allows for rounding in the layout's arithmetic.
            QVERIFY2(QLineF(mark.arrow.first(), edge).length() < 0.5,
                     qPrintable(QStringLiteral("the arrow of %1 starts away from its slice").arg(i)));
            // And its mark stands close by, not pushed along the pie's side.
            QVERIFY2(qAbs(mark.arrow.last().y() - mark.arrow.at(1).y()) <= 3 * mark.box.height(),
                     qPrintable(QStringLiteral("the mark of %1 stands far from its slice").arg(i)));
        }
        // Every pair of marks and every pair of their arrow segments is checked. Touching ends
        // count as meeting too.
        for (int a = 0; a < layout.marks.size(); ++a) {
            for (int b = a + 1; b < layout.marks.size(); ++b) {
                for (const QLineF& s : segmentsOf(layout.marks.at(a).arrow)) {
                    for (const QLineF& t : segmentsOf(layout.marks.at(b).arrow))
                        QVERIFY2(!segmentsMeet(s, t), qPrintable(QStringLiteral("arrows of %1 and %2 meet")
                                                                     .arg(layout.marks.at(a).point)
                                                                     .arg(layout.marks.at(b).point)));
                }
            }
        }
        // Every share missing from the marks is in the legend.
        if (layout.marks.size() < counts.size()) {
            // For the one-zero row, counts 5, 0, 3 and 2 of 10 give the first answer's legend
            // entry the ending "(50 %)".
            QVERIFY(layout.percentInLegend);
            for (const chart::LegendEntry& entry : layout.legend)
                QVERIFY(entry.text.endsWith(QStringLiteral("(%1)").arg(layout.percents.at(entry.point))));
        }
        // The largest shares always have their marks.
        for (int i = 0; i < counts.size(); ++i) {
            // Counts of 20 or more are the large slices of the first three sets. The one-zero row
            // has none, so this loop checks nothing there.
            if (counts.at(i) >= 20) {
                const bool marked = std::any_of(layout.marks.cbegin(), layout.marks.cend(),
                                                [i](const chart::Mark& m) { return m.point == i; });
                QVERIFY2(marked, qPrintable(QStringLiteral("no mark for %1").arg(i)));
            }
        }
    }

    void everyAnswerHasItsOwnColour()
    {
        QSet<QRgb> colours;
        // A hundred answer indices must give a hundred different colours, compared by RGB value.
        for (int i = 0; i < 100; ++i)
            colours.insert(chart::pointColour(i).rgb());
        QCOMPARE(colours.size(), 100);
        QCOMPARE(chart::pointColour(0).red() > 200, true); // the series colour is red
    }

    // Marks and legend stay inside the chart and never cover one another;
    // a share whose mark found no place is in the legend instead.
    void layoutStaysInsideAndApart_data()
    {
        // Three kinds, flat and 3D, and five data shapes make 30 rows.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("threeD");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("zero");
        const char* kinds[] = {"bars", "horizontal", "pie"};
        for (int kind = 0; kind < 3; ++kind) {
            for (const bool threeD : {false, true}) {
                const QByteArray name = QByteArray(kinds[kind]) + (threeD ? " 3D" : "");
                // The shapes are: short labels that fit whole, long labels that must be shortened,
                // more answers than fit, counts that are all zero, and a single answer.
                QTest::newRow(name + ", 4 short") << kind << threeD << 4 << 12 << false;
                QTest::newRow(name + ", 12 of 150 characters") << kind << threeD << 12 << 150 << false;
                QTest::newRow(name + ", 100 answers") << kind << threeD << 100 << 30 << false;
                QTest::newRow(name + ", nothing counted") << kind << threeD << 5 << 20 << true;
                QTest::newRow(name + ", one answer") << kind << threeD << 1 << 20 << false;
            }
        }
    }

    void layoutStaysInsideAndApart()
    {
        QFETCH(int, kind);
        QFETCH(bool, threeD);
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(bool, zero);

        const QVector<chart::Point> points = answers(count, length, zero);
        const chart::Layout layout = chart::layOut(points, chart::Kind(kind), threeD, kArea);
        // The area shrunk by one pixel on each side; swatches, legend text and the overflow note
        // must fit within it.
        const QRectF inside = kArea.adjusted(1, 1, -1, -1);

        QVERIFY(!layout.marks.isEmpty());
        for (int i = 0; i < layout.marks.size(); ++i) {
            const chart::Mark& mark = layout.marks.at(i);
            // Each mark box lies in the plot rectangle and shows exactly its answer's share text.
            QVERIFY2(layout.plot.contains(mark.box), qPrintable(QStringLiteral("mark %1").arg(mark.point)));
            QCOMPARE(mark.text, layout.percents.at(mark.point));
            // An arrow needs at least a start at the chart and an end at the mark.
            QVERIFY(mark.arrow.size() >= 2);
            for (int j = i + 1; j < layout.marks.size(); ++j)
                QVERIFY2(!mark.box.intersects(layout.marks.at(j).box),
                         qPrintable(QStringLiteral("marks %1 and %2").arg(mark.point).arg(layout.marks.at(j).point)));
        }
        // A zero total must give share texts without NaN.
        for (const QString& percent : layout.percents)
            QVERIFY(!percent.contains(QStringLiteral("nan"), Qt::CaseInsensitive));

        QVERIFY(!layout.legend.isEmpty());
        for (int i = 0; i < layout.legend.size(); ++i) {
            const chart::LegendEntry& entry = layout.legend.at(i);
            QVERIFY(inside.contains(entry.swatch));
            QVERIFY(inside.contains(entry.textBox));
            // The legend text never overlaps the plot rectangle, which holds the marks and the
            // chart.
            QVERIFY(!entry.textBox.intersects(layout.plot));
            // Shortened or whole, an entry fits its place.
            QVERIFY(QFontMetricsF(chart::chartFont()).horizontalAdvance(entry.text) <= entry.textBox.width() + 1);
            for (int j = i + 1; j < layout.legend.size(); ++j)
                QVERIFY(!entry.textBox.intersects(layout.legend.at(j).textBox));
        }
        if (layout.legend.size() < count) {
            // Answers left out of the legend are counted in one note: if 30 entries fit out of
            // 100, the text must read "+ 70 ακόμη".
            QCOMPARE(layout.legendMore, QStringLiteral("+ %1 ακόμη").arg(count - layout.legend.size()));
            QVERIFY(inside.contains(layout.legendMoreBox));
        }
        if (layout.marks.size() < count) {
            // When some shares have no mark, every legend entry carries its share in brackets
            // after its label.
            QVERIFY(layout.percentInLegend);
            for (const chart::LegendEntry& entry : layout.legend)
                QVERIFY(entry.text.endsWith(QStringLiteral("(%1)").arg(layout.percents.at(entry.point))));
        }

        if (kind == chart::Pie) {
            // The pie together with its side, which is thickness deep below it, must fit in the
            // plot rectangle.
            QVERIFY(layout.plot.contains(layout.pie.adjusted(0, 0, 0, layout.thickness)));
            if (!threeD)
                QCOMPARE(layout.pie.width(), layout.pie.height()); // a circle
            else
                QVERIFY(layout.thickness > 0);
            double covered = 0;
            for (double span : layout.spans)
                covered += span;
            // With nothing counted, no slice has any span; otherwise the spans cover a full turn,
            // whichever direction they run.
            QCOMPARE(qRound(qAbs(covered)), zero ? 0 : 360);
        } else {
            // There is one bar per answer, including bars whose count is zero.
            QCOMPARE(layout.bars.size(), count);
            // The plot rectangle is widened by half a pixel for rounding at its edges.
            const QRectF plot = layout.plot.adjusted(-0.5, -0.5, 0.5, 0.5);
            for (const QRectF& bar : layout.bars) {
                // A zero count makes a bar of no height; its corners still count.
                const QRectF reach = bar.adjusted(0, layout.depth.y(), layout.depth.x(), 0);
                QVERIFY(plot.contains(reach.topLeft()) && plot.contains(reach.bottomRight()));
            }
            // Only 3D bars have a positive depth.
            QCOMPARE(layout.depth.x() > 0, threeD);
        }
    }

    void aFewAnswersHaveEveryMarkAndWholeLabels()
    {
        // Four short labels with counts 9, 6, 3 and 2: every kind must fit all four marks and keep
        // the labels whole in the legend, without shares.
        const QVector<chart::Point> points{{"Ναι", 9}, {"Όχι", 6}, {"Δεν ξέρω / Δεν απαντώ", 3}, {"Ίσως", 2}};
        for (int kind = 0; kind < 3; ++kind) {
            for (const bool threeD : {false, true}) {
                const chart::Layout layout = chart::layOut(points, chart::Kind(kind), threeD, kArea);
                QCOMPARE(layout.marks.size(), 4);
                QVERIFY(!layout.percentInLegend);
                QCOMPARE(layout.legend.size(), 4);
                for (int i = 0; i < 4; ++i)
                    QCOMPARE(layout.legend.at(i).text, points.at(i).label);
            }
        }
    }

    // What another program reads from the metafile: every answer and every
    // share, as text, for all six charts.
    void theMetafileHoldsLabelsAndShares_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("threeD");
        for (int kind = 0; kind < 3; ++kind) {
            for (const bool threeD : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("kind %1%2").arg(kind).arg(threeD ? " 3D" : "")))
                    << kind << threeD;
        }
    }

    void theMetafileHoldsLabelsAndShares()
    {
        QFETCH(int, kind);
        QFETCH(bool, threeD);
        // Counts 9, 6, 3 and 2 of 20 give shares of 45, 30, 15 and 10 %.
        const QVector<chart::Point> points{{"Ναι", 9}, {"Όχι <σίγουρα> & ίσως", 6}, {"Δεν ξέρω", 3}, {"Ίσως", 2}};
        const QString svg = svgOf(points, chart::Kind(kind), threeD);
        // A failure message from svgOf fails this check and shows its first 200 characters.
        QVERIFY2(svg.startsWith(QStringLiteral("<?xml")), qPrintable(svg.left(200)));
        for (const chart::Point& p : points)
            QVERIFY2(svg.contains(p.label), qPrintable(p.label));
        for (const char* share : {"45 %", "30 %", "15 %", "10 %"})
            QVERIFY2(svg.contains(QString::fromUtf8(share)), share);
        // One fill per answer colour, red first.
        for (int i = 0; i < points.size(); ++i)
            QVERIFY(svg.contains(QStringLiteral("fill=\"%1\"").arg(chart::pointColour(i).name().toUpper())));
        QVERIFY(svg.contains(QStringLiteral("fill=\"#E2E2E2\""))); // the marks' light grey
    }

    void nothingCountedMakesAnEmptyCircleWithZeroShares()
    {
        // Three answers with nothing counted: total 0, yet each still gets a mark.
        QVector<chart::Point> points{{"Ναι", 0}, {"Όχι", 0}, {"Ίσως", 0}};
        for (const bool threeD : {false, true}) {
            const chart::Layout layout = chart::layOut(points, chart::Pie, threeD, kArea);
            QCOMPARE(layout.total, 0);
            QCOMPARE(layout.marks.size(), 3);
            const QString svg = svgOf(points, chart::Pie, threeD);
            // Exactly three "0 %" texts, one per answer.
            QCOMPARE(svg.count(QStringLiteral("0 %")), 3);
            // A division by the zero total would leave NaN or infinite numbers in coordinates or
            // text.
            QVERIFY(!svg.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
            QVERIFY(!svg.contains(QStringLiteral("inf"), Qt::CaseInsensitive));
            // The circle is drawn, and no answer's colour fills a slice.
            QVERIFY(svg.contains(QStringLiteral("<ellipse")));
            for (int i = 0; i < points.size(); ++i) {
                const QString fill = QStringLiteral("fill=\"%1\"").arg(chart::pointColour(i).name().toUpper());
                // Only the legend's swatch carries the colour.
                QCOMPARE(svg.count(fill), 1);
            }
        }
    }

    void theMetafileIsAWellFormedEnhancedMetafile()
    {
        EmfDevice device;
        device.setSize(QSize(685, 490));
        QPainter painter(&device);
        chart::paint(painter, answers(5, 20), chart::VerticalBar, true, kArea);
        QVERIFY(painter.end());
        const QByteArray data = device.data();
        // Reads the little-endian 32-bit word at byte offset at, as metafile fields are stored.
        auto word = [&](int at) { return qFromLittleEndian<quint32>(data.constData() + at); };
        QCOMPARE(word(0), quint32(1));            // the header record
        QCOMPARE(word(40), quint32(0x464D4520));  // " EMF"
        // The header's size field must equal the length of the whole file.
        QCOMPARE(word(48), quint32(data.size())); // its own length
        // The frame is the chart's size in hundredths of a millimetre.
        QCOMPARE(qint32(word(24)), 0);
        QCOMPARE(qint32(word(32)) + 1, qRound(685 * 2540 / 96.0));
        QCOMPARE(qint32(word(36)) + 1, qRound(490 * 2540 / 96.0));
        // The last record is the end of file.
        const quint32 lastSize = word(data.size() - 4);
        QCOMPARE(word(data.size() - int(lastSize)), quint32(14));
    }

    void writingReplacesAnOlderFileOrSaysWhyNot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("CHART.WMF"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A large old file: if the new metafile is shorter, any old bytes left past its end make
        // the comparison below fail.
        old.write(QByteArray(100000, 'x'));
        old.close();

        EmfDevice device;
        device.setSize(QSize(685, 490));
        // With a file name set, end() also writes the metafile to that path.
        device.setFileName(path);
        QPainter painter(&device);
        chart::paint(painter, answers(3, 10), chart::Pie, false, kArea);
        QVERIFY(painter.end());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), device.data());

        EmfDevice nowhere;
        nowhere.setSize(QSize(10, 10));
        // The folder does not exist, so writing fails: end() returns false, the error names the
        // path, and the metafile is still built in memory.
        nowhere.setFileName(dir.filePath(QStringLiteral("missing/CHART.WMF")));
        QPainter second(&nowhere);
        second.drawLine(0, 0, 5, 5);
        QVERIFY(!second.end());
        QVERIFY(nowhere.errorString().contains(QStringLiteral("missing/CHART.WMF")));
        QVERIFY(!nowhere.data().isEmpty());
    }

    // Reading a metafile back takes only a regular file, itself, of a
    // bounded size: never a FIFO (which would block), a device (which
    // never ends) or whatever a link points at.
    void readingBackTakesOnlyARegularFile_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("taken");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("link to a regular file") << "link" << false;
        QTest::newRow("link to a device") << "device link" << false;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("too large") << "large" << false;
        QTest::newRow("missing") << "missing" << false;
    }

    void readingBackTakesOnlyARegularFile()
    {
        QFETCH(QString, entry);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("CHART.WMF"));
        const QString real = dir.filePath(QStringLiteral("real.wmf"));
        const QByteArray content("some metafile bytes");
        // The "file" row writes straight to CHART.WMF. Other rows write real.wmf and then set
        // CHART.WMF up as a link, FIFO, folder or renamed large file; for "missing" they do
        // nothing more.
        QFile file(entry == QLatin1String("file") ? path : real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (entry == QLatin1String("link"))
            QVERIFY(QFile::link(real, path));
        else if (entry == QLatin1String("device link"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (entry == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        else if (entry == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("CHART.WMF")));
        else if (entry == QLatin1String("large")) {
            // Extends real.wmf with zero bytes to one byte over the limit before it takes the
            // chart file's name.
            QCOMPARE(::truncate(QFile::encodeName(real).constData(), emf::kMaxFileSize + 1), 0);
            QVERIFY(QFile::rename(real, path));
        }

        QByteArray data;
        QString error;
        // On refusal, data stays empty and the error names the path asked for.
        QCOMPARE(emf::readFile(path, &data, &error), taken);
        if (taken) {
            QCOMPARE(data, content);
        } else {
            QVERIFY(data.isEmpty());
            QVERIFY2(error.contains(path), qPrintable(error));
        }
    }

    // Removing the chart file takes away a regular file or a link itself,
    // never what a link points at, and leaves anything else alone.
    void removingTakesOnlyAFileOrALink_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("removed");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("link") << "link" << true;
        QTest::newRow("dangling link") << "dangling" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
    }

    void removingTakesOnlyAFileOrALink()
    {
        QFETCH(QString, entry);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("CHART.WMF"));
        const QString target = dir.filePath(QStringLiteral("target"));
        // The "file" row creates CHART.WMF itself; other rows create an empty target that a link
        // may point at. The dangling link points at a name that was never created.
        QFile file(entry == QLatin1String("file") ? path : target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (entry == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
        else if (entry == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
        else if (entry == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        else if (entry == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("CHART.WMF")));

        emf::removeFile(path);
        struct stat st;
        // lstat looks at the entry itself without following links, so a removed link fails it even
        // though its target remains.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st) != 0, removed);
        // What a link pointed at is still there.
        QVERIFY(QFileInfo::exists(target) || entry == QLatin1String("file"));
    }

    void aFileThatIsNoMetafileIsRefused()
    {
        QByteArray svg;
        QString error;
        QVERIFY(!emf::toSvg(QByteArray("not a picture at all, just some words of text"), &svg, &error));
        QVERIFY(!error.isEmpty());
        EmfDevice device;
        device.setSize(QSize(50, 50));
        QPainter painter(&device);
        painter.drawEllipse(5, 5, 40, 40);
        QVERIFY(painter.end());
        // Cut short, the header no longer matches its length.
        QVERIFY(!emf::toSvg(device.data().left(device.data().size() / 2), &svg, &error));
    }
};

// QTEST_MAIN provides main(); including the moc file is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestChart)
#include "tst_chart.moc"

/*
 * Turns QPainter calls into enhanced metafile records built in memory with libUEMF and gives the
 * finished bytes to its EmfDevice. begin resets all state and writes the header and fixed modes;
 * each draw call maps its coordinates through the painter's transform and a scale of
 * kUnitsPerPixel device units per pixel, then selects pen, brush or font objects before appending
 * its record. Objects are created only after the painter marked them changed, and each replaced
 * one is deleted after its successor is selected. end releases the selected objects, writes the
 * end record, fills in the header's totals and writes the file when the device has a name. Any
 * failed allocation sets m_failed, which turns end's result into an error instead of data.
 */
#include "results/emf_paint_engine.h"

#include "results/emf_device.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QtMath>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The resolution the picture is laid out at, matching the device's metrics.
constexpr double kDpi = 96.0;
constexpr int kScale = emf::kUnitsPerPixel;

// Only red, green and blue reach the record; alpha is dropped.
U_COLORREF colourRef(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return colorref3_set(static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()),
                         static_cast<uint8_t>(rgb.blue()));
}

U_POINTL pointL(const QPoint& p) { return point32_set(p.x(), p.y()); }

// The points' bounding box widened by margin on each side, or the empty box {0,0,-1,-1} for no
// points. For (2,3) and (10,1) with margin 1: left 1, top 0, right 11, bottom 4.
U_RECTL boundsOf(const std::vector<U_POINTL>& points, int margin = 0)
{
    U_RECTL r{0, 0, -1, -1};
    if (points.empty())
        return r;
    r.left = r.right = points.front().x;
    r.top = r.bottom = points.front().y;
    for (const U_POINTL& p : points) {
        r.left = qMin(r.left, p.x);
        r.right = qMax(r.right, p.x);
        r.top = qMin(r.top, p.y);
        r.bottom = qMax(r.bottom, p.y);
    }
    r.left -= margin;
    r.top -= margin;
    r.right += margin;
    r.bottom += margin;
    return r;
}

// The colour a brush paints with where EMF has only solid brushes: the
// first stop of a gradient, black for a pattern.
QColor solidColourOf(const QBrush& brush)
{
    if (const QGradient* gradient = brush.gradient()) {
        if (!gradient->stops().isEmpty())
            return gradient->stops().constFirst().second;
    }
    return brush.color();
}

// A custom dash or any unlisted style draws solid, an unlisted cap square and an unlisted join
// mitred.
uint32_t penStyleOf(const QPen& pen)
{
    uint32_t style = U_PS_GEOMETRIC;
    switch (pen.style()) {
    case Qt::DashLine:
        style |= U_PS_DASH;
        break;
    case Qt::DotLine:
        style |= U_PS_DOT;
        break;
    case Qt::DashDotLine:
        style |= U_PS_DASHDOT;
        break;
    case Qt::DashDotDotLine:
        style |= U_PS_DASHDOTDOT;
        break;
    default:
        style |= U_PS_SOLID;
        break;
    }
    switch (pen.capStyle()) {
    case Qt::FlatCap:
        style |= U_PS_ENDCAP_FLAT;
        break;
    case Qt::RoundCap:
        style |= U_PS_ENDCAP_ROUND;
        break;
    default:
        style |= U_PS_ENDCAP_SQUARE;
        break;
    }
    switch (pen.joinStyle()) {
    case Qt::RoundJoin:
        style |= U_PS_JOIN_ROUND;
        break;
    case Qt::BevelJoin:
        style |= U_PS_JOIN_BEVEL;
        break;
    default:
        style |= U_PS_JOIN_MITER;
        break;
    }
    return style;
}

} // namespace

// Every feature is claimed except those removed here, which have no record in this engine;
// m_deviceScale turns pixels into device units.
EmfPaintEngine::EmfPaintEngine(EmfDevice* device)
    : QPaintEngine(QPaintEngine::PaintEngineFeatures(QPaintEngine::AllFeatures) & ~QPaintEngine::PerspectiveTransform &
                   ~QPaintEngine::PorterDuff & ~QPaintEngine::BlendModes & ~QPaintEngine::RasterOpModes &
                   ~QPaintEngine::ConicalGradientFill & ~QPaintEngine::ObjectBoundingModeGradients),
      m_device(device), m_deviceScale(QTransform::fromScale(kScale, kScale))
{
}

EmfPaintEngine::~EmfPaintEngine()
{
    if (m_handles)
        emf_htable_free(&m_handles);
    if (m_track)
        emf_free(&m_track);
}

// One engine serves every painting on its device, so all per-painting state, handles included, is
// reset before anything is recorded.
bool EmfPaintEngine::begin(QPaintDevice*)
{
    m_device->m_data.clear();
    m_device->m_error.clear();
    m_failed = false;
    m_transform = QTransform();
    m_pen = QPen();
    m_brush = QBrush();
    m_penHandle = m_brushHandle = m_fontHandle = 0;
    m_penCurrent = m_brushCurrent = m_fontSelected = false;
    m_textColour = QColor();
    m_fillMode = 0;

    // libUEMF's own start opens the file at once; the picture is built in
    // memory instead and written only when complete.
    constexpr size_t kChunk = 64 * 1024;
    // The track is set up by hand as a zeroed EMFTRACK with a 64 KiB buffer, and is released later
    // through emf_free like one libUEMF made.
    m_track = static_cast<EMFTRACK*>(std::malloc(sizeof(EMFTRACK)));
    if (!m_track)
        return false;
    std::memset(m_track, 0, sizeof(EMFTRACK));
    m_track->buf = static_cast<char*>(std::malloc(kChunk));
    if (!m_track->buf) {
        std::free(m_track);
        m_track = nullptr;
        return false;
    }
    m_track->allocated = kChunk;
    m_track->chunk = kChunk;
    // A failed handle table frees the track again and begin fails.
    if (emf_htable_create(128, 128, &m_handles) != 0) {
        emf_free(&m_track);
        return false;
    }

    const QSize size = m_device->size();
    // Bounds are in device units, so a 100×100 picture spans 0..1599 each way; the frame is in
    // hundredths of a millimetre, qRound(100 × 2540 / 96) = 2646, so 0..2645.
    const U_RECTL bounds{0, 0, size.width() * kScale - 1, size.height() * kScale - 1};
    const U_RECTL frame{0, 0, qRound(size.width() * 2540.0 / kDpi) - 1, qRound(size.height() * 2540.0 / kDpi) - 1};
    // The reference device: an A4 page at the picture's resolution, so that
    // device units per millimetre come out exact.
    const U_SIZEL millimetres{210, 297};
    // 210 mm at 96 dpi and 16 units per pixel is 210 / 25.4 × 96 × 16 ≈ 12699.2, so 12699 device
    // pixels across.
    const U_SIZEL devicePixels{qRound(210 / 25.4 * kDpi * kScale), qRound(297 / 25.4 * kDpi * kScale)};
    // Two NUL-terminated UTF-16 strings and a closing NUL, counted with all their NULs.
    QString description = QStringLiteral("Polvena");
    description += QChar(0);
    description += m_device->description();
    description += QChar(0);
    description += QChar(0);
    std::vector<uint16_t> text(description.utf16(), description.utf16() + description.size());
    append(U_EMRHEADER_set(bounds, frame, nullptr, static_cast<U_CBSTR>(text.size()), text.data(), devicePixels,
                           millimetres, 0));
    // One logical unit per device unit, no background box behind text, and text anchored at its
    // baseline, which is the point drawTextItem receives.
    append(U_EMRSETMAPMODE_set(U_MM_TEXT));
    append(U_EMRSETBKMODE_set(U_TRANSPARENT));
    append(U_EMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_LEFT | U_TA_NOUPDATECP));
    // begin set m_fillMode to 0, which matches neither mode, so this always writes the first
    // fill-mode record.
    setFillRule(Qt::WindingFill);
    return !m_failed;
}

bool EmfPaintEngine::end()
{
    // Without a track, begin failed or end has already run.
    if (!m_track)
        return false;
    // Leave nothing of ours selected, then let go of every object.
    if (m_penHandle) {
        // Stock objects are selected first so that no deleted object stays selected in a reader's
        // context.
        append(selectobject_set(U_BLACK_PEN, m_handles));
        releaseObject(m_penHandle);
    }
    if (m_brushHandle) {
        append(selectobject_set(U_WHITE_BRUSH, m_handles));
        releaseObject(m_brushHandle);
    }
    if (m_fontHandle) {
        append(selectobject_set(U_SYSTEM_FONT, m_handles));
        releaseObject(m_fontHandle);
    }
    // Where the end record starts, so its size can be measured once it is appended.
    const size_t eofAt = m_track->used;
    append(U_EMREOF_set(0, nullptr, m_track));
    if (!m_failed) {
        // The end record's last field repeats its own size, so that a
        // reader can step back from the end; libUEMF puts the file's size
        // there instead.
        const auto eofSize = static_cast<uint32_t>(m_track->used - eofAt);
        // With no palette entries the end record is 20 bytes, and that size replaces its last four
        // bytes.
        std::memcpy(m_track->buf + m_track->used - sizeof eofSize, &eofSize, sizeof eofSize);
    }

    bool ok = !m_failed;
    if (ok) {
        // What libUEMF's own finish would fill in before writing.
        auto* header = reinterpret_cast<U_EMRHEADER*>(m_track->buf);
        header->nBytes = static_cast<uint32_t>(m_track->used);
        header->nRecords = m_track->records;
        header->nHandles = static_cast<uint16_t>(m_handles->peak + 1);
        header->nPalEntries = m_track->PalEntries;
        m_device->m_data = QByteArray(m_track->buf, static_cast<qsizetype>(m_track->used));
    } else {
        m_device->m_error = QStringLiteral("The picture could not be recorded (out of memory).");
    }
    // Both are freed before any file is written, so a failed write leaves no libUEMF structures
    // held.
    emf_htable_free(&m_handles);
    emf_free(&m_track);

    // A failed write keeps the picture in data and puts the reason in the device's error.
    if (ok && !m_device->fileName().isEmpty())
        ok = emf::writeFile(m_device->fileName(), m_device->m_data, &m_device->m_error);
    return ok;
}

// Every record passes through here; a null record means its allocation failed, and that or a
// failed append marks the painting failed while later calls go on.
void EmfPaintEngine::append(char* record)
{
    if (!record) {
        m_failed = true;
        return;
    }
    if (emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), m_track, 1) != 0)
        m_failed = true;
}

// Writes a delete record for a nonzero handle and zeroes it, so each handle is deleted at most
// once.
void EmfPaintEngine::releaseObject(uint32_t& handle)
{
    if (handle)
        append(deleteobject_set(&handle, m_handles));
    handle = 0;
}

// Pen and brush are only marked stale here; their objects are made when the next draw needs them,
// so a run of changes between draws adds nothing to the file.
void EmfPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyTransform)
        m_transform = state.transform();
    if (flags & DirtyPen) {
        m_pen = state.pen();
        m_penCurrent = false;
    }
    if (flags & DirtyBrush) {
        m_brush = state.brush();
        m_brushCurrent = false;
    }
    // Clipping, opacity and composition have no counterpart here; the
    // charts draw neither clipped nor translucent shapes.
}

// Through the transform, then to device units with rounding: (10.3, 2) under the identity becomes
// (165, 32).
QPoint EmfPaintEngine::toDevice(const QPointF& point) const
{
    const QPointF p = m_transform.map(point) * kScale;
    return QPoint(qRound(p.x()), qRound(p.y()));
}

// The new pen is selected before the previous one is deleted, so the old object is never deleted
// while still selected.
void EmfPaintEngine::selectPen()
{
    if (m_penCurrent)
        return;
    m_penCurrent = true;
    const uint32_t previous = m_penHandle;
    if (m_pen.style() == Qt::NoPen) {
        append(selectobject_set(U_NULL_PEN, m_handles));
        m_penHandle = 0;
    } else {
        // A cosmetic pen is as wide as on the screen whatever the transform.
        const double scale = m_pen.isCosmetic() ? 1.0 : qSqrt(qAbs(m_transform.determinant()));
        // Width follows the transform's mean scale, the square root of its determinant's
        // magnitude; a zero-width pen counts as one pixel, and none is thinner than one unit. A
        // 2-pixel pen under scale 1.5 is 2 × 1.5 × 16 = 48 units.
        const double width = qMax(1.0, (m_pen.widthF() > 0 ? m_pen.widthF() : 1.0) * scale * kScale);
        PU_EXTLOGPEN logPen = extlogpen_set(penStyleOf(m_pen), static_cast<uint32_t>(qRound(width)), U_BS_SOLID,
                                            colourRef(m_pen.color()), 0, 0, nullptr);
        if (!logPen) {
            m_failed = true;
            return;
        }
        uint32_t handle = 0;
        append(extcreatepen_set(&handle, m_handles, nullptr, 0, nullptr, logPen));
        std::free(logPen);
        append(selectobject_set(handle, m_handles));
        m_penHandle = handle;
    }
    if (previous) {
        uint32_t old = previous;
        releaseObject(old);
    }
}

void EmfPaintEngine::selectBrush()
{
    if (m_brushCurrent)
        return;
    m_brushCurrent = true;
    const uint32_t previous = m_brushHandle;
    // Every brush is written solid: a gradient takes its first stop, any other brush its own
    // colour.
    if (m_brush.style() == Qt::NoBrush) {
        append(selectobject_set(U_NULL_BRUSH, m_handles));
        m_brushHandle = 0;
    } else {
        uint32_t handle = 0;
        append(createbrushindirect_set(&handle, m_handles,
                                       logbrush_set(U_BS_SOLID, colourRef(solidColourOf(m_brush)), 0)));
        append(selectobject_set(handle, m_handles));
        m_brushHandle = handle;
    }
    if (previous) {
        uint32_t old = previous;
        releaseObject(old);
    }
}

void EmfPaintEngine::selectFont(const QFont& font)
{
    // The font is recreated when it or the transform's scale changes, since its height is fixed in
    // device units.
    const double scale = qSqrt(qAbs(m_transform.determinant()));
    if (m_fontSelected && font == m_selectedFont && qFuzzyCompare(scale, m_fontScale))
        return;
    // Point sizes convert at 96 dpi: 12 pt is 16 pixels, which under the identity becomes a height
    // of −(16 × 16) = −256.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0;
    uint16_t face[U_LF_FACESIZE] = {};
    // Cut to fit the fixed face array with room left for its terminating zero.
    const QString family = font.family().left(U_LF_FACESIZE - 1);
    for (int i = 0; i < family.size(); ++i)
        face[i] = family.at(i).unicode();
    // A negative height asks for the character size (the em), as Qt's
    // pixel size means.
    const U_LOGFONT logFont =
        logfont_set(-qRound(pixels * scale * kScale), 0, 0, 0, font.weight(), font.italic() ? 1 : 0,
                    font.underline() ? 1 : 0, font.strikeOut() ? 1 : 0, U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS,
                    U_CLIP_DEFAULT_PRECIS, U_ANTIALIASED_QUALITY, U_DEFAULT_PITCH | U_FF_SWISS, face);
    uint32_t handle = 0;
    append(extcreatefontindirectw_set(&handle, m_handles, reinterpret_cast<const char*>(&logFont), nullptr));
    append(selectobject_set(handle, m_handles));
    // The old font is deleted only after the new one is selected.
    if (m_fontHandle)
        releaseObject(m_fontHandle);
    m_fontHandle = handle;
    m_selectedFont = font;
    m_fontScale = scale;
    m_fontSelected = true;
}

void EmfPaintEngine::selectTextColour(const QColor& colour)
{
    // After begin the stored colour is invalid, so the first text always writes its colour record.
    if (m_textColour.isValid() && m_textColour == colour)
        return;
    append(U_EMRSETTEXTCOLOR_set(colourRef(colour)));
    m_textColour = colour;
}

void EmfPaintEngine::setFillRule(Qt::FillRule rule)
{
    const int mode = rule == Qt::OddEvenFill ? U_ALTERNATE : U_WINDING;
    // The record is written only when the mode actually changes.
    if (mode == m_fillMode)
        return;
    append(U_EMRSETPOLYFILLMODE_set(static_cast<uint32_t>(mode)));
    m_fillMode = mode;
}

// Takes polygons already in device units and writes all of them as one poly-polygon or
// poly-polyline record; shapes of fewer than two points are skipped, and with none left nothing is
// written and no object is selected.
void EmfPaintEngine::polygons(const QList<QPolygonF>& devicePolygons, bool closed)
{
    std::vector<U_POINTL> points;
    std::vector<uint32_t> counts;
    for (const QPolygonF& polygon : devicePolygons) {
        QPolygonF shape = polygon;
        // A closed shape repeats its first point at the end; the record
        // closes it by itself.
        if (closed && shape.size() > 1 && shape.constFirst() == shape.constLast())
            shape.removeLast();
        if (shape.size() < 2)
            continue;
        for (const QPointF& p : std::as_const(shape))
            points.push_back(point32_set(qRound(p.x()), qRound(p.y())));
        counts.push_back(static_cast<uint32_t>(shape.size()));
    }
    if (counts.empty())
        return;
    selectPen();
    selectBrush();
    const U_RECTL bounds = boundsOf(points);
    if (closed)
        append(U_EMRPOLYPOLYGON_set(bounds, static_cast<uint32_t>(counts.size()), counts.data(),
                                    static_cast<uint32_t>(points.size()), points.data()));
    else
        append(U_EMRPOLYPOLYLINE_set(bounds, static_cast<uint32_t>(counts.size()), counts.data(),
                                     static_cast<uint32_t>(points.size()), points.data()));
}

void EmfPaintEngine::drawPath(const QPainterPath& path)
{
    if (path.isEmpty())
        return;
    // The fill rule is set before the shapes are written, since the record that fills them uses
    // the mode in force.
    setFillRule(path.fillRule());
    // Flattened in device units, so curves stay smooth when the picture is
    // enlarged.
    const QList<QPolygonF> shapes = path.toSubpathPolygons(m_transform * m_deviceScale);
    // With no brush the subpaths are written as polylines, so they are stroked but not filled.
    polygons(shapes, m_brush.style() != Qt::NoBrush);
}

void EmfPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    QPolygonF polygon;
    polygon.reserve(pointCount);
    // Points reach device units before rounding, so fractions of a pixel survive in sixteenths.
    const QTransform toDeviceUnits = m_transform * m_deviceScale;
    for (int i = 0; i < pointCount; ++i)
        polygon.append(toDeviceUnits.map(points[i]));
    // A polyline is never filled, whatever the brush.
    if (mode == PolylineMode) {
        polygons({polygon}, false);
        return;
    }
    setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    polygons({polygon}, true);
}

void EmfPaintEngine::drawRects(const QRectF* rects, int rectCount)
{
    const QTransform toDeviceUnits = m_transform * m_deviceScale;
    QList<QPolygonF> shapes;
    for (int i = 0; i < rectCount; ++i)
        shapes.append(toDeviceUnits.map(QPolygonF(rects[i])));
    polygons(shapes, true);
}

void EmfPaintEngine::drawEllipse(const QRectF& rect)
{
    // Rotation or shear cannot be expressed by an axis-aligned ellipse record, so the ellipse is
    // flattened as a path instead.
    if (m_transform.type() > QTransform::TxScale) {
        QPainterPath path;
        path.addEllipse(rect);
        drawPath(path);
        return;
    }
    selectPen();
    selectBrush();
    const QRect box(toDevice(rect.topLeft()), toDevice(rect.bottomRight()));
    // Normalising keeps left ≤ right under a flipped scale; the record's right and bottom are one
    // past, so a box from (0,0) to (160,80) records {0,0,160,80}.
    const QRect normal = QRect(box.topLeft(), box.bottomRight() - QPoint(1, 1)).normalized();
    append(U_EMRELLIPSE_set(U_RECTL{normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1}));
}

void EmfPaintEngine::drawLines(const QLineF* lines, int lineCount)
{
    const QTransform toDeviceUnits = m_transform * m_deviceScale;
    QList<QPolygonF> shapes;
    for (int i = 0; i < lineCount; ++i)
        shapes.append(QPolygonF{toDeviceUnits.map(lines[i].p1()), toDeviceUnits.map(lines[i].p2())});
    // Each line is its own two-point polyline, all in one record.
    polygons(shapes, false);
}

void EmfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    const QString text = textItem.text();
    if (text.isEmpty())
        return;
    const QFont font = textItem.font();
    selectFont(font);
    // QPainter draws text with the pen, so its colour becomes the text colour.
    selectTextColour(m_pen.color());

    // Every character's advance, so that a reader places the glyphs as Qt
    // measured them; rounding the running sum keeps the line from drifting.
    const QFontMetricsF metrics(font, m_device);
    const double scale = qSqrt(qAbs(m_transform.determinant())) * kScale;
    // One slot per UTF-16 unit; the low half of a surrogate pair keeps 0 and the pair's advance
    // sits on the high half. Advances of 5.3 each give running sums 5.3, 10.6 and 15.9, rounded to
    // 5, 11 and 16, so 5, 6 and 5.
    std::vector<uint32_t> advances(static_cast<size_t>(text.size()), 0);
    double running = 0;
    long placed = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate())
            continue;
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        running += metrics.horizontalAdvance(text.mid(i, length)) * scale;
        const long end = qRound(running);
        advances[static_cast<size_t>(i)] = static_cast<uint32_t>(qMax(0L, end - placed));
        placed = end;
    }

    const QPoint origin = toDevice(p);
    // From the ascent above the baseline to the descent below it, and across the width the
    // advances placed.
    const U_RECTL bounds{origin.x(), origin.y() - qRound(metrics.ascent() * scale),
                         origin.x() + static_cast<int>(placed), origin.y() + qRound(metrics.descent() * scale)};
    // No clipping rectangle is given; the advances above fix each glyph's position.
    char* body = emrtext_set(pointL(origin), static_cast<U_NUM_STR>(text.size()), 2, const_cast<ushort*>(text.utf16()),
                             U_ETO_NONE, U_RECTL{0, 0, -1, -1}, advances.data());
    if (!body) {
        m_failed = true;
        return;
    }
    append(U_EMREXTTEXTOUTW_set(bounds, U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(body)));
    std::free(body);
}

// A pixmap is written through the image path.
void EmfPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr)
{
    drawImage(r, pm.toImage(), sr);
}

void EmfPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags)
{
    // Only the source rectangle is kept, converted to 32-bit RGB, so alpha is dropped and each row
    // is width × 4 bytes.
    const QImage source = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return;
    const int width = source.width();
    const int height = source.height();
    // A device-independent bitmap of 32-bit pixels, bottom row first; its
    // byte order (blue, green, red, unused) is RGB32's on little-endian
    // machines, which are the ones this is built for.
    QByteArray pixels;
    pixels.reserve(width * height * 4);
    for (int y = height - 1; y >= 0; --y)
        pixels.append(reinterpret_cast<const char*>(source.constScanLine(y)), width * 4);
    // A positive height marks the rows as stored bottom-up, matching the reversed copy above.
    const U_BITMAPINFOHEADER header = bitmapinfoheader_set(width, height, 1, U_BCBM_COLOR32, U_BI_RGB,
                                                           static_cast<uint32_t>(pixels.size()), 3780, 3780, 0, 0);
    PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
    if (!info) {
        m_failed = true;
        return;
    }
    // The destination's origin and extent keep the drawn direction, while the record's bounds use
    // the normalised box.
    const QRect target(toDevice(r.topLeft()), toDevice(r.bottomRight()));
    const QRect box = target.normalized();
    append(U_EMRSTRETCHDIBITS_set(
        U_RECTL{box.left(), box.top(), box.right(), box.bottom()}, point32_set(target.left(), target.top()),
        point32_set(target.width(), target.height()), point32_set(0, 0), point32_set(width, height), U_DIB_RGB_COLORS,
        U_SRCCOPY, info, static_cast<uint32_t>(pixels.size()), pixels.data()));
    std::free(info);
}

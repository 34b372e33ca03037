#pragma once

#include <QBrush>
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QTransform>

#include <uemf.h>

class EmfDevice;

// Writes what a QPainter draws on an EmfDevice as EMF records through
// libUEMF. The painter's transform is applied here, so every record is in
// device units (EmfDevice pixels times emf::kUnitsPerPixel).
class EmfPaintEngine : public QPaintEngine
{
public:
    explicit EmfPaintEngine(EmfDevice* device);
    ~EmfPaintEngine() override;

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;

    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawRects(const QRectF* rects, int rectCount) override;
    void drawEllipse(const QRectF& rect) override;
    void drawLines(const QLineF* lines, int lineCount) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;

    Type type() const override { return QPaintEngine::User; }

private:
    // Appends one record made by a libUEMF *_set function (which may fail
    // and give none); a missing record spoils the whole picture.
    void append(char* record);
    void selectPen();
    void selectBrush();
    void selectFont(const QFont& font);
    void selectTextColour(const QColor& colour);
    void setFillRule(Qt::FillRule rule);
    void releaseObject(uint32_t& handle);
    QPoint toDevice(const QPointF& point) const;
    void polygons(const QList<QPolygonF>& polygons, bool closed);

    EmfDevice* m_device;
    EMFTRACK* m_track = nullptr;
    EMFHANDLES* m_handles = nullptr;
    bool m_failed = false;

    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_deviceScale;

    // Objects selected in the metafile; 0 = a stock object is selected.
    uint32_t m_penHandle = 0;
    uint32_t m_brushHandle = 0;
    uint32_t m_fontHandle = 0;
    bool m_penCurrent = false;
    bool m_brushCurrent = false;
    QFont m_selectedFont;
    double m_fontScale = 1;
    bool m_fontSelected = false;
    QColor m_textColour;
    int m_fillMode = 0;
};

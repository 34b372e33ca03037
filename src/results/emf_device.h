#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <memory>

class EmfPaintEngine;

// A paint device that records what a QPainter draws as an enhanced metafile
// (EMF), the picture format other programs (word processors, report tools)
// place and scale without loss. Used like QSvgGenerator: give it a size, and
// optionally a file, paint on it, and end the painter. Lines, polygons,
// paths, ellipses and text are kept as vector records; text keeps its
// characters, so the picture stays searchable.
class EmfDevice : public QPaintDevice
{
public:
    EmfDevice();
    ~EmfDevice() override;

    // The picture's size in pixels at 96 dots per inch, which is also the
    // resolution fonts are measured at, as on the screen.
    void setSize(const QSize& size) { m_size = size; }
    QSize size() const { return m_size; }
    // When set, ending the painter writes the picture there, replacing an
    // older file only once the new one is complete.
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    // The text stored in the file's header beside the program's name.
    void setDescription(const QString& description) { m_description = description; }
    QString description() const { return m_description; }

    // The metafile of the last painting, complete once the painter ended.
    QByteArray data() const { return m_data; }
    // Why the last painting could not be written; empty when it was.
    QString errorString() const { return m_error; }

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class EmfPaintEngine;
    QSize m_size{100, 100};
    QString m_fileName;
    QString m_description;
    QByteArray m_data;
    QString m_error;
    std::unique_ptr<EmfPaintEngine> m_engine;
};

namespace emf
{

// Metafile coordinates are whole numbers; drawing them at this many units
// per pixel keeps curves and text placement exact when the picture is
// printed larger than on screen.
inline constexpr int kUnitsPerPixel = 16;

// Converts an enhanced metafile to SVG text through libemf2svg, the way
// another program reads the file. Returns false, with the reason in
// `error`, for data that is not a metafile or that the converter refuses.
bool toSvg(const QByteArray& metafile, QByteArray* svg, QString* error);

} // namespace emf

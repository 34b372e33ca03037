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
    // When set, ending the painter writes the picture there through
    // emf::writeFile: whatever stood under the name is replaced only once
    // the new file is complete.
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

// Writes `data` as a new regular file beside `fileName` and renames it over
// that name, so that the name always holds a whole picture or the old one.
// Nothing is ever written through what stands there: a link, a FIFO or a
// device node is replaced itself, never opened; a folder is refused. On
// failure the temporary file is removed, the old entry is left as it was,
// and `error` says why ("<file>: <the system's reason>").
bool writeFile(const QString& fileName, const QByteArray& data, QString* error);

// The most a metafile read back may hold; a chart of a hundred answers
// takes a few hundred kilobytes.
inline constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Reads a metafile back, taking only a regular file under that very name
// (a link is not followed) of at most kMaxFileSize bytes: a FIFO would
// block and a device never end.
bool readFile(const QString& fileName, QByteArray* data, QString* error);

// Removes `fileName` when it is a regular file or a link (the link itself,
// never what it points at); anything else under the name is left alone.
// True when nothing of ours is left there.
bool removeFile(const QString& fileName);

} // namespace emf

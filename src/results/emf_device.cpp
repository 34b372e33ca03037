/*
 * Gives EmfDevice its paint engine and the page metrics QPainter asks for, and holds the emf
 * helpers around the recorded bytes: a header check and conversion to SVG through emf2svg, and
 * writing, reading and removing the picture's file. The device builds its EmfPaintEngine on first
 * request and keeps it; the engine fills the device's data and error when the painter ends.
 * Reading and removing look at the name with lstat before acting on it.
 */
#include "results/emf_device.h"

#include "export/file_writer.h"
#include "results/emf_paint_engine.h"

#include <QFile>
#include <QFileInfo>

#include <emf2svg.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

EmfDevice::EmfDevice() = default;

EmfDevice::~EmfDevice() = default;

QPaintEngine* EmfDevice::paintEngine() const
{
    // Built on the first request and reused for every later painting on this device; the
    // const_cast is needed because QPainter asks through a const method.
    if (!m_engine)
        const_cast<EmfDevice*>(this)->m_engine = std::make_unique<EmfPaintEngine>(const_cast<EmfDevice*>(this));
    return m_engine.get();
}

int EmfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return qRound(m_size.width() * 25.4 / 96);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / 96);
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

namespace emf
{

bool toSvg(const QByteArray& metafile, QByteArray* svg, QString* error)
{
    // The converter trusts the header's sizes; look at it first so that a
    // truncated or foreign file is refused rather than misread.
    constexpr int kHeaderSize = 88;
    // Words are read as little-endian, whatever the machine's own byte order.
    const auto* bytes = reinterpret_cast<const unsigned char*>(metafile.constData());
    auto word = [bytes](int offset) {
        return static_cast<quint32>(bytes[offset]) | static_cast<quint32>(bytes[offset + 1]) << 8 |
               static_cast<quint32>(bytes[offset + 2]) << 16 | static_cast<quint32>(bytes[offset + 3]) << 24;
    };
    // The size test comes first, so word() is never called past the data; the first word must be
    // the header record type, the word at byte 40 the signature, and the word at byte 48 no larger
    // than the data.
    if (metafile.size() < kHeaderSize || word(0) != U_EMR_HEADER || word(40) != U_ENHMETA_SIGNATURE ||
        word(48) > static_cast<quint32>(metafile.size())) {
        if (error)
            *error = QStringLiteral("The file is not a complete enhanced metafile.");
        return false;
    }

    generatorOptions options;
    // Every option not set below starts zeroed.
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char*>("");
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    // The converter takes a non-const pointer, so it is given a buffer of its own rather than the
    // caller's bytes.
    QByteArray copy = metafile;
    char* out = nullptr;
    size_t outLength = 0;
    const int done = emf2svg(copy.data(), static_cast<size_t>(copy.size()), &out, &outLength, &options);
    // A failed conversion may still have left a buffer, so it is freed on this path too; freeing a
    // null pointer does nothing.
    if (!done || !out) {
        std::free(out);
        if (error)
            *error = QStringLiteral("The enhanced metafile could not be converted.");
        return false;
    }
    if (svg)
        *svg = QByteArray(out, static_cast<qsizetype>(outLength));
    std::free(out);
    return true;
}

namespace
{

QString failure(const QString& fileName, int code)
{
    return QStringLiteral("%1: %2").arg(fileName, qt_error_string(code));
}

QString notRegular(const QString& fileName) { return QStringLiteral("%1: not a regular file").arg(fileName); }

} // namespace

bool writeFile(const QString& fileName, const QByteArray& data, QString* error)
{
    return exporting::replaceFile(fileName, data, error);
}

bool readFile(const QString& fileName, QByteArray* data, QString* error)
{
    const QByteArray path = QFile::encodeName(fileName);
    // Every failure clears the caller's data as well as setting the reason, so a false return
    // leaves no stale bytes.
    auto fail = [&](const QString& why) {
        if (data)
            data->clear();
        if (error)
            *error = why;
        return false;
    };
    struct stat st;
    // lstat describes the name itself, so a symbolic link fails the regular-file test rather than
    // being followed.
    if (::lstat(path.constData(), &st) != 0)
        return fail(failure(fileName, errno));
    if (!S_ISREG(st.st_mode))
        return fail(notRegular(fileName));
    // The entry may change between the look and the opening: open without
    // following a link or waiting on a FIFO, and look again at what opened.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A link put in place after lstat makes the O_NOFOLLOW open fail with ELOOP, which is reported
    // as not a regular file.
    if (fd < 0)
        return fail(errno == ELOOP ? notRegular(fileName) : failure(fileName, errno));
    QByteArray content;
    QString why;
    // fstat looks at what was actually opened, so a swap between lstat and open is still caught.
    if (::fstat(fd, &st) != 0) {
        why = failure(fileName, errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = notRegular(fileName);
    } else if (st.st_size > kMaxFileSize) {
        why = QStringLiteral("%1: larger than a chart can be").arg(fileName);
    } else {
        // Read at most one byte past the limit, in case the file grows.
        content.resize(static_cast<qsizetype>(st.st_size) + 1);
        // The buffer starts one byte past the size fstat gave; filling it means the file grew, so
        // it doubles up to kMaxFileSize + 1. A 10-byte file gets 11 bytes, and the read returning
        // 0 after 10 ends the loop.
        qsizetype got = 0;
        while (why.isEmpty() && got < content.size()) {
            const ssize_t n = ::read(fd, content.data() + got, static_cast<size_t>(content.size() - got));
            // A read interrupted by a signal is retried without counting.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                why = failure(fileName, errno);
            else if (n == 0)
                break;
            else
                got += n;
            if (got > kMaxFileSize)
                why = QStringLiteral("%1: larger than a chart can be").arg(fileName);
            else if (got == content.size())
                content.resize(qMin<qsizetype>(content.size() * 2, kMaxFileSize + 1));
        }
        // Drops the unfilled tail of the buffer.
        content.truncate(got);
    }
    ::close(fd);
    if (!why.isEmpty())
        return fail(why);
    if (data)
        *data = content;
    return true;
}

bool removeFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st;
    // A missing name already counts as success.
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    // A folder, FIFO or device node under the name is left and reported as a failure.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return false;
    // An entry that vanished between lstat and unlink still counts as removed.
    return ::unlink(path.constData()) == 0 || errno == ENOENT;
}

} // namespace emf

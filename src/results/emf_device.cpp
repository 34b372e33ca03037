#include "results/emf_device.h"

#include "results/emf_paint_engine.h"

#include <emf2svg.h>

#include <cstdlib>
#include <cstring>

EmfDevice::EmfDevice() = default;

EmfDevice::~EmfDevice() = default;

QPaintEngine* EmfDevice::paintEngine() const
{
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
    const auto* bytes = reinterpret_cast<const unsigned char*>(metafile.constData());
    auto word = [bytes](int offset) {
        return static_cast<quint32>(bytes[offset]) | static_cast<quint32>(bytes[offset + 1]) << 8 |
               static_cast<quint32>(bytes[offset + 2]) << 16 | static_cast<quint32>(bytes[offset + 3]) << 24;
    };
    if (metafile.size() < kHeaderSize || word(0) != U_EMR_HEADER || word(40) != U_ENHMETA_SIGNATURE ||
        word(48) > static_cast<quint32>(metafile.size())) {
        if (error)
            *error = QStringLiteral("The file is not a complete enhanced metafile.");
        return false;
    }

    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char*>("");
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    QByteArray copy = metafile;
    char* out = nullptr;
    size_t outLength = 0;
    const int done = emf2svg(copy.data(), static_cast<size_t>(copy.size()), &out, &outLength, &options);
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

} // namespace emf

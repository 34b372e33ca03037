/*
 * Builds survey keys by hashing, with MD5, a random number joined with the local date and time,
 * and turns digests into lowercase hexadecimal text. The Md5 functions wrap a QCryptographicHash
 * that is created lazily. Md5Feed and Md5Finish start it when it is absent, and Md5Finish drops it
 * after reading the result, so the same context can be used again. Md5OfText runs that sequence
 * over a text's UTF-8 bytes. NewSurveyKey combines a random draw with KeyDateTimeText and hashes
 * the result.
 */
#include "surveys/survey_key.h"

#include <QCryptographicHash>
#include <QLocale>

#include <chrono>
#include <random>

Md5Context::Md5Context() = default;
Md5Context::~Md5Context() = default;

void Md5Start(Md5Context& context)
{
    context.hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
}

void Md5Feed(Md5Context& context, const char* bytes, qsizetype count)
{
    // Feeding a context that was never started starts one, so callers may skip Md5Start.
    if (!context.hash)
        Md5Start(context);
    context.hash->addData(QByteArrayView(bytes, count));
}

QByteArray Md5Finish(Md5Context& context)
{
    if (!context.hash)
        Md5Start(context);
    const QByteArray digest = context.hash->result();
    // Dropping the hash leaves the context unstarted. A later Finish with nothing fed gives the
    // digest of zero bytes.
    context.hash.reset();
    return digest;
}

QByteArray Md5OfText(const QString& text)
{
    // The text's bytes in the program's 8-bit encoding, UTF-8 on this platform.
    const QByteArray bytes = text.toUtf8();
    Md5Context context;
    Md5Start(context);
    Md5Feed(context, bytes.constData(), bytes.size());
    return Md5Finish(context);
}

QString Md5ToHex(const QByteArray& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString hex;
    hex.reserve(digest.size() * 2);
    // Each byte gives two digits, high half first; byte 0xA7 gives "a" then "7".
    for (const char byte : digest) {
        const auto value = static_cast<unsigned char>(byte);
        hex.append(QLatin1Char(digits[value >> 4]));
        hex.append(QLatin1Char(digits[value & 0x0F]));
    }
    return hex;
}

QString Md5HexOfText(const QString& text) { return Md5ToHex(Md5OfText(text)).trimmed(); }

QString KeyDateTimeText(const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    QString text = locale.toString(now.date(), QLocale::ShortFormat);
    // At exactly midnight the time part is left out, so the text is the date alone.
    if (now.time() != QTime(0, 0, 0))
        text += QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat);
    return text;
}

QString NewSurveyKey(const QDateTime& now)
{
    // Seeded anew from the high-resolution clock at every call.
    std::mt19937_64 generator(
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    // Both bounds are included in the draw.
    std::uniform_int_distribution<qint64> draw(10000, 999999998);
    const QString source = QString::number(draw(generator)) + KeyDateTimeText(now);
    return Md5HexOfText(source).trimmed();
}

QString NewSurveyKey() { return NewSurveyKey(QDateTime::currentDateTime()); }

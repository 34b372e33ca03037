#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class QCryptographicHash;

// MD5 (RFC 1321) as the survey key needs it, over Qt's implementation.
struct Md5Context {
    Md5Context();
    ~Md5Context();
    std::unique_ptr<QCryptographicHash> hash;
};

void Md5Start(Md5Context& context);
void Md5Feed(Md5Context& context, const char* bytes, qsizetype count);
// Returns the 16-byte digest and resets the context.
QByteArray Md5Finish(Md5Context& context);
QByteArray Md5OfText(const QString& text);
QString Md5ToHex(const QByteArray& digest);
QString Md5HexOfText(const QString& text);

// The date-and-time part of a key's source text: the short local date, then,
// unless the time is 00:00:00, a blank and the long local time.
QString KeyDateTimeText(const QDateTime& now);

// A new survey key: 32 lowercase hexadecimal digits, the digest of a random
// number from 10000 to 999999998 followed by the local date and time.
QString NewSurveyKey();
QString NewSurveyKey(const QDateTime& now);

// MD5 against RFC 1321 and padding boundaries; the survey key's shape and
// its date-and-time text.

#include "surveys/survey_key.h"

#include <QRegularExpression>
#include <QTest>

// Checks the MD5 helpers against known digests, both in one call and fed in 7-byte pieces through
// a start, feed and finish context, then checks that new survey keys are 32 lowercase hex digits
// and all differ, and that the key's date-and-time text is the short date alone at midnight and
// the date, a space and the long-format time otherwise.
class TestSurveyKey : public QObject
{
    Q_OBJECT

private slots:
    void md5OfText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("digest");
        // RFC 1321, appendix A.5.
        QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
        // Short messages that fit one block, then longer ones that need two or more.
        QTest::newRow("a") << "a" << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << "message digest" << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz" << "c3fcd3d76192e4007dfb496cca67e13b";
        QTest::newRow("alphanumeric") << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                      << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("digits") << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
                                << "57edf4a22be3c955ac49da2e2107b67a";
        // One or two final blocks around the 56- and 64-byte boundaries.
        QTest::newRow("55 bytes") << QString(55, QLatin1Char('a')) << "ef1772b6dff9a122358552954ad0df65";
        // MD5 pads with one 0x80 byte and ends with an 8-byte length, so 55 bytes is the most that
        // fits one 64-byte block; 56 bytes pushes the padding into a second block.
        QTest::newRow("56 bytes") << QString(56, QLatin1Char('a')) << "3b0c8ac703f828b04c6c197006d17218";
        QTest::newRow("63 bytes") << QString(63, QLatin1Char('a')) << "b06521f39153d618550606be297466d5";
        QTest::newRow("64 bytes") << QString(64, QLatin1Char('a')) << "014842d480b571495a4a0363793f7367";
        QTest::newRow("65 bytes") << QString(65, QLatin1Char('a')) << "c743a45e0d2e6a95cb859adae0248435";
    }
    void md5OfText()
    {
        QFETCH(QString, message);
        QFETCH(QString, digest);
        QCOMPARE(Md5HexOfText(message), digest);

        // Fed in pieces that straddle block boundaries, the digest is the same.
        const QByteArray bytes = message.toUtf8();
        Md5Context context;
        Md5Start(context);
        // Pieces of 7 bytes: for 64 bytes they end at 7, 14, ..., 63 and then a last piece of 1,
        // so most of them straddle a block edge.
        for (qsizetype at = 0; at < bytes.size(); at += 7)
            Md5Feed(context, bytes.constData() + at, qMin<qsizetype>(7, bytes.size() - at));
        QCOMPARE(Md5ToHex(Md5Finish(context)), digest);
    }

    void keysAreThirtyTwoLowercaseHexDigitsAndDiffer()
    {
        static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
        QSet<QString> keys;
        // 200 keys in a tight loop; the set drops duplicates, so its size shows whether any key
        // repeated.
        for (int i = 0; i < 200; ++i) {
            const QString key = NewSurveyKey();
            QVERIFY2(shape.match(key).hasMatch(), qPrintable(key));
            keys.insert(key);
        }
        // Made back to back, within the same second, yet all different.
        QCOMPARE(keys.size(), 200);
    }

    void dateAndTimeText()
    {
        const QDate day(2026, 3, 9);
        const QString midnight = KeyDateTimeText(QDateTime(day, QTime(0, 0, 0)));
        // At exactly midnight the text is the short date with no time.
        QCOMPARE(midnight, QLocale::system().toString(day, QLocale::ShortFormat));
        const QString later = KeyDateTimeText(QDateTime(day, QTime(0, 0, 1)));
        QCOMPARE(later, midnight + QLatin1Char(' ') + QLocale::system().toString(QTime(0, 0, 1), QLocale::LongFormat));
        // Shows that the seconds reach the text.
        QVERIFY(later.contains(QLatin1String("01")));
    }
};

QTEST_GUILESS_MAIN(TestSurveyKey)
#include "tst_survey_key.moc"

// The printed report of the question on display, rendered to PDF and read
// back with poppler's pdftotext, pdfimages, pdfinfo and pdftoppm: question,
// date and time, every answer with its count and share, the chart drawn as
// vectors from the same rows, the pages it takes; the errors of a missing,
// broken or hostile REPORT.rav and of a PDF that cannot be written.

#include "pdf_reading.h"
#include "test_kit.h"

#include "results/report.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using kit::pdfImageCount;
using kit::pdfPageCount;
using kit::pdfPageText;
using kit::pdfText;

int pixelsOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    }
    return count;
}

// The printing time as the report shows it: the short date and the long
// time of the desktop, without a time-zone name.
QString printedText(const QDateTime& moment)
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    format.remove(QRegularExpression(QStringLiteral("^\\s*t+\\s*")));
    format.replace(QRegularExpression(QStringLiteral("\\s+t+\\s+")), QStringLiteral(" "));
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() != QTime(0, 0, 0))
        text += QLatin1Char(' ') + locale.toString(moment.time(), format);
    return text;
}

// Every date-and-time text the report may carry for a print between
// `from` and `to`.
QStringList momentsBetween(const QDateTime& from, const QDateTime& to)
{
    QStringList texts;
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1))
        texts.append(printedText(t));
    return texts;
}

// The date line's text when it is one of the candidates and nothing
// follows it on its line.
QString parameter2Of(const QString& text, const QStringList& candidates)
{
    for (const QString& c : candidates) {
        if (text.contains(QRegularExpression(QRegularExpression::escape(QStringLiteral("Ημερομηνία εκτύπωσης: ") + c) +
                                             QStringLiteral("[ \\t]*\\n"))))
            return c;
    }
    return QString();
}

// One answer row of the table: the answer, its count and its share.
bool hasRow(const QString& text, const QString& answer, const QString& count, const QString& share)
{
    // pdftotext may join a share and its sign ("0%").
    QStringList parts = share.split(QLatin1Char(' '));
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    return text.contains(QRegularExpression(QRegularExpression::escape(answer) + QStringLiteral("\\s+") + count +
                                            QStringLiteral("\\s+") + parts.join(QStringLiteral("\\s*"))));
}

// A writer that opens a FIFO after `seconds` if nobody else has, so that a
// reader stuck on it gets an end of file and the test can tell.
class FifoRescue
{
public:
    FifoRescue(const QString& path, int seconds) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this, seconds] {
            for (int i = 0; i < seconds * 10 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (m_done)
                return;
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_rescued = true;
                ::close(fd);
            }
        });
    }
    ~FifoRescue()
    {
        m_done = true;
        m_thread.join();
    }
    bool rescued() const { return m_rescued; }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_rescued{false};
    std::thread m_thread;
};

// A folder of `bytes` on a tmpfs of its own (root only), unmounted when done.
class TinyDisk
{
public:
    TinyDisk(const QString& path, int bytes)
    {
        QDir().mkpath(path);
        m_path = path;
        m_mounted = ::geteuid() == 0 &&
                    QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                QStringLiteral("-o"),
                                                                QStringLiteral("size=%1").arg(bytes),
                                                                QStringLiteral("tmpfs"), path}) == 0;
    }
    ~TinyDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

struct Answer {
    QString text;
    qint64 count;
};

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private:
    QString m_key;

    QList<Answer> usualAnswers() const
    {
        return {{QStringLiteral("Ωραία"), 5},
                {QStringLiteral("άσχημα"), 3},
                {QStringLiteral("<b>Βέβαια</b> & ναι"), 12},
                {QStringLiteral("αδιάφορο"), 0}};
    }

    void installTemplate(const QByteArray& content = QByteArray())
    {
        const QString target = QDir(StartDirectory).filePath(QStringLiteral("REPORT.rav"));
        QFile::remove(target);
        if (content.isEmpty()) {
            const QString shipped = QFINDTESTDATA("../resources/install/REPORT.rav");
            if (shipped.isEmpty() || !QFile::copy(shipped, target))
                qWarning("The shipped REPORT.rav was not found");
            return;
        }
        QFile file(target);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    TForm55* openResults(kit::TempDatabase& db, const QList<Answer>& answers, bool withTemplate = true,
                         const QString& question = QStringLiteral("  Ποιο κόμμα θα ψηφίσετε;\nΜία απάντηση.  "))
    {
        m_key = db.addSurvey(QStringLiteral("Δημοσκόπηση"), 2, 0);
        db.addQuestion(m_key, 1, question);
        for (const Answer& answer : answers)
            db.addAnswer(m_key, 1, answer.text, 0);
        for (const Answer& answer : answers)
            db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=? WHERE POSSIBLE_ANSWER_DESCRIPTION=?"),
                    {QString::number(answer.count), answer.text});
        CurrentKey = m_key;
        CurrentState = QStringLiteral("2");
        if (withTemplate)
            installTemplate();
        auto* form = kit::open<TForm55>();
        kit::ScreenHost::settle();
        return form;
    }

    TForm55* openResults(kit::TempDatabase& db, bool withTemplate = true)
    {
        return openResults(db, usualAnswers(), withTemplate);
    }

    QString pdfPath(const char* name) const { return QDir(StartDirectory).filePath(QString::fromLatin1(name)); }

    // Prints to a PDF and says whether the program kept quiet about it.
    QString print(TForm55* form, const char* name, kit::ScriptedMessages& messages)
    {
        const QString pdf = pdfPath(name);
        TForm66::setPdfOutput(pdf);
        form->Button2->click();
        if (!messages.texts().isEmpty())
            qWarning("%s", qPrintable(messages.texts().join(QLatin1Char('|'))));
        return pdf;
    }

private slots:
    void init() { ChartKind = 0; }
    void cleanup() { TForm66::setPdfOutput(QString()); }

    void theReportHoldsQuestionDateAnswersAndChart()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db);
        const QString pdf = pdfPath("report.pdf");
        TForm66::setPdfOutput(pdf);

        const QDateTime before = QDateTime::currentDateTime();
        form->Button2->click();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(ReportQuestionText, QStringLiteral("Ποιο κόμμα θα ψηφίσετε;\nΜία απάντηση."));

        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Ποιο κόμμα θα ψηφίσετε;")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Μία απάντηση.")));
        // The desktop's date and long time, without the time zone's name
        // after it.
        QVERIFY2(!parameter2Of(text, momentsBetween(before, after)).isEmpty(), qPrintable(text));
        // Every answer with its count and share, in the order of the
        // screen; stored markup prints as the characters it is.
        const QList<QPair<QString, QString>> rows{
            {"<b>Βέβαια</b> & ναι", "12"}, {"αδιάφορο", "0"}, {"άσχημα", "3"}, {"Ωραία", "5"}};
        qsizetype at = 0;
        for (const auto& [answer, count] : rows) {
            const QRegularExpression row(QRegularExpression::escape(answer) + QStringLiteral("\\s+") + count +
                                         QStringLiteral("\\s+\\d"));
            const QRegularExpressionMatch match = row.match(text, at);
            QVERIFY2(match.hasMatch(), qPrintable(answer));
            at = match.capturedEnd();
        }
        QVERIFY(hasRow(text, QStringLiteral("Ωραία"), QStringLiteral("5"), QStringLiteral("25 %")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Σύνολο\\s+20"))));
        // The chart is drawn, not pasted as a picture: its legend and marks
        // are text beside the table's, and there is no image at all.
        for (const auto& [answer, count] : rows)
            QVERIFY2(text.count(answer) >= 2, qPrintable(answer));
        QVERIFY(text.count(QStringLiteral("60 %")) >= 2);
        QCOMPARE(pdfImageCount(pdf), 0);
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    void printingAgainTakesTheNewChartAndALaterTime()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db);

        TForm66::setPdfOutput(pdfPath("first.pdf"));
        const QDateTime before1 = QDateTime::currentDateTime();
        form->Button2->click();
        const QDateTime after1 = QDateTime::currentDateTime();
        // The clock shows seconds: wait for the next one.
        QTest::qWait(1100 - after1.time().msec());

        form->ComboBox1->setCurrentIndex(2);
        TForm66::setPdfOutput(pdfPath("second.pdf"));
        const QDateTime before2 = QDateTime::currentDateTime();
        form->Button2->click();
        const QDateTime after2 = QDateTime::currentDateTime();

        form->CheckBox1->setChecked(true);
        TForm66::setPdfOutput(pdfPath("third.pdf"));
        form->Button2->click();
        QVERIFY(messages.texts().isEmpty());

        const QString first = parameter2Of(pdfText(pdfPath("first.pdf")), momentsBetween(before1, after1));
        const QString second = parameter2Of(pdfText(pdfPath("second.pdf")), momentsBetween(before2, after2));
        QVERIFY(!first.isEmpty());
        QVERIFY(!second.isEmpty());
        QVERIFY(!momentsBetween(before1, after1).contains(second));

        // Bars, a flat pie and a 3D pie draw three different pages.
        const QImage bars = kit::pdfPage(pdfPath("first.pdf"), 1, 60);
        const QImage pie = kit::pdfPage(pdfPath("second.pdf"), 1, 60);
        const QImage pie3D = kit::pdfPage(pdfPath("third.pdf"), 1, 60);
        QVERIFY(!bars.isNull());
        QVERIFY(!pie.isNull());
        QVERIFY(!pie3D.isNull());
        QVERIFY(bars != pie);
        QVERIFY(pie != pie3D);
    }

    // The report's time is the desktop's long time without the zone's name
    // ("21:10:05", not "21:10:05 UTC"); quoted text stays.
    void theTimeFormatLosesOnlyTheTimeZone_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zone last") << "HH:mm:ss t" << "HH:mm:ss";
        QTest::newRow("long zone after AM/PM") << "h:mm:ss AP tttt" << "h:mm:ss AP";
        QTest::newRow("zone first") << "t HH:mm:ss" << "HH:mm:ss";
        QTest::newRow("zone between") << "HH:mm tt ss" << "HH:mm ss";
        QTest::newRow("quoted t") << "HH 'to' mm t" << "HH 'to' mm";
        QTest::newRow("quoted quote") << "HH''mm t" << "HH''mm";
        QTest::newRow("no zone") << "HH:mm:ss" << "HH:mm:ss";
    }

    void theTimeFormatLosesOnlyTheTimeZone()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(report::timeFormatWithoutZone(format), expected);
        const QDateTime moment(QDate(2026, 3, 1), QTime(21, 10, 5));
        QVERIFY(!report::printedDateTimeText(moment).contains(moment.timeZoneAbbreviation()));
        QCOMPARE(report::printedDateTimeText(QDateTime(QDate(2026, 3, 1), QTime(0, 0))),
                 QLocale::system().toString(QDate(2026, 3, 1), QLocale::ShortFormat));
    }

    // An answer's text goes into the chart as text, whatever characters it
    // holds: it can neither hide the chart nor draw over it.
    void storedTextCannotAlterTheChart()
    {
        const QString hostile =
            QStringLiteral("]]></text><circle cx=\"330\" cy=\"200\" r=\"170\" fill=\"red\"/><text><![CDATA[");
        const QString ends = QStringLiteral("τέλος ]]> εδώ");
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db, {{hostile, 6}, {ends, 4}, {QStringLiteral("Άλλο"), 10}});
        const QString pdf = print(form, "report.pdf", messages);
        QVERIFY(messages.texts().isEmpty());

        const QString text = pdfText(pdf);
        QVERIFY2(text.count(ends) >= 2, qPrintable(text));
        QVERIFY2(text.count(QStringLiteral("<circle cx=\"330\"")) >= 2, qPrintable(text));
        QVERIFY(text.count(QStringLiteral("30 %")) >= 2);
        QCOMPARE(pdfImageCount(pdf), 0);
        const QImage page = kit::pdfPage(pdf, 1, 60);
        QVERIFY(!page.isNull());
        QCOMPARE(pixelsOf(page, qRgb(255, 0, 0)), 0);
    }

    // Counts stored by another computer after the screen drew its chart:
    // the table and the chart both show the rows read for the print.
    void tableAndChartComeFromTheSameRows()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db, {{QStringLiteral("Ναι"), 0}, {QStringLiteral("Όχι"), 0}});
        db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=8 WHERE POSSIBLE_ANSWER_DESCRIPTION='Ναι'"));
        db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=2 WHERE POSSIBLE_ANSWER_DESCRIPTION='Όχι'"));
        const QString pdf = print(form, "report.pdf", messages);
        QVERIFY(messages.texts().isEmpty());

        const QString text = pdfText(pdf);
        QVERIFY2(hasRow(text, QStringLiteral("Ναι"), QStringLiteral("8"), QStringLiteral("80 %")), qPrintable(text));
        QVERIFY(hasRow(text, QStringLiteral("Όχι"), QStringLiteral("2"), QStringLiteral("20 %")));
        QVERIFY(text.count(QStringLiteral("80 %")) >= 2);
        QVERIFY(text.count(QStringLiteral("20 %")) >= 2);
    }

    // CHART.WMF in the start folder is the screen's business: an old one of
    // another survey (the folder read-only, so never replaced), none at
    // all, or a FIFO under its name change nothing in the report.
    void theReportNeverReadsTheChartFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("another survey's chart") << "other";
        QTest::newRow("no chart file") << "none";
        QTest::newRow("a FIFO") << "fifo";
    }

    void theReportNeverReadsTheChartFile()
    {
        QFETCH(QString, file);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db);
        const QString chartFile = results::chartFilePath();
        QVERIFY(QFile::remove(chartFile));
        if (file == QLatin1String("other")) {
            ChartView other(QStringLiteral("other"), chart::Pie, false, nullptr);
            other.resize(685, 490);
            other.setPoints({{QStringLiteral("Ξένη απάντηση"), 7}, {QStringLiteral("Άλλης έρευνας"), 1}});
            QString error;
            QVERIFY2(other.SaveToMetafileEnh(chartFile, &error), qPrintable(error));
        } else if (file == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(chartFile).constData(), 0644), 0);
        }
        FifoRescue rescue(chartFile, 5);
        const QString pdf = print(form, "report.pdf", messages);
        QVERIFY(!rescue.rescued());
        QVERIFY(messages.texts().isEmpty());

        const QString text = pdfText(pdf);
        QVERIFY(!text.contains(QStringLiteral("Ξένη")));
        QVERIFY(!text.contains(QStringLiteral("Άλλης")));
        QVERIFY2(text.count(QStringLiteral("Ωραία")) >= 2, qPrintable(text));
        QVERIFY(text.count(QStringLiteral("60 %")) >= 2);
        QCOMPARE(pdfImageCount(pdf), 0);
    }

    // The chart takes the room the rows leave: a question of up to 20
    // answers of up to 150 characters prints on one A4 page.
    void upToTwentyAnswersPrintOnOnePage_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("length");
        QTest::newRow("12 short answers") << 12 << 20;
        QTest::newRow("20 short answers") << 20 << 12;
        QTest::newRow("20 answers of 150 characters") << 20 << 150;
    }

    void upToTwentyAnswersPrintOnOnePage()
    {
        QFETCH(int, answers);
        QFETCH(int, length);
        QList<Answer> list;
        const QString words = QStringLiteral("Συμφωνώ απόλυτα με την πρόταση της κυβέρνησης για τα δημόσια οικονομικά ");
        for (int i = 0; i < answers; ++i) {
            QString text = QStringLiteral("%1 ").arg(i + 1, 2, 10, QLatin1Char('0'));
            while (text.size() < length)
                text += words;
            list.append({text.left(length).trimmed(), (i * 7) % 11 + 1});
        }
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db, list);
        const QString pdf = print(form, "report.pdf", messages);
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(pdfPageCount(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Σύνολο")));
        QCOMPARE(pdfImageCount(pdf), 0);
    }

    // However the rows fall on the pages, the total row never stands alone
    // on the last one; the header row is repeated on every page. Answers
    // of one line, as high as the total row, are added one at a time for
    // more than the rows of a page, so that the case where the answers
    // just fill a page is printed too.
    void theTotalRowKeepsAnswersWithItOnTheLastPage()
    {
        auto answer = [](int i) { return QStringLiteral("Απάντηση %1").arg(i, 3, 10, QLatin1Char('0')); };
        QList<Answer> list;
        for (int i = 1; i <= 65; ++i)
            list.append({answer(i), i % 9});
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db, list);
        for (int n = 65; n <= 100; ++n) {
            if (n > 65)
                db.addAnswer(m_key, 1, answer(n), n % 9);
            const QString pdf = print(form, "report.pdf", messages);
            QVERIFY(messages.texts().isEmpty());
            const int pages = pdfPageCount(pdf);
            QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
            const QString last = pdfPageText(pdf, pages);
            QVERIFY(last.contains(QStringLiteral("Σύνολο")));
            QVERIFY2(last.contains(answer(n)), qPrintable(QStringLiteral("%1 answers:\n%2").arg(n).arg(last)));
            QVERIFY(last.contains(QStringLiteral("Συχνότητα")));
        }
    }

    // Counts set by hand up to the largest the file holds: the total is
    // exact and the shares are right.
    void sumsPastTheLargestCountArePrintedExactly()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db, {{QStringLiteral("Ναι"), std::numeric_limits<qint64>::max()},
                                         {QStringLiteral("Όχι"), std::numeric_limits<qint64>::max()},
                                         {QStringLiteral("Ίσως"), 2}});
        const QString pdf = print(form, "report.pdf", messages);
        QVERIFY(messages.texts().isEmpty());
        const QString text = pdfText(pdf);
        QVERIFY2(hasRow(text, QStringLiteral("Ναι"), QStringLiteral("9223372036854775807"), QStringLiteral("50 %")),
                 qPrintable(text));
        QVERIFY(hasRow(text, QStringLiteral("Όχι"), QStringLiteral("9223372036854775807"), QStringLiteral("50 %")));
        QVERIFY2(hasRow(text, QStringLiteral("Ίσως"), QStringLiteral("2"), QStringLiteral("0 %")), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Σύνολο\\s+18446744073709551616"))));
    }

    void aMissingOrBrokenProjectFileIsAnErrorAndNothingIsPrinted_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("because");
        QTest::newRow("missing") << QByteArray() << "No such file or directory";
        QTest::newRow("unclosed section")
            << QByteArray("<p>{{parameter1}}</p>{{#rows}}<p>{{COUNT_SELECTIONS}}</p>") << "Unclosed section";
        QTest::newRow("not text") << QByteArray("\xff\xfe\x00<\x00p\x00>", 8) << "not UTF-8";
        QByteArray deep;
        for (int i = 0; i < 20000; ++i)
            deep += "{{#a}}";
        for (int i = 0; i < 20000; ++i)
            deep += "{{/a}}";
        QTest::newRow("sections nested 20000 deep") << deep << "nested";
        QTest::newRow("sections nested 9 deep")
            << QByteArray("{{#a}}{{#b}}{{^c}}{{#d}}{{#e}}{{#f}}{{#g}}{{#h}}{{#i}}x"
                          "{{/i}}{{/h}}{{/g}}{{/f}}{{/e}}{{/d}}{{/c}}{{/b}}{{/a}}")
            << "nested";
        QTest::newRow("nested after a change of delimiters")
            << QByteArray("{{=<% %>=}}<%#a%><%#b%><%#c%><%#d%><%#e%><%#f%><%#g%><%#h%><%#i%>x"
                          "<%/i%><%/h%><%/g%><%/f%><%/e%><%/d%><%/c%><%/b%><%/a%>")
            << "nested";
        QTest::newRow("a template that includes a value")
            << QByteArray("<p>{{>parameter1}}</p>") << "{{>";
        QTest::newRow("too large") << QByteArray(2 * 1024 * 1024, 'x') << "file is larger";
        // Four rows of a thousand copies of a question of 16,000 characters.
        QByteArray wide = "{{#rows}}";
        for (int i = 0; i < 1000; ++i)
            wide += "{{parameter1}}";
        wide += "{{/rows}}";
        QTest::newRow("a report that would be too large") << wide << "would be larger";
        QTest::newRow("a report of too many pages")
            << QByteArray("<p style=\"line-height: 900000px\">{{parameter2}}<br>x</p>") << "pages";
        QTest::newRow("a FIFO") << QByteArray("FIFO") << "not a file";
    }

    void aMissingOrBrokenProjectFileIsAnErrorAndNothingIsPrinted()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, because);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db, usualAnswers(), false, QStringLiteral("Ερώτηση ").repeated(2000));
        if (content == "FIFO")
            QCOMPARE(::mkfifo(QFile::encodeName(QDir(StartDirectory).filePath(QStringLiteral("REPORT.rav"))).constData(),
                              0644),
                     0);
        else if (!content.isEmpty())
            installTemplate(content);
        const QString pdf = pdfPath("report.pdf");
        TForm66::setPdfOutput(pdf);
        form->Button2->click();

        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        QVERIFY(messages.texts().at(0).contains(QStringLiteral("REPORT.rav")));
        QVERIFY2(messages.texts().at(0).contains(because), qPrintable(messages.texts().at(0)));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(host.openScreenNames(), QStringList{"TForm55"});
    }

    void aFailingStatementIsAnErrorAndNothingIsPrinted()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db);
        // The server keeps the counts from before records from being
        // dropped with it unless told.
        db.exec(kit::onServer() ? QStringLiteral("DROP TABLE POSSIBLE_ANSWERS CASCADE")
                                : QStringLiteral("DROP TABLE POSSIBLE_ANSWERS"));
        const QString pdf = pdfPath("report.pdf");
        TForm66::setPdfOutput(pdf);
        form->Button2->click();
        QCOMPARE(messages.texts().size(), 1);
        // The server names tables as it folds them, in small letters.
        QVERIFY2(messages.texts().at(0).contains(QStringLiteral("POSSIBLE_ANSWERS"),
                                                 kit::onServer() ? Qt::CaseInsensitive : Qt::CaseSensitive),
                 qPrintable(messages.texts().at(0)));
        QVERIFY(!QFile::exists(pdf));
    }

    // The template may name files and addresses; the report loads none of
    // them, nor anything a stored value names when the template prints it
    // unescaped. Nested lists do not multiply the rows.
    void theTemplateLoadsNothingButTheChart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("question");
        QTest::newRow("a picture in the template")
            << QByteArray("<p>{{parameter1}}</p><img src=\"%DIR%/picture.png\"><img src=\"file://%DIR%/picture.png\">"
                          "{{#chart}}<img src=\"{{chart}}\">{{/chart}}")
            << "Ερώτηση";
        QTest::newRow("a picture in a value printed unescaped")
            << QByteArray("<p>{{{parameter1}}}</p><p>{{&parameter1}}</p>{{#chart}}<img src=\"{{chart}}\">{{/chart}}")
            << "Ερώτηση <img src=\"%DIR%/picture.png\">";
        QTest::newRow("a background picture and a style sheet")
            << QByteArray("<html><head><link rel=\"stylesheet\" href=\"%DIR%/style.css\"></head>"
                          "<body background=\"%DIR%/picture.png\"><table background=\"%DIR%/picture.png\"><tr>"
                          "<td style=\"background-image: url(%DIR%/picture.png)\">{{parameter1}}</td></tr></table>"
                          "{{#chart}}<img src=\"{{chart}}\">{{/chart}}</body></html>")
            << "Ερώτηση";
        QTest::newRow("rows within rows")
            << QByteArray("<p>{{parameter1}}</p>{{#rows}}<p>[{{POSSIBLE_ANSWER_DESCRIPTION}}]{{#rows}}"
                          "<p>({{POSSIBLE_ANSWER_DESCRIPTION}})</p>{{/rows}}</p>{{/rows}}"
                          "{{#chart}}<img src=\"{{chart}}\">{{/chart}}")
            << "Ερώτηση";
    }

    void theTemplateLoadsNothingButTheChart()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, question);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString dir = db.dir();
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(QDir(dir).filePath(QStringLiteral("picture.png"))));
        QFile css(QDir(dir).filePath(QStringLiteral("style.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { background-color: #00ff00; font-size: 60pt; }");
        css.close();

        TForm55* form = openResults(db, usualAnswers(), false, question.replace(QStringLiteral("%DIR%"), dir));
        installTemplate(content.replace("%DIR%", dir.toUtf8()));
        const QString pdf = print(form, "report.pdf", messages);
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(pdfImageCount(pdf), 0);
        const QImage page = kit::pdfPage(pdf, 1, 60);
        QVERIFY(!page.isNull());
        QCOMPARE(pixelsOf(page, qRgb(0, 255, 0)), 0);
        const QString text = pdfText(pdf);
        // The chart, drawn.
        QVERIFY2(text.count(QStringLiteral("Ωραία")) >= 1, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("60 %")));
        QCOMPARE(text.count(QStringLiteral("(Ωραία)")), 0);
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    // A PDF that cannot be written (a full disk, a folder that is not
    // there) is told once, with the system's reason, and leaves no file.
    void aReportThatCannotBeWrittenIsToldOnceAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<QString>("because");
        QTest::newRow("full disk") << "full" << false << "No space left on device";
        QTest::newRow("full disk, saved from the preview") << "full" << true << "No space left on device";
        QTest::newRow("missing folder") << "missing" << false << "No such file or directory";
    }

    void aReportThatCannotBeWrittenIsToldOnceAndLeavesNoFile()
    {
        QFETCH(QString, place);
        QFETCH(bool, fromPreview);
        QFETCH(QString, because);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db);
        const QString folder = QDir(StartDirectory).filePath(QStringLiteral("out"));
        std::unique_ptr<TinyDisk> disk;
        if (place == QLatin1String("full")) {
            disk = std::make_unique<TinyDisk>(folder, 4096);
            if (!disk->mounted())
                QSKIP("A full disk is made with a tmpfs, which only root can mount");
        }
        const QString pdf = QDir(folder).filePath(QStringLiteral("report.pdf"));
        if (fromPreview) {
            // What the preview's "save as PDF" does once the file is chosen.
            kit::savePreviewAsPdf(pdf);
        } else {
            TForm66::setPdfOutput(pdf);
        }
        form->Button2->click();

        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        QVERIFY(messages.texts().at(0).startsWith(QStringLiteral("Η αναφορά δεν εκτυπώθηκε.")));
        QVERIFY(messages.texts().at(0).contains(QDir::toNativeSeparators(pdf)));
        QVERIFY2(messages.texts().at(0).contains(because), qPrintable(messages.texts().at(0)));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"

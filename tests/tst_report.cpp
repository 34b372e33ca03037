// The printed report of the question on display, rendered to PDF and read
// back with poppler's pdftotext and pdfimages: question, date and time,
// every answer with its count, the chart picture; and the errors of a
// missing or broken REPORT.rav.

#include "test_kit.h"

#include "results/report.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"
#include "surveys/survey_key.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace
{

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& pdf) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"}); }

// The images pdfimages lists, one line each after its two header lines.
int pdfImageCount(const QString& pdf)
{
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return qMax(0, static_cast<int>(lines.size()) - 2);
}

QByteArray firstImage(const QString& pdf, const QString& prefix)
{
    run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, prefix});
    QFile file(prefix + QStringLiteral("-000.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every date-and-time text the report may carry for a print between
// `from` and `to`.
QStringList momentsBetween(const QDateTime& from, const QDateTime& to)
{
    QStringList texts;
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1))
        texts.append(KeyDateTimeText(t));
    return texts;
}

QString parameter2Of(const QString& text, const QStringList& candidates)
{
    for (const QString& c : candidates) {
        if (text.contains(QStringLiteral("Ημερομηνία εκτύπωσης: ") + c))
            return c;
    }
    return QString();
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private:
    QString m_key;

    TForm55* openResults(kit::TempDatabase& db, bool withTemplate = true)
    {
        m_key = db.addSurvey(QStringLiteral("Δημοσκόπηση"), 2, 0);
        db.addQuestion(m_key, 1, QStringLiteral("  Ποιο κόμμα θα ψηφίσετε;\nΜία απάντηση.  "));
        db.addAnswer(m_key, 1, QStringLiteral("Ωραία"), 5);
        db.addAnswer(m_key, 1, QStringLiteral("άσχημα"), 3);
        db.addAnswer(m_key, 1, QStringLiteral("<b>Βέβαια</b> & ναι"), 12);
        db.addAnswer(m_key, 1, QStringLiteral("αδιάφορο"), 0);
        CurrentKey = m_key;
        CurrentState = QStringLiteral("2");
        if (withTemplate) {
            const QString shipped = QFINDTESTDATA("../resources/install/REPORT.rav");
            if (shipped.isEmpty() || !QFile::copy(shipped, QDir(StartDirectory).filePath(QStringLiteral("REPORT.rav"))))
                qWarning("The shipped REPORT.rav was not found");
        }
        auto* form = kit::open<TForm55>();
        kit::ScreenHost::settle();
        return form;
    }

    QString pdfPath(const char* name) const { return QDir(StartDirectory).filePath(QString::fromLatin1(name)); }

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
        QVERIFY2(!parameter2Of(text, momentsBetween(before, after)).isEmpty(), qPrintable(text));
        // Every answer with its count, in the order of the screen; stored
        // markup prints as the characters it is.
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
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Σύνολο\\s+20"))));
        QVERIFY(text.contains(QStringLiteral("60 %")));
        QCOMPARE(pdfImageCount(pdf), 1);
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
        QVERIFY(messages.texts().isEmpty());

        const QString first = parameter2Of(pdfText(pdfPath("first.pdf")), momentsBetween(before1, after1));
        const QString second = parameter2Of(pdfText(pdfPath("second.pdf")), momentsBetween(before2, after2));
        QVERIFY(!first.isEmpty());
        QVERIFY(!second.isEmpty());
        QVERIFY(!momentsBetween(before1, after1).contains(second));

        const QByteArray bars = firstImage(pdfPath("first.pdf"), pdfPath("first"));
        const QByteArray pie = firstImage(pdfPath("second.pdf"), pdfPath("second"));
        QVERIFY(!bars.isEmpty());
        QVERIFY(!pie.isEmpty());
        QVERIFY(bars != pie);
    }

    void aMissingOrBrokenProjectFileIsAnErrorAndNothingIsPrinted_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("because");
        QTest::newRow("missing") << QByteArray() << "No such file or directory";
        QTest::newRow("unclosed section")
            << QByteArray("<p>{{parameter1}}</p>{{#rows}}<p>{{COUNT_SELECTIONS}}</p>") << "Unclosed section";
        QTest::newRow("not text") << QByteArray("\xff\xfe\x00<\x00p\x00>", 8) << "not UTF-8";
    }

    void aMissingOrBrokenProjectFileIsAnErrorAndNothingIsPrinted()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, because);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db, false);
        if (!content.isEmpty()) {
            QFile file(QDir(StartDirectory).filePath(QStringLiteral("REPORT.rav")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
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
        db.exec(QStringLiteral("DROP TABLE POSSIBLE_ANSWERS"));
        const QString pdf = pdfPath("report.pdf");
        TForm66::setPdfOutput(pdf);
        form->Button2->click();
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts().at(0).contains(QStringLiteral("POSSIBLE_ANSWERS")));
        QVERIFY(!QFile::exists(pdf));
    }

    void withoutAChartFileTheAnswersAreStillPrinted()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = openResults(db);
        QVERIFY(QFile::remove(results::chartFilePath()));
        const QString pdf = pdfPath("report.pdf");
        TForm66::setPdfOutput(pdf);
        form->Button2->click();
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Ωραία")));
        QCOMPARE(pdfImageCount(pdf), 0);
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"

// The report of a whole survey from the results screen, rendered to PDF and
// read back with poppler's pdftotext, pdfimages, pdfinfo and pdftoppm: the
// title page, every question in order with its table of shares and margins
// of error and its chart drawn as vectors, questions kept whole on their
// pages, stored text printed as text, a survey without interviews, large
// questionnaires that stay within the paper, and a PDF that cannot be
// written.

#include "pdf_reading.h"
#include "test_kit.h"

#include "results/report.h"
#include "results/results_form.h"
#include "results/survey_report.h"
#include "store/context.h"
#include "store/globals.h"
#include "ui/failure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace
{

using kit::pdfImageCount;
using kit::pdfPageCount;
using kit::pdfText;

// The text of every page, in order.
QStringList pdfPages(const QString& pdf) { return pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts); }

// Words that poppler finds outside the page's margins of 12 mm (34 pt),
// with a point of slack; empty when everything keeps to the paper.
QStringList wordsOutsideTheMargins(const QString& pdf)
{
    // With -bbox and "-" as the output, pdftotext writes an HTML listing to standard output that
    // gives each page's size and each word's box in points.
    const QString html = kit::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
    QStringList outside;
    const QRegularExpression pageTag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // 12 mm is 12 / 25.4 × 72 ≈ 34.02 pt; less the point of slack, a word must lie between about
    // 33.02 pt and the page size minus that, e.g. up to 561.98 pt across a page 595 pt wide.
    const double margin = 12 / 25.4 * 72 - 1;
    int pages = 0;
    // Splitting at the closing tag gives one chunk per page and a trailing remainder with no page
    // tag, which the size check below skips.
    for (const QString& page : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch size = pageTag.match(page);
        if (!size.hasMatch())
            continue;
        ++pages;
        const double width = size.captured(1).toDouble();
        const double height = size.captured(2).toDouble();
        for (auto it = wordTag.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch word = it.next();
            // A word counts as outside if any edge of its box passes the margin on its side.
            if (word.captured(1).toDouble() < margin || word.captured(2).toDouble() < margin ||
                word.captured(3).toDouble() > width - margin || word.captured(4).toDouble() > height - margin)
                outside.append(QStringLiteral("page %1: %2").arg(pages).arg(word.captured(5)));
        }
    }
    // No page at all means the output was not a page listing; its first 200 characters go into the
    // list so the comparison fails and shows them.
    if (pages == 0)
        outside.append(html.left(200));
    return outside;
}

// The printing time as the report shows it, for every second between two
// moments.
QStringList momentsBetween(const QDateTime& from, const QDateTime& to)
{
    QStringList texts;
    // Dropping the milliseconds puts t on whole seconds, so every second from the one holding
    // `from` up to the last one not after `to` is listed: from 10:00:00.750 to 10:00:02.100 gives
    // 10:00:00, :01 and :02.
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1))
        texts.append(report::printedDateTimeText(t));
    return texts;
}

// A row of a table: the answer, its count, its share and its margin.
bool hasRow(const QString& text, const QString& answer, const QString& count, const QString& share,
            const QString& margin)
{
    // Answer, share and margin are escaped, as they may hold markup, brackets or ±; count goes in
    // as given, and any whitespace may separate the columns.
    return text.contains(QRegularExpression(QRegularExpression::escape(answer) + QStringLiteral("\\s+") + count +
                                            QStringLiteral("\\s+") + QRegularExpression::escape(share) +
                                            QStringLiteral("\\s+") + QRegularExpression::escape(margin)));
}

// Greek words up to `length` characters, numbered in front so that each
// answer can be found.
QString longAnswer(int number, int length)
{
    const QString words = QStringLiteral("Συμφωνώ απόλυτα με την πρόταση της κυβέρνησης για την ανάπτυξη της "
                                         "περιφέρειας και τη στήριξη των μικρών επιχειρήσεων σε όλη τη χώρα ");
    // The number is padded to three digits, so 7 gives the prefix Α007; the phrase repeats until
    // the length is reached, then the text is cut and trimmed, so it may end a character short of
    // `length`.
    QString text = QStringLiteral("Α%1 ").arg(number, 3, 10, QLatin1Char('0'));
    while (text.size() < length)
        text += words;
    return text.left(length).trimmed();
}

} // namespace

class TestSurveyReport : public QObject
{
    Q_OBJECT

private:
    // Key of the survey under test, set by addQuestionnaire or by the test itself and read by
    // openResults.
    QString m_key;

    TForm55* openResults()
    {
        // The results screen takes the survey to show from these globals, so they are set before
        // it is opened.
        CurrentKey = m_key;
        CurrentState = QStringLiteral("2");
        auto* form = kit::open<TForm55>();
        kit::ScreenHost::settle();
        return form;
    }

    // `questions` questions of `answers` answers each, of `length`
    // characters, made by the database in one statement each; counts
    // (question + answer) % 7 unless `counted` is false.
    void addQuestionnaire(kit::TempDatabase& db, int questions, int answers, int length, bool counted = true)
    {
        m_key = db.addSurvey(QStringLiteral("Έρευνα γνώμης"), 2, 0);
        // The recursive query counts n from 1 to `questions`, one question per n; each description
        // takes 40 + (n × 37) % 200 characters of a 300-character text, e.g. 77 for question 1 and
        // 62 for question 6, so the lengths vary.
        db.exec(QStringLiteral(
                    "WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM q WHERE n < CAST(? AS INTEGER)) "
                    "INSERT INTO QUESTIONS (HASH_KEY, QUESTION_ORDER, QUESTION_DESCRIPTION) "
                    "SELECT ?, n, 'Ερώτηση αριθμός ' || n || ': ' || substr(?, 1, 40 + (n * 37) % 200) "
                    "FROM q"),
                {QString::number(questions), m_key, longAnswer(0, 300)});
        // One statement per answer number adds that answer to every question; its count is (n + a)
        // % 7 when counted, e.g. question 3 with answer 5 gives 1, and it is 0 whenever n + a is a
        // multiple of 7.
        for (int a = 1; a <= answers; ++a)
            db.exec(
                QStringLiteral(
                    "WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM q WHERE n < CAST(? AS INTEGER)) "
                    "INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, "
                    "POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS) SELECT ?, n, ?, CAST(? AS INTEGER) * ((n + CAST(? "
                    "AS INTEGER)) % 7) "
                    "FROM q"),
                {QString::number(questions), m_key, longAnswer(a, length), counted ? "1" : "0", QString::number(a)});
    }

    QString pdfPath(const char* name) const { return QDir(StartDirectory).filePath(QString::fromLatin1(name)); }

    QString print(TForm55* form, const char* name, kit::ScriptedMessages& messages)
    {
        // The PDF target is set before the click, so the report is written straight to that file;
        // any message is only logged here, and each caller checks the messages itself.
        const QString pdf = pdfPath(name);
        TForm66::setPdfOutput(pdf);
        form->ButtonSurveyReport->click();
        if (!messages.texts().isEmpty())
            qWarning("%s", qPrintable(messages.texts().join(QLatin1Char('|'))));
        return pdf;
    }

    // Every page: its number of N, and each question on it that starts
    // there ends there too, with its table's base row.
    void checkPages(const QString& pdf)
    {
        const QStringList pages = pdfPages(pdf);
        const int count = pdfPageCount(pdf);
        // The pages split out of pdftotext's text must match pdfinfo's count, or a page would be
        // lost in the split.
        QCOMPARE(pages.size(), count);
        // Each page's footer must read its number out of the total, e.g. Σελίδα 3 από 7.
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages.at(i).contains(QStringLiteral("Σελίδα %1 από %2").arg(i + 1).arg(count)),
                     qPrintable(QString::number(i + 1)));
        }
        QCOMPARE(wordsOutsideTheMargins(pdf), QStringList());
        // No raster image at all: the charts must be drawn as vectors.
        QCOMPARE(pdfImageCount(pdf), 0);
    }

private slots:
    // Reset before each test so a chart kind chosen in one test cannot carry into the next.
    void init() { ChartKind = 0; }
    // Clears the PDF target so a later click cannot write into an earlier test's file.
    void cleanup() { TForm66::setPdfOutput(QString()); }

    // The button stands in the screen's bottom row, its text whole, over no
    // other control.
    void theButtonHasItsOwnPlaceInTheBottomRow()
    {
        kit::TempDatabase db;
        kit::ScreenHost host;
        addQuestionnaire(db, 1, 2, 10);
        TForm55* form = openResults();
        QPushButton* button = form->findChild<QPushButton*>(QStringLiteral("ButtonSurveyReport"));
        QVERIFY(button);
        QVERIFY(button->isVisible() && button->isEnabled());
        // A size hint wider than the button would mean its text is cut.
        QVERIFY2(button->sizeHint().width() <= button->width(),
                 qPrintable(QString::number(button->sizeHint().width())));
        // Wholly inside the screen and overlapping none of the other controls of the bottom row.
        QVERIFY(form->rect().contains(button->geometry()));
        for (QWidget* other : std::initializer_list<QWidget*>{form->ComboBox1, form->CheckBox1, form->ButtonCrossTab,
                                                              form->Button2, form->Button1})
            QVERIFY2(!button->geometry().intersects(other->geometry()), qPrintable(other->objectName()));
    }

    void theReportHoldsTheSurveyAndEveryQuestionInOrder()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        m_key = db.addSurvey(QStringLiteral("Δημοσκόπηση Μαΐου"), 2, 0);
        // Questions are stored out of order (3, 1, 2), so the report must sort them by their order
        // number; question 1 also holds a line break.
        db.addQuestion(m_key, 3, QStringLiteral("Τρίτη ερώτηση;"));
        db.addQuestion(m_key, 1, QStringLiteral("Ποιο κόμμα θα ψηφίσετε;\nΜία απάντηση."));
        db.addQuestion(m_key, 2, QStringLiteral("Δεύτερη ερώτηση;"));
        // Question 1's counts 5 + 3 + 12 + 0 make 20, as do 15 + 5 for questions 2 and 3, so every
        // base is 20.
        db.addAnswer(m_key, 1, QStringLiteral("Ωραία"), 5);
        db.addAnswer(m_key, 1, QStringLiteral("άσχημα"), 3);
        db.addAnswer(m_key, 1, QStringLiteral("Βέβαια"), 12);
        db.addAnswer(m_key, 1, QStringLiteral("αδιάφορο"), 0);
        for (int q : {2, 3}) {
            db.addAnswer(m_key, q, QStringLiteral("Ναι"), 15);
            db.addAnswer(m_key, q, QStringLiteral("Όχι"), 5);
        }
        TForm55* form = openResults();

        // The printing time shown must be one of the whole seconds between these two readings.
        const QDateTime before = QDateTime::currentDateTime();
        const QString pdf = print(form, "survey.pdf", messages);
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(messages.texts().isEmpty());
        checkPages(pdf);
        // The checks below rely on the page split, so they stop here if a page check failed.
        if (QTest::currentTestFailed())
            return;

        const QStringList pages = pdfPages(pdf);
        const QString title = pages.value(0);
        for (const QString& field :
             {QStringLiteral("Δημοσκόπηση Μαΐου"), QStringLiteral("Υπεύθυνος"), QStringLiteral("1/1/2026"),
              QStringLiteral("31/1/2026"), QStringLiteral("Ταυτότητα"), QStringLiteral("Σημειώσεις")})
            QVERIFY2(title.contains(field), qPrintable(field));
        QVERIFY2(title.contains(QRegularExpression(QStringLiteral("Αριθμός συνεντεύξεων:\\s+20\\s"))),
                 qPrintable(title));
        bool dated = false;
        for (const QString& moment : momentsBetween(before, after))
            dated = dated ||
                    title.contains(QRegularExpression(QStringLiteral("Ημερομηνία εκτύπωσης:\\s+") +
                                                      QRegularExpression::escape(moment) + QStringLiteral("\\s*\\n")));
        QVERIFY2(dated, qPrintable(title));
        // The title page holds no question.
        QVERIFY(!title.contains(QStringLiteral("Ερώτηση 1")));

        const QString text = pdfText(pdf);
        const qsizetype first = text.indexOf(QStringLiteral("Ερώτηση 1"));
        const qsizetype second = text.indexOf(QStringLiteral("Ερώτηση 2"));
        const qsizetype third = text.indexOf(QStringLiteral("Ερώτηση 3"));
        // first > 0 also rules out a missing heading, for which indexOf gives -1.
        QVERIFY(first > 0 && first < second && second < third);
        QVERIFY(text.contains(QStringLiteral("Μία απάντηση.")));
        // Shares with the Wilson interval's larger half-width, in points.
        QVERIFY2(hasRow(text, QStringLiteral("Βέβαια"), "12", QStringLiteral("60,0 %"), QStringLiteral("±21,3")),
                 qPrintable(text));
        // 5 of 20 is 25,0 % and 0 of 20 is 0,0 %, yet a zero count still gets a margin.
        QVERIFY(hasRow(text, QStringLiteral("Ωραία"), "5", QStringLiteral("25,0 %"), QStringLiteral("±21,9")));
        QVERIFY(hasRow(text, QStringLiteral("αδιάφορο"), "0", QStringLiteral("0,0 %"), QStringLiteral("±16,1")));
        // One base row per question, so three.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("Βάση \\(n\\)\\s+20\\s"))), 3);
        // The charts are drawn: their legends are text beside the tables'.
        QVERIFY(text.count(QStringLiteral("Βέβαια")) >= 2);
        // Όχι stands in the tables and legends of two questions, hence at least 4.
        QVERIFY(text.count(QStringLiteral("Όχι")) >= 4);
    }

    void theChartsAreOfTheKindOnTheScreen()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        addQuestionnaire(db, 2, 4, 20);
        TForm55* form = openResults();
        // The same page of each report is rendered to an image, first with the chart kind set in
        // init.
        const QImage bars = kit::pdfPage(print(form, "bars.pdf", messages), 2, 40);
        // Changing the combo box and check box on the screen must change what the report draws.
        form->ComboBox1->setCurrentIndex(2);
        form->CheckBox1->setChecked(true);
        const QImage pie = kit::pdfPage(print(form, "pie.pdf", messages), 2, 40);
        // The same report drawn again is the same picture; another kind is
        // another.
        const QImage pieAgain = kit::pdfPage(print(form, "pie-again.pdf", messages), 2, 40);
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!bars.isNull());
        // Renders of the same settings must match pixel for pixel, while bars and pie must differ.
        QCOMPARE(pie, pieAgain);
        QVERIFY(bars != pie);
    }

    void storedTextPrintsAsTheCharactersItIs()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // Markup, entities and braces in stored text must not be read as formatting or
        // placeholders.
        m_key = db.addSurvey(QStringLiteral("<h1>Τίτλος</h1>"), 2, 0);
        db.addQuestion(m_key, 1, QStringLiteral("<b>Ερώτηση</b> {{chart}}"));
        const QStringList answers{QStringLiteral("<img src=\"/dev/zero\">"), QStringLiteral("</td></table>"),
                                  QStringLiteral("{{x}}"), QStringLiteral("&amp; ναι")};
        for (const QString& answer : answers)
            db.addAnswer(m_key, 1, answer, 2);
        TForm55* form = openResults();
        const QString pdf = print(form, "markup.pdf", messages);
        QVERIFY(messages.texts().isEmpty());
        checkPages(pdf);
        if (QTest::currentTestFailed())
            return;
        const QString text = pdfText(pdf);
        // The title and question come out as the same characters that were stored.
        QVERIFY(text.contains(QStringLiteral("<h1>Τίτλος</h1>")));
        QVERIFY(text.contains(QStringLiteral("<b>Ερώτηση</b> {{chart}}")));
        for (const QString& answer : answers)
            QVERIFY2(hasRow(text, answer, "2", QStringLiteral("25,0 %"), QStringLiteral("±34,1")), qPrintable(answer));
    }

    void aSurveyWithoutInterviewsSaysSoOnEveryQuestion()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // With `counted` false every count is 0, so the survey has no interviews.
        addQuestionnaire(db, 4, 3, 12, false);
        TForm55* form = openResults();
        const QString pdf = print(form, "empty.pdf", messages);
        QVERIFY(messages.texts().isEmpty());
        checkPages(pdf);
        if (QTest::currentTestFailed())
            return;
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Αριθμός συνεντεύξεων:\\s+0\\s"))));
        // Four questions, each with the notice and a base of 0.
        QCOMPARE(text.count(QStringLiteral("Δεν έχουν καταγραφεί συνεντεύξεις")), 4);
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("Βάση \\(n\\)\\s+0\\s"))), 4);
        // No share and no margin where nothing was counted; the chart is
        // there all the same, as on the screen, with its legend.
        QVERIFY(!text.contains(QStringLiteral("±")));
        // Answer 1 appears in the table and the legend of each of the four questions: at least 8.
        QVERIFY2(text.count(longAnswer(1, 12)) >= 8, qPrintable(text));
    }

    // Questions of 10 answers go whole onto a page, with their chart and
    // table: no question begins on one page and ends on another.
    void aQuestionIsNeverSplitFromItsChartAndTable()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        addQuestionnaire(db, 30, 10, 60);
        TForm55* form = openResults();
        const QString pdf = print(form, "thirty.pdf", messages);
        QVERIFY(messages.texts().isEmpty());
        checkPages(pdf);
        if (QTest::currentTestFailed())
            return;
        const QStringList pages = pdfPages(pdf);
        int questions = 0;
        // Index 0 is the title page; a heading counts only when a line break follows it, as on a
        // question's own heading line.
        for (int i = 1; i < pages.size(); ++i) {
            const int starts = pages.at(i).count(QRegularExpression(QStringLiteral("Ερώτηση \\d+\\n")));
            // Each question that starts on a page must end there, so the page has as many base
            // rows as starts.
            QCOMPARE(pages.at(i).count(QStringLiteral("Βάση (n)")), starts);
            questions += starts;
        }
        // All 30 questions are accounted for, none lost between pages.
        QCOMPARE(questions, 30);
    }

    // A question longer than a page starts on a page of its own and its
    // table goes on over the next pages, each with the column titles.
    void aQuestionLongerThanAPageGoesOnWithItsColumnTitles()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // 100 answers of 150 characters per question cannot fit one page.
        addQuestionnaire(db, 2, 100, 150);
        TForm55* form = openResults();
        const QString pdf = print(form, "long.pdf", messages);
        QVERIFY(messages.texts().isEmpty());
        checkPages(pdf);
        if (QTest::currentTestFailed())
            return;
        const QStringList pages = pdfPages(pdf);
        QVERIFY(pages.size() > 4);
        // Every page after the title page must repeat the column titles.
        for (int i = 1; i < pages.size(); ++i)
            QVERIFY2(pages.at(i).contains(QStringLiteral("Απάντηση")), qPrintable(QString::number(i + 1)));
        const QString text = pdfText(pdf);
        // Every answer's row once per question (its legend entries aside).
        for (int a : {1, 50, 100})
            QVERIFY(text.count(QRegularExpression(
                        QStringLiteral("Α%1 Συμφωνώ.*\\s+\\d+\\s+[\\d,]+ %\\s+±").arg(a, 3, 10, QLatin1Char('0')))) ==
                    2);
        QCOMPARE(text.count(QStringLiteral("Ερώτηση 2\n")), 1);
        // The QCOMPARE above returns on failure, so a page with the heading exists and find_if
        // does not reach the end.
        const int second = pages.indexOf(
            *std::find_if(pages.cbegin(), pages.cend(), [](const QString& p) { return p.contains("Ερώτηση 2\n"); }));
        // The page before holds the first question's base row but not the second heading, so the
        // second question begins a page of its own.
        QVERIFY(!pages.at(second - 1).contains(QStringLiteral("Ερώτηση 2")));
        QVERIFY(pages.at(second - 1).contains(QStringLiteral("Βάση (n)")));
    }

    void aHundredQuestionsOfAHundredLongAnswersKeepToThePaper()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        addQuestionnaire(db, 100, 100, 150);
        TForm55* form = openResults();
        // The time is only logged, not bounded.
        QElapsedTimer timer;
        timer.start();
        const QString pdf = print(form, "hundred.pdf", messages);
        qInfo("100 x 100 answers of 150 characters: %lld ms, %d pages", timer.elapsed(), pdfPageCount(pdf));
        QVERIFY(messages.texts().isEmpty());
        checkPages(pdf);
        if (QTest::currentTestFailed())
            return;
        // One base row per question: all 100 were printed.
        QCOMPARE(pdfText(pdf).count(QStringLiteral("Βάση (n)")), 100);
    }

    // The survey cannot be read, or is gone: the user is told, and nothing
    // is printed.
    void aSurveyThatCannotBeReadIsToldAndNothingIsPrinted_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // A survey deleted after the screen opened must give the message for a vanished survey.
        QTest::newRow("survey deleted meanwhile") << "deleted" << ui::vanishedSurveyMessage();
        // On a server: the database the connection names is not there.
        QTest::newRow("database file gone") << "gone" << QStringLiteral("Παρουσιάστηκε σφάλμα.");
    }

    void aSurveyThatCannotBeReadIsToldAndNothingIsPrinted()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        addQuestionnaire(db, 3, 3, 10);
        TForm55* form = openResults();
        // Saved so the guard can restore it; the guard runs on every exit, failed checks included,
        // so later tests get a working database.
        const QString connectionString = ConnectionString;
        const auto restore = qScopeGuard([&] {
            if (what == QLatin1String("deleted"))
                return;
            if (kit::onServer())
                ConnectionString = connectionString;
            else
                QFile::rename(db.path() + QStringLiteral(".moved"), db.path());
        });
        if (what == QLatin1String("deleted")) {
            db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY=?"), {m_key});
        } else if (kit::onServer()) {
            // Captures the database URL up to its query part; adding _gone names a database that
            // is not on the server.
            const QRegularExpression database(QStringLiteral("(postgresql:///[^?]+)"));
            QVERIFY(ConnectionString.contains(database));
            ConnectionString.replace(database, QStringLiteral("\\1_gone"));
        } else {
            // Without a server, moving the file away leaves the connection pointing at nothing.
            QVERIFY(QFile::rename(db.path(), db.path() + QStringLiteral(".moved")));
        }
        const QString pdf = pdfPath("unread.pdf");
        TForm66::setPdfOutput(pdf);
        form->ButtonSurveyReport->click();
        // Exactly one error message, and no PDF written.
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        QVERIFY2(messages.texts().at(0).startsWith(message), qPrintable(messages.texts().at(0)));
        QVERIFY(!QFile::exists(pdf));
    }

    // A PDF that cannot be written (a full disk, a folder that is not
    // there) is told once, with the system's reason, and leaves no file.
    void aReportThatCannotBeWrittenIsToldAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<QString>("because");
        QTest::newRow("full disk") << "full" << false << "No space left on device";
        QTest::newRow("full disk, saved from the preview") << "full" << true << "No space left on device";
        QTest::newRow("missing folder") << "missing" << false << "No such file or directory";
    }

    void aReportThatCannotBeWrittenIsToldAndLeavesNoFile()
    {
        QFETCH(QString, place);
        QFETCH(bool, fromPreview);
        QFETCH(QString, because);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        addQuestionnaire(db, 5, 5, 40);
        TForm55* form = openResults();
        const QString folder = QDir(StartDirectory).filePath(QStringLiteral("out"));
        bool mounted = false;
        if (place == QLatin1String("full")) {
            QDir().mkpath(folder);
            // Mounting needs root, and geteuid is checked first so mount is not tried otherwise; a
            // 4096-byte tmpfs on the folder fills up while the report is written.
            mounted = ::geteuid() == 0 &&
                      QProcess::execute(QStringLiteral("mount"),
                                        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                         QStringLiteral("size=4096"), QStringLiteral("tmpfs"), folder}) == 0;
            if (!mounted)
                QSKIP("A full disk is made with a tmpfs, which only root can mount");
        }
        // Unmounts on every exit, failed checks included, so the folder is a plain one again
        // afterwards.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                QProcess::execute(QStringLiteral("umount"), {folder});
        });
        // For the missing case the folder is never created, so the file cannot be opened.
        const QString pdf = QDir(folder).filePath(QStringLiteral("survey.pdf"));
        if (fromPreview) {
            // The same failure must be reported whether the PDF is saved from the print preview or
            // written directly.
            kit::savePreviewAsPdf(pdf);
        } else {
            TForm66::setPdfOutput(pdf);
        }
        form->ButtonSurveyReport->click();

        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        QVERIFY(messages.texts().at(0).startsWith(QStringLiteral("Η αναφορά δεν εκτυπώθηκε.")));
        // The message names the file with the platform's separators.
        QVERIFY(messages.texts().at(0).contains(QDir::toNativeSeparators(pdf)));
        QVERIFY2(messages.texts().at(0).contains(because), qPrintable(messages.texts().at(0)));
        QVERIFY(!QFile::exists(pdf));
        // No leftover, not even a hidden one; for a missing folder the listing is empty because
        // the folder does not exist.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestSurveyReport)
#include "tst_survey_report.moc"

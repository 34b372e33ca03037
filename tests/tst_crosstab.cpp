// Cross-tabulation of interview records: the Wilson interval and the Greek
// figures, the counts of two questions with and without a filter, the
// interviews from before records were kept, the index the count statement
// runs on; the screen opened from the results screen, its table, filter,
// note, clipboard text and printed PDF (read back with pdftotext).

#include "pdf_reading.h"
#include "test_kit.h"

#include "analysis/crosstab.h"
#include "results/crosstab_form.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"
#include "store/statements.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace
{

using kit::pdfText;

// The young answer is stored with markup on purpose: later checks confirm that the form, its
// tooltips and its labels show these characters as they are and do not render them as bold text.
const QString kMan = QStringLiteral("Άνδρας");
const QString kWoman = QStringLiteral("Γυναίκα");
const QString kYoung = QStringLiteral("<b>Νέος</b>");
const QString kOld = QStringLiteral("Μεγάλος");

// A finalised survey of three questions (1 sex, 2 vote, 3 age) and ten
// recorded interviews:
//   Άνδρας, Α, Νέος ×3   Άνδρας, Β, Μεγάλος ×1
//   Γυναίκα, Α, Νέος ×2  Γυναίκα, Γ, Μεγάλος ×4
// and a second survey with the same question numbers whose records must
// stay out of the first one's figures.
struct Survey {
    // Held by reference, so a Survey must not outlive the TempDatabase it writes to.
    kit::TempDatabase& db;
    // The hash key that addSurvey returns; addUnrecorded and the query-plan test pass it on as the
    // survey parameter.
    QString key;

    // With withInterviews false, only the questions and their proposed answers are written: there
    // are no interviews and no second survey, but the globals are still set.
    explicit Survey(kit::TempDatabase& database, bool withInterviews = true) : db(database)
    {
        key = db.addSurvey(QStringLiteral("Δημοσκόπηση"), 2, 0);
        db.addQuestion(key, 1, QStringLiteral("Φύλο"));
        db.addQuestion(key, 2, QStringLiteral("Τι θα ψηφίσετε;"));
        db.addQuestion(key, 3, QStringLiteral("Ηλικία"));
        db.addAnswer(key, 1, kMan);
        db.addAnswer(key, 1, kWoman);
        // Inserted out of order so that the Α, Β, Γ order the cross-tabulation reports is shown to
        // come from sorting and not from insertion order.
        for (const char* party : {"Γ", "Α", "Β"})
            db.addAnswer(key, 2, QString::fromUtf8(party));
        db.addAnswer(key, 3, kYoung);
        db.addAnswer(key, 3, kOld);
        if (withInterviews) {
            // 3 + 1 + 2 + 4 gives 10 interviews: 4 men and 6 women, 5 young and 5 old.
            add(key, 3, {kMan, "Α", kYoung});
            add(key, 1, {kMan, "Β", kOld});
            add(key, 2, {kWoman, "Α", kYoung});
            add(key, 4, {kWoman, "Γ", kOld});

            // Five Άνδρας/Α interviews on the same question numbers. If they leaked into the first
            // survey's figures, its Α-by-Άνδρας cell would read 8 instead of 3.
            const QString other = db.addSurvey(QStringLiteral("Άλλη"), 2, 0);
            db.addQuestion(other, 1, QStringLiteral("Φύλο"));
            db.addQuestion(other, 2, QStringLiteral("Ψήφος"));
            db.addAnswer(other, 1, kMan);
            db.addAnswer(other, 2, QStringLiteral("Α"));
            add(other, 5, {kMan, "Α"});
        }
        // Set last, after all inserts; the crossTab helper below reads CurrentKey to know which
        // survey to count.
        CurrentKey = key;
        CurrentTitle = QStringLiteral("Δημοσκόπηση");
        CurrentState = QStringLiteral("2");
    }

    // `times` interview records, each with the given answers to questions
    // 1, 2, 3... in turn; a few statements whatever `times`, since every
    // statement of the fixture is a transaction of its own.
    void add(const QString& survey, int times, const QStringList& answers)
    {
        // The highest interview id before this batch, or 0 on an empty table. The response inserts
        // below attach only to rows above it, which means only to the interviews this call
        // creates.
        const QString before =
            db.value(QStringLiteral("SELECT COALESCE(MAX(INTERVIEW_ID), 0) FROM INTERVIEWS")).toString();
        // The recursive CTE yields the numbers 1 to times, so a single INSERT…SELECT adds one
        // interview per number, all stamped with the survey key. The CAST is needed because the
        // count is bound as a string.
        db.exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < CAST(? AS "
                               "INTEGER)) INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) SELECT ?, "
                               "'2026-01-01 10:00:00', 'pc', 'username1' FROM N"),
                {QString::number(times), survey});
        // One statement per question, covering every new interview at once; q + 1 is the question
        // number. For add(key, 3, {kMan, "Α", kYoung}) that makes one interview insert plus three
        // response inserts.
        for (int q = 0; q < answers.size(); ++q)
            db.exec(QStringLiteral("INSERT INTO RESPONSES SELECT INTERVIEW_ID, HASH_KEY, ?, ? FROM INTERVIEWS WHERE "
                                   "INTERVIEW_ID > ?"),
                    {QString::number(q + 1), answers.at(q), before});
    }

    // Counts of interviews from before records were kept, on question 1
    // (the one that tells how many there were) and question 2.
    void addUnrecorded()
    {
        // The values are bound in the order survey key, question, answer, count. On question 1, 7
        // + 5 makes 12, which equals the 12 given for Α on question 2.
        const QString statement = QStringLiteral("INSERT INTO UNRECORDED_COUNTS VALUES (?, ?, ?, ?)");
        db.exec(statement, {key, "1", kMan, "7"});
        db.exec(statement, {key, "1", kWoman, "5"});
        db.exec(statement, {key, "2", QStringLiteral("Α"), "12"});
    }
};

// Each call opens its own connection and operation and returns what readCrossTab computes for
// CurrentKey. The default filter argument means no filter.
analysis::CrossTab crossTab(const QString& rows, const QString& columns, const analysis::Filter& filter = {})
{
    store::Connection connection;
    store::Query query(connection);
    store::Operation op(connection, ConnectionString);
    return analysis::readCrossTab(op, query, CurrentKey, rows, columns, filter);
}

// The display text of one cell of the grid's model.
QString cell(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// What a tooltip shows: Qt renders one that looks like HTML as HTML.
QString shownTip(const QVariant& tip)
{
    // Text that Qt does not take for rich text is shown as it is. Because kYoung looks like HTML,
    // a tooltip only reads back as kYoung if the form escaped it before setting it.
    const QString text = tip.toString();
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The horizontal header texts in column order, including the first column, whose header is empty
// for the answer labels.
QStringList headers(const QTableView* grid)
{
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        texts.append(grid->model()->headerData(c, Qt::Horizontal).toString());
    return texts;
}

// The cross-tabulation screen opened from the results screen, as the user
// gets there.
CrossTabForm* openFromResults(kit::ScreenHost& host)
{
    // The results screen is let settle before its button is pressed. The function returns the
    // host's current screen, which may be null; every caller checks it.
    auto* results = kit::open<TForm55>();
    kit::ScreenHost::settle();
    kit::press(results->ButtonCrossTab);
    return host.current<CrossTabForm>();
}

void choose(QComboBox* box, const QString& data)
{
    // Matches on item data, not on the shown text. On a miss, QVERIFY2 records the failure and
    // returns from this helper.
    const int index = box->findData(data);
    QVERIFY2(index >= 0, qPrintable(data));
    box->setCurrentIndex(index);
}

} // namespace

class TestCrossTab : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a part, a whole, the expected Wilson bounds and the margin text. The margin
    // is the larger distance from the share to a bound: for 8/20, 0.4 − 0.21880 is 0.1812 and
    // 0.61342 − 0.4 is 0.21342, so the text is ±21,3. For 1/10 the distance above wins and gives
    // ±30,4.
    void wilsonIntervalMatchesKnownValues_data()
    {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QString>("margin");
        QTest::newRow("50/100") << qint64(50) << qint64(100) << 0.40383 << 0.59617 << "±9,6";
        QTest::newRow("8/20") << qint64(8) << qint64(20) << 0.21880 << 0.61342 << "±21,3";
        QTest::newRow("1/10") << qint64(1) << qint64(10) << 0.01788 << 0.40416 << "±30,4";
        // At the ends the interval keeps a width the normal approximation
        // would lose, and touches the bound exactly.
        QTest::newRow("0/10") << qint64(0) << qint64(10) << 0.0 << 0.27754 << "±27,8";
        QTest::newRow("10/10") << qint64(10) << qint64(10) << 0.72246 << 1.0 << "±27,8";
        QTest::newRow("0/1") << qint64(0) << qint64(1) << 0.0 << 0.79345 << "±79,3";
        // No base: nothing is known, and nothing is divided by zero.
        QTest::newRow("0/0") << qint64(0) << qint64(0) << 0.0 << 1.0 << "±100,0";
    }
    void wilsonIntervalMatchesKnownValues()
    {
        QFETCH(qint64, part);
        QFETCH(qint64, whole);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QString, margin);
        // A tolerance of 1e-5 matches the five decimals of the expected bounds; on failure the
        // message prints the bound to six decimals.
        const analysis::Interval interval = analysis::wilson(part, whole);
        QVERIFY2(qAbs(interval.low - low) < 1e-5, qPrintable(QString::number(interval.low, 'f', 6)));
        QVERIFY2(qAbs(interval.high - high) < 1e-5, qPrintable(QString::number(interval.high, 'f', 6)));
        // Checked on every row, including 0/n and n/n, where the bound lands exactly on 0 or 1.
        QVERIFY(interval.low >= 0.0 && interval.high <= 1.0);
        QCOMPARE(analysis::marginText(part, whole), margin);
    }

    void figuresUseTheGreekDecimalComma()
    {
        // One decimal with a comma, then a space and a percent sign. 0 of 0 gives 0,0 % here,
        // without dividing by zero.
        QCOMPARE(analysis::percentText(1, 3), QStringLiteral("33,3 %"));
        QCOMPARE(analysis::percentText(2, 3), QStringLiteral("66,7 %"));
        QCOMPARE(analysis::percentText(0, 0), QStringLiteral("0,0 %"));
        // No thousands separator that a spreadsheet would read as a decimal.
        QCOMPARE(analysis::decimalText(12345.678), QStringLiteral("12345,7"));
    }

    void countsEveryPairOfAnswersOfTheSurveyAlone()
    {
        kit::TempDatabase db;
        Survey survey(db);
        // Question 2 supplies the rows and question 1 the columns. Α comes from 3 men and 2 women,
        // Β from 1 man and Γ from 4 women, so the column totals are 4 and 6. The other survey's 5
        // interviews add nothing.
        const analysis::CrossTab table = crossTab("2", "1");
        // Every proposed answer, in Greek alphabetical order, given or not.
        QCOMPARE(table.rowAnswers, (QStringList{"Α", "Β", "Γ"}));
        QCOMPARE(table.columnAnswers, (QStringList{kMan, kWoman}));
        QCOMPARE(table.counts, (QVector<QVector<qint64>>{{3, 2}, {1, 0}, {0, 4}}));
        QCOMPARE(table.rowTotals, (QVector<qint64>{5, 1, 4}));
        QCOMPARE(table.columnTotals, (QVector<qint64>{4, 6}));
        QCOMPARE(table.total, qint64(10));
        QCOMPARE(table.unrecorded, qint64(0));

        // A question against itself is its own distribution on the diagonal.
        const analysis::CrossTab same = crossTab("1", "1");
        // Every interview falls on the diagonal: 4 men and 6 women.
        QCOMPARE(same.counts, (QVector<QVector<qint64>>{{4, 0}, {0, 6}}));
    }

    void aFilterKeepsOnlyTheInterviewsOfOneAnswer()
    {
        kit::TempDatabase db;
        Survey survey(db);
        // Only the 5 young interviews remain, and all of them answered Α, which leaves the Β and Γ
        // rows at zero.
        const analysis::CrossTab young = crossTab("2", "1", {"3", kYoung});
        QCOMPARE(young.counts, (QVector<QVector<qint64>>{{3, 2}, {0, 0}, {0, 0}}));
        QCOMPARE(young.columnTotals, (QVector<qint64>{3, 2}));
        QCOMPARE(young.total, qint64(5));
        // The filter's answer compares exactly: another case is another answer.
        QCOMPARE(crossTab("2", "1", {"3", QStringLiteral("<B>Νέος</B>")}).total, qint64(0));
        // Filtering on one of the two questions themselves.
        const analysis::CrossTab women = crossTab("2", "1", {"1", kWoman});
        QCOMPARE(women.counts, (QVector<QVector<qint64>>{{0, 2}, {0, 0}, {0, 4}}));
    }

    void interviewsFromBeforeRecordsAreCountedApart()
    {
        kit::TempDatabase db;
        Survey survey(db);
        survey.addUnrecorded();
        // The 12 unrecorded interviews stay outside the total, which remains 10.
        const analysis::CrossTab table = crossTab("2", "1");
        QCOMPARE(table.unrecorded, qint64(12));
        QCOMPARE(table.total, qint64(10));
        // The copied table carries the note too.
        QVERIFY(analysis::tabSeparated(table).endsWith(
            QStringLiteral("\n\n12 συνεντεύξεις καταγράφηκαν πριν από την αναλυτική καταγραφή και δεν "
                           "περιλαμβάνονται\n")));

        // Only interviews from before records: zeros everywhere, no share
        // of nothing in the spreadsheet text.
        kit::TempDatabase empty;
        // A separate database, whose constructor points CurrentKey at this interview-less survey
        // before the read below.
        Survey old(empty, false);
        old.addUnrecorded();
        const analysis::CrossTab none = crossTab("2", "1");
        QCOMPARE(none.unrecorded, qint64(12));
        QCOMPARE(none.total, qint64(0));
        QCOMPARE(none.counts, (QVector<QVector<qint64>>{{0, 0}, {0, 0}, {0, 0}}));
        const QString text = analysis::tabSeparated(none);
        // A share computed from a zero base would show up as nan or inf in the text.
        QVERIFY2(!text.contains(QStringLiteral("nan"), Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("inf"), Qt::CaseInsensitive), qPrintable(text));
        // Shares and margins of no interviews are left empty, not 0 % ±100.
        QVERIFY2(!text.contains(QLatin1Char(',')), qPrintable(text));
    }

    void theCountsAreOneIndexRangeAndKeyLookups()
    {
        // SQLite's own plan of the statements.
        KIT_FILE_ONLY();
        kit::TempDatabase db;
        Survey survey(db);
        // Runs EXPLAIN QUERY PLAN on the statement. Column 3 of each result row is SQLite's detail
        // text, and the details are joined one per line.
        auto plan = [&](const char* statement, const QStringList& parameters) {
            QStringList steps;
            for (const QVariantList& row :
                 db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(statement), parameters))
                steps.append(row.value(3).toString());
            return steps.join(QLatin1Char('\n'));
        };
        // The statement takes the row question, the column question and the survey key. The plan
        // should show one covering-index range over the survey's interviews, one primary-key
        // lookup per question's response and no full scan.
        const QString plain = plan(sql::CrossTabCounts, {"2", "1", survey.key});
        QVERIFY2(plain.contains(QStringLiteral("USING COVERING INDEX INTERVIEWS_OF_SURVEY")), qPrintable(plain));
        QVERIFY2(plain.count(QStringLiteral("USING PRIMARY KEY")) == 2, qPrintable(plain));
        QVERIFY2(!plain.contains(QStringLiteral("SCAN")), qPrintable(plain));
        // The filter adds its question and answer, and with them one more primary-key lookup for
        // the filter's response, three in all.
        const QString filtered = plan(sql::CrossTabCountsFiltered, {"2", "1", survey.key, "3", kYoung});
        QVERIFY2(filtered.contains(QStringLiteral("USING COVERING INDEX INTERVIEWS_OF_SURVEY")), qPrintable(filtered));
        QVERIFY2(filtered.count(QStringLiteral("USING PRIMARY KEY")) == 3, qPrintable(filtered));
        QVERIFY2(!filtered.contains(QStringLiteral("SCAN")), qPrintable(filtered));
    }

    void theSpreadsheetTextHoldsCountsSharesAndMargins()
    {
        kit::TempDatabase db;
        Survey survey(db);
        // A new proposed answer holding a tab and a line break, given in one more interview, which
        // makes 11 interviews and 5 men.
        db.addAnswer(survey.key, 3, QStringLiteral("Νέος\tκαι\nάλλο"));
        survey.add(survey.key, 1, {kMan, "Α", QStringLiteral("Νέος\tκαι\nάλλο")});
        // The row answer with a tab and a line break stays one cell.
        const QStringList lines = analysis::tabSeparated(crossTab("3", "1")).split(QLatin1Char('\n'));
        // The column shares follow from the counts: young men 3 of 5 is 60,0 and young women 2 of
        // 6 is 33,3. In the total column, 5 of 11 is 45,5 and 1 of 11 is 9,1. The tab and line
        // break of the new answer appear as spaces.
        const QStringList expected{
            "Συνεντεύξεις",
            "\tΆνδρας\tΓυναίκα\tΣύνολο",
            "<b>Νέος</b>\t3\t2\t5",
            "Μεγάλος\t1\t4\t5",
            "Νέος και άλλο\t1\t0\t1",
            "Σύνολο\t5\t6\t11",
            "",
            "Ποσοστό στήλης (%)",
            "\tΆνδρας\tΓυναίκα\tΣύνολο",
            "<b>Νέος</b>\t60,0\t33,3\t45,5",
            "Μεγάλος\t20,0\t66,7\t45,5",
            "Νέος και άλλο\t20,0\t0,0\t9,1",
            "Σύνολο\t100,0\t100,0\t100,0",
            "",
            "Περιθώριο σφάλματος 95 % (± μονάδες)",
            "\tΆνδρας\tΓυναίκα\tΣύνολο",
        };
        // Only the counts block, the shares block and the margin headers are compared exactly. The
        // first margin row is checked on its own below.
        QCOMPARE(lines.mid(0, expected.size()), expected);
        // 3 of 5: Wilson [23,1 %, 88,2 %]; the larger half-width is the
        // one below the share, 36,9.
        QVERIFY2(lines.value(expected.size()).startsWith(QStringLiteral("<b>Νέος</b>\t36,9\t")),
                 qPrintable(lines.value(expected.size())));
    }

    void opensFromTheResultsAndClosesBackToThem()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* results = kit::open<TForm55>();
        kit::ScreenHost::settle();
        // The new button takes free room of the bottom row.
        for (QWidget* given : {static_cast<QWidget*>(results->ComboBox1), static_cast<QWidget*>(results->CheckBox1),
                               static_cast<QWidget*>(results->Button2), static_cast<QWidget*>(results->Button1)})
            QVERIFY2(!results->ButtonCrossTab->geometry().intersects(given->geometry()),
                     given->objectName().toLatin1());
        // The ampersand makes Δ the button's keyboard mnemonic.
        QCOMPARE(results->ButtonCrossTab->text(), QStringLiteral("&Διασταύρωση"));
        kit::press(results->ButtonCrossTab);

        auto* form = host.current<CrossTabForm>();
        QVERIFY(form);
        QCOMPARE(host.openScreenNames(), QStringList{"CrossTabForm"});
        QCOMPARE(form->palette().color(QPalette::Window), QColor(166, 202, 240));
        QCOMPARE(form->font().family(), QStringLiteral("DejaVu Sans"));
        // Question 1 against question 2 to start with, no filter.
        QCOMPARE(form->ComboRows->currentData().toString(), QStringLiteral("1"));
        QCOMPARE(form->ComboColumns->currentData().toString(), QStringLiteral("2"));
        QCOMPARE(form->ComboRows->itemText(1), QStringLiteral("2. Τι θα ψηφίσετε;"));
        QVERIFY(!form->ComboFilterAnswer->isEnabled());
        QCOMPARE(form->LabelBase->text(), QStringLiteral("Βάση: 10 συνεντεύξεις"));
        QVERIFY(form->LabelNote->text().isEmpty());
        QVERIFY(messages.texts().isEmpty());

        // Escape pressed on the grid closes the form. settle lets the close take effect, so only
        // the results screen is left open.
        QTest::keyClick(form->GridCrossTab, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QCOMPARE(host.openScreenNames(), QStringList{"TForm55"});
    }

    void theTableShowsCountsSharesMarginsAndBasesWithinTheFilter()
    {
        kit::TempDatabase db;
        Survey survey(db);
        survey.addUnrecorded();
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CrossTabForm* form = openFromResults(host);
        QVERIFY(form);
        choose(form->ComboRows, "2");
        choose(form->ComboColumns, "1");
        const QTableView* grid = form->GridCrossTab;
        QCOMPARE(headers(grid), (QStringList{"", kMan, kWoman, "Σύνολο"}));
        QCOMPARE(cell(grid, 0, 0), QStringLiteral("Α"));
        // 3 of the 4 men: 75 %, Wilson [30,1 %, 95,4 %].
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("3\n75,0 % ±44,9"));
        // Β among the 6 women is 0 of 6, and the Wilson upper bound of 0,390 makes the margin
        // ±39,0.
        QCOMPARE(cell(grid, 1, 2), QStringLiteral("0\n0,0 % ±39,0"));
        // In the total column, Α accounts for 5 of all 10 interviews, which is 50 %.
        QCOMPARE(cell(grid, 0, 3), QStringLiteral("5\n50,0 % ±26,3"));
        // The row after the three answers holds the bases, meaning each column's n.
        QCOMPARE(cell(grid, 3, 0), QStringLiteral("Σύνολο (βάση n)"));
        QCOMPARE(cell(grid, 3, 1), QStringLiteral("n = 4"));
        QCOMPARE(cell(grid, 3, 2), QStringLiteral("n = 6"));
        QCOMPARE(cell(grid, 3, 3), QStringLiteral("n = 10"));
        const QString note =
            QStringLiteral("12 συνεντεύξεις καταγράφηκαν πριν από την αναλυτική καταγραφή και δεν περιλαμβάνονται");
        QCOMPARE(form->LabelNote->text(), note);
        QVERIFY(form->LabelNote->isVisible());

        // Only the young: the stored "<b>Νέος</b>" is chosen and shown as
        // those characters.
        choose(form->ComboFilterQuestion, "3");
        QVERIFY(form->ComboFilterAnswer->isEnabled());
        QCOMPARE(kit::itemTexts(form->ComboFilterAnswer).size(), 2);
        choose(form->ComboFilterAnswer, kYoung);
        QCOMPARE(form->table().total, qint64(5));
        // Among the 3 young men, 3 of 3 and 0 of 3 get the same margin of ±56,2, because the
        // interval is mirrored around one half.
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("3\n100,0 % ±56,2"));
        QCOMPARE(cell(grid, 1, 1), QStringLiteral("0\n0,0 % ±56,2"));
        QCOMPARE(cell(grid, 3, 1), QStringLiteral("n = 3"));
        QCOMPARE(cell(grid, 3, 3), QStringLiteral("n = 5"));
        // The label quotes the stored answer as it is. The PlainText format then keeps the markup
        // from being rendered as bold.
        QCOMPARE(form->LabelBase->text(),
                 QStringLiteral("Βάση: 5 συνεντεύξεις (μόνο όσοι απάντησαν «<b>Νέος</b>» στην ερώτηση 3)"));
        QCOMPARE(form->LabelBase->textFormat(), Qt::PlainText);
        // Tooltips of the stored answer read as its characters too.
        QCOMPARE(shownTip(form->ComboFilterAnswer->toolTip()), kYoung);
        QCOMPARE(shownTip(grid->model()->index(0, 0).data(Qt::ToolTipRole)), QStringLiteral("Α"));
        // The note about the unrecorded interviews stays the same under a filter.
        QCOMPARE(form->LabelNote->text(), note);

        // Back to no filter: every interview again.
        form->ComboFilterQuestion->setCurrentIndex(0);
        QVERIFY(!form->ComboFilterAnswer->isEnabled());
        QCOMPARE(form->table().total, qint64(10));
        QVERIFY(messages.texts().isEmpty());
    }

    void aSurveyWithoutRecordsShowsTheNoteAndAnEmptyTable()
    {
        kit::TempDatabase db;
        Survey survey(db, false);
        survey.addUnrecorded();
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CrossTabForm* form = openFromResults(host);
        QVERIFY(form);
        // Here the grid has no rows, even though the proposed answers exist and readCrossTab
        // itself returns a grid of zeros.
        QCOMPARE(form->GridCrossTab->model()->rowCount(), 0);
        QCOMPARE(form->LabelBase->text(), QStringLiteral("Βάση: 0 συνεντεύξεις"));
        QCOMPARE(
            form->LabelNote->text(),
            QStringLiteral("12 συνεντεύξεις καταγράφηκαν πριν από την αναλυτική καταγραφή και δεν περιλαμβάνονται"));
        // With nothing counted, there is nothing to copy.
        QVERIFY(!form->ButtonCopy->isEnabled());
        QVERIFY(messages.texts().isEmpty());

        // The printout says the same.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
        // A static setting that sends the printout to this file. It is cleared right after the
        // press so it does not carry into later tests.
        CrossTabForm::setPdfOutput(pdf);
        kit::press(form->ButtonPrint);
        CrossTabForm::setPdfOutput(QString());
        // simplified collapses the line breaks and runs of blanks that pdftotext places inside the
        // text.
        const QString text = pdfText(pdf).simplified();
        QVERIFY2(text.contains(QStringLiteral("12 συνεντεύξεις καταγράφηκαν πριν από την αναλυτική καταγραφή")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Βάση: 0 συνεντεύξεις")), qPrintable(text));
    }

    void copyAndPrintCarryTheTableOnDisplay()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CrossTabForm* form = openFromResults(host);
        QVERIFY(form);
        choose(form->ComboRows, "3");
        choose(form->ComboColumns, "1");

        // The clipboard is emptied first, so text left over from earlier cannot pass the
        // comparison.
        QGuiApplication::clipboard()->clear();
        kit::press(form->ButtonCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), analysis::tabSeparated(form->table()));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("<b>Νέος</b>\t3\t2\t5\n")));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("crosstab.pdf"));
        CrossTabForm::setPdfOutput(pdf);
        kit::press(form->ButtonPrint);
        CrossTabForm::setPdfOutput(QString());
        QVERIFY(messages.texts().isEmpty());
        const QString text = pdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("Δημοσκόπηση"), QStringLiteral("Ηλικία"), QStringLiteral("Φύλο"), kMan, kWoman,
              QStringLiteral("<b>Νέος</b>"), QStringLiteral("Μεγάλος"), QStringLiteral("Βάση: 10 συνεντεύξεις"),
              QStringLiteral("75,0 % ±44,9"), QStringLiteral("33,3 % ±36,7")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
        // pdftotext may close up the blanks of "n = 6".
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("n=6")), qPrintable(text));
    }

    void aPdfThatCannotBeWrittenIsReported()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CrossTabForm* form = openFromResults(host);
        QVERIFY(form);
        // The file would sit in a folder that does not exist under the database directory, so the
        // printer cannot create it.
        const QString pdf = QDir(db.dir()).filePath(QStringLiteral("no-such-folder/crosstab.pdf"));
        CrossTabForm::setPdfOutput(pdf);
        kit::press(form->ButtonPrint);
        CrossTabForm::setPdfOutput(QString());
        // Exactly one message, whose first line is the heading, followed by a carriage return.
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().at(0).startsWith(QStringLiteral("Ο πίνακας δεν εκτυπώθηκε.\r")),
                 qPrintable(messages.texts().at(0)));
    }

    void aFailingReadIsShownAndLeavesNoFigures()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CrossTabForm* form = openFromResults(host);
        QVERIFY(form);
        QCOMPARE(form->table().total, qint64(10));

        // With RESPONSES gone, the re-read that the new column choice triggers fails.
        db.exec(QStringLiteral("DROP TABLE RESPONSES"));
        choose(form->ComboColumns, "3");
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().at(0).startsWith(QStringLiteral("Παρουσιάστηκε σφάλμα.\r")),
                 qPrintable(messages.texts().at(0)));
        // Nothing of the pair shown before stays, nor can be copied.
        QCOMPARE(form->GridCrossTab->model()->rowCount(), 0);
        QCOMPARE(form->LabelBase->text(), QStringLiteral("Βάση: 0 συνεντεύξεις"));
        QVERIFY(!form->ButtonCopy->isEnabled());
        // The failure leaves the form open.
        QCOMPARE(host.openScreenNames(), QStringList{"CrossTabForm"});
    }

    void longAnswersAndManyOfThemStayReadable()
    {
        kit::TempDatabase db;
        Survey survey(db, false);
        db.addQuestion(survey.key, 4, QStringLiteral("Πολλές απαντήσεις"));
        QStringList many;
        // 100 answers of exactly 150 characters each: a 13-character zero-padded prefix followed
        // by 137 alphas. The padding keeps the sort order equal to the number order.
        for (int i = 0; i < 100; ++i) {
            const QString prefix = QStringLiteral("Απάντηση %1 ").arg(i, 3, 10, QLatin1Char('0'));
            many.append(prefix + QString(150 - prefix.size(), QChar(0x03B1)));
            db.addAnswer(survey.key, 4, many.last());
        }
        // Two interviews choose the last of the long answers on question 4.
        survey.add(survey.key, 2, {kMan, "Α", kOld, many.at(99)});
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CrossTabForm* form = openFromResults(host);
        QVERIFY(form);
        choose(form->ComboRows, "4");
        choose(form->ComboColumns, "4");
        QAbstractItemModel* model = form->GridCrossTab->model();
        // The columns are the label column, the 100 answers and the total, making 102. The rows
        // are the 100 answers and the base row, making 101. Answer 99 therefore sits in column 100
        // and row 99.
        QCOMPARE(model->columnCount(), 102);
        QCOMPARE(model->rowCount(), 101);
        QCOMPARE(shownTip(model->headerData(100, Qt::Horizontal, Qt::ToolTipRole)), many.at(99));
        // The header shows the start of it that fits, marked as cut.
        const QString caption = model->headerData(100, Qt::Horizontal).toString();
        // The caption ends with a horizontal ellipsis, and without it the caption is a prefix of
        // the full answer.
        QVERIFY2(caption.endsWith(QChar(0x2026)) && many.at(99).startsWith(caption.chopped(1)), qPrintable(caption));
        QCOMPARE(shownTip(model->index(99, 0).data(Qt::ToolTipRole)), many.at(99));
        // 2 of 2: Wilson [34,2 %, 100 %].
        QCOMPARE(model->index(99, 100).data().toString(), QStringLiteral("2\n100,0 % ±65,8"));
        QVERIFY(form->GridCrossTab->wordWrap());
        QVERIFY(messages.texts().isEmpty());
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestCrossTab)
#include "tst_crosstab.moc"

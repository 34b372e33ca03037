// The results screen: the question rows and the answers with their counts,
// the six charts chosen by kind and "3D", the chart file CHART.WMF written
// at every change and removed on closing, as another program reads it.

#include "test_kit.h"

#include "results/chart_painter.h"
#include "results/emf_device.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"
#include "surveys/surveys_menu.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace
{

// Tests the results screen TForm55 against a temporary database seeded by Survey: the question
// grid picks a question order, and the answer grid and the one visible chart follow it. Every
// change rewrites CHART.WMF under StartDirectory, which chartSvg reads back through emf::toSvg.
// Each test builds its own TempDatabase, ScriptedMessages and usually a ScreenHost before opening
// the form, because the form works from the globals CurrentKey and ChartKind and reports through
// scripted message boxes. Failure cases set up their obstacle (a folder, link, FIFO, full or
// read-only disk) before the form opens.
QString chartFile() { return QDir(StartDirectory).filePath(QStringLiteral("CHART.WMF")); }

// The chart file as another program sees it: converted to SVG.
QString chartSvg()
{
    // Failures come back as text starting "reading failed" or "conversion failed" instead of
    // stopping the test, so any later contains() check for an answer or a share simply fails.
    QByteArray data;
    QByteArray svg;
    QString error;
    if (!emf::readFile(chartFile(), &data, &error))
        return QStringLiteral("reading failed: ") + error;
    if (!emf::toSvg(data, &svg, &error))
        return QStringLiteral("conversion failed: ") + error;
    return QString::fromUtf8(svg);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so comparing with non-empty expected
    // content fails instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // True only if open, a complete write of every byte, and flush all succeed; a short write
    // counts as failure, so a fixture is known to be whole before the form runs.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

// The type of the entry itself, a link not followed; 0 when there is none.
mode_t typeOf(const QString& path)
{
    struct stat st;
    // Masking with S_IFMT keeps only the file-type bits, so the result can be compared directly
    // with S_IFREG, S_IFCHR or S_IFIFO whatever the permission bits are.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

QStringList column(QTableView* grid, int col)
{
    QStringList values;
    // Reads through the model, not the view, so a hidden column is still readable, and the order
    // is the model's row order.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values.append(grid->model()->index(row, col).data().toString());
    return values;
}

QStringList labels(const QVector<chart::Point>& points)
{
    QStringList result;
    // Keeps the points in chart order, so a comparison with kQuestion1Answers checks the sort as
    // well as the contents.
    for (const chart::Point& p : points)
        result.append(p.label);
    return result;
}

// A finalised survey of three questions, stored out of order; question 2
// has never been answered.
struct Survey {
    // Hash key returned by addSurvey; tests use it to aim SQL updates at this survey's rows only.
    QString key;
    explicit Survey(kit::TempDatabase& db)
    {
        key = db.addSurvey(QStringLiteral("Δημοσκόπηση"), 2, 0);
        // Questions go in as 3, 1, 2, so the grid showing 1, 2, 3 shows that it sorts by question
        // order, not by insertion.
        db.addQuestion(key, 3, QStringLiteral("Πόσο συχνά διαβάζετε;"));
        // The text holds a line break, which the first-opening test expects to find unchanged in
        // DBRichEdit1.
        db.addQuestion(key, 1, QStringLiteral("Ποιο κόμμα θα ψηφίσετε;\nΜία απάντηση."));
        db.addQuestion(key, 2, QStringLiteral("Έχετε αυτοκίνητο;"));
        // Answers go in out of order and with mixed case and accents; the counts 5, 3, 8, 4 sum to
        // 20, so every share is a whole percentage.
        db.addAnswer(key, 1, QStringLiteral("Ωραία"), 5);
        db.addAnswer(key, 1, QStringLiteral("άσχημα"), 3);
        db.addAnswer(key, 1, QStringLiteral("Βέβαια"), 8);
        db.addAnswer(key, 1, QStringLiteral("αδιάφορο"), 4);
        // Both counts are zero, so the sum is zero and a share computed as count over sum would
        // divide by zero; the tests expect "0 %" twice and no "nan".
        db.addAnswer(key, 2, QStringLiteral("Ναι"), 0);
        db.addAnswer(key, 2, QStringLiteral("Όχι"), 0);
        // 7 and 13 also sum to 20, so 13 gives the 65 % that changingTheQuestionShowsItsAnswers
        // looks for.
        db.addAnswer(key, 3, QStringLiteral("Κάθε μέρα"), 7);
        db.addAnswer(key, 3, QStringLiteral("Ποτέ"), 13);
        // These are globals, so any form opened afterwards shows this survey until another Survey
        // or test changes them.
        CurrentKey = key;
        CurrentState = QStringLiteral("2");
    }
};

// Shared by the grid, chart-label and SVG checks; it differs from the insertion order Ωραία,
// άσχημα, Βέβαια, αδιάφορο, so a match proves the sort.
const QStringList kQuestion1Answers{"αδιάφορο", "άσχημα", "Βέβαια", "Ωραία"};


// The one error box of a visit whose CHART.WMF could not be written, with
// the system's reason.
void checkChartNotSaved(const kit::ScriptedMessages& messages, const QString& reason)
{
    // Exactly one box: a form that repeated the error on every failed write attempt would fail
    // here.
    QCOMPARE(messages.texts().size(), 1);
    QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
    const QString text = messages.texts().at(0);
    // The fixed sentence ends in "\r" and the system's text follows, so the reason is checked with
    // contains rather than equality.
    QVERIFY(text.startsWith(QStringLiteral("Το γράφημα δεν αποθηκεύτηκε στο αρχείο CHART.WMF.\r")));
    QVERIFY2(text.contains(reason), qPrintable(text));
}
} // namespace

class TestResults : public QObject
{
    Q_OBJECT

private:
    // settle lets queued events run, so the first chart write, and any message about it, has
    // happened before the caller checks anything.
    TForm55* open()
    {
        auto* form = kit::open<TForm55>();
        kit::ScreenHost::settle();
        return form;
    }

private slots:
    // ChartKind outlives the form (see theKindChosenLastIsKeptForTheRun), so each test starts from
    // kind 0, the vertical bar, whatever the previous test picked.
    void init() { ChartKind = 0; }

    void controlsCarryTheirNamesTitlesAndColours()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        // Built directly without a ScreenHost, since only the static layout is checked; the
        // message list must still be empty at the end.
        TForm55 form;
        QCOMPARE(form.objectName(), QStringLiteral("TForm55"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Αποτελέσματα"));
        QCOMPARE(form.size(), QSize(688, 669));
        QCOMPARE(form.ComboBox1->count(), 3);
        QCOMPARE(form.ComboBox1->itemText(0), QStringLiteral("Vertical Bar"));
        QCOMPARE(form.ComboBox1->itemText(1), QStringLiteral("Horizontal Bar"));
        QCOMPARE(form.ComboBox1->itemText(2), QStringLiteral("Pie"));
        QCOMPARE(form.CheckBox1->text(), QStringLiteral("3D"));
        QVERIFY(!form.CheckBox1->isChecked());
        QCOMPARE(form.Button2->text(), QStringLiteral("Ε&κτύπωση"));
        QCOMPARE(form.Button1->text(), QStringLiteral("Έ&ξοδος"));
        QCOMPARE(form.DBGrid1->toolTip(), QStringLiteral("Κάνε click για να επιλέξεις αριθμό ερώτησης"));
        QVERIFY(form.DBEdit1->isHidden());
        QVERIFY(form.DBRichEdit1->isReadOnly());
        // Looked up by objectName, so renaming any of these widgets fails here even though the
        // member pointers still compile.
        for (const char* name : {"DBGrid1", "DBNavigator1", "DBRichEdit1", "DBEdit1", "DBGrid2", "DBChart1", "DBChart2",
                                 "DBChart3", "DBChart4", "DBChart5", "DBChart6"})
            QVERIFY2(form.findChild<QWidget*>(QString::fromLatin1(name)), name);
        for (ChartView* chart :
             {form.DBChart1, form.DBChart2, form.DBChart3, form.DBChart4, form.DBChart5, form.DBChart6})
            QCOMPARE(chart->size(), QSize(685, 490));

        QAbstractItemModel* questions = form.DBGrid1->model();
        // Column 0 is hidden; the visible question number is column 1, which the column() calls
        // below read.
        QVERIFY(form.DBGrid1->isColumnHidden(0));
        QCOMPARE(questions->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Αριθμός ερώτησης"));
        QVERIFY(questions->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(questions->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(235, 236, 234));
        QAbstractItemModel* answers = form.DBGrid2->model();
        QCOMPARE(answers->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Απάντηση"));
        QCOMPARE(answers->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Συχνότητα"));
        QCOMPARE(answers->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 198));
        QCOMPARE(answers->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(206, 255, 255));
        QCOMPARE(Qt::Alignment(answers->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt()),
                 Qt::Alignment(Qt::AlignCenter));
        // Answers cannot be edited in the grid; counts change only through the database.
        QVERIFY(!(answers->flags(answers->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(messages.texts().isEmpty());
    }

    void firstOpeningFromTheMenuShowsFlatBarsOfTheLowestQuestion()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* menu = kit::open<TForm6>();
        kit::ScreenHost::settle();
        // After Image7 only TForm55 is open, so the menu closes itself on the way; Esc later
        // brings TForm6 back.
        kit::press(menu->Image7);

        auto* form = host.current<TForm55>();
        QVERIFY(form);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm55"});
        QCOMPARE(column(form->DBGrid1, 1), (QStringList{"1", "2", "3"}));
        // DBEdit1 is hidden but holds the current question order, and the global
        // ResultsQuestionOrder carries the same value.
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("1"));
        QCOMPARE(ResultsQuestionOrder, QStringLiteral("1"));
        QCOMPARE(form->DBRichEdit1->toPlainText(), QStringLiteral("Ποιο κόμμα θα ψηφίσετε;\nΜία απάντηση."));
        QCOMPARE(form->visibleChart(), form->DBChart1);
        QCOMPARE(form->DBChart1->XLabelsSource, QStringLiteral("POSSIBLE_ANSWER_DESCRIPTION"));
        // Greek alphabetical order, accents and case aside, in the grid
        // and in the chart alike.
        QCOMPARE(column(form->DBGrid2, 0), kQuestion1Answers);
        // Counts follow their answers through the sort: αδιάφορο 4, άσχημα 3, Βέβαια 8, Ωραία 5.
        QCOMPARE(column(form->DBGrid2, 1), (QStringList{"4", "3", "8", "5"}));
        QCOMPARE(labels(form->DBChart1->points()), kQuestion1Answers);

        // The file holds the chart on display: its answers and shares.
        const QString svg = chartSvg();
        for (const QString& answer : kQuestion1Answers)
            QVERIFY2(svg.contains(answer), qPrintable(answer));
        // Each share is count over 20: 4 gives 20 %, 3 gives 15 %, 8 gives 40 %, 5 gives 25 %.
        for (const char* share : {"20 %", "15 %", "40 %", "25 %"})
            QVERIFY2(svg.contains(QString::fromUtf8(share)), share);
        QVERIFY(messages.texts().isEmpty());

        // Esc closes it: back to the menu, and the file is gone.
        QTest::keyClick(form->DBGrid1, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
        // Closing deletes the chart file, so no stale chart stays behind for a later reader.
        QVERIFY(!QFile::exists(chartFile()));
    }

    void kindAndThreeDPickTheChartAndRewriteTheFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("threeD");
        QTest::addColumn<QString>("expected");
        // The expected chart is DBChart numbered 2 × kind + 1, plus 1 more for 3D; for example
        // kind 1 with 3D gives DBChart4.
        QTest::newRow("flat bars") << 0 << false << "DBChart1";
        QTest::newRow("3D bars") << 0 << true << "DBChart2";
        QTest::newRow("flat horizontal") << 1 << false << "DBChart3";
        QTest::newRow("3D horizontal") << 1 << true << "DBChart4";
        QTest::newRow("flat pie") << 2 << false << "DBChart5";
        QTest::newRow("3D pie") << 2 << true << "DBChart6";
    }

    void kindAndThreeDPickTheChartAndRewriteTheFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, threeD);
        QFETCH(QString, expected);

        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();

        // Both controls first go to other values, e.g. kind 2 to index 0, so the later settings
        // are real changes; Qt emits no signal when the index or check state is set to its current
        // value.
        form->ComboBox1->setCurrentIndex((kind + 1) % 3);
        form->CheckBox1->setChecked(!threeD);
        // Each change on its own writes the file anew.
        QVERIFY(QFile::remove(chartFile()));
        form->ComboBox1->setCurrentIndex(kind);
        QVERIFY(QFile::exists(chartFile()));
        QVERIFY(QFile::remove(chartFile()));
        form->CheckBox1->setChecked(threeD);
        QVERIFY(QFile::exists(chartFile()));
        // The global ChartKind follows the combo box, which is how the kind survives a reopening.
        QCOMPARE(ChartKind, kind);
        QCOMPARE(form->visibleChart()->objectName(), expected);
        int visible = 0;
        // findChildren returns all six charts, hidden or not; exactly one may be visible.
        for (ChartView* chart : form->findChildren<ChartView*>())
            visible += chart->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
        QCOMPARE(form->visibleChart()->kind(), chart::Kind(kind));
        QCOMPARE(form->visibleChart()->threeD(), threeD);
        const QString svg = chartSvg();
        QVERIFY(svg.contains(QStringLiteral("Βέβαια")));
        // Βέβαια's 8 of 20 is 40 % in every kind and both 3D settings.
        QVERIFY(svg.contains(QStringLiteral("40 %")));
        QVERIFY(messages.texts().isEmpty());
    }

    void clearingThreeDOnThePieShowsTheFlatPie()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        form->ComboBox1->setCurrentIndex(2);
        // With the pie chosen, the first click sets 3D (DBChart6) and the second clears it, which
        // must show DBChart5 and write the file again.
        form->CheckBox1->click();
        QCOMPARE(form->visibleChart(), form->DBChart6);
        QVERIFY(QFile::remove(chartFile()));
        form->CheckBox1->click();
        QCOMPARE(form->visibleChart(), form->DBChart5);
        QVERIFY(QFile::exists(chartFile()));
    }

    void changingTheQuestionShowsItsAnswers()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        // The form opens on the first question, so First is disabled.
        QVERIFY(!form->NavigatorFirst->isEnabled());

        QVERIFY(QFile::remove(chartFile()));
        // Last jumps to question 3, and the question grid's current row follows it to row 2.
        form->NavigatorLast->click();
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("3"));
        QCOMPARE(form->DBGrid1->currentIndex().row(), 2);
        QCOMPARE(column(form->DBGrid2, 0), (QStringList{"Κάθε μέρα", "Ποτέ"}));
        QCOMPARE(column(form->DBGrid2, 1), (QStringList{"7", "13"}));
        // 13 of 20 answers is 65 %.
        QVERIFY(chartSvg().contains(QStringLiteral("65 %")));
        QVERIFY(!form->NavigatorNext->isEnabled());

        // A question nobody has answered yet: counts 0, shares 0 %.
        form->NavigatorPrior->click();
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("2"));
        QCOMPARE(column(form->DBGrid2, 1), (QStringList{"0", "0"}));
        const QString svg = chartSvg();
        // One "0 %" per answer of question 2, two in all.
        QCOMPARE(svg.count(QStringLiteral("0 %")), 2);
        QVERIFY(!svg.contains(QStringLiteral("nan"), Qt::CaseInsensitive));

        // A click in the question grid.
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {},
                          form->DBGrid1->visualRect(form->DBGrid1->model()->index(0, 1)).center());
        // Row 0 holds question 1, so the click brings back its four answers.
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("1"));
        QCOMPARE(column(form->DBGrid2, 0), kQuestion1Answers);
        QVERIFY(messages.texts().isEmpty());
    }

    void countsStoredElsewhereAppearAtTheNextChange()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        QCOMPARE(column(form->DBGrid2, 1), (QStringList{"4", "3", "8", "5"}));

        // Another computer records an interview meanwhile.
        db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=COUNT_SELECTIONS+1 WHERE HASH_KEY=? AND "
                               "QUESTION_ORDER=1 AND POSSIBLE_ANSWER_DESCRIPTION='άσχημα'"),
                {survey.key});
        // The grid still shows the old counts: a change in the database appears only when the
        // answers are read again.
        QCOMPARE(column(form->DBGrid2, 1), (QStringList{"4", "3", "8", "5"}));
        form->NavigatorNext->click();
        form->NavigatorFirst->click();
        // Moving away and back reads question 1 again, so άσχημα goes from 3 to 4.
        QCOMPARE(column(form->DBGrid2, 1), (QStringList{"4", "4", "8", "5"}));
    }

    void theKindChosenLastIsKeptForTheRun()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        form->ComboBox1->setCurrentIndex(1);
        // The horizontal bar is kept for the next opening, but the 3D box comes back cleared.
        ui::closeScreen(form);
        kit::ScreenHost::settle();

        TForm55* again = open();
        QCOMPARE(again->ComboBox1->currentText(), QStringLiteral("Horizontal Bar"));
        QCOMPARE(again->visibleChart(), again->DBChart3);
        QVERIFY(!again->CheckBox1->isChecked());
    }

    void aChartFileThatCannotBeWrittenIsReportedOnce()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // Nothing can be written where a folder of that name stands, even
        // for a user whom file permissions do not stop.
        QVERIFY(QDir(StartDirectory).mkdir(QStringLiteral("CHART.WMF")));
        TForm55* form = open();
        // Together with the write at opening, these make three failed attempts, which must still
        // give one message.
        form->ComboBox1->setCurrentIndex(2);
        form->NavigatorNext->click();

        // The message names the file, followed by a colon and the reason.
        checkChartNotSaved(messages, QStringLiteral("CHART.WMF:"));
        // The chart is on the screen all the same.
        QCOMPARE(form->visibleChart(), form->DBChart5);
        // The chart shows question 2's answers even though none could be written to the file.
        QCOMPARE(labels(form->DBChart5->points()), (QStringList{"Ναι", "Όχι"}));
    }

    // Whatever stands under the name, the chart goes in as a new regular
    // file renamed over the entry: a link is replaced itself, never written
    // through, and a FIFO is never opened.
    void theChartFileReplacesTheEntryNeverWritingThroughIt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("link to a file elsewhere") << "link to file";
        QTest::newRow("dangling link") << "dangling link";
        QTest::newRow("link to a device node") << "link to device";
        QTest::newRow("FIFO") << "fifo";
    }

    void theChartFileReplacesTheEntryNeverWritingThroughIt()
    {
        QFETCH(QString, entry);
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // The link target lives in a separate temporary folder, so a write through the link would
        // land outside StartDirectory and show in the target's content or type.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        const QByteArray kept("a file of someone else's");
        // -1 means there is no FIFO reader to drain or close.
        int reader = -1;
        if (entry == QLatin1String("link to file")) {
            QVERIFY(writeFile(target, kept));
            QVERIFY(QFile::link(target, chartFile()));
        } else if (entry == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(target, chartFile()));
        } else if (entry == QLatin1String("link to device")) {
            // mknod for a character device needs root, so other users skip this row.
            if (::geteuid() != 0)
                QSKIP("making a device node needs root");
            // A node of our own, like /dev/null, so that nothing of the
            // system is at stake.
            QVERIFY(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
            QVERIFY(QFile::link(target, chartFile()));
        } else {
            QVERIFY(::mkfifo(QFile::encodeName(chartFile()).constData(), 0666) == 0);
            // A reader on the other end, so that a wrongly opened FIFO
            // shows as written rather than hanging the test.
            reader = ::open(QFile::encodeName(chartFile()).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        }

        TForm55* form = open();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        // Whatever stood there before, after opening the name holds a plain regular file.
        QCOMPARE(typeOf(chartFile()), mode_t(S_IFREG));
        QVERIFY(chartSvg().contains(QStringLiteral("40 %")));
        if (entry == QLatin1String("link to file"))
            QCOMPARE(contentOf(target), kept);
        else if (entry == QLatin1String("dangling link"))
            QVERIFY(!QFileInfo::exists(target));
        else if (entry == QLatin1String("link to device"))
            QCOMPARE(typeOf(target), mode_t(S_IFCHR));
        if (reader >= 0) {
            char byte;
            // On a non-blocking FIFO with no writer and no data, read returns 0; written data or a
            // writer still holding it would give a byte or -1.
            const ssize_t got = ::read(reader, &byte, 1);
            ::close(reader);
            QCOMPARE(got, ssize_t(0));
        }

        // Closing removes the chart, and only the chart.
        ui::closeScreen(form);
        kit::ScreenHost::settle();
        // 0 means nothing stands under the name any more, not even a link.
        QCOMPARE(typeOf(chartFile()), mode_t(0));
        if (entry == QLatin1String("link to file"))
            QCOMPARE(contentOf(target), kept);
        else if (entry == QLatin1String("link to device"))
            QCOMPARE(typeOf(target), mode_t(S_IFCHR));
        // Only the local database file may remain, or nothing on the server, so no temporary file
        // from the replacement is left behind.
        QCOMPARE(QDir(StartDirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 kit::onServer() ? QStringList() : QStringList{"data.mdb"});
    }

    // A full disk: the old file stays as it was, nothing half-written is
    // left, and the user is told why, once.
    void aFullDiskKeepsTheOldFileAndSaysWhyOnce()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // A small mount of its own so that it can be filled; skipped, with the kit's reason, where
        // it cannot be mounted.
        kit::SmallDisk disk("size=64k,mode=0755");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        // The chart now goes to the small disk.
        StartDirectory = disk.path();
        const QByteArray old("the chart of an earlier visit");
        QVERIFY(writeFile(chartFile(), old));
        // Filled after the old file is written in full, so that file is intact and any new write
        // runs out of space.
        disk.fill();

        TForm55* form = open();
        form->ComboBox1->setCurrentIndex(2);
        form->NavigatorNext->click();
        // qt_error_string gives the system's text for ENOSPC, the code for no space left.
        checkChartNotSaved(messages, qt_error_string(ENOSPC));
        QCOMPARE(contentOf(chartFile()), old);
        QCOMPARE(QDir(StartDirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"CHART.WMF", "filler"}));
        QCOMPARE(form->visibleChart(), form->DBChart5);

        // Room again: the next change writes the chart.
        QVERIFY(QFile::remove(QDir(StartDirectory).filePath(QStringLiteral("filler"))));
        // Back to question 1, whose 40 % must now reach the file, with no new message added.
        form->NavigatorPrior->click();
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(chartSvg().contains(QStringLiteral("40 %")));
    }

    // A folder nothing can be written in: the chart stays on the screen,
    // the user is told once, and whatever stands under the name stays as
    // it was; a FIFO there is never opened.
    void aReadOnlyFolderIsReportedOnceAndTheChartStays_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("an older chart file") << false;
        QTest::newRow("a FIFO") << true;
    }

    void aReadOnlyFolderIsReportedOnceAndTheChartStays()
    {
        QFETCH(bool, fifo);
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QByteArray old("the chart of an earlier visit");
        kit::SmallDisk disk("size=1m,mode=0755");
        QTemporaryDir plain;
        // Without the mount, a plain temporary folder and directory permissions are used instead.
        StartDirectory = disk.mounted() ? disk.path() : plain.path();
        int reader = -1;
        if (fifo) {
            QVERIFY(::mkfifo(QFile::encodeName(chartFile()).constData(), 0666) == 0);
            // A reader on the other end, so that a wrongly opened FIFO
            // shows as written rather than hanging the test.
            reader = ::open(QFile::encodeName(chartFile()).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        } else {
            QVERIFY(writeFile(chartFile(), old));
        }
        // Permissions stop a user who is not root; root needs a read-only
        // file system.
        if (disk.mounted())
            QVERIFY(disk.makeReadOnly());
        else
            QVERIFY(QFile::setPermissions(StartDirectory, QFile::ReadOwner | QFile::ExeOwner));

        TForm55* form = open();
        // With kind 0, checking 3D shows DBChart2, and Next moves to question 2.
        form->CheckBox1->click();
        form->NavigatorNext->click();
        // A read-only mount fails with EROFS; a folder without write permission fails with EACCES.
        checkChartNotSaved(messages, qt_error_string(disk.mounted() ? EROFS : EACCES));
        QCOMPARE(form->visibleChart(), form->DBChart2);
        QCOMPARE(labels(form->DBChart2->points()), (QStringList{"Ναι", "Όχι"}));
        if (fifo) {
            char byte;
            const ssize_t got = ::read(reader, &byte, 1);
            ::close(reader);
            QCOMPARE(got, ssize_t(0));
            QCOMPARE(typeOf(chartFile()), mode_t(S_IFIFO));
        } else {
            QCOMPARE(contentOf(chartFile()), old);
        }
        ui::closeScreen(form);
        kit::ScreenHost::settle();
        if (!disk.mounted())
            QFile::setPermissions(StartDirectory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Counts set by hand past what a 64-bit sum holds still give their
    // true shares.
    void sharesOfCountsNearTheLargestIntegerAreRight()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Μεγάλη"), 2, 0);
        db.addQuestion(key, 1, QStringLiteral("Ερώτηση"));
        db.addAnswer(key, 1, QStringLiteral("Α"), 10);
        db.addAnswer(key, 1, QStringLiteral("Β"), 0);
        db.addAnswer(key, 1, QStringLiteral("Γ"), 0);
        db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=9223372036854775807 WHERE "
                               "POSSIBLE_ANSWER_DESCRIPTION IN ('Β', 'Γ')"));
        CurrentKey = key;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        QCOMPARE(column(form->DBGrid2, 1), (QStringList{"10", "9223372036854775807", "9223372036854775807"}));
        // Each kind is checked both by the layout's percents and by the file written for it.
        for (int kind = 0; kind < 3; ++kind) {
            form->ComboBox1->setCurrentIndex(kind);
            const chart::Layout layout = chart::layOut(form->visibleChart()->points(), chart::Kind(kind), false,
                                                       QRectF(form->visibleChart()->rect()));
            // 10 against a total of about 1.8 × 10^19 rounds to 0 %, and each of the two large
            // counts is half.
            QCOMPARE(layout.percents, (QStringList{"0 %", "50 %", "50 %"}));
            // As another program reads the file: two marks of 50 %.
            QVERIFY(!layout.percentInLegend);
            // With the shares drawn on the chart rather than in the legend, the file must hold
            // exactly two "50 %".
            QCOMPARE(chartSvg().count(QStringLiteral("50 %")), 2);
        }
        QVERIFY(messages.texts().isEmpty());
    }

    void aFailingStatementIsShownWithItsOwnText()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        QVERIFY(QFile::exists(chartFile()));

        // The server keeps the counts from before records from being
        // dropped with it unless told.
        db.exec(kit::onServer() ? QStringLiteral("DROP TABLE POSSIBLE_ANSWERS CASCADE")
                                : QStringLiteral("DROP TABLE POSSIBLE_ANSWERS"));
        form->NavigatorNext->click();
        // The failure is shown once, with the database's own text after the fixed sentence.
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts().at(0).startsWith(QStringLiteral("Παρουσιάστηκε σφάλμα.\r")));
        // The server names tables as it folds them, in small letters.
        QVERIFY2(messages.texts().at(0).contains(QStringLiteral("POSSIBLE_ANSWERS"),
                                                 kit::onServer() ? Qt::CaseInsensitive : Qt::CaseSensitive),
                 qPrintable(messages.texts().at(0)));
        // Nothing of the question before stays on display or in the file.
        QCOMPARE(form->DBGrid2->model()->rowCount(), 0);
        QCOMPARE(form->visibleChart(), nullptr);
        QVERIFY(!QFile::exists(chartFile()));
        QVERIFY(!form->Button2->isEnabled());
        QCOMPARE(host.openScreenNames(), QStringList{"TForm55"});
    }

    void aSurveyWithoutQuestionsShowsNothing()
    {
        kit::TempDatabase db;
        // The survey has no questions at all.
        CurrentKey = db.addSurvey(QStringLiteral("Κενή"), 2, 0);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        // Even a change of kind writes no chart and raises no message when there is no question to
        // show.
        form->ComboBox1->setCurrentIndex(2);
        QCOMPARE(form->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(form->visibleChart(), nullptr);
        QVERIFY(!form->Button2->isEnabled());
        QVERIFY(!QFile::exists(chartFile()));
        QVERIFY(messages.texts().isEmpty());
    }
};

QTEST_MAIN(TestResults)
#include "tst_results.moc"

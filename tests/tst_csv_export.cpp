// CSV exports of a survey from the results screen: the counts and the
// interview records, read back by Python's csv module (not by our own code)
// and compared field by field; a file that cannot be written leaves
// whatever stood under the chosen name as it was.

#include "test_kit.h"

#include "export/csv_export.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"
#include "ui/file_dialog.h"
#include "ui/navigation.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{

using Rows = QList<QStringList>;

// The file as a spreadsheet-minded reader sees it: Python's csv module with
// `;` between fields, strict about quoting.
Rows parsedByPython(const QString& path, QString* failure)
{
    // Runs the reader as an inline script, and its output is JSON that Qt can parse. The field
    // size limit is raised because Python's default limit would reject the answers of several
    // hundred kilobytes used below. strict=True makes malformed quoting raise an error, so a badly
    // quoted file ends with a nonzero exit code rather than being parsed loosely.
    static const char* const kScript =
        "import csv, json, sys\n"
        "csv.field_size_limit(sys.maxsize)\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    rows = list(csv.reader(f, delimiter=';', quotechar='\"', doublequote=True, strict=True))\n"
        "json.dump(rows, sys.stdout)\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript), path});
    // A missing python3, a timeout after 30 seconds, a crash or a Python exception all arrive
    // here. errorString and stderr are put together in failure so the test's message shows which
    // one happened.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *failure = QStringLiteral("python3: ") + python.errorString() + QLatin1Char(' ') +
                   QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    Rows rows;
    // Each CSV record becomes a JSON array of strings. A blank line becomes an empty array, which
    // becomes an empty QStringList, and the expected rows rely on that.
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue& row : array) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array. A comparison against the expected bytes
    // then fails instead of the helper throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // Counts as success only when the file opens, every byte is written and the flush succeeds, so
    // a short write shows up as false.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

// The survey's interviews exported as the program exports them, written
// to name in the database's folder and read back by Python's csv module;
// the reason in failure when any step fails.
Rows interviewsReadBack(kit::TempDatabase& db, const QString& key, const QString& name, QString* failure)
{
    QByteArray bytes;
    // Calls the exporter directly, without the screen, dialog or message box. A database error is
    // turned into failure text instead of being left to escape the test.
    try {
        store::Connection connection;
        store::Query query(connection);
        store::Operation op(connection);
        bytes = exporting::interviewsCsv(op, query, key);
    } catch (const store::DbError& error) {
        *failure = error.text();
        return {};
    }
    const QString path = QDir(db.dir()).filePath(name);
    if (!writeFile(path, bytes)) {
        *failure = QStringLiteral("cannot write ") + path;
        return {};
    }
    return parsedByPython(path, failure);
}

QStringList entriesOf(const QString& dir)
{
    // Hidden and system entries are included, so a leftover temporary file beside the export would
    // show up. Sorting by name keeps the list comparable between calls.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Holds the separator, a comma and a line break, so the header cell of the interview export must
// be quoted.
const QString kQuestion1 = QStringLiteral("Ποιο κόμμα; Μία απάντηση,\nόχι δύο.");
const QString kQuestion2 = QStringLiteral("Έχετε \"δικό σας\" αυτοκίνητο;");
// Answers a spreadsheet would take for formulas, or that break a naive
// writer: a separator, quotes, a line break.
const QString kPlus = QStringLiteral("+30 ευρώ");
const QString kMinus = QStringLiteral("-5 ή λιγότερο");
const QString kEquals = QStringLiteral("=1+1");
const QString kAt = QStringLiteral("@χρήστης");
// A CR LF pair inside one field must survive quoting and come back unchanged.
const QString kLines = QStringLiteral("Γραμμή 1\r\nΓραμμή 2");
const QString kQuotes = QStringLiteral("Λέει \"όχι\"");
const QString kSemicolon = QStringLiteral("Ναι; σίγουρα");

// A finalised survey of two questions: three recorded interviews and three
// counted before records were kept.
struct Survey {
    QString key;
    explicit Survey(kit::TempDatabase& db, bool withInterviews = true)
    {
        // The second argument 2 matches the finalised state set in CurrentState below.
        key = db.addSurvey(QStringLiteral("Δημοσκόπηση"), 2, 0);
        // Question 2 is added before question 1, and the exports still list question 1 first, so
        // the order comes from the number and not from insertion.
        db.addQuestion(key, 2, kQuestion2);
        db.addQuestion(key, 1, kQuestion1);
        // Each count is the recorded interviews plus the unrecorded ones. For example, Όχι has 1
        // recorded interview and 3 unrecorded, giving 4, and kAt has none recorded and 3
        // unrecorded, giving 3. Without interviews every count is 0.
        const int n = withInterviews ? 1 : 0;
        db.addAnswer(key, 1, kSemicolon, n);
        db.addAnswer(key, 1, kQuotes, n);
        db.addAnswer(key, 1, kLines, 0);
        db.addAnswer(key, 1, kAt, 3 * n);
        db.addAnswer(key, 1, kEquals, n);
        db.addAnswer(key, 1, kMinus, 0);
        db.addAnswer(key, 1, kPlus, 0);
        db.addAnswer(key, 2, QStringLiteral("Ναι"), 2 * n);
        db.addAnswer(key, 2, QStringLiteral("Όχι"), 4 * n);
        if (withInterviews) {
            interview(db, "2026-03-01T08:30:00Z", "pc-1", kEquals, "Ναι");
            // This computer name begins with '=', so the interview export must prefix it with an
            // apostrophe like any answer that begins with '='.
            interview(db, "2026-03-01T21:59:59Z", "=cmd|' /C calc'!A0", kSemicolon, "Όχι");
            interview(db, "2026-07-15T12:00:00Z", "pc;2", kQuotes, "Ναι");
            // Rows of this table are counted in the totals but have no interview record, which is
            // why the interview export lists only three rows.
            const QString unrecorded = QStringLiteral("INSERT INTO UNRECORDED_COUNTS VALUES (?, ?, ?, '3')");
            db.exec(unrecorded, {key, "1", kAt});
            db.exec(unrecorded, {key, "2", "Όχι"});
        }
        // These globals make the results screen open on this survey as a finalised one.
        CurrentKey = key;
        CurrentState = QStringLiteral("2");
    }
    void interview(kit::TempDatabase& db, const char* when, const char* computer, const QString& first,
                   const QString& second)
    {
        // RETURNING gives the new interview's ID, and the responses below are tied to that ID.
        const QString id = db.value(QStringLiteral("INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) "
                                                   "VALUES (?, ?, ?, 'username1') RETURNING INTERVIEW_ID"),
                                    {key, QString::fromUtf8(when), QString::fromUtf8(computer)})
                               .toString();
        // The columns are interview ID, survey key, question number and answer text.
        const QString response = QStringLiteral("INSERT INTO RESPONSES VALUES (?, ?, ?, ?)");
        db.exec(response, {id, key, "1", first});
        db.exec(response, {id, key, "2", second});
    }
};

const QStringList kFrequencyHeader{"Αριθμός ερώτησης", "Ερώτηση", "Απάντηση", "Πλήθος", "Ποσοστό (%)"};
// The header cell and the line counting interviews from before detailed records share one text. In
// both exports, question headers are the number and a dot in front of the question text.
const QString kUnrecordedLine =
    QStringLiteral("Συνεντεύξεις που μετρήθηκαν πριν από την αναλυτική καταγραφή (περιλαμβάνονται στα πλήθη)");
const QStringList kInterviewHeader{"Α/Α συνέντευξης", "Ημερομηνία και ώρα", "Υπολογιστής", "1. " + kQuestion1,
                                   "2. " + kQuestion2};

} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT

private:
    TForm55* open()
    {
        // settle lets queued events run, so the screen has filled its lists before the test reads
        // them.
        auto* form = kit::open<TForm55>();
        kit::ScreenHost::settle();
        return form;
    }

    // Exports through the screen's menu entry into `path`.
    void exportTo(TForm55* form, bool interviews, const QString& path)
    {
        // Clearing first drops any requests recorded earlier, so requests() afterwards holds only
        // this export's dialog.
        ui::FileDialog::clearScript();
        ui::FileDialog::setNextFileName(path);
        (interviews ? form->ActionExportInterviews : form->ActionExportFrequencies)->trigger();
        kit::ScreenHost::settle();
    }

private slots:
    void initTestCase()
    {
        // Records are stored in UTC; the file shows Athens time.
        qputenv("TZ", "Europe/Athens");
        ::tzset();
    }
    // Clears any scripted file name the test left unused, so it cannot answer the next test's
    // dialog.
    void cleanup() { ui::FileDialog::clearScript(); }

    void theExportButtonSitsInTheFreeRoomWithTwoEntries()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        auto* button = form->findChild<QPushButton*>(QStringLiteral("ButtonExport"));
        QVERIFY(button);
        // The & marks the mnemonic letter, so the text compared includes it.
        QCOMPARE(button->text(), QStringLiteral("Ε&ξαγωγή"));
        QVERIFY(button->menu());
        QStringList entries;
        for (QAction* action : button->menu()->actions())
            entries.append(action->text());
        QCOMPARE(entries,
                 (QStringList{"Συχνότητες σε CSV…", "Συνεντεύξεις σε CSV…", "Συνεντεύξεις για SPSS (.sav)…"}));
        // The button must overlap neither neighbour and must lie fully inside the form.
        for (QWidget* other : {static_cast<QWidget*>(form->CheckBox1), static_cast<QWidget*>(form->ButtonCrossTab)})
            QVERIFY2(!button->geometry().intersects(other->geometry()), qPrintable(other->objectName()));
        QVERIFY(form->rect().contains(button->geometry()));
    }

    // The SPSS entry writes its file through the same dialog and the same
    // messages; what is in the file is the SPSS export's own business.
    void theSpssEntryWritesItsFileOrSaysWhyNot()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        const QString path = QDir(db.dir()).filePath(QStringLiteral("έρευνα.sav"));
        ui::FileDialog::clearScript();
        ui::FileDialog::setNextFileName(path);
        form->ActionExportSpss->trigger();
        kit::ScreenHost::settle();
        // The success message is the fixed text, a CR, then the full path chosen in the dialog.
        QCOMPARE(messages.texts().value(0), QStringLiteral("Η εξαγωγή ολοκληρώθηκε.\r") + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the first four bytes are compared, which is enough to show the file was written by
        // the export.
        QCOMPARE(file.read(4), QByteArray("$FL2"));

        // The folder in this path does not exist, so creating the file fails.
        const QString nowhere = QDir(db.dir()).filePath(QStringLiteral("χωρίς φάκελο/έρευνα.sav"));
        ui::FileDialog::setNextFileName(nowhere);
        form->ActionExportSpss->trigger();
        kit::ScreenHost::settle();
        // Exactly one new message must appear for the failed write.
        QCOMPARE(messages.texts().size(), 2);
        QVERIFY2(messages.texts().at(1).startsWith(
                     QStringLiteral("Το αρχείο δεν γράφτηκε· ό,τι υπήρχε με αυτό το όνομα έμεινε όπως ήταν.\r")),
                 qPrintable(messages.texts().at(1)));
        QVERIFY(!QFile::exists(nowhere));
    }

    void theCountsReadBackFieldByField()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        const QString path = QDir(db.dir()).filePath(QStringLiteral("counts.csv"));
        exportTo(form, false, path);

        // The dialog is asked once. It opens in StartDirectory and offers a *.csv filter.
        QCOMPARE(ui::FileDialog::requests().size(), 1);
        QCOMPARE(ui::FileDialog::requests().at(0).directory, StartDirectory);
        QVERIFY(ui::FileDialog::requests().at(0).filter.contains(QStringLiteral("*.csv")));
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Information);

        const QByteArray bytes = contentOf(path);
        // The UTF-8 byte order mark comes first. The Python reader opens the file with utf-8-sig,
        // which removes it.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QString failure;
        const Rows rows = parsedByPython(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Answers in the results screen's (Greek alphabetical) order;
        // formulas carry an apostrophe.
        const Rows expected{
            kFrequencyHeader,
            {"1", kQuestion1, "'" + kMinus, "0", "0,0"},
            {"1", kQuestion1, "'" + kAt, "3", "50,0"},
            {"1", kQuestion1, "'" + kPlus, "0", "0,0"},
            {"1", kQuestion1, "'" + kEquals, "1", "16,7"},
            {"1", kQuestion1, kLines, "0", "0,0"},
            {"1", kQuestion1, kQuotes, "1", "16,7"},
            {"1", kQuestion1, kSemicolon, "1", "16,7"},
            {"2", kQuestion2, "Ναι", "2", "33,3"},
            {"2", kQuestion2, "Όχι", "4", "66,7"},
            {},
            {kUnrecordedLine, "3"},
        };
        // Sizes are compared first, so a missing or extra row fails clearly before at() could go
        // out of range.
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows.at(i), expected.at(i));
    }

    void theInterviewsReadBackFieldByField()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        const QString path = QDir(db.dir()).filePath(QStringLiteral("interviews.csv"));
        exportTo(form, true, path);
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Information);

        // The BOM is checked on the raw bytes, because the Python reader strips it before the rows
        // are compared.
        QVERIFY(contentOf(path).startsWith("\xEF\xBB\xBF"));
        QString failure;
        const Rows rows = parsedByPython(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The three recorded interviews only, in local time.
        const Rows expected{
            kInterviewHeader,
            {"1", "2026-03-01 10:30:00", "pc-1", "'" + kEquals, "Ναι"},
            {"2", "2026-03-01 23:59:59", "'=cmd|' /C calc'!A0", kSemicolon, "Όχι"},
            {"3", "2026-07-15 15:00:00", "pc;2", kQuotes, "Ναι"},
        };
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows.at(i), expected.at(i));
    }

    // No interview at all: the files still hold their headers (and the
    // counts their answers at zero).
    void aSurveyWithoutInterviewsGivesTheHeaders()
    {
        kit::TempDatabase db;
        Survey survey(db, false);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        const QString counts = QDir(db.dir()).filePath(QStringLiteral("counts.csv"));
        const QString interviews = QDir(db.dir()).filePath(QStringLiteral("interviews.csv"));
        exportTo(form, false, counts);
        exportTo(form, true, interviews);

        QString failure;
        const Rows countRows = parsedByPython(counts, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The 12 rows are 1 header, 9 answers, 1 empty row and the unrecorded line.
        QCOMPARE(countRows.size(), 12);
        QCOMPARE(countRows.first(), kFrequencyHeader);
        for (int i = 1; i <= 9; ++i) {
            QCOMPARE(countRows.at(i).size(), 5);
            QCOMPARE(countRows.at(i).at(3), QStringLiteral("0"));
            QCOMPARE(countRows.at(i).at(4), QStringLiteral("0,0"));
        }
        QCOMPARE(countRows.last(), (QStringList{kUnrecordedLine, "0"}));

        const Rows interviewRows = parsedByPython(interviews, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The interview file has only the header row.
        QCOMPARE(interviewRows, (Rows{kInterviewHeader}));
    }

    // Answers that together pass the largest value one statement may return
    // (1 MiB) still come out whole, each in its column.
    void interviewsOfVeryLongAnswersComeOutWhole()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Μακριές"), 2, 0);
        // Two answers of 600 KiB each add up to more than 1 MiB together.
        const QString first = QString(600 * 1024, QLatin1Char('x'));
        // The leading '=' brings the apostrophe, and the many semicolons force quoting.
        const QString second = QStringLiteral("=") + QString(600 * 1024, QLatin1Char(';'));
        db.addQuestion(key, 1, QStringLiteral("Πρώτη"));
        db.addQuestion(key, 2, QStringLiteral("Δεύτερη"));
        // The server's unique index of the proposed answers takes no text
        // of that size (the questionnaire takes 150 characters at most);
        // the export reads only the records, which hold them on both.
        if (!kit::onServer()) {
            db.addAnswer(key, 1, first, 1);
            db.addAnswer(key, 2, second, 2);
        }
        db.addAnswer(key, 1, QStringLiteral("Σύντομη"), 1);
        // A STORED_AT value that is not a date is passed through unchanged, as the expected rows
        // show.
        const QString add = QStringLiteral("INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES "
                                           "(?, 'not a date', 'pc', 'username1')");
        db.exec(add, {key});
        db.exec(add, {key});
        const QString response = QStringLiteral("INSERT INTO RESPONSES VALUES (?, ?, ?, ?)");
        // The responses use interview IDs 1 and 2, which are the IDs the expected rows show.
        db.exec(response, {"1", key, "1", first});
        db.exec(response, {"1", key, "2", second});
        db.exec(response, {"2", key, "1", QStringLiteral("Σύντομη")});
        db.exec(response, {"2", key, "2", second});

        QString failure;
        // Goes through the exporter directly, so the screen and its dialogs play no part.
        const Rows rows = interviewsReadBack(db, key, QStringLiteral("long.csv"), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const Rows expected{
            {"Α/Α συνέντευξης", "Ημερομηνία και ώρα", "Υπολογιστής", "1. Πρώτη", "2. Δεύτερη"},
            {"1", "not a date", "pc", first, "'" + second},
            {"2", "not a date", "pc", QStringLiteral("Σύντομη"), "'" + second},
        };
        QCOMPARE(rows, expected);
    }

    // Each interview's responses come out of the engine as one JSON object,
    // which each engine writes in its own way (spacing, escapes): whatever
    // characters an answer holds, it comes back as stored.
    void answersThatJsonEscapesComeBackAsStored()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Χαρακτήρες"), 2, 0);
        db.addQuestion(key, 1, QStringLiteral("Πρώτη"));
        // Question numbers 1 and 10 are used, so a key "1" must not be confused with "10" in the
        // per-interview JSON object.
        db.addQuestion(key, 10, QStringLiteral("Δέκατη"));
        const QStringList answers{QStringLiteral("C:\\φάκελος\\ \\u00e9"),
                                  QStringLiteral("στήλη\tστήλη \x01 τέλος"),
                                  QStringLiteral("\"}, \"10\": \"ψέμα"),
                                  QStringLiteral("χαμόγελο \U0001F600 / </script>"),
                                  QStringLiteral("  κενά γύρω  ")};
        for (const QString& answer : answers) {
            db.addAnswer(key, 1, answer, 1);
            db.addAnswer(key, 10, answer, 1);
        }
        Rows expected{{"Α/Α συνέντευξης", "Ημερομηνία και ώρα", "Υπολογιστής", "1. Πρώτη", "10. Δέκατη"}};
        for (int i = 0; i < answers.size(); ++i) {
            const QString id =
                db.value(QStringLiteral("INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES "
                                        "(?, 'not a date', 'pc', 'username1') RETURNING INTERVIEW_ID"),
                         {key})
                    .toString();
            const QString response = QStringLiteral("INSERT INTO RESPONSES VALUES (?, ?, ?, ?)");
            db.exec(response, {id, key, "1", answers.at(i)});
            // Question 10 takes the answers in reverse order, so each row pairs two different
            // texts and a mixed-up column would be noticed.
            db.exec(response, {id, key, "10", answers.at(answers.size() - 1 - i)});
            // The expected ID is the one the insert returned, not a position in the list.
            expected.append({id, "not a date", "pc", answers.at(i), answers.at(answers.size() - 1 - i)});
        }

        QString failure;
        const Rows rows = interviewsReadBack(db, key, QStringLiteral("characters.csv"), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(rows, expected);
    }

    void aCancelledDialogWritesNothing()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        // A snapshot of the folder, compared after the cancel to prove no file or temporary file
        // was created.
        const QStringList before = entriesOf(db.dir());
        ui::FileDialog::setNextCancel();
        form->ActionExportInterviews->trigger();
        kit::ScreenHost::settle();
        QCOMPARE(entriesOf(db.dir()), before);
        QVERIFY(messages.texts().isEmpty());
    }

    // A file that cannot be read: the user is told, and no file is made.
    void aDatabaseFailureWritesNoFile()
    {
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        TForm55* form = open();
        // Dropping the table makes the interview export's query fail, so the error comes from the
        // database and not from the file.
        db.exec(QStringLiteral("DROP TABLE RESPONSES"));
        const QString path = QDir(db.dir()).filePath(QStringLiteral("interviews.csv"));
        exportTo(form, true, path);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Παρουσιάστηκε σφάλμα.")});
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        // The chosen path must not exist afterwards, even as an empty file.
        QVERIFY(!QFile::exists(path));
    }

    // A full disk or a folder that may not be written: the user is told why
    // in Greek, the older file under the name stays as it was, and nothing
    // half-written is left beside it.
    void aFileThatCannotBeWrittenLeavesTheOldOne_data()
    {
        // Each of the two failure kinds is run for both exports.
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("interviews");
        QTest::newRow("full disk, counts") << true << false;
        QTest::newRow("full disk, interviews") << true << true;
        QTest::newRow("read-only folder, counts") << false << false;
        QTest::newRow("read-only folder, interviews") << false << true;
    }

    void aFileThatCannotBeWrittenLeavesTheOldOne()
    {
        QFETCH(bool, full);
        QFETCH(bool, interviews);
        kit::TempDatabase db;
        Survey survey(db);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        kit::SmallDisk disk;
        QTemporaryDir plain;
        // A full disk needs the small mounted filesystem. A read-only folder can use a plain
        // temporary folder instead.
        if (full && !disk.mounted())
            QSKIP(qPrintable(disk.why()));
        // When the small disk is mounted, it is also used for the read-only case, which is then a
        // read-only mount rather than a permission denial.
        const QString dir = disk.mounted() ? disk.path() : plain.path();
        const QString path = QDir(dir).filePath(QStringLiteral("export.csv"));
        const QByteArray old("an export of last week");
        // The old content is written before the disk is filled or locked, so there is a file under
        // that name that the export must leave intact.
        QVERIFY(writeFile(path, old));
        QStringList left{"export.csv"};
        int reason = 0;
        if (full) {
            disk.fill();
            // fill() leaves its own file on the disk, so that file is expected to remain too.
            left.append(QStringLiteral("filler"));
            // The matching system error text must appear in the message. qt_error_string turns
            // this errno value into that text.
            reason = ENOSPC;
        } else if (disk.mounted()) {
            QVERIFY(disk.makeReadOnly());
            reason = EROFS;
        } else {
            // Owner read and execute without write: files can still be listed and read, but no new
            // file can be created in the folder.
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
            reason = EACCES;
        }

        TForm55* form = open();
        exportTo(form, interviews, path);
        if (!full && !disk.mounted())
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        const QString text = messages.texts().at(0);
        QVERIFY2(text.startsWith(QStringLiteral("Το αρχείο δεν γράφτηκε")), qPrintable(text));
        // Beyond the fixed Greek opening, the message must hold the system's reason for the
        // failure.
        QVERIFY2(text.contains(qt_error_string(reason)), qPrintable(text));
        QCOMPARE(contentOf(path), old);
        // Only the old file, plus the filler when the disk is full, may remain, so no partly
        // written temporary file was left.
        QCOMPARE(entriesOf(dir), left);
    }
};

QTEST_MAIN(TestCsvExport)
#include "tst_csv_export.moc"

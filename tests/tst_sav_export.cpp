// The SPSS export read back by PSPP, as a statistician would open it: the
// dictionary (names, Greek variable and value labels, long answers cut on a
// whole character, the date format), one case per recorded interview of
// this survey only, the weighted cases that stand for interviews counted
// before records were kept (their frequencies give the counts of the
// file), a survey without interviews; and failures to write (full disk,
// read-only folder, missing folder) that leave nothing of theirs under the
// chosen name.

#include "test_kit.h"

#include "export/sav_export.h"
#include "store/globals.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace
{

// 150 characters, the longest answer the questionnaire takes: its label
// keeps the first 60 (119 bytes of UTF-8; byte 120 is half a letter).
const QString kLongAnswer = QStringLiteral("A") + QString(148, QChar(0x03C9)) + QStringLiteral("Ω");

// A finalised survey of three questions, numbered 1, 2 and 10 (the names
// follow the numbers), with answers entered in an order that is not the
// alphabetical one, and a second survey whose records must stay out.
struct Survey {
    // The database the survey's rows are written to; it is held by reference, so the TempDatabase
    // must outlive the Survey.
    kit::TempDatabase& db;
    // The key addSurvey returned for this survey. add() takes a survey key of its own, so the same
    // helper also makes records for another survey.
    QString key;

    explicit Survey(kit::TempDatabase& database) : db(database)
    {
        // The title and labels hold Greek letters, guillemets and markup, so every text the export
        // writes lies beyond ASCII and must survive as UTF-8.
        key = db.addSurvey(QStringLiteral("Δημοσκόπηση «Ιούνιος»"), 2, 0);
        db.addQuestion(key, 1, QStringLiteral("Φύλο;"));
        // The markup stays in the label text; the dictionary check expects it back character for
        // character.
        db.addQuestion(key, 2, QStringLiteral("Τι θα ψηφίσετε; <b>όχι HTML</b>"));
        db.addQuestion(key, 10, QStringLiteral("Ηλικία"));
        // Answers are entered per question in this order, and the value labels checked later
        // number them 1, 2, ... in the same order: here the first answer entered gets 1 and the
        // second 2.
        db.addAnswer(key, 1, QStringLiteral("Γυναίκα"));
        db.addAnswer(key, 1, QStringLiteral("Άνδρας"));
        // For question 2 the answer entered first gets code 1 and the one entered last gets code
        // 3, although alphabetically they fall the other way; this shows that codes follow entry
        // order.
        db.addAnswer(key, 2, QStringLiteral("Ω κόμμα"));
        // The 150-character answer sits in the middle as code 2, so cutting its label must not
        // shift the code after it.
        db.addAnswer(key, 2, kLongAnswer);
        db.addAnswer(key, 2, QStringLiteral("Α κόμμα"));
        db.addAnswer(key, 10, QStringLiteral("18-34"));
        db.addAnswer(key, 10, QStringLiteral("35+"));
    }

    // One interview record; returns its id.
    QString add(const QString& survey, const QString& storedAt, const QStringList& answers,
                const QList<int>& questions = {1, 2, 10})
    {
        // The interview row gets fixed COMPUTER and USERNAME values; only the survey key and the
        // stored time vary between calls.
        db.exec(QStringLiteral("INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES (?, ?, 'pc', "
                               "'username1')"),
                {survey, storedAt});
        // The new id is read back as the largest INTERVIEW_ID, so it is this insert's id only
        // while each new interview gets a larger id than any before it.
        const QString id = db.value(QStringLiteral("SELECT MAX(INTERVIEW_ID) FROM INTERVIEWS")).toString();
        // Answer q goes to question number questions[q], so questions needs at least as many
        // entries as answers; the other survey's record passes one answer with the list {1}.
        for (int q = 0; q < answers.size(); ++q)
            db.exec(QStringLiteral("INSERT INTO RESPONSES VALUES (?, ?, ?, ?)"),
                    {id, survey, QString::number(questions.at(q)), answers.at(q)});
        // The id is returned as text so it can be compared with the ID cell of PSPP's data
        // listing.
        return id;
    }
};

bool exportTo(const QString& key, const QString& fileName, QString* error)
{
    // Each export gets its own connection, query and operation on the global connection string.
    // writeSav's result and error text come back unchanged, and anything it throws reaches the
    // caller, which goneSurvey relies on.
    store::Connection connection;
    store::Query query(connection);
    store::Operation op(connection, ConnectionString);
    return exporting::writeSav(op, query, key, fileName, error);
}

// PSPP's CSV output, table by table ("Variables", "Value Labels", "Data
// List", ...), each a list of rows.
using Tables = QMap<QString, QList<QStringList>>;

QList<QStringList> parseCsv(const QString& text)
{
    // Reads CSV as PSPP writes it. A quote opens a quoted stretch in which commas and line breaks
    // belong to the cell, and a doubled quote inside it stands for one quote. Tracing a,"b,""c"""
    // followed by a line break gives one row of two cells: a and b,"c".
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The look-ahead is bounded by the text's size, so a quote that is the very last
            // character just closes the quoted stretch.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            // Outside quotes a quote is not kept; it only switches to the quoted state, wherever
            // it appears in the cell.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // Keeps a last row that has no line break after it. When the text ends with a line break
    // nothing is added here, and an empty text gives no rows at all.
    if (!cell.isEmpty() || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

// Runs PSPP's syntax on the file; the tables it printed, or an entry
// "failure" with its messages.
Tables pspp(const QString& sav, const QString& commands)
{
    // The syntax and the CSV output live in a temporary folder that is removed when this function
    // returns, after the output has been read.
    QTemporaryDir dir;
    const QString syntax = dir.filePath(QStringLiteral("run.sps"));
    const QString output = dir.filePath(QStringLiteral("out.csv"));
    QFile file(syntax);
    if (!file.open(QIODevice::WriteOnly))
        return {{QStringLiteral("failure"), {{QStringLiteral("cannot write syntax")}}}};
    // Every script sets UTF-8 and opens the exported file first, so the commands passed in always
    // work on that file.
    file.write(QStringLiteral("SET LOCALE='UTF-8'.\nGET FILE='%1'.\n%2\n").arg(sav, commands).toUtf8());
    file.close();
    QProcess process;
    // PSPP writes its tables as CSV to out.csv instead of printing them.
    process.start(QStringLiteral("pspp"),
                  {QStringLiteral("-O"), QStringLiteral("format=csv"), QStringLiteral("-o"), output, syntax});
    // A run that does not end within 60 seconds, or ends with a non-zero code, becomes a failure
    // entry holding PSPP's own output and errors, which the tests print through QVERIFY2.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {{QStringLiteral("failure"),
                 {{QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())}}}};
    QFile csv(output);
    if (!csv.open(QIODevice::ReadOnly))
        return {{QStringLiteral("failure"), {{QStringLiteral("no output")}}}};
    Tables tables;
    QString current;
    // Rows are grouped under the last "Table: " title seen. The name is what follows the
    // 7-character prefix, so "Table: Data List" files its rows under "Data List".
    for (const QStringList& row : parseCsv(QString::fromUtf8(csv.readAll()))) {
        if (row.size() == 1 && row.first().startsWith(QLatin1String("Table: "))) {
            current = row.first().mid(7);
            // Creating the entry here makes a table with a title but no rows still count as
            // present.
            tables[current];
        } else if (!current.isEmpty() && !(row.size() == 1 && row.first().isEmpty())) {
            tables[current] << row;
        }
    }
    return tables;
}

// name -> (label, print format), from DISPLAY DICTIONARY.
QMap<QString, QStringList> variables(const Tables& tables)
{
    // Row 0 is the header. For each later row, column 0 gives the name, column 2 the label and
    // column 7 the print format; value() gives an empty string for an absent column.
    QMap<QString, QStringList> found;
    const QList<QStringList> rows = tables.value(QStringLiteral("Variables"));
    for (int r = 1; r < rows.size(); ++r)
        found.insert(rows.at(r).value(0), {rows.at(r).value(2), rows.at(r).value(7)});
    return found;
}

// variable label -> its value labels as "code=text", from DISPLAY DICTIONARY.
QMap<QString, QStringList> valueLabels(const Tables& tables)
{
    // Column 0 holds the variable's label only on the first of its rows; the rows after it leave
    // it empty and keep the last label seen. Columns 1 and 2 give the code and its text, joined as
    // "1=text".
    QMap<QString, QStringList> found;
    QString variable;
    const QList<QStringList> rows = tables.value(QStringLiteral("Value Labels"));
    for (int r = 1; r < rows.size(); ++r) {
        if (!rows.at(r).value(0).isEmpty())
            variable = rows.at(r).value(0);
        found[variable] << rows.at(r).value(1) + QLatin1Char('=') + rows.at(r).value(2);
    }
    return found;
}

} // namespace

// Each export test builds its own temporary database and survey, so no test depends on another's
// rows.
class TestSavExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips every test of the class, the utf8Prefix rows included.
        if (QStandardPaths::findExecutable(QStringLiteral("pspp")).isEmpty())
            QSKIP("PSPP (Debian package pspp) reads the files back; scripts/install-deps.sh installs it");
    }

    void utf8Prefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("kept");
        // Each Greek letter takes two bytes in UTF-8, so three letters fit exactly in 6 bytes; a
        // limit of 5 ends inside the third letter and keeps two.
        QTest::newRow("fits") << QStringLiteral("Ναι") << 6 << QStringLiteral("Ναι");
        QTest::newRow("cut inside a Greek letter") << QStringLiteral("Ναι") << 5 << QStringLiteral("Να");
        // The Latin letter takes one byte and the Greek one two, so a limit of 2 leaves the Greek
        // letter half in, and it is dropped.
        QTest::newRow("cut after a Latin letter") << QStringLiteral("aΝ") << 2 << QStringLiteral("a");
        // The emoji takes four bytes after the single byte of x, so a limit of 4 keeps only x.
        QTest::newRow("cut inside a character of four bytes")
            << QStringLiteral("x\U0001F600") << 4 << QStringLiteral("x");
        QTest::newRow("longest answer") << kLongAnswer << exporting::kValueLabelBytes << kLongAnswer.left(60);
    }
    void utf8Prefix()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(QString, kept);
        const QByteArray prefix = exporting::utf8Prefix(text, bytes);
        // The prefix may be shorter than the limit but never longer, and decoding it must give the
        // expected whole characters.
        QVERIFY(prefix.size() <= bytes);
        QCOMPARE(QString::fromUtf8(prefix), kept);
    }

    // The dictionary and every case, against the file's records.
    void recordedInterviewsReadBackByPspp()
    {
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        Survey survey(db);
        const QString first = survey.add(survey.key, QStringLiteral("2026-03-04T05:06:07Z"),
                                         {QStringLiteral("Άνδρας"), kLongAnswer, QStringLiteral("35+")});
        // A second survey, with an interview stored between the two of this one; that record must
        // not appear among this survey's cases.
        const QString other = db.addSurvey(QStringLiteral("Άλλη"), 2, 0);
        db.addQuestion(other, 1, QStringLiteral("Φύλο;"));
        db.addAnswer(other, 1, QStringLiteral("Άνδρας"));
        survey.add(other, QStringLiteral("2026-03-04T06:00:00Z"), {QStringLiteral("Άνδρας")}, {1});
        // Stored by an earlier build without the zone.
        const QString second =
            survey.add(survey.key, QStringLiteral("2026-12-31 23:59:58"),
                       {QStringLiteral("Γυναίκα"), QStringLiteral("Α κόμμα"), QStringLiteral("18-34")});

        // The file name is not ASCII, so the path must reach writeSav and PSPP's GET FILE intact.
        const QString sav = QDir(db.dir()).filePath(QStringLiteral("έρευνα.sav"));
        QString error;
        QVERIFY2(exportTo(survey.key, sav, &error), qPrintable(error));
        // A successful export leaves the error text empty.
        QVERIFY(error.isEmpty());

        // DISPLAY DOCUMENTS is run so the last check can see that no weighting note was written.
        const Tables tables = pspp(sav, QStringLiteral("DISPLAY DICTIONARY.\nDISPLAY DOCUMENTS.\nLIST."));
        QVERIFY2(!tables.contains(QStringLiteral("failure")),
                 qPrintable(tables.value(QStringLiteral("failure")).value(0).value(0)));
        const QMap<QString, QStringList> vars = variables(tables);
        // QMap returns the names sorted as strings, so Q10 comes before Q2 here, unlike the file's
        // own order in the data listing.
        QCOMPARE(vars.keys(), (QStringList{"ID", "Q1", "Q10", "Q2", "STORED_AT"}));
        QCOMPARE(vars.value("Q1").value(0), QStringLiteral("Φύλο;"));
        QCOMPARE(vars.value("Q2").value(0), QStringLiteral("Τι θα ψηφίσετε; <b>όχι HTML</b>"));
        QCOMPARE(vars.value("Q10").value(0), QStringLiteral("Ηλικία"));
        // Column 7 of the Variables table, the print format, is checked for the time variable
        // only.
        QCOMPARE(vars.value("STORED_AT").value(1), QStringLiteral("DATETIME20.0"));

        const QMap<QString, QStringList> labels = valueLabels(tables);
        // Codes follow entry order: the first answer entered gets 1, whatever its place in the
        // alphabet.
        QCOMPARE(labels.value(QStringLiteral("Φύλο;")), (QStringList{"1=Γυναίκα", "2=Άνδρας"}));
        QCOMPARE(labels.value(QStringLiteral("Τι θα ψηφίσετε; <b>όχι HTML</b>")),
                 (QStringList{"1=Ω κόμμα", "2=" + kLongAnswer.left(60), "3=Α κόμμα"}));
        QCOMPARE(labels.value(QStringLiteral("Ηλικία")), (QStringList{"1=18-34", "2=35+"}));

        // Cases in the order of the variables: ID, STORED_AT, Q1, Q2, Q10.
        const QList<QStringList> data = tables.value(QStringLiteral("Data List"));
        QCOMPARE(data.value(0), (QStringList{"ID", "STORED_AT", "Q1", "Q2", "Q10"}));
        // The header plus two cases; the other survey's interview is not among them.
        QCOMPARE(data.size(), 3);
        // The first interview gave the second answer of each question, so all three codes are 2;
        // the second gave codes 1, 3 and 1. The times stored with and without a zone both print at
        // the clock time they were stored with.
        QCOMPARE(data.at(1), (QStringList{first, "04-MAR-2026 05:06:07", "2", "2", "2"}));
        QCOMPARE(data.at(2), (QStringList{second, "31-DEC-2026 23:59:58", "1", "3", "1"}));
        // With no unrecorded counts, the documents must not mention WEIGHT.
        QVERIFY(!tables.value(QStringLiteral("Documents")).value(0).value(0).contains(QLatin1String("WEIGHT")));
    }

    // Interviews counted before records were kept: each answer one case,
    // weighing its count, so that PSPP's frequencies (which apply the
    // file's weight by themselves) are the counts of the file.
    void unrecordedInterviewsWeighted()
    {
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        Survey survey(db);
        survey.add(survey.key, QStringLiteral("2026-03-04T05:06:07Z"),
                   {QStringLiteral("Άνδρας"), QStringLiteral("Α κόμμα"), QStringLiteral("35+")});
        // Each row of UNRECORDED_COUNTS holds the survey key, the question number as text, the
        // answer text and how many interviews gave that answer.
        const QString unrecorded = QStringLiteral("INSERT INTO UNRECORDED_COUNTS VALUES (?, ?, ?, ?)");
        db.exec(unrecorded, {survey.key, "1", QStringLiteral("Γυναίκα"), "7"});
        db.exec(unrecorded, {survey.key, "1", QStringLiteral("Άνδρας"), "5"});
        db.exec(unrecorded, {survey.key, "2", kLongAnswer, "12"});
        // A count of 0 gives no case, so this answer is absent from the listing and from the
        // frequencies.
        db.exec(unrecorded, {survey.key, "10", QStringLiteral("18-34"), "0"});
        db.exec(unrecorded, {survey.key, "10", QStringLiteral("35+"), "12"});

        const QString sav = QDir(db.dir()).filePath(QStringLiteral("weighted.sav"));
        QString error;
        QVERIFY2(exportTo(survey.key, sav, &error), qPrintable(error));
        const Tables tables = pspp(sav, QStringLiteral("DISPLAY DOCUMENTS.\nLIST.\nFREQUENCIES /VARIABLES=Q1 Q2 Q10."));
        QVERIFY2(!tables.contains(QStringLiteral("failure")),
                 qPrintable(tables.value(QStringLiteral("failure")).value(0).value(0)));

        // The weight becomes a sixth variable after the questions.
        QCOMPARE(tables.value(QStringLiteral("Data List")).value(0),
                 (QStringList{"ID", "STORED_AT", "Q1", "Q2", "Q10", "WEIGHT"}));
        // The interview, and one case per answer counted (the answer at 0
        // makes none).
        QCOMPARE(tables.value(QStringLiteral("Data List")).size(), 1 + 1 + 4);
        // simplified() joins the document's lines with single spaces, so the words are found
        // wherever PSPP breaks the lines.
        const QString documents = tables.value(QStringLiteral("Documents")).value(0).value(0).simplified();
        // The note must name the WEIGHT variable and also hold the Greek word checked here.
        QVERIFY2(documents.contains(QLatin1String("WEIGHT")) && documents.contains(QStringLiteral("στάθμιση")),
                 qPrintable(documents));

        // Each frequency table is titled by the variable's label. Column 0 names a section only on
        // its first row, so the section is carried down; within Valid, column 1 is the answer and
        // column 2 its weighted frequency.
        auto frequencies = [&](const QString& title) {
            QStringList found;
            QString section;
            for (const QStringList& row : tables.value(title)) {
                if (!row.value(0).isEmpty())
                    section = row.value(0);
                if (section == QLatin1String("Valid"))
                    found << row.value(1) + QLatin1Char('=') + row.value(2);
            }
            return found;
        };
        // The interview's answer plus the counts from before records.
        QCOMPARE(frequencies(QStringLiteral("Φύλο;")), (QStringList{"Γυναίκα=7", "Άνδρας=6"}));
        // For the first question, the second answer gets its 5 counted plus the interview, 6, and
        // the first gets its 7 counted. Here the long answer's 12 come from the counts alone, the
        // other answer's 1 from the interview, and the answer no case has does not appear.
        QCOMPARE(frequencies(QStringLiteral("Τι θα ψηφίσετε; <b>όχι HTML</b>")),
                 (QStringList{kLongAnswer.left(60) + "=12", "Α κόμμα=1"}));
        // 12 counted plus the interview's answer make 13; the answer counted at 0 has no case and
        // is left out.
        QCOMPARE(frequencies(QStringLiteral("Ηλικία")), (QStringList{"35+=13"}));
    }

    // No interviews: the whole dictionary, no case.
    void surveyWithoutInterviews()
    {
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        Survey survey(db);
        const QString sav = QDir(db.dir()).filePath(QStringLiteral("empty.sav"));
        QString error;
        QVERIFY2(exportTo(survey.key, sav, &error), qPrintable(error));
        // The dictionary is written whole even with no case, value labels included.
        const Tables tables = pspp(sav, QStringLiteral("DISPLAY DICTIONARY.\nLIST."));
        QVERIFY2(!tables.contains(QStringLiteral("failure")),
                 qPrintable(tables.value(QStringLiteral("failure")).value(0).value(0)));
        QCOMPARE(variables(tables).keys(), (QStringList{"ID", "Q1", "Q10", "Q2", "STORED_AT"}));
        QCOMPARE(valueLabels(tables).value(QStringLiteral("Φύλο;")), (QStringList{"1=Γυναίκα", "2=Άνδρας"}));
        // An empty listing may come out as no Data List table or as its header alone, so at most
        // one row is allowed.
        QVERIFY(tables.value(QStringLiteral("Data List")).size() <= 1);
    }

    // A survey deleted on another computer meanwhile: a database failure,
    // and no file.
    void goneSurvey()
    {
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        const QString sav = QDir(db.dir()).filePath(QStringLiteral("gone.sav"));
        QString error;
        try {
            // exportTo must throw; the QFAIL after it runs only if the export returns.
            exportTo(QStringLiteral("no such survey"), sav, &error);
            QFAIL("a survey that is gone was exported");
        } catch (const store::DbError& failure) {
            // Gone is the kind expected for a key that no survey has.
            QCOMPARE(failure.kind(), store::DbError::Gone);
        }
        // The throw comes before any file is made under the name.
        QVERIFY(!QFile::exists(sav));
    }

    void failureLeavesNothing_data()
    {
        // Each row gives where the file goes, whether an older file sits under the name, and the
        // errno whose system message the error must contain.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<int>("code");
        QTest::newRow("full disk, new file") << "full" << false << ENOSPC;
        QTest::newRow("full disk, over an older file") << "full" << true << ENOSPC;
        // An older file cannot be placed in a folder that does not exist, so the missing-folder
        // row writes a new file only.
        QTest::newRow("read-only folder, over an older file") << "read-only" << true << EROFS;
        QTest::newRow("missing folder") << "missing" << false << ENOENT;
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, where);
        QFETCH(bool, replacing);
        QFETCH(int, code);
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        Survey survey(db);
        survey.add(survey.key, QStringLiteral("2026-03-04T05:06:07Z"),
                   {QStringLiteral("Άνδρας"), kLongAnswer, QStringLiteral("35+")});

        // The small disk is needed only for the full and read-only rows; the missing folder lies
        // under the database's own folder and is never created.
        kit::SmallDisk disk;
        QString folder;
        if (where == QLatin1String("missing")) {
            folder = QDir(db.dir()).filePath(QStringLiteral("no folder"));
        } else {
            // Without a mounted small disk, those rows are skipped with the reason it gives.
            if (!disk.mounted())
                QSKIP(qPrintable(disk.why()));
            folder = disk.path();
        }
        const QString sav = QDir(folder).filePath(QStringLiteral("survey.sav"));
        const QByteArray older("an older export");
        // The older file is written before the disk is filled or made read-only, so it exists with
        // known content when the export runs.
        if (replacing) {
            QFile file(sav);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(older), older.size());
        }
        if (where == QLatin1String("full"))
            disk.fill();
        if (where == QLatin1String("read-only"))
            QVERIFY(disk.makeReadOnly());
        // The listing, hidden entries included, is taken after all setup. Anything the failed
        // export leaves in the folder, such as a hidden temporary file, then shows as a difference
        // at the end.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QString error;
        // The export must report the failure by returning false.
        QVERIFY(!exportTo(survey.key, sav, &error));
        // The error must hold the system's message for the expected errno and the full target
        // path.
        QVERIFY2(error.contains(qt_error_string(code)), qPrintable(error));
        QVERIFY2(error.contains(sav), qPrintable(error));
        if (replacing) {
            QFile file(sav);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The older file must be unchanged byte for byte.
            QCOMPARE(file.readAll(), older);
        } else {
            // Without an older file, nothing may exist under the name.
            QVERIFY(!QFile::exists(sav));
        }
        // No temporary file left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // A link planted under the chosen name is replaced by the file, and
    // what it pointed at stays as it was.
    void linkUnderTheNameIsReplaced()
    {
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        Survey survey(db);
        // A file outside the export's name, whose content must stay as written.
        const QString target = QDir(db.dir()).filePath(QStringLiteral("elsewhere"));
        QFile elsewhere(target);
        QVERIFY(elsewhere.open(QIODevice::WriteOnly));
        elsewhere.write("untouched");
        elsewhere.close();
        const QString sav = QDir(db.dir()).filePath(QStringLiteral("link.sav"));
        // Before the export, the chosen name is a symbolic link to that file.
        QVERIFY(QFile::link(target, sav));
        QString error;
        QVERIFY2(exportTo(survey.key, sav, &error), qPrintable(error));
        // After the export, the name holds a regular file, not the link.
        QVERIFY(!QFileInfo(sav).isSymLink());
        // Reopening the target shows it still holds its original bytes, so nothing was written
        // through the link.
        QVERIFY(elsewhere.open(QIODevice::ReadOnly));
        QCOMPARE(elsewhere.readAll(), QByteArray("untouched"));
        // PSPP can open what now sits under the name, and the first question's label reads back
        // right.
        const Tables tables = pspp(sav, QStringLiteral("DISPLAY DICTIONARY."));
        QCOMPARE(variables(tables).value("Q1").value(0), QStringLiteral("Φύλο;"));
    }
};

QTEST_MAIN(TestSavExport)
#include "tst_sav_export.moc"

// Interview records beside the counts: a file of the first version brought
// up to date whole and once, with its counts intact and remembered as
// counted before records; the records written with every interview; the
// check that counts and records agree.

#include "test_kit.h"

#include "interviews/interview_store.h"
#include "store/globals.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace
{

// Runs statements on the file with a plain connection, as another tool.
void plain(const QString& path, const char* statements)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statements, nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

// A finalised survey of two questions and three interviews counted.
constexpr char kOldSurvey[] = "INSERT INTO SURVEYS VALUES ('Παλιά', 'Α', '', '', '', '', 'old', 'username1', "
                              "'password1', 2, 0);"
                              "INSERT INTO QUESTIONS VALUES ('old', 1, 'Πρώτη'), ('old', 2, 'Δεύτερη');"
                              "INSERT INTO POSSIBLE_ANSWERS VALUES ('old', 1, 'Ναι', 2), ('old', 1, 'Όχι', 1), "
                              "('old', 2, 'α', 0), ('old', 2, 'β', 3);";

// The file as the first version of the program left it: its tables only,
// user_version 1, with the old survey.
void makeFirstVersionFile(kit::TempDatabase& db)
{
    plain(db.path(), (QByteArray("DROP TABLE UNRECORDED_COUNTS; DROP TABLE RESPONSES; DROP TABLE INTERVIEWS; "
                                 "PRAGMA user_version=1;") +
                      kOldSurvey)
                         .constData());
}

// The old survey, counted before interviews were recorded: on a file, one
// of the first version that the next piece of work brings up to date; a
// server's database is made at the current version, so there it is the
// rows as the upgrade leaves them.
void makeSurveyCountedBeforeRecords(kit::TempDatabase& db)
{
    if (!kit::onServer()) {
        makeFirstVersionFile(db);
        return;
    }
    db.exec(QString::fromUtf8(kOldSurvey));
    db.exec(QStringLiteral("INSERT INTO UNRECORDED_COUNTS SELECT HASH_KEY, QUESTION_ORDER, "
                           "POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS FROM POSSIBLE_ANSWERS WHERE "
                           "COUNT_SELECTIONS > 0"));
}

int userVersion(kit::TempDatabase& db) { return db.value(QStringLiteral("PRAGMA user_version")).toInt(); }

QStringList faults()
{
    store::Connection connection;
    store::Query query(connection);
    store::Operation operation(connection);
    return store::recordFaults(operation, query);
}

// The same where the check itself must run: a check that cannot run fails
// the test and reads as one fault.
QStringList faultsOrFailure()
{
    try {
        return faults();
    } catch (const store::DbError& error) {
        QTest::qFail(qPrintable(QStringLiteral("the check failed: ") + error.text()), __FILE__, __LINE__);
        return {QStringLiteral("the check failed")};
    }
}

QByteArray stampOf(const QString& key)
{
    store::Connection connection;
    store::Operation operation(connection);
    return store::readQuestionnaireStamp(operation, key);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void init() { store::setBusyTimeout(60000); }

    void firstVersionFileIsBroughtUpToDateWithItsCounts()
    {
        KIT_FILE_ONLY(); // a server's database is made at the current version
        kit::TempDatabase db;
        makeFirstVersionFile(db);
        QCOMPARE(userVersion(db), 1);

        // Any piece of work of the program opens it, and that upgrades it.
        QCOMPARE(faultsOrFailure(), QStringList());

        QCOMPARE(userVersion(db), store::kSchemaVersion);
        QCOMPARE(db.rows(QStringLiteral("SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS FROM "
                                        "POSSIBLE_ANSWERS ORDER BY 1, 2")),
                 (QList<QVariantList>{{1, "Όχι", 1}, {1, "Ναι", 2}, {2, "α", 0}, {2, "β", 3}}));
        QCOMPARE(db.rows(QStringLiteral("SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS FROM "
                                        "UNRECORDED_COUNTS ORDER BY 1, 2")),
                 (QList<QVariantList>{{1, "Όχι", 1}, {1, "Ναι", 2}, {2, "β", 3}}));
        QCOMPARE(db.value(QString::fromUtf8(sql::UnrecordedInterviews), {"old", "old"}).toInt(), 3);
        QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")).toInt(), 0);

        // Interviews from now on are recorded, beside the old counts.
        store::Connection connection;
        store::Command command(connection);
        const qint64 id = store::storeInterview(connection, command, QStringLiteral("old"), stampOf("old"),
                                                {{"1", "Όχι"}, {"2", "β"}}, QStringLiteral("username1"));
        QCOMPARE(db.rows(QStringLiteral("SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION FROM RESPONSES WHERE "
                                        "INTERVIEW_ID=? ORDER BY 1"),
                         {QString::number(id)}),
                 (QList<QVariantList>{{1, "Όχι"}, {2, "β"}}));
        const QVariantList record = db.rows(QStringLiteral("SELECT HASH_KEY, USERNAME, STORED_AT, COMPUTER FROM "
                                                           "INTERVIEWS"))
                                        .value(0);
        QCOMPARE(record.mid(0, 2), (QVariantList{"old", "username1"}));
        QVERIFY(QDateTime::fromString(record.at(2).toString(), Qt::ISODate).isValid());
        QVERIFY(record.at(2).toString().endsWith(QLatin1Char('Z')));
        QVERIFY(!record.at(3).toString().isEmpty());
        QCOMPARE(faultsOrFailure(), QStringList());
        // Still counted before records: the number does not grow.
        QCOMPARE(db.value(QString::fromUtf8(sql::UnrecordedInterviews), {"old", "old"}).toInt(), 3);
    }

    // The check finds what a tool, or a broken write, could leave behind.
    void faultsAreFound_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("found");
        QTest::newRow("sound") << "" << 0;
        QTest::newRow("a count raised without its record")
            << "UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=COUNT_SELECTIONS+1 WHERE POSSIBLE_ANSWER_DESCRIPTION='α'"
            << 1;
        QTest::newRow("a response lost")
            << "DELETE FROM RESPONSES WHERE QUESTION_ORDER=2" << 2; // its answer's count, and its interview
        QTest::newRow("a record without its counts") << "UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=0" << 2;
    }
    void faultsAreFound()
    {
        QFETCH(QString, change);
        QFETCH(int, found);
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 2, 0);
        db.addQuestion(key, 1, QStringLiteral("Πρώτη"));
        db.addQuestion(key, 2, QStringLiteral("Δεύτερη"));
        for (const char* answer : {"Ναι", "Όχι"})
            db.addAnswer(key, 1, QString::fromUtf8(answer));
        for (const char* answer : {"α", "β"})
            db.addAnswer(key, 2, QString::fromUtf8(answer));
        store::Connection connection;
        store::Command command(connection);
        store::storeInterview(connection, command, key, stampOf(key), {{"1", "Ναι"}, {"2", "α"}},
                              QStringLiteral("username1"));
        if (!change.isEmpty())
            db.exec(change);
        try {
            QCOMPARE(faults().size(), found);
        } catch (const store::DbError& error) {
            QFAIL(qPrintable(error.text()));
        }
    }

    // An id names one interview for good: a withdrawn interview's id is not
    // given to the next one, which another screen may still hold.
    void interviewIdsAreNeverGivenAgain()
    {
        kit::TempDatabase db;
        makeSurveyCountedBeforeRecords(db);
        store::Connection connection;
        store::Command command(connection);
        const QByteArray stamp = stampOf(QStringLiteral("old"));
        const QVector<store::InterviewSelection> choice{{"1", "Ναι"}, {"2", "α"}};
        const qint64 first = store::storeInterview(connection, command, QStringLiteral("old"), stamp, choice,
                                                   QStringLiteral("username1"));
        store::withdrawInterview(connection, command, QStringLiteral("old"), first);
        const qint64 second = store::storeInterview(connection, command, QStringLiteral("old"), stamp, choice,
                                                    QStringLiteral("username1"));
        QVERIFY(second > first);
        QVERIFY_THROWS_EXCEPTION(store::InterviewGone,
                                 store::withdrawInterview(connection, command, QStringLiteral("old"), first));
        QCOMPARE(faultsOrFailure(), QStringList());
    }

    // Deleting a survey takes its records with it, as it takes its
    // questionnaire and counts.
    void deletingASurveyRemovesItsRecords()
    {
        kit::TempDatabase db;
        makeSurveyCountedBeforeRecords(db);
        store::Connection connection;
        store::Command command(connection);
        store::storeInterview(connection, command, QStringLiteral("old"), stampOf("old"), {{"1", "Ναι"}, {"2", "α"}},
                              QStringLiteral("username1"));
        db.exec(QString::fromUtf8(sql::DeleteSurvey), {QStringLiteral("old")});
        for (const char* table : {"INTERVIEWS", "RESPONSES", "UNRECORDED_COUNTS", "POSSIBLE_ANSWERS"})
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0);
    }

    // A file another computer holds is waited for; the upgrade then runs
    // whole. A file that cannot be brought up to date stays as it was.
    void upgradeWaitsForTheFileAndIsAllOrNothing()
    {
        KIT_FILE_ONLY(); // the file's upgrade under the file's own lock
        kit::TempDatabase db;
        makeFirstVersionFile(db);
        {
            kit::HeldFile other(db.path());
            QVERIFY(other.held());
            store::setBusyTimeout(200);
            try {
                faults();
                QFAIL("the file was held by another computer");
            } catch (const store::DbError& error) {
                QVERIFY2(error.isBusy(), qPrintable(error.text()));
            }
        }
        QCOMPARE(userVersion(db), 1);

        // A table of a later version already there by hand: not this
        // program's file, and nothing is written to it.
        plain(db.path(), "CREATE TABLE INTERVIEWS (X)");
        const QByteArray before = bytesOf(db.path());
        try {
            faults();
            QFAIL("a hand-made table was taken for the program's");
        } catch (const store::DbError& error) {
            QCOMPARE(error.kind(), store::DbError::NotOurs);
        }
        QCOMPARE(bytesOf(db.path()), before);
    }

    // A first-version file this computer may not write cannot be brought up
    // to date here; it still serves what it holds, unchanged.
    void firstVersionFileThatCannotBeWrittenStillServes()
    {
        KIT_FILE_ONLY(); // a read-only file and folder
        if (::geteuid() == 0) {
            // Root writes read-only files anyway: run again as an
            // unprivileged user in a user namespace of its own.
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QCoreApplication::applicationFilePath(),
                                                    QStringLiteral("firstVersionFileThatCannotBeWrittenStillServes")});
            QVERIFY2(child.waitForStarted(), "unshare is needed to run this case as root");
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
            return;
        }
        kit::TempDatabase db;
        makeFirstVersionFile(db);
        const QByteArray before = bytesOf(db.path());
        QVERIFY(QFile::setPermissions(db.path(), QFileDevice::ReadOwner));
        QVERIFY(QFile::setPermissions(db.dir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            store::Connection connection;
            store::Command command(connection);
            store::Operation operation(connection);
            QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::SumSelections), {QStringLiteral("old")}),
                     6);
        }
        QFile::setPermissions(db.dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(bytesOf(db.path()), before);
    }

    // Computers opening a first-version file at once: one upgrades, the
    // others find it done; every interview they then store is counted and
    // recorded once.
    void computersOpeningAnOldFileTogether()
    {
        KIT_FILE_ONLY(); // the first-version file's upgrade, raced
        kit::TempDatabase db;
        makeFirstVersionFile(db);
        std::vector<std::unique_ptr<QProcess>> recorders;
        for (int i = 0; i < 6; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(kit::toolPath("interview_recorder"),
                           {db.path(), QStringLiteral("old"), QStringLiteral("5"), QString::number(i + 1)});
            recorders.push_back(std::move(process));
        }
        for (auto& process : recorders) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
        QCOMPARE(userVersion(db), store::kSchemaVersion);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS")).toInt(), 30);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM RESPONSES")).toInt(), 60);
        QCOMPARE(db.value(QStringLiteral("SELECT SUM(COUNT_SELECTIONS) FROM POSSIBLE_ANSWERS WHERE "
                                         "QUESTION_ORDER=1"))
                     .toInt(),
                 33);
        QCOMPARE(db.value(QString::fromUtf8(sql::UnrecordedInterviews), {"old", "old"}).toInt(), 3);
        QCOMPARE(faultsOrFailure(), QStringList());
        QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestRecords)
#include "tst_records.moc"

// Interviews stored by several processes on one database, as by computers on
// a shared folder or on one server, by a process killed while it stores or
// withdraws, and while the server itself goes down: the counts must be
// exactly those of the interviews that were stored, each one whole, and
// agree with the interviews' records.

#include "interview_choices.h"
#include "test_kit.h"
#include "tools/questionnaire_reading.h"

#include "interviews/interview_store.h"
#include "store/globals.h"
#include "store/schema.h"
#include "store/server.h"
#include "store/statements.h"
#include "surveys/survey_key.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include <memory>

#include <signal.h>

namespace
{

// A finalised survey of `questions` questions numbered with gaps, each with
// between two and five answers whose entered order is not their listed one.
QString makeSurvey(kit::TempDatabase& db, int questions)
{
    const QStringList pool{QStringLiteral("Όχι"),  QStringLiteral("Ναι"),  QStringLiteral("δεν ξέρω"),
                           QStringLiteral("Ίσως"), QStringLiteral("άλλο"), QStringLiteral("Βέβαια")};
    const QString key = db.addSurvey(QStringLiteral("Πολλοί υπολογιστές"), 2, 0);
    for (int q = 1; q <= questions; ++q) {
        const int number = q * 3;
        db.addQuestion(key, number, QStringLiteral("Ερώτηση %1").arg(number));
        const int answers = 2 + q % 4;
        for (int a = 0; a < answers; ++a)
            db.addAnswer(key, number, pool.at((q + a) % pool.size()));
    }
    return key;
}

struct Question {
    QString number;
    QStringList answers; // as the interview screen lists them
};

QList<Question> questionnaire(kit::TempDatabase& db, const QString& key)
{
    QList<Question> result;
    for (const QVariantList& row : db.rows(QString::fromUtf8(sql::SelectInterviewQuestions), {key})) {
        Question question{row.at(1).toString(), {}};
        for (const QVariantList& answer :
             db.rows(QString::fromUtf8(sql::SelectInterviewAnswers), {key, question.number}))
            question.answers.append(answer.at(0).toString());
        result.append(question);
    }
    return result;
}

// "question number/answer" -> count, every answer included.
QMap<QString, qint64> counts(kit::TempDatabase& db)
{
    QMap<QString, qint64> result;
    for (const QVariantList& row : db.rows(QStringLiteral(
             "SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS FROM POSSIBLE_ANSWERS")))
        result.insert(row.at(0).toString() + QLatin1Char('/') + row.at(1).toString(), row.at(2).toLongLong());
    return result;
}

// Stored interviews that do not hold exactly one response per question.
qint64 interviewsNotWhole(kit::TempDatabase& db, int questions)
{
    return db
        .value(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS I WHERE (SELECT COUNT(*) FROM RESPONSES R WHERE "
                              "R.INTERVIEW_ID=I.INTERVIEW_ID) <> CAST(? AS INTEGER) OR (SELECT COUNT(DISTINCT "
                              "QUESTION_ORDER) FROM RESPONSES R WHERE R.INTERVIEW_ID=I.INTERVIEW_ID) <> CAST(? AS "
                              "INTEGER)"),
               {QString::number(questions), QString::number(questions)})
        .toLongLong();
}

qint64 interviewCount(kit::TempDatabase& db)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS")).toLongLong();
}

// Every question counted the same interviews (none is partial); returns
// that number, or -1 after reporting the question that differs.
qint64 wholeInterviewsCounted(kit::TempDatabase& db, int questions, int round)
{
    const auto sums = db.rows(
        QStringLiteral("SELECT QUESTION_ORDER, SUM(COUNT_SELECTIONS) FROM POSSIBLE_ANSWERS GROUP BY QUESTION_ORDER"));
    if (sums.size() != questions) {
        qWarning("round %d: %d questions counted", round, int(sums.size()));
        return -1;
    }
    const qint64 total = sums.first().at(1).toLongLong();
    for (const QVariantList& row : sums) {
        if (row.at(1).toLongLong() != total) {
            qWarning("round %d, question %s: %lld against %lld", round, qPrintable(row.at(0).toString()),
                     row.at(1).toLongLong(), total);
            return -1;
        }
    }
    return total;
}

// A durable PostgreSQL server of the test's own (fsync on, as a real one
// runs), with one empty database of the program, which the test may stop
// at once and start again on its data.
class OwnServer
{
public:
    OwnServer()
    {
        // The server runs as another user when this is root: it must reach
        // its folder.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther);
        m_folder = m_dir.path() + QStringLiteral("/server");
        m_port = QString::number(5460 + QCoreApplication::applicationPid() % 100);
        m_started = script(QStringLiteral("start"), {QStringLiteral("--durable")});
        if (!m_started)
            return;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("own server"));
            admin.setHostName(m_folder);
            admin.setPort(m_port.toInt());
            admin.setUserName(QStringLiteral("polvena"));
            admin.setDatabaseName(QStringLiteral("postgres"));
            if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE interviews")))
                m_why = admin.lastError().text();
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("own server"));
        if (!m_why.isEmpty())
            return;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("host"), m_folder);
        query.addQueryItem(QStringLiteral("port"), m_port);
        query.addQueryItem(QStringLiteral("user"), QStringLiteral("polvena"));
        const QString uri = QStringLiteral("postgresql:///interviews?") + query.toString(QUrl::FullyEncoded);
        if (store::createDatabase(uri, &m_why))
            m_connectionString = store::serverConnectionString(uri);
    }
    ~OwnServer()
    {
        if (m_started)
            script(QStringLiteral("stop"));
    }
    bool isValid() const { return !m_connectionString.isEmpty(); }
    QString why() const { return m_why; }
    QString connectionString() const { return m_connectionString; }
    // As a power cut would: no checkpoint, every session cut off.
    bool stop() { return script(QStringLiteral("stop")); }
    bool restart() { return script(QStringLiteral("restart")); }

private:
    bool script(const QString& action, const QStringList& more = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGTEST_PORT"), m_port);
        process.setProcessEnvironment(environment);
        process.start(QFINDTESTDATA("../scripts/test-server.sh"), QStringList{action, m_folder} + more);
        const bool done =
            process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!done)
            m_why =
                QStringLiteral("test-server.sh %1: %2").arg(action, QString::fromUtf8(process.readAllStandardError()));
        return done;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_port;
    QString m_connectionString;
    QString m_why;
    bool m_started = false;
};

// Rows of a statement through the program's own connection to the run's
// database (ConnectionString), for a database the test kit did not make.
QList<QVariantList> programRows(const QString& statement, const QStringList& parameters = {})
{
    store::Connection connection;
    store::Query query(connection);
    store::Operation operation(connection);
    operation.beginRead();
    operation.open(query, statement, parameters);
    QList<QVariantList> rows;
    for (; !query.eof(); query.next()) {
        QVariantList row;
        for (int c = 0; c < query.fieldCount(); ++c)
            row.append(query.field(c));
        rows.append(row);
    }
    operation.commit();
    return rows;
}

// A finalised survey, made through the program's statements on the run's
// database: `questions` questions of four answers each.
QString makeSurveyThroughProgram(int questions)
{
    const QString key = NewSurveyKey();
    store::Connection connection;
    store::Command command(connection);
    store::Operation operation(connection);
    operation.beginImmediate();
    operation.execute(command,
                      QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, "
                                     "SURVEY_IDENTITY, HASH_KEY, USERNAME, PASSWORD, STATE) VALUES ('Διακοπή', 'Α', "
                                     "'', '', '', '', ?, 'username1', 'password1', 2)"),
                      {key});
    const QStringList answers{QStringLiteral("Ναι"), QStringLiteral("Όχι"), QStringLiteral("Ίσως"),
                              QStringLiteral("δεν ξέρω")};
    for (int q = 1; q <= questions; ++q) {
        operation.execute(command, QString::fromUtf8(sql::InsertQuestion),
                          {QString::number(q * 2), QStringLiteral("Ερώτηση %1").arg(q * 2), key});
        for (const QString& answer : answers)
            operation.execute(command, QString::fromUtf8(sql::InsertAnswer), {answer, key, QString::number(q * 2)});
    }
    operation.commit();
    return key;
}

QStringList lines(QProcess& process)
{
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Kills the process (SIGKILL: no handler, no clean-up) and tells whether it
// was inside a write transaction then: on a file, it left its journal
// behind; on a server, its session held written rows uncommitted while the
// process stood stopped just before the kill.
bool killedInsideTransaction(kit::TempDatabase& db, QProcess& process)
{
    bool inside = false;
    if (kit::onServer()) {
        ::kill(pid_t(process.processId()), SIGSTOP);
        // A statement sent before the stop runs to its end; then the
        // session waits on the stopped process.
        const QString others = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname=current_database() "
                                              "AND pid<>pg_backend_pid() AND state=");
        for (int wait = 0; wait < 1000 && db.value(others + QStringLiteral("'active'")).toLongLong() > 0; ++wait)
            QThread::usleep(1000);
        inside =
            db.value(others + QStringLiteral("'idle in transaction' AND backend_xid IS NOT NULL")).toLongLong() > 0;
    }
    process.kill();
    if (!process.waitForFinished(10000))
        return false;
    if (!kit::onServer())
        inside = QFileInfo(db.path() + QStringLiteral("-journal")).size() > 0;
    return inside;
}

} // namespace

class TestInterviewConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void eightRecordersAtOnceCountExactly()
    {
        constexpr int kRecorders = 8;
        constexpr int kInterviews = 60;
        kit::TempDatabase db;
        const QString key = makeSurvey(db, 12);
        const QList<Question> questions = questionnaire(db, key);
        QCOMPARE(questions.size(), 12);

        std::vector<std::unique_ptr<QProcess>> recorders;
        for (int r = 0; r < kRecorders; ++r) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(kit::toolPath("interview_recorder"),
                           {db.connectionString(), key, QString::number(kInterviews), QString::number(100 + r)});
            QVERIFY(process->waitForStarted(10000));
            recorders.push_back(std::move(process));
        }
        for (auto& process : recorders) {
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
            const QStringList output = lines(*process);
            QCOMPARE(output.size(), kInterviews + 1);
            QCOMPARE(output.last(), QStringLiteral("stored %1").arg(kInterviews));
        }

        QMap<QString, qint64> expected = counts(db);
        for (qint64& count : expected)
            count = 0;
        for (int r = 0; r < kRecorders; ++r) {
            for (int i = 0; i < kInterviews; ++i) {
                for (int q = 1; q <= questions.size(); ++q) {
                    const Question& question = questions.at(q - 1);
                    const int chosen = kit::chosenAnswer(100 + r, i, q, question.answers.size());
                    ++expected[question.number + QLatin1Char('/') + question.answers.at(chosen)];
                }
            }
        }
        QCOMPARE(counts(db), expected);
        QCOMPARE(interviewCount(db), qint64(kRecorders * kInterviews));
        QCOMPARE(interviewsNotWhole(db, questions.size()), 0);
        QCOMPARE(kit::recordFaults().join(QLatin1Char('\n')), QString());
    }

    void killedRecorderLeavesOnlyWholeInterviews()
    {
        constexpr int kKills = 80;
        kit::TempDatabase db;
        const QString key = makeSurvey(db, 40);
        QRandomGenerator random(20261212);

        qint64 stored = 0;       // interviews in the file so far
        int killedMidway = 0;    // kills that left a transaction to roll back
        int committedUnseen = 0; // kills between a commit and its line
        for (int round = 0; round < kKills; ++round) {
            QProcess recorder;
            recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            recorder.start(kit::toolPath("interview_recorder"),
                           {db.connectionString(), key, QStringLiteral("0"), QString::number(round)});
            QVERIFY(recorder.waitForStarted(10000));
            while (!recorder.canReadLine())
                QVERIFY(recorder.waitForReadyRead(10000));
            QVERIFY(recorder.readLine().startsWith("ready"));

            QThread::usleep(random.bounded(2000, 60000));
            killedMidway += killedInsideTransaction(db, recorder);
            QCOMPARE(recorder.state(), QProcess::NotRunning);
            QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
            // Whole lines only: a line cut by the kill was not printed.
            const qint64 printed = recorder.readAllStandardOutput().count('\n');

            if (!kit::onServer())
                QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const qint64 total = wholeInterviewsCounted(db, 40, round);
            QVERIFY(total >= 0);
            // The records went in with the counts, or not at all.
            QCOMPARE(interviewCount(db), total);
            QCOMPARE(interviewsNotWhole(db, 40), 0);
            QCOMPARE(kit::recordFaults().join(QLatin1Char('\n')), QString());
            // Each printed interview is in the file; the one that may have
            // committed just before the kill, before its line, may be too.
            const qint64 added = total - stored;
            QVERIFY2(
                added == printed || added == printed + 1,
                qPrintable(QStringLiteral("round %1: %2 printed, %3 in the file").arg(round).arg(printed).arg(added)));
            committedUnseen += added == printed + 1;
            stored = total;
        }
        qInfo("%lld interviews in %d kills; %d kills inside a transaction, %d right after a commit", stored, kKills,
              killedMidway, committedUnseen);
        // The kills must have hit interviews being written for the test to
        // prove anything.
        QVERIFY(killedMidway > 0);
        QVERIFY(stored > 0);
    }

    // A computer storing interviews and withdrawing some, killed at random
    // moments: a withdrawal cut short leaves its interview whole, counts
    // and record, and one that committed leaves nothing of it.
    void killedWithdrawerLeavesCountsAndRecordsAgreeing()
    {
        constexpr int kKills = 60;
        constexpr int kQuestions = 30;
        kit::TempDatabase db;
        const QString key = makeSurvey(db, kQuestions);
        QRandomGenerator random(20261213);

        qint64 inFile = 0;            // interviews in the file so far
        int killedWithdrawing = 0;    // kills inside a withdrawal's transaction
        int withdrawalsCommitted = 0; // printed, over all rounds
        for (int round = 0; round < kKills; ++round) {
            QProcess withdrawer;
            withdrawer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            withdrawer.start(kit::toolPath("interview_withdrawer"),
                             {db.connectionString(), key, QString::number(round)});
            QVERIFY(withdrawer.waitForStarted(10000));
            while (!withdrawer.canReadLine())
                QVERIFY(withdrawer.waitForReadyRead(10000));
            QVERIFY(withdrawer.readLine().startsWith("ready"));
            // From its first interview on, so that a slow start on a busy
            // machine does not leave the kills only the first store to cut.
            while (!withdrawer.canReadLine())
                QVERIFY(withdrawer.waitForReadyRead(10000));
            const QByteArray first = withdrawer.readLine();
            QVERIFY2(first.startsWith("stored "), first.constData());

            QThread::usleep(random.bounded(2000, 60000));
            const bool insideTransaction = killedInsideTransaction(db, withdrawer);
            QCOMPARE(withdrawer.state(), QProcess::NotRunning);
            QCOMPARE(withdrawer.exitStatus(), QProcess::CrashExit);
            // Whole lines only: a line cut by the kill was not printed.
            const QByteArray output = first + withdrawer.readAllStandardOutput();
            const QList<QByteArray> printed = output.left(output.lastIndexOf('\n') + 1).split('\n');
            qint64 stored = 0;
            qint64 withdrew = 0;
            QByteArray last;
            for (const QByteArray& line : printed) {
                if (line.isEmpty())
                    continue;
                stored += line.startsWith("stored ");
                withdrew += line.startsWith("withdrew ");
                last = line;
            }
            withdrawalsCommitted += int(withdrew);
            const bool withdrawing = last.startsWith("withdrawing ");
            killedWithdrawing += withdrawing && insideTransaction;

            if (!kit::onServer())
                QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const qint64 total = wholeInterviewsCounted(db, kQuestions, round);
            QVERIFY(total >= 0);
            QCOMPARE(interviewCount(db), total);
            QCOMPARE(interviewsNotWhole(db, kQuestions), 0);
            QCOMPARE(kit::recordFaults().join(QLatin1Char('\n')), QString());
            // Every printed step is in the file; the one under way when the
            // kill came is there whole or not at all: a withdrawal may have
            // committed before its line, a store likewise.
            const qint64 expected = inFile + stored - withdrew;
            const qint64 unseen = withdrawing ? expected - total : total - expected;
            QVERIFY2(unseen == 0 || unseen == 1,
                     qPrintable(QStringLiteral("round %1: %2 expected, %3 in the file (last line '%4')")
                                    .arg(round)
                                    .arg(expected)
                                    .arg(total)
                                    .arg(QString::fromLatin1(last))));
            inFile = total;
        }
        qInfo("%lld interviews left after %d kills; %d withdrawals committed, %d kills inside one", inFile, kKills,
              withdrawalsCommitted, killedWithdrawing);
        // The kills must have cut withdrawals short for the test to prove
        // anything.
        QVERIFY(killedWithdrawing > 0);
        QVERIFY(withdrawalsCommitted > 0);
    }

    // The server goes down as in a power cut while several computers store
    // interviews: each of them fails with an error instead of waiting for
    // ever, and once the server is up again every interview a computer saw
    // committed is there, whole and counted, and nothing half is.
    void serverStoppedMidInterviewKeepsWhatWasCommitted()
    {
        if (!kit::onServer())
            QSKIP("a database server only: a file has no server to stop");
        constexpr int kRecorders = 6;
        constexpr int kQuestions = 25;
        OwnServer server;
        QVERIFY2(server.isValid(), qPrintable(server.why()));
        const QString runDatabase = ConnectionString;
        ConnectionString = server.connectionString();
        const auto back = qScopeGuard([&runDatabase] {
            store::server::closeIdle();
            ConnectionString = runDatabase;
        });
        const QString key = makeSurveyThroughProgram(kQuestions);
        QVector<QUESTIONSTYPE> questions;
        QByteArray stamp;
        tools::readQuestionnaire(key, questions, stamp);
        QCOMPARE(questions.size(), kQuestions + 1);

        std::vector<std::unique_ptr<QProcess>> recorders;
        for (int r = 0; r < kRecorders; ++r) {
            auto process = std::make_unique<QProcess>();
            process->start(kit::toolPath("interview_recorder"),
                           {server.connectionString(), key, QStringLiteral("0"), QString::number(200 + r)});
            QVERIFY(process->waitForStarted(10000));
            recorders.push_back(std::move(process));
        }
        // Every computer well into its work before the stop.
        std::vector<QByteArray> output(kRecorders);
        for (int r = 0; r < kRecorders; ++r) {
            while (output[r].count('\n') < 4) {
                QVERIFY2(recorders[r]->waitForReadyRead(30000), recorders[r]->readAllStandardError().constData());
                output[r] += recorders[r]->readAllStandardOutput();
            }
        }
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 20000));
        QVERIFY2(server.stop(), qPrintable(server.why()));

        QList<qint64> reported; // the last "stored N" of each computer
        for (int r = 0; r < kRecorders; ++r) {
            QProcess& recorder = *recorders[r];
            QVERIFY2(recorder.waitForFinished(60000), qPrintable(QStringLiteral("recorder %1 still waits").arg(r)));
            output[r] += recorder.readAllStandardOutput();
            const QByteArray error = recorder.readAllStandardError();
            QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
            QVERIFY2(recorder.exitCode() == 1 && error.contains("interview_recorder: interview "), error.constData());
            const QByteArray whole = output[r].left(output[r].lastIndexOf('\n'));
            const QByteArray last = whole.mid(whole.lastIndexOf('\n') + 1);
            QVERIFY2(last.startsWith("stored "), last.constData());
            reported.append(last.mid(7).toLongLong());
        }

        QVERIFY2(server.restart(), qPrintable(server.why()));
        // This process's own pooled connections went down with the server
        // too: the next piece of work must find that out and connect afresh,
        // not fail. Checked last, so that what was kept is checked anyway.
        QString afterRestart;
        try {
            programRows(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS"));
        } catch (const store::DbError& error) {
            afterRestart = error.text();
            store::server::closeIdle();
        }

        // Every question counted the same interviews, and as many as there
        // are records; the records agree with the counts.
        const QList<QVariantList> sums = programRows(QStringLiteral(
            "SELECT QUESTION_ORDER, SUM(COUNT_SELECTIONS) FROM POSSIBLE_ANSWERS GROUP BY QUESTION_ORDER"));
        QCOMPARE(sums.size(), kQuestions);
        const qint64 total = sums.first().at(1).toLongLong();
        for (const QVariantList& row : sums)
            QCOMPARE(row.at(1).toLongLong(), total);
        QCOMPARE(programRows(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS")).value(0).value(0).toLongLong(), total);
        QCOMPARE(kit::recordFaults().join(QLatin1Char('\n')), QString());

        // The counts are those of the interviews each computer reported,
        // plus at most the one each may have committed unseen as the server
        // went down.
        QMap<QString, qint64> counted;
        for (const QVariantList& row : programRows(QStringLiteral(
                 "SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS FROM POSSIBLE_ANSWERS")))
            counted.insert(row.at(0).toString() + QLatin1Char('/') + row.at(1).toString(), row.at(2).toLongLong());
        const auto add = [&questions](QMap<QString, qint64>& counts, int recorder, qint64 interview) {
            for (const store::InterviewSelection& s : tools::chosenSelections(questions, 200 + recorder, interview))
                ++counts[s.questionOrder + QLatin1Char('/') + s.answer];
        };
        QMap<QString, qint64> reportedCounts = counted;
        for (qint64& count : reportedCounts)
            count = 0;
        qint64 reportedTotal = 0;
        for (int r = 0; r < kRecorders; ++r) {
            for (qint64 i = 0; i < reported.at(r); ++i)
                add(reportedCounts, r, i);
            reportedTotal += reported.at(r);
        }
        bool explained = false;
        int unseen = 0;
        for (int subset = 0; subset < (1 << kRecorders) && !explained; ++subset) {
            QMap<QString, qint64> expected = reportedCounts;
            for (int r = 0; r < kRecorders; ++r) {
                if (subset & (1 << r))
                    add(expected, r, reported.at(r));
            }
            explained = expected == counted;
            unseen = qPopulationCount(quint32(subset));
        }
        QVERIFY2(
            explained,
            qPrintable(QStringLiteral("%1 interviews reported, %2 in the database").arg(reportedTotal).arg(total)));
        QCOMPARE(total, reportedTotal + unseen);
        qInfo("%lld interviews reported stored before the stop, %d more committed unseen", reportedTotal, unseen);
        QVERIFY2(afterRestart.isEmpty(),
                 qPrintable(QStringLiteral("the first work after the restart failed: ") + afterRestart));
    }
};

QTEST_MAIN(TestInterviewConcurrency)
#include "tst_interview_concurrency.moc"

// Interviews stored by several processes on one data.mdb, as by computers on
// a shared folder, and by a process killed while it stores or withdraws: the
// counts must be exactly those of the interviews that were stored, each one
// whole, and agree with the interviews' records.

#include "interview_choices.h"
#include "test_kit.h"

#include "interviews/interview_store.h"
#include "store/statements.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <memory>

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

// Where the counts and the interview records disagree; empty when they agree.
QStringList recordFaults()
{
    store::Connection connection;
    store::Query query(connection);
    store::Operation operation(connection);
    return store::recordFaults(operation, query);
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

QStringList lines(QProcess& process)
{
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
                           {db.path(), key, QString::number(kInterviews), QString::number(100 + r)});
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
        QCOMPARE(recordFaults(), QStringList());
    }

    void killedRecorderLeavesOnlyWholeInterviews()
    {
        constexpr int kKills = 80;
        kit::TempDatabase db;
        const QString key = makeSurvey(db, 40);
        const QString journal = db.path() + QStringLiteral("-journal");
        QRandomGenerator random(20261212);

        qint64 stored = 0;       // interviews in the file so far
        int killedMidway = 0;    // kills that left a transaction to roll back
        int committedUnseen = 0; // kills between a commit and its line
        for (int round = 0; round < kKills; ++round) {
            QProcess recorder;
            recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            recorder.start(kit::toolPath("interview_recorder"),
                           {db.path(), key, QStringLiteral("0"), QString::number(round)});
            QVERIFY(recorder.waitForStarted(10000));
            while (!recorder.canReadLine())
                QVERIFY(recorder.waitForReadyRead(10000));
            QVERIFY(recorder.readLine().startsWith("ready"));

            QThread::usleep(random.bounded(2000, 60000));
            recorder.kill(); // SIGKILL: no handler, no clean-up
            QVERIFY(recorder.waitForFinished(10000));
            QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
            // Whole lines only: a line cut by the kill was not printed.
            const qint64 printed = recorder.readAllStandardOutput().count('\n');
            killedMidway += QFileInfo(journal).size() > 0;

            QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const qint64 total = wholeInterviewsCounted(db, 40, round);
            QVERIFY(total >= 0);
            // The records went in with the counts, or not at all.
            QCOMPARE(interviewCount(db), total);
            QCOMPARE(interviewsNotWhole(db, 40), 0);
            QCOMPARE(recordFaults(), QStringList());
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
        const QString journal = db.path() + QStringLiteral("-journal");
        QRandomGenerator random(20261213);

        qint64 inFile = 0;            // interviews in the file so far
        int killedWithdrawing = 0;    // kills inside a withdrawal's transaction
        int withdrawalsCommitted = 0; // printed, over all rounds
        for (int round = 0; round < kKills; ++round) {
            QProcess withdrawer;
            withdrawer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            withdrawer.start(kit::toolPath("interview_withdrawer"), {db.path(), key, QString::number(round)});
            QVERIFY(withdrawer.waitForStarted(10000));
            while (!withdrawer.canReadLine())
                QVERIFY(withdrawer.waitForReadyRead(10000));
            QVERIFY(withdrawer.readLine().startsWith("ready"));

            QThread::usleep(random.bounded(2000, 60000));
            withdrawer.kill(); // SIGKILL: no handler, no clean-up
            QVERIFY(withdrawer.waitForFinished(10000));
            QCOMPARE(withdrawer.exitStatus(), QProcess::CrashExit);
            // Whole lines only: a line cut by the kill was not printed.
            const QByteArray output = withdrawer.readAllStandardOutput();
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
            killedWithdrawing += withdrawing && QFileInfo(journal).size() > 0;

            QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const qint64 total = wholeInterviewsCounted(db, kQuestions, round);
            QVERIFY(total >= 0);
            QCOMPARE(interviewCount(db), total);
            QCOMPARE(interviewsNotWhole(db, kQuestions), 0);
            QCOMPARE(recordFaults(), QStringList());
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
};

QTEST_MAIN(TestInterviewConcurrency)
#include "tst_interview_concurrency.moc"

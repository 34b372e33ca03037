// Two processes on one database, as two computers on a shared folder or on
// one server. Each round both start at the same instant on the same survey;
// the database and the answers must show that exactly one of them won.

#include "test_kit.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <memory>

namespace
{

// One racing process (tests/tools/survey_race.cpp).
class Racer
{
public:
    explicit Racer(const QString& connectionString)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(kit::toolPath("survey_race"), {connectionString});
        m_started = m_process.waitForStarted(10000) && answer() == QLatin1String("ready");
    }
    ~Racer()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool started() const { return m_started; }
    // QProcess keeps what is written until its events run: push it into the
    // pipe now, or the rival would get its command only after this one answered.
    void send(const QString& line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(5000);
    }
    QString answer()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return QStringLiteral("no answer");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
    bool m_started = false;
};

// A moment shortly ahead, on the clock both processes share, in microseconds.
qint64 startSoon()
{
    using namespace std::chrono;
    const auto start = steady_clock::now() + milliseconds(15);
    return duration_cast<microseconds>(start.time_since_epoch()).count();
}

// How long each racer holds its decision open after reading the lock. Every
// other round holds it 5 ms, so that the rival surely arrives while the
// first is between its check and its change, however the processes happen
// to be scheduled; the other rounds race at full speed.
QString pauseFor(int round) { return round % 2 ? QStringLiteral("5000") : QStringLiteral("0"); }

bool exists(kit::TempDatabase& db, const QString& key)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS WHERE HASH_KEY=?"), {key}).toLongLong() == 1;
}

constexpr int kRounds = 120;

} // namespace

class TestSurveyConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void twoComputersSelectTheSameFreeSurvey()
    {
        kit::TempDatabase db;
        const QString contested = db.addSurvey(QStringLiteral("Κοινή"));
        // Each computer holds its own previous survey, released only if it wins.
        const QString previousA = db.addSurvey(QStringLiteral("Του Α"));
        const QString previousB = db.addSurvey(QStringLiteral("Του Β"));
        Racer a(db.connectionString());
        Racer b(db.connectionString());
        QVERIFY(a.started() && b.started());

        int winsOfA = 0;
        for (int round = 0; round < kRounds; ++round) {
            db.exec(QStringLiteral("UPDATE SURVEYS SET LOCKSTATE=CASE WHEN HASH_KEY=? THEN 0 ELSE 1 END"), {contested});
            const QString start = QString::number(startSoon());
            a.send(QStringLiteral("select %1 %2 %3 %4").arg(contested, previousA, start, pauseFor(round)));
            b.send(QStringLiteral("select %1 %2 %3 %4").arg(contested, previousB, start, pauseFor(round)));
            const QString answerA = a.answer();
            const QString answerB = b.answer();

            const QString outcome = answerA + QLatin1Char('/') + answerB;
            QVERIFY2(outcome == QLatin1String("taken/locked") || outcome == QLatin1String("locked/taken"),
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(outcome)));
            const bool aWon = answerA == QLatin1String("taken");
            winsOfA += aWon;
            QCOMPARE(db.lockOf(contested), 1);
            // The winner let go of its previous survey; the loser still has it.
            QCOMPARE(db.lockOf(previousA), aWon ? 0 : 1);
            QCOMPARE(db.lockOf(previousB), aWon ? 1 : 0);
        }
        qInfo("A won %d of %d rounds", winsOfA, kRounds);
    }

    void oneComputerDeletesWhileAnotherSelects()
    {
        kit::TempDatabase db;
        const QString previous = db.addSurvey(QStringLiteral("Προηγούμενη"));
        Racer deleter(db.connectionString());
        Racer selector(db.connectionString());
        QVERIFY(deleter.started() && selector.started());

        int deletions = 0;
        int selections = 0;
        for (int round = 0; round < kRounds; ++round) {
            const QString key = db.addSurvey(QStringLiteral("Έρευνα %1").arg(round));
            db.exec(QStringLiteral("UPDATE SURVEYS SET LOCKSTATE=1 WHERE HASH_KEY=?"), {previous});
            // Same moment, or one of them 2 ms ahead, so that both orders of
            // arrival happen whichever process the machine favours.
            const qint64 start = startSoon();
            const qint64 deleteAhead = QList<qint64>{0, 2000, -2000}.at(round % 3);
            deleter.send(QStringLiteral("delete %1 %2 %3").arg(key).arg(start - deleteAhead).arg(pauseFor(round)));
            selector.send(QStringLiteral("select %1 %2 %3 %4").arg(key, previous).arg(start).arg(pauseFor(round)));
            const QString deleted = deleter.answer();
            const QString selected = selector.answer();

            const QString outcome = deleted + QLatin1Char('/') + selected;
            if (outcome == QLatin1String("deleted/vanished")) {
                // Deleted first: the selection found no survey and kept its previous one.
                ++deletions;
                QVERIFY2(!exists(db, key), qPrintable(QStringLiteral("round %1").arg(round)));
                QCOMPARE(db.lockOf(previous), 1);
            } else if (outcome == QLatin1String("locked/taken")) {
                // Selected first: its lock saved the survey from deletion.
                ++selections;
                QVERIFY2(exists(db, key), qPrintable(QStringLiteral("round %1").arg(round)));
                QCOMPARE(db.lockOf(key), 1);
                QCOMPARE(db.lockOf(previous), 0);
            } else {
                QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(outcome)));
            }
        }
        qInfo("deleted first in %d of %d rounds", deletions, kRounds);
        // Both orders must have been tried for the rounds to prove anything.
        QVERIFY(deletions > 0);
        QVERIFY(selections > 0);
    }
};

QTEST_MAIN(TestSurveyConcurrency)
#include "tst_survey_concurrency.moc"

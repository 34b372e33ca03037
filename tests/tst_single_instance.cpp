// One running copy per computer, with real copies of the program.

#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace
{
// The exact text a refused second copy writes to its message log;
// secondCopyIsRefusedAndTheFirstGoesOn compares the whole log with it plus one newline, so the
// program's text must match it character for character.
const QString kRefusal = QStringLiteral("Δεν επιτρέπεται περισσότερο από ένα φόρτωμα του λογισμικού ταυτόχρονα.");

// A lock file as a copy of the program with this process id would have left.
void writeLockFile(const QString& path, qint64 pid, const QString& program)
{
    QFile file(path);
    // QVERIFY inside this void helper returns from the helper only, so a failed open skips the
    // write but the calling case goes on and fails later at its own checks.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three newline-ended lines (process id, program name, host name), the layout
    // QLockFile::getLockInfo reads back; the host is this machine, so the lock counts as local and
    // its process id can be checked for life.
    file.write(QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}
} // namespace

// In-process cases drive app::SingleInstance with the lock folder set by init(); process cases
// start the real program named by POLVENA_BIN and watch its lock file and message logs.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_lockDir;

    // Each child runs offscreen with no display, and shares the lock folder this test reads
    // through lockOwner(), so copies contend for the same lock; each gets its own message log. The
    // process is parented to the test object and deleted with it.
    QProcess* startProgram(const QString& folder, const QString& messageLog, const QStringList& arguments = {})
    {
        auto* process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("POLVENA_LOCK_DIR", m_lockDir.path());
        env.insert("POLVENA_MESSAGE_LOG", messageLog);
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(folder);
        // start() does not wait; callers follow with waitForStarted or waitForFinished.
        process->start(qEnvironmentVariable("POLVENA_BIN"), arguments);
        return process;
    }

    // The process id written in the lock file, 0 when there is none.
    qint64 lockOwner() const
    {
        // Reads the path as this process computes it, which matches the children's only because
        // init() set POLVENA_LOCK_DIR to the same folder; a missing or unreadable file makes
        // getLockInfo fail and the result 0.
        QLockFile reader(app::SingleInstance::lockFilePath());
        qint64 pid = 0;
        return reader.getLockInfo(&pid, nullptr, nullptr) ? pid : 0;
    }

    static void stop(QProcess* process)
    {
        // kill() ends the child at once, with no chance to remove its lock; the crash case depends
        // on the lock file staying behind.
        process->kill();
        process->waitForFinished(10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_lockDir.isValid());
        QVERIFY2(QFileInfo::exists(qEnvironmentVariable("POLVENA_BIN")), "POLVENA_BIN names the program");
    }

    // Restored before every case because lockFileIsTheUsersOwn unsets and changes it, and every
    // other case expects locks in m_lockDir.
    void init() { qputenv("POLVENA_LOCK_DIR", m_lockDir.path().toLocal8Bit()); }

    void lockFileIsTheUsersOwn()
    {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // With no explicit lock folder, lockFilePath falls back to XDG_RUNTIME_DIR, which is what
        // the next calls probe.
        qunsetenv("POLVENA_LOCK_DIR");
        QTemporaryDir runtime;
        // Owner-only permissions, as a per-user runtime folder has.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        const QString inRuntime = app::SingleInstance::lockFilePath();
        // A runtime folder that cannot exist.
        qputenv("XDG_RUNTIME_DIR", "/dev/null/runtime");
        const QString fallback = app::SingleInstance::lockFilePath();
        // Set again, POLVENA_LOCK_DIR wins over XDG_RUNTIME_DIR, as the comparison below checks.
        qputenv("POLVENA_LOCK_DIR", m_lockDir.path().toLocal8Bit());
        QCOMPARE(QFileInfo(app::SingleInstance::lockFilePath()).absolutePath(), m_lockDir.path());
        // Restored before the checks below, so a failing QVERIFY that returns early does not leave
        // the changed variable to later cases.
        qputenv("XDG_RUNTIME_DIR", savedRuntime);

        QVERIFY2(inRuntime.startsWith(runtime.path() + QLatin1Char('/')), qPrintable(inRuntime));
        // Without a runtime folder the lock is still the user's own, never
        // the one name in the shared temporary folder.
        QVERIFY2(fallback.startsWith(QDir::tempPath()), qPrintable(fallback));
        QVERIFY2(fallback != QDir(QDir::tempPath()).filePath(QStringLiteral("UNIQUE_STRING_OF _YOUR_CHOICE.lock")),
                 qPrintable(fallback));
    }

    void oneHolderAtATime()
    {
        {
            app::SingleInstance first;
            QVERIFY(first.acquire());
            app::SingleInstance second;
            // Two holders in one process: the lock is per file, not per process, so the second
            // object is refused while the first lives.
            QVERIFY(!second.acquire());
            QVERIFY(first.isHeld());
        }
        // Released when the holder ends.
        app::SingleInstance third;
        QVERIFY(third.acquire());
    }

    void lockOfACopyThatDiedIsTakenOver()
    {
        QProcess gone;
        // /bin/true exits at once, so its process id is recorded and then names no running process
        // when the lock file is written.
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        writeLockFile(app::SingleInstance::lockFilePath(), pid, QStringLiteral("polvena"));
        app::SingleInstance instance;
        QVERIFY(instance.acquire());
    }

    void oldLockOfARunningCopyHolds()
    {
        // A copy that has run for hours keeps its lock, whatever its age.
        const QString path = app::SingleInstance::lockFilePath();
        // Our own process id and executable name, so the lock names a process that is alive.
        writeLockFile(path, QCoreApplication::applicationPid(),
                      QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Backdated by 3 × 3600 = 10800 seconds; acquire must still refuse, so a lock is never
        // judged stale by age alone.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
        file.close();
        {
            app::SingleInstance instance;
            QVERIFY(!instance.acquire());
        }
        // A refused acquire leaves the holder's file in place; it is removed here so later cases
        // start without a lock.
        QVERIFY(QFile::exists(path));
        QFile::remove(path);
    }

    void secondCopyIsRefusedAndTheFirstGoesOn()
    {
        QTemporaryDir firstFolder, secondFolder, logs;
        QProcess* first = startProgram(firstFolder.path(), logs.filePath("first.log"));
        QVERIFY(first->waitForStarted());
        // The child takes the lock some time after the process starts, so this polls until the
        // file names its process id, for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(), first->processId(), 10000);

        QProcess* second = startProgram(secondFolder.path(), logs.filePath("second.log"));
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        // A refusal is an ordinary exit with code 1, not a crash.
        QCOMPARE(second->exitCode(), 1);
        QFile log(logs.filePath("second.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), kRefusal + QLatin1Char('\n'));
        // The refused copy left nothing in its working folder.
        QCOMPARE(QDir(secondFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        // The first copy runs on and keeps its lock.
        QVERIFY(!first->waitForFinished(500));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(lockOwner(), first->processId());

        // Making an empty database is not a run of the program: no lock.
        QProcess* maker = startProgram(secondFolder.path(), logs.filePath("maker.log"),
                                       {"--create-database", secondFolder.filePath("data.mdb")});
        QVERIFY(maker->waitForFinished(30000));
        QCOMPARE(maker->exitCode(), 0);
        QVERIFY(QFile::exists(secondFolder.filePath("data.mdb")));
        // --create-database made its file and exited with code 0 without taking or disturbing the
        // first copy's lock.
        QCOMPARE(lockOwner(), first->processId());

        // A crash leaves the lock file behind; the next start takes it over.
        stop(first);
        // Killed, the first copy could not remove its lock file.
        QVERIFY(QFile::exists(app::SingleInstance::lockFilePath()));
        QProcess* third = startProgram(firstFolder.path(), logs.filePath("third.log"));
        QVERIFY(third->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(), third->processId(), 10000);
        QVERIFY(!third->waitForFinished(500));
        stop(third);
        // The third copy was also killed, so its file is removed by hand.
        QFile::remove(app::SingleInstance::lockFilePath());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

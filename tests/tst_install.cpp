// The installed program: what `cmake --install` lays out, and an installed
// copy started by a user, which must work in the user's own data folder and
// never write into the prefix.

#include "app/data_folder.h"
#include "store/schema.h"
#include "ui/look.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>

namespace
{
const QString kAppId = QStringLiteral("org.example.polvena");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every file and folder under root with its size and time of change, so
// that anything written, added or removed shows.
QStringList listing(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(QDir(root).relativeFilePath(info.filePath()))
                       .arg(info.isDir() ? -1 : info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

QStringList files(const QString& root)
{
    QStringList names;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}

// PRAGMA application_id and user_version of a file, -1 when unreadable.
QPair<int, int> databaseMarks(const QString& path)
{
    sqlite3* db = nullptr;
    QPair<int, int> marks(-1, -1);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        int* targets[] = {&marks.first, &marks.second};
        const char* pragmas[] = {"PRAGMA application_id", "PRAGMA user_version"};
        for (int i = 0; i < 2; ++i) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, pragmas[i], -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                *targets[i] = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return marks;
}

// A user of their own: home, configuration, runtime and lock folders in
// one temporary folder, and the program's message boxes logged there.
struct User {
    QTemporaryDir root;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString dataFolder() const { return home() + QStringLiteral("/.local/share/polvena"); }
    QString messages() const { return root.filePath(QStringLiteral("messages.txt")); }
    QString workingFolder() const { return root.filePath(QStringLiteral("started-in")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Unset, so that the data folder must be the default one.
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("POLVENA_LOCK_DIR"), root.filePath(QStringLiteral("lock")));
        env.insert(QStringLiteral("POLVENA_MESSAGE_LOG"), messages());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    bool make() const
    {
        QDir dir(root.path());
        return root.isValid() && dir.mkpath(QStringLiteral("home")) && dir.mkpath(QStringLiteral("config")) &&
               dir.mkpath(QStringLiteral("runtime")) && dir.mkpath(QStringLiteral("lock")) &&
               dir.mkpath(QStringLiteral("started-in")) &&
               QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};
} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;
    // Look-alike layouts that are not an installed program.
    QTemporaryDir m_other;

    QString program() const { return m_prefix.filePath(QStringLiteral("bin/polvena")); }
    QString shared(const QString& name) const { return m_prefix.filePath(QStringLiteral("share/polvena/") + name); }

    // Starts the installed program as `user` and waits until `ready` holds;
    // the program is then left in its first dialog, and is ended.
    void startUntil(const User& user, const QProcessEnvironment& env, const std::function<bool()>& ready)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(user.workingFolder());
        process.start(program(), {});
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        QDeadlineTimer deadline(30000);
        while (!ready() && process.state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(50);
        const bool wasReady = ready();
        const bool wasRunning = process.state() == QProcess::Running;
        process.kill();
        process.waitForFinished(10000);
        QVERIFY2(wasReady, process.readAllStandardError().constData());
        // Still running: it did not end on the way.
        QVERIFY2(wasRunning, process.readAllStandardError().constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        install.start(QStringLiteral(POLVENA_CMAKE), {QStringLiteral("--install"), QStringLiteral(POLVENA_BUILD_DIR),
                                                      QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAllStandardError().constData());
    }

    // The program and its own files, and nothing of the tests or benchmarks.
    void installsTheProgramAndItsFilesOnly()
    {
        const QStringList expected = {
            QStringLiteral("bin/polvena"),
            QStringLiteral("share/applications/%1.desktop").arg(kAppId),
            QStringLiteral("share/doc/polvena/changelog.gz"),
            QStringLiteral("share/doc/polvena/copyright"),
            QStringLiteral("share/icons/hicolor/256x256/apps/%1.png").arg(kAppId),
            QStringLiteral("share/icons/hicolor/48x48/apps/%1.png").arg(kAppId),
            QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId),
            QStringLiteral("share/lintian/overrides/polvena"),
            QStringLiteral("share/man/man1/polvena.1.gz"),
            QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId),
            QStringLiteral("share/polvena/FAQ.html"),
            QStringLiteral("share/polvena/REPORT.rav"),
        };
        QCOMPARE(files(m_prefix.path()), expected);

        // The menu entry names the installed program and icon.
        QSettings entry(m_prefix.filePath(QStringLiteral("share/applications/%1.desktop").arg(kAppId)),
                        QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("polvena"));
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), kAppId);

        // The icons are the program's drawing, at their folders' sizes.
        for (const int size : {48, 256}) {
            const QImage icon(
                m_prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(icon.pixelColor(size / 16, size / 2), look::kSkyBlue);
            QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        }
        QSvgRenderer svg(m_prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)));
        QVERIFY(svg.isValid());
        QImage drawn(64, 64, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        svg.render(&painter);
        painter.end();
        QCOMPARE(drawn.pixelColor(4, 32), look::kSkyBlue);
    }

    void installedProgramIsToldFromABuiltOne_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed in a prefix") << m_prefix.filePath(QStringLiteral("bin")) << true;
        QTest::newRow("build folder") << QFileInfo(qEnvironmentVariable("POLVENA_BIN")).absolutePath() << false;
        // A bin folder without the shipped files beside it, and shipped
        // files beside a folder that is not bin.
        QDir other(m_other.path());
        QVERIFY(other.mkpath(QStringLiteral("alone/bin")) && other.mkpath(QStringLiteral("lib")) &&
                other.mkpath(QStringLiteral("share/polvena")));
        QVERIFY(writeAll(other.filePath(QStringLiteral("share/polvena/REPORT.rav")), "<html></html>\n"));
        QTest::newRow("a bin folder alone") << other.filePath(QStringLiteral("alone/bin")) << false;
        QTest::newRow("not in bin") << other.filePath(QStringLiteral("lib")) << false;
    }

    void installedProgramIsToldFromABuiltOne()
    {
        QFETCH(QString, programFolder);
        QFETCH(bool, installed);
        const QString found = app::shippedFilesFolder(programFolder);
        QCOMPARE(found, installed ? m_prefix.filePath(QStringLiteral("share/polvena")) : QString());
    }

    void installedProgramWorksInTheUsersDataFolder()
    {
        User user;
        QVERIFY(user.make());
        const QStringList prefixBefore = listing(m_prefix.path());
        const QString data = user.dataFolder() + QStringLiteral("/data.mdb");
        const QString report = user.dataFolder() + QStringLiteral("/REPORT.rav");
        const QString help = user.dataFolder() + QStringLiteral("/FAQ.html");

        startUntil(user, user.environment(), [&] { return QFileInfo::exists(data); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(databaseMarks(data), qMakePair(store::kApplicationId, store::kSchemaVersion));
        QCOMPARE(readAll(help), readAll(shared(QStringLiteral("FAQ.html"))));
        QCOMPARE(readAll(report), readAll(shared(QStringLiteral("REPORT.rav"))));
        QVERIFY(!readAll(report).isEmpty());
        QVERIFY(!QFileInfo::exists(data + QStringLiteral(".new")));
        // Nothing where it was started either.
        QCOMPARE(listing(user.workingFolder()), QStringList());

        // The user's own template stays; a file the user removed comes back;
        // the database is not made again.
        const QByteArray ownReport = "<html><body>our own report</body></html>\n";
        QVERIFY(writeAll(report, ownReport));
        QVERIFY(QFile::remove(help));
        const QByteArray database = readAll(data);
        startUntil(user, user.environment(), [&] { return QFileInfo::exists(help); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readAll(report), ownReport);
        QCOMPARE(readAll(data), database);

        QCOMPARE(listing(m_prefix.path()), prefixBefore);
    }

    // A start cut short while making data.mdb leaves only its unfinished
    // file under another name; the next start makes the database anew.
    void unfinishedDatabaseOfAnEarlierStartIsMadeAgain()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString data = folder.filePath(QStringLiteral("data.mdb"));
        QVERIFY(writeAll(data + QStringLiteral(".new"), QByteArray("SQLite format 3\0", 16)));
        QString why;
        QVERIFY2(app::prepareDataFolder(folder.path(), m_prefix.filePath(QStringLiteral("share/polvena")), &why),
                 qPrintable(why));
        QCOMPARE(databaseMarks(data), qMakePair(store::kApplicationId, store::kSchemaVersion));
        QVERIFY(!QFileInfo::exists(data + QStringLiteral(".new")));
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("REPORT.rav"))));
    }

    void dataFolderThatCannotBeMadeEndsTheProgram()
    {
        User user;
        QVERIFY(user.make());
        // A data home below a plain file can never be made.
        const QString blocker = user.root.filePath(QStringLiteral("a-file"));
        QVERIFY(writeAll(blocker, "not a folder\n"));
        QProcessEnvironment env = user.environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), blocker + QStringLiteral("/share"));
        const QStringList prefixBefore = listing(m_prefix.path());

        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(user.workingFolder());
        process.start(program(), {});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString messages = QString::fromUtf8(readAll(user.messages()));
        QVERIFY2(messages.startsWith(QStringLiteral("Ο φάκελος δεδομένων του λογισμικού δεν μπορεί να ετοιμαστεί:")),
                 qPrintable(messages));
        QVERIFY(messages.contains(blocker + QStringLiteral("/share/polvena")));
        // The system's reason goes to standard error.
        QVERIFY(process.readAllStandardError().contains("polvena: prepare the data folder: "));
        QCOMPARE(listing(user.workingFolder()), QStringList());
        QCOMPARE(listing(m_prefix.path()), prefixBefore);
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"

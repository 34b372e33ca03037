#include "store/safekeeping.h"

#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store::safekeeping
{

namespace
{

constexpr char kAutomatic[] = "auto";
constexpr char kBeforeRestore[] = "before-restore";
constexpr char kDamaged[] = "damaged";
constexpr qint64 kDaySeconds = 24 * 60 * 60;
// What the lock probe says it met.
constexpr char kKeptOut[] = "polvena lock probe: kept out";
constexpr char kGotIn[] = "polvena lock probe: got in";

// data-YYYYMMDD-HHMM[-kind][-n].mdb
constexpr char kStamp[] = "yyyyMMdd-HHmm";

const QRegularExpression& copyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^data-(\\d{8}-\\d{4})(?:-(auto|before-restore|damaged))?(?:-(\\d+))?\\.mdb$"));
    return pattern;
}

struct CopyFile {
    QString path;
    QDateTime when; // invalid: not a copy's name
    int number = 1;
    QString kind;
};

CopyFile parseCopy(const QString& path)
{
    CopyFile copy;
    copy.path = path;
    const QRegularExpressionMatch match = copyPattern().match(QFileInfo(path).fileName());
    if (match.hasMatch()) {
        copy.when = QDateTime::fromString(match.captured(1), QLatin1String(kStamp));
        copy.kind = match.captured(2);
        copy.number = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
    }
    return copy;
}

bool newerFirst(const CopyFile& a, const CopyFile& b)
{
    return a.when != b.when ? a.when > b.when : a.number > b.number;
}

// The copies of a folder, newest first; only those of `kind` when given.
QList<CopyFile> copiesIn(const QString& folder, const char* kind = nullptr)
{
    QList<CopyFile> copies;
    const QStringList names = QDir(folder).entryList({QStringLiteral("data-*.mdb")}, QDir::Files);
    for (const QString& name : names) {
        const CopyFile copy = parseCopy(QDir(folder).filePath(name));
        if (copy.when.isValid() && (!kind || copy.kind == QLatin1String(kind)))
            copies.append(copy);
    }
    std::sort(copies.begin(), copies.end(), newerFirst);
    return copies;
}

// Closes a handle of the engine's own whatever leaves the scope.
struct Handle {
    sqlite3* db = nullptr;
    Handle() = default;
    explicit Handle(sqlite3* opened) : db(opened) {}
    ~Handle() { sqlite3_close_v2(db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    operator sqlite3*() const { return db; }
};

void run(sqlite3* db, const char* statement)
{
    if (sqlite3_exec(db, statement, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw fileError(db);
}

// Reads what another computer may be writing: read-write so that a journal
// left by a computer that stopped mid-write is rolled back first, read-only
// where this computer may not write.
sqlite3* openForReading(const QString& path)
{
    sqlite3* db = nullptr;
    try {
        db = openFileHandle(path, SQLITE_OPEN_READWRITE);
    } catch (const DbError& error) {
        if (error.kind() != DbError::ReadOnly && error.kind() != DbError::Missing)
            throw;
        if (!QFileInfo::exists(path))
            throw;
        db = openFileHandle(path, SQLITE_OPEN_READONLY);
    }
    // A copy needs the file's read lock for one moment, against writers
    // that hold it for all but the gaps between their commits.
    waitEagerly(db);
    return db;
}

void makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST) {
        const int why = errno;
        throw withSystemReason(DbError(QStringLiteral("Cannot make the folder %1: %2")
                                           .arg(folder, QString::fromLocal8Bit(std::strerror(why)))),
                               why);
    }
}

void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Runs a backup step, waiting while the other side is busy for as long as
// the busy wait allows.
int stepWaiting(sqlite3_backup* backup, int pages)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int rc = sqlite3_backup_step(backup, pages);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && clock.elapsed() < busyTimeout()) {
            signalWaiting();
            sqlite3_sleep(20);
            continue;
        }
        endWaiting();
        return rc;
    }
}

DbError backupError(sqlite3* dest, int rc)
{
    const int code = sqlite3_extended_errcode(dest) != SQLITE_OK ? sqlite3_extended_errcode(dest) : rc;
    return DbError(QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral(": ") +
                       QString::fromUtf8(sqlite3_errmsg(dest)),
                   kindOfFileCode(code));
}

// Copies every page of src into dest in one step, so that the copy is of
// one moment: the source's read lock is held for the whole copy.
void copyPages(sqlite3* dest, sqlite3* src)
{
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", src, "main");
    if (!backup)
        throw fileError(dest);
    const int rc = stepWaiting(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw backupError(dest, rc);
}

QString freeName(const QString& folder, const QDateTime& when, const char* kind)
{
    QString stem = copyName(when);
    stem.chop(4); // ".mdb"
    if (kind)
        stem += QLatin1Char('-') + QLatin1String(kind);
    for (int n = 1;; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".mdb");
        const QString path = QDir(folder).filePath(name);
        // A link of that name, even one to nothing, is somebody's too.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

// A new file under a passing name, made here rather than by the engine: its
// own reason when it cannot be (the engine tells only that it could not
// open), and never through a link planted under that name.
int createPassing(const QString& passing)
{
    removeWithJournal(passing);
    const int made =
        ::open(QFile::encodeName(passing).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (made < 0) {
        const int why = errno;
        throw withSystemReason(
            DbError(QStringLiteral("Cannot write %1: %2").arg(passing, QString::fromLocal8Bit(std::strerror(why)))),
            why);
    }
    return made;
}

// The passing name of this process's copy in folder, which is made when
// missing. What a copy cut short by a crash left there goes; a copy
// another computer is writing into a shared folder right now is far
// younger than an hour.
QString passingIn(const QString& folder)
{
    makeFolder(folder);
    const QFileInfoList leftovers =
        QDir(folder).entryInfoList({QStringLiteral(".copy-*.mdb.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& leftover : leftovers) {
        if (leftover.lastModified().secsTo(QDateTime::currentDateTime()) > 60 * 60)
            removeWithJournal(leftover.absoluteFilePath());
    }
    return QDir(folder).filePath(QStringLiteral(".copy-%1.mdb.part").arg(QCoreApplication::applicationPid()));
}

// Writes a copy of what src reads into a new file of folder under a
// passing name, then renames it: a copy cut short never carries a copy's
// name. Returns the passing name; the caller checks and renames it.
QString copyIntoFolder(sqlite3* src, const QString& folder)
{
    const QString passing = passingIn(folder);
    ::close(createPassing(passing));
    try {
        Handle dest(openFileHandle(passing, SQLITE_OPEN_READWRITE));
        // One sync at the end instead of the engine's: the source's read
        // lock, which holds back every writer, ends with the copy's commit.
        run(dest, "PRAGMA synchronous=OFF");
        copyPages(dest, src);
    } catch (...) {
        removeWithJournal(passing);
        throw;
    }
    return passing;
}

// Checks the copy written under a passing name and gives it its own name.
QString settle(const QString& passing, const QString& folder, const QDateTime& when, const char* kind)
{
    try {
        syncPath(passing, false);
        checkCopy(passing);
        for (;;) {
            const QString target = freeName(folder, when, kind);
            // link() never replaces: a copy another computer named the same
            // meanwhile stays as it is.
            if (::link(QFile::encodeName(passing).constData(), QFile::encodeName(target).constData()) == 0) {
                QFile::remove(passing);
                syncPath(folder, true);
                return target;
            }
            if (errno != EEXIST) {
                // Folders that know no hard links (some shares) take a rename.
                if (!QFileInfo::exists(target) && QFile::rename(passing, target)) {
                    syncPath(folder, true);
                    return target;
                }
                const int why = errno;
                throw withSystemReason(DbError(QStringLiteral("Cannot name the copy %1.").arg(target)), why);
            }
        }
    } catch (...) {
        removeWithJournal(passing);
        throw;
    }
}

// Writes the bytes of a file this connection holds locked into a new file
// of folder under a passing name, read through the engine's own handle: a
// second opening would drop this process's locks on it. Returns the
// passing name; the caller checks and renames it.
QString copyBytesIntoFolder(sqlite3_file* file, const QString& folder)
{
    const QString passing = passingIn(folder);
    try {
        sqlite3_int64 size = 0;
        if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot tell the size of the file."), DbError::Damaged);
        QFile out;
        if (!out.open(createPassing(passing), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            const int why = errno;
            throw withSystemReason(DbError(QStringLiteral("Cannot write %1: %2").arg(passing, out.errorString())), why);
        }
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (sqlite3_int64 at = 0; at < size; at += chunk.size()) {
            const int bytes = int(std::min<sqlite3_int64>(chunk.size(), size - at));
            if (file->pMethods->xRead(file, chunk.data(), bytes, at) != SQLITE_OK)
                throw DbError(QStringLiteral("Cannot read the file at %1.").arg(at), DbError::Damaged);
            if (out.write(chunk.constData(), bytes) != bytes || !out.flush()) {
                const int why = errno;
                throw withSystemReason(DbError(QStringLiteral("Cannot write %1: %2").arg(passing, out.errorString())),
                                       why);
            }
        }
    } catch (...) {
        removeWithJournal(passing);
        throw;
    }
    return passing;
}

// The rows of a check pragma: "ok", or what it found. A damaged page that
// stops the check is a finding too, after the rows that name it.
QStringList checkFindings(sqlite3* db, const char* pragma)
{
    sqlite3_stmt* statement = nullptr;
    QStringList findings;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            findings.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        const DbError error = fileError(db);
        if (error.kind() != DbError::Damaged)
            throw error;
        findings.append(error.text());
    }
    return findings;
}

QStringList heldSurveys(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT TITLE FROM SURVEYS WHERE LOCKSTATE <> 0 ORDER BY TITLE COLLATE NOCASE", -1,
                           &statement, nullptr) != SQLITE_OK)
        throw fileError(db);
    QStringList titles;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        titles.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                        sqlite3_column_bytes(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw fileError(db);
    return titles;
}

// The copy to put back, on a file of its own: brought up to date, and with
// no computer's hold on any survey.
void prepareStaging(const QString& copyPath, const QString& stagingPath)
{
    {
        Handle src(openFileHandle(copyPath, SQLITE_OPEN_READONLY));
        Handle dest(openFileHandle(stagingPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        run(dest, "PRAGMA synchronous=OFF");
        copyPages(dest, src);
    }
    Handle staged(openFileHandle(stagingPath, SQLITE_OPEN_READWRITE));
    run(staged, "PRAGMA synchronous=OFF");
    QString why;
    const int upgraded = upgradeSchema(staged, &why);
    if (upgraded != SQLITE_OK)
        throw DbError(QStringLiteral("The copy could not be brought up to date: %1").arg(why),
                      kindOfFileCode(upgraded) == DbError::Other ? DbError::NotOurs : kindOfFileCode(upgraded));
    if (!hasOurTables(staged, kSchemaVersion, &why))
        throw DbError(QStringLiteral("The copy is not a Polvena database: %1").arg(why), DbError::NotOurs);
    run(staged, "UPDATE SURVEYS SET LOCKSTATE = 0 WHERE LOCKSTATE <> 0");
}

// Puts the staged copy over a live file that cannot be read: the engine's
// backup where it still opens the file, else a renamed file.
void restoreOverDamaged(const QString& livePath, sqlite3* staged)
{
    try {
        Handle dest(openFileHandle(livePath, SQLITE_OPEN_READWRITE));
        copyPages(dest, staged);
        return;
    } catch (const DbError& error) {
        if (error.kind() != DbError::Damaged && error.kind() != DbError::NotOurs)
            throw;
    }
    const QString passing = livePath + QStringLiteral(".restoring");
    ::close(createPassing(passing));
    try {
        {
            Handle dest(openFileHandle(passing, SQLITE_OPEN_READWRITE));
            copyPages(dest, staged);
        }
        syncPath(passing, false);
        // The damaged file's journal belongs to pages that are gone.
        QFile::remove(livePath + QStringLiteral("-journal"));
        if (::rename(QFile::encodeName(passing).constData(), QFile::encodeName(livePath).constData()) != 0) {
            const int why = errno;
            throw withSystemReason(DbError(QStringLiteral("Cannot put the copy in place of %1.").arg(livePath)), why);
        }
        syncPath(QFileInfo(livePath).absolutePath(), true);
    } catch (...) {
        removeWithJournal(passing);
        throw;
    }
}

// A checked copy of the live file, named in folder by `when` and `kind`.
QString takeCopy(const QString& livePath, const QString& folder, const QDateTime& when, const char* kind)
{
    QString passing;
    {
        Handle src(openForReading(livePath));
        passing = copyIntoFolder(src, folder);
    }
    return settle(passing, folder, when, kind);
}

struct ProbeProgram {
    QString program;
    QStringList arguments;
};

ProbeProgram& probeProgram()
{
    static ProbeProgram probe;
    return probe;
}

} // namespace

QString copyName(const QDateTime& when)
{
    return QStringLiteral("data-") + when.toString(QLatin1String(kStamp)) + QStringLiteral(".mdb");
}

QString automaticFolder(const QString& livePath)
{
    return QDir(QFileInfo(livePath).absolutePath()).filePath(QStringLiteral("backups"));
}

void checkCopy(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("No such file: %1").arg(path), DbError::Missing);
    Handle db(openFileHandle(path, SQLITE_OPEN_READONLY));
    const int version = checkFileMark(db);
    const QStringList findings = checkFindings(db, "PRAGMA integrity_check(20)");
    if (findings != QStringList{QStringLiteral("ok")})
        throw DbError(QStringLiteral("The file is damaged: %1").arg(findings.join(QStringLiteral("; "))),
                      DbError::Damaged);
    QString why;
    if (!hasOurTables(db, version, &why))
        throw DbError(QStringLiteral("The file is not a Polvena database: %1").arg(why), DbError::NotOurs);
}

QString backupInto(const QString& livePath, const QString& folder, const QDateTime& when)
{
    return takeCopy(livePath, folder, when, nullptr);
}

QString takeAutomaticCopy(const QString& livePath, const QDateTime& now)
{
    const QString folder = automaticFolder(livePath);
    const QList<CopyFile> automatic = copiesIn(folder, kAutomatic);
    // A copy dated ahead of the clock (a clock set back) does not count as
    // recent.
    if (!automatic.isEmpty()) {
        const qint64 age = automatic.first().when.secsTo(now);
        if (age >= 0 && age < kDaySeconds)
            return QString();
    }
    const QString taken = takeCopy(livePath, folder, now, kAutomatic);
    // The oldest go once the new one is safely there.
    int seen = 0;
    for (const CopyFile& copy : copiesIn(folder, kAutomatic)) {
        if (copy.path == taken)
            continue;
        if (++seen >= kKeptCopies)
            QFile::remove(copy.path);
    }
    return taken;
}

QString newestCopy(const QString& livePath, const QStringList& otherFolders)
{
    QList<CopyFile> all = copiesIn(automaticFolder(livePath));
    for (const QString& folder : otherFolders) {
        if (!folder.isEmpty())
            all += copiesIn(folder);
    }
    // A copy of a damaged file is no way back.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const CopyFile& copy) { return copy.kind == QLatin1String(kDamaged); }),
              all.end());
    if (all.isEmpty())
        return QString();
    std::stable_sort(all.begin(), all.end(), newerFirst);
    return all.first().path;
}

bool quickCheck(const QString& path, QString* why)
{
    Handle db(openForReading(path));
    const QStringList findings = checkFindings(db, "PRAGMA quick_check(20)");
    if (findings == QStringList{QStringLiteral("ok")})
        return true;
    if (why)
        *why = findings.join(QStringLiteral("; "));
    return false;
}

Restored restoreFrom(const QString& livePath, const QString& copyPath, bool damaged)
{
    checkCopy(copyPath);
    if (!QFileInfo(livePath).isFile())
        throw DbError(QStringLiteral("No such file: %1").arg(livePath), DbError::Missing);

    QTemporaryDir stagingDir;
    if (!stagingDir.isValid())
        throw DbError(QStringLiteral("No temporary folder: %1").arg(stagingDir.errorString()));
    const QString stagingPath = stagingDir.filePath(QStringLiteral("data.mdb"));
    prepareStaging(copyPath, stagingPath);
    Handle staged(openFileHandle(stagingPath, SQLITE_OPEN_READONLY));

    const QString folder = automaticFolder(livePath);
    Restored restored;
    if (damaged) {
        // Its pages cannot be trusted to copy through the engine: the bytes
        // are kept as they are, before anything here opens the file.
        makeFolder(folder);
        const QString kept = freeName(folder, QDateTime::currentDateTime(), kDamaged);
        if (!QFile::copy(livePath, kept))
            throw DbError(QStringLiteral("Cannot keep a copy of %1 in %2.").arg(livePath, folder), DbError::ReadOnly);
        syncPath(kept, false);
        restoreOverDamaged(livePath, staged);
        restored.replacedCopy = kept;
        return restored;
    }

    Handle live(openForReading(livePath));
    // The file as the engine holds it; read without a second opening, which
    // would drop this process's locks on it.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(live, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file)
        throw DbError(QStringLiteral("The engine gave no file handle."));

    sqlite3_backup* backup = sqlite3_backup_init(live, "main", staged, "main");
    if (!backup)
        throw fileError(live);
    // The first step copies nothing: it takes the file's write lock and
    // keeps it until the backup ends. The holds are read and the replaced
    // file kept under that lock, so that no other computer's write can
    // fall between them and the restore (a lock given up in between goes,
    // under a steady writer, to that writer every time).
    int rc = stepWaiting(backup, 0);
    if (rc != SQLITE_OK) {
        sqlite3_backup_finish(backup);
        throw backupError(live, rc);
    }
    QString kept;
    try {
        const QString passing = copyBytesIntoFolder(file, folder);
        try {
            Handle replaced(openFileHandle(passing, SQLITE_OPEN_READONLY));
            restored.lockedSurveys = heldSurveys(replaced);
        } catch (...) {
            removeWithJournal(passing);
            throw;
        }
        if (!restored.lockedSurveys.isEmpty()) {
            removeWithJournal(passing);
            sqlite3_backup_finish(backup);
            return restored;
        }
        kept = settle(passing, folder, QDateTime::currentDateTime(), kBeforeRestore);
    } catch (...) {
        // Nothing was written: finishing gives the lock back.
        sqlite3_backup_finish(backup);
        throw;
    }
    rc = stepWaiting(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        // The engine rolled the file back; the kept copy is of no use.
        QFile::remove(kept);
        throw backupError(live, rc);
    }
    restored.replacedCopy = kept;
    return restored;
}

Summary summarize(const QString& path)
{
    Handle db(openForReading(path));
    sqlite3_stmt* statement = nullptr;
    // Every interview adds one answer to each question: a survey's
    // interviews are its fullest question's total.
    if (sqlite3_prepare_v2(db,
                           "SELECT (SELECT COUNT(*) FROM SURVEYS), (SELECT COALESCE(SUM(n), 0) FROM (SELECT MAX(s) "
                           "AS n FROM (SELECT HASH_KEY, SUM(COUNT_SELECTIONS) AS s FROM POSSIBLE_ANSWERS GROUP BY "
                           "HASH_KEY, QUESTION_ORDER) GROUP BY HASH_KEY))",
                           -1, &statement, nullptr) != SQLITE_OK)
        throw fileError(db);
    Summary summary;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        summary.surveys = sqlite3_column_int64(statement, 0);
        summary.interviews = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        throw fileError(db);
    return summary;
}

QDateTime takenAt(const QString& path)
{
    const QDateTime named = parseCopy(path).when;
    return named.isValid() ? named : QFileInfo(path).lastModified();
}

void setLockProbeProgram(const QString& program, const QStringList& arguments)
{
    probeProgram() = ProbeProgram{program, arguments};
}

bool locksKeepOut(const QString& path, const char* vfs)
{
    Handle here(openFileHandle(path, SQLITE_OPEN_READWRITE, vfs));
    sqlite3_busy_timeout(here, 2000);
    const int rc = sqlite3_exec(here, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Another computer's write kept this one out: the locks work.
    if ((rc & 0xff) == SQLITE_BUSY)
        return true;
    if (rc != SQLITE_OK)
        throw fileError(here);

    ProbeProgram probe = probeProgram();
    if (probe.program.isEmpty()) {
        // The program itself; a test program finds it beside itself.
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("polvena"));
        probe = ProbeProgram{QFileInfo(beside).isExecutable() ? beside : QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--probe-lock")}};
    }
    QProcess other;
    other.start(probe.program, probe.arguments + QStringList{QFileInfo(path).absoluteFilePath()});
    const bool ended = other.waitForFinished(15000);
    sqlite3_exec(here, "ROLLBACK", nullptr, nullptr, nullptr);
    // Only the probe's own word counts: another program's exit status says
    // nothing about the lock.
    const QByteArray said = other.readAllStandardOutput();
    const bool keptOut = said.contains(kKeptOut);
    const bool gotIn = said.contains(kGotIn);
    if (!ended || other.exitStatus() != QProcess::NormalExit || keptOut == gotIn) {
        other.kill();
        other.waitForFinished(1000);
        // Not knowing is no reason to turn the user away.
        std::fprintf(stderr, "polvena: lock probe of %s could not tell: %s\n", qPrintable(path),
                     qPrintable(other.errorString() + QString::fromLocal8Bit(other.readAllStandardError())));
        return true;
    }
    return keptOut;
}

int probeLock(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "polvena: lock probe: %s\n", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return 2;
    }
    sqlite3_busy_timeout(db, 0);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int result = 2;
    if ((rc & 0xff) == SQLITE_BUSY) {
        std::printf("%s\n", kKeptOut);
        result = 0;
    } else if (rc == SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        std::printf("%s\n", kGotIn);
        result = 1;
    } else {
        std::fprintf(stderr, "polvena: lock probe: %s\n", sqlite3_errmsg(db));
    }
    sqlite3_close_v2(db);
    std::fflush(stdout);
    return result;
}

} // namespace store::safekeeping

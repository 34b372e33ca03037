#pragma once

#include "store/connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Copies of a data.mdb taken while other computers go on working, checked
// before they are trusted, and put back over the live file; the start-up
// checks that catch a damaged file or a share that cannot lock.
namespace store::safekeeping
{

// data-YYYYMMDD-HHMM.mdb for a copy taken at `when` (local time).
QString copyName(const QDateTime& when);

// The folder of the automatic copies: "backups" beside the file.
QString automaticFolder(const QString& livePath);

// Writes a consistent copy of the file at livePath into folder, named by
// `when` (a second copy in the same minute gets "-2", "-3"…), and checks
// it as restore would. Other computers keep reading meanwhile; a writer's
// commit waits for the copy's read (well inside the busy wait). Returns the
// new file's path. Throws DbError; a failed copy leaves no file behind.
QString backupInto(const QString& livePath, const QString& folder, const QDateTime& when);

// Throws DbError unless the file is a whole database of this program of
// this or an earlier version: NotOurs, Newer or Damaged (the engine's text
// says what integrity_check found).
void checkCopy(const QString& path);

// At start-up: when the newest automatic copy is older than a day (or there
// is none), takes one into automaticFolder(livePath) and keeps the newest
// kKeptCopies of them. Returns the new copy's path, or an empty text when
// none was due. Throws DbError (ReadOnly, DiskFull…) when it cannot.
inline constexpr int kKeptCopies = 10;
QString takeAutomaticCopy(const QString& livePath, const QDateTime& now);

// The newest copy of the file found among its automatic copies and the
// copies in otherFolders (by the time in their names), or an empty text.
QString newestCopy(const QString& livePath, const QStringList& otherFolders = {});

// PRAGMA quick_check. Returns true when the file is whole; false with the
// engine's findings in why when it is damaged. Throws DbError when the check
// cannot run (busy, missing…).
bool quickCheck(const QString& path, QString* why = nullptr);

struct Restored {
    // Titles of the surveys a computer holds; when any, nothing was done.
    QStringList lockedSurveys;
    // The copy of what was replaced, in the automatic copies' folder.
    QString replacedCopy;
    bool done() const { return lockedSurveys.isEmpty(); }
};

// Puts the copy at copyPath back over the live file, through the engine's
// backup, so that computers with the file open read the restored data at
// their next operation. Refuses (DbError NotOurs, Newer, Damaged) a copy
// that is not whole or not ours; refuses (lockedSurveys) while any survey is
// held by a computer. Before it writes, keeps a copy of exactly what it
// replaces. The restored surveys carry no computer's hold: none is working
// on them. A copy of the earlier version is brought up to date on the way.
// With `damaged` the live file is known to be unreadable: its holds are not
// read and its bytes are kept as they are. Throws DbError with the live
// file as it was.
Restored restoreFrom(const QString& livePath, const QString& copyPath, bool damaged = false);

// What a file holds, for a confirmation that says what would be lost:
// surveys, and interviews counted in them (recorded or not).
struct Summary {
    qint64 surveys = 0;
    qint64 interviews = 0;
};
Summary summarize(const QString& path);
// When the copy was taken: the time in its name, else the file's own.
QDateTime takenAt(const QString& path);

// Whether the folder's locks keep a second computer out: takes the write
// lock of the file here (through vfs, nullptr for the default) and has
// another process try to take it. False when that process got in.
// A file busy with another computer's write shows that locks work.
bool locksKeepOut(const QString& path, const char* vfs = nullptr);
// The other process: by default this program again, with --probe-lock PATH.
void setLockProbeProgram(const QString& program, const QStringList& arguments);
// That process's work: 0 kept out, 1 got in, 2 could not tell.
int probeLock(const QString& path);

} // namespace store::safekeeping

// Copies of data.mdb taken while other computers work, checked before they
// are trusted, and put back over the live file; the start-up's damage check
// and lock test. These are matters of the file itself: every database here
// is a data.mdb in a temporary folder, filled with plain statements.

#include "test_kit.h"

#include "store/safekeeping.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace safe = store::safekeeping;
using store::DbError;

Q_DECLARE_METATYPE(DbError::Kind)

namespace
{

// A connection of the test's own, as another tool would open the file.
class Plain
{
public:
    // Opens the file with the given SQLite flags, read-write by default so the file must already
    // exist. A failed open throws at once. The one-minute busy timeout makes the test's statements
    // wait out other processes' locks instead of failing with SQLITE_BUSY.
    explicit Plain(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail(path);
        sqlite3_busy_timeout(m_db, 60000);
    }
    // sqlite3_close_v2 releases the handle even if statements are still unfinalized, so a thrown
    // exception inside rows() cannot keep the file open.
    ~Plain() { sqlite3_close_v2(m_db); }
    // Copying is deleted because two objects would close the same handle twice.
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    sqlite3* db() const { return m_db; }

    // Runs one or more statements separated by semicolons and discards any rows. The first error
    // throws with SQLite's message appended.
    void exec(const QString& statements)
    {
        if (sqlite3_exec(m_db, statements.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(statements);
    }
    // Prepares one statement, binds every parameter as text to ?1, ?2 and so on, and returns every
    // row with each column read as UTF-8 text. A NULL column comes back as an empty string.
    QList<QStringList> rows(const QString& statement, const QStringList& parameters = {})
    {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(m_db, statement.toUtf8().constData(), -1, &prepared, nullptr) != SQLITE_OK)
            fail(statement);
        for (int i = 0; i < parameters.size(); ++i)
            sqlite3_bind_text(prepared, i + 1, parameters.at(i).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        QList<QStringList> result;
        int rc;
        while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(prepared); ++c)
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, c))));
            result.append(row);
        }
        // The statement is finalized before the result is checked, so a step error still frees it
        // before fail() throws.
        sqlite3_finalize(prepared);
        if (rc != SQLITE_DONE)
            fail(statement);
        return result;
    }
    // Reads the first column of the first row as an integer. No rows, or text that is not a
    // number, gives 0.
    qint64 number(const QString& statement, const QStringList& parameters = {})
    {
        return rows(statement, parameters).value(0).value(0).toLongLong();
    }

private:
    // When the open could not allocate a handle, m_db stays null, so the message cannot come from
    // sqlite3_errmsg.
    [[noreturn]] void fail(const QString& what)
    {
        throw std::runtime_error(
            (what + QStringLiteral(": ") + QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "no memory")).toStdString());
    }
    sqlite3* m_db = nullptr;
};

// Creates the program's schema at the given path and returns that path, so calls can be nested
// inside dir.filePath(). A failure throws with the store's own error text.
QString makeFile(const QString& path)
{
    QString error;
    if (!store::createDatabase(path, &error))
        throw std::runtime_error(error.toStdString());
    return path;
}

// Gives every (question, answer) pair its own text, so a RESPONSES row names exactly one possible
// answer. For example, question 2 and answer 1 give "Απάντηση 1 της ερώτησης 2".
QString answerText(int question, int answer)
{
    return QStringLiteral("Απάντηση %1 της ερώτησης %2").arg(answer).arg(question);
}

// A survey of `questions` questions (numbered 2, 4, …) of `answers` answers
// each and `interviews` recorded interviews, counted as the program counts
// them, in one transaction: interview i chooses answer (i + q) % answers of
// question q.
void addSurvey(const QString& path, const QString& key, const QString& title, int questions, int answers,
               int interviews, int lockState = 0, int state = 2)
{
    // Worked example of the counts: with questions=3, answers=2, interviews=4 and q=1, answer 0 is
    // chosen by i=1 and i=3. That gives count 2, answer 1 also gets 2, and each question's counts
    // add up to the 4 interviews.
    Plain file(path);
    file.exec(QStringLiteral("BEGIN"));
    // The columns are named, so lockState and state land in LOCKSTATE and STATE whatever the
    // table's column order. The trailing defaults, 0 and 2, are what callers get unless they pass
    // other values.
    file.rows(QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                             "HASH_KEY, USERNAME, PASSWORD, STATE, LOCKSTATE) VALUES (?, 'Υπεύθυνος', '1/1/2026', "
                             "'31/1/2026', '', '', ?, 'username1', 'password1', ?, ?)"),
              {title, key, QString::number(state), QString::number(lockState)});
    // Question numbers are 2*q, so the stored QUESTION_ORDER values run 2, 4, 6 and so on.
    // Responses below must use the same numbers.
    for (int q = 1; q <= questions; ++q) {
        file.rows(QStringLiteral("INSERT INTO QUESTIONS VALUES (?, ?, ?)"),
                  {key, QString::number(2 * q), QStringLiteral("Ερώτηση %1").arg(2 * q)});
        for (int a = 0; a < answers; ++a) {
            int count = 0;
            for (int i = 0; i < interviews; ++i)
                count += (i + q) % answers == a;
            file.rows(QStringLiteral("INSERT INTO POSSIBLE_ANSWERS VALUES (?, ?, ?, ?)"),
                      {key, QString::number(2 * q), answerText(q, a), QString::number(count)});
        }
    }
    for (int i = 0; i < interviews; ++i) {
        file.rows(QStringLiteral("INSERT INTO INTERVIEWS (HASH_KEY, STORED_AT, COMPUTER, USERNAME) VALUES "
                                 "(?, '2026-01-05T10:00:00Z', 'pc', 'username1')"),
                  {key});
        // INTERVIEWS gets its id from SQLite, and the responses that follow must reference it. It
        // is read right after the insert, on the same connection.
        const QString id = QString::number(sqlite3_last_insert_rowid(file.db()));
        for (int q = 1; q <= questions; ++q)
            file.rows(QStringLiteral("INSERT INTO RESPONSES VALUES (?, ?, ?, ?)"),
                      {id, key, QString::number(2 * q), answerText(q, (i + q) % answers)});
    }
    // Everything since BEGIN becomes visible in a single commit, so no reader ever sees a survey
    // with only some of its rows.
    file.exec(QStringLiteral("COMMIT"));
}

// A digest of every row of every table and of the file's mark and version:
// what a file holds, whatever its pages look like.
QByteArray contentDigest(const QString& path)
{
    // The file is opened read-only, so taking the digest cannot change the file it describes.
    Plain file(path, SQLITE_OPEN_READONLY);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // application_id and user_version sit in the header, not in any table, so they are hashed
    // first as one comma-joined line.
    hash.addData(file.rows(QStringLiteral("SELECT * FROM pragma_application_id, pragma_user_version"))
                     .value(0)
                     .join(QLatin1Char(','))
                     .toUtf8());
    // Only user tables are hashed, in name order. SQLite's internal sqlite_% tables depend on how
    // pages are laid out, not on the data.
    for (const QStringList& table :
         file.rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                                  "ORDER BY name"))) {
        QStringList lines;
        // Table names come from sqlite_schema itself and are quoted as identifiers. Each row's
        // columns are joined with the ASCII unit separator.
        for (const QStringList& row : file.rows(QStringLiteral("SELECT * FROM \"%1\"").arg(table.at(0))))
            lines.append(row.join(QChar(0x1f)));
        // Sorting the rows makes the digest independent of storage order, so a vacuumed or
        // page-copied file with the same rows gives the same value.
        lines.sort();
        // The table name is hashed before its rows, so the same rows moved to another table change
        // the digest. Rows are joined with the ASCII record separator.
        hash.addData(table.at(0).toUtf8());
        hash.addData(lines.join(QChar(0x1e)).toUtf8());
    }
    return hash.result();
}

// Reads the whole file into memory and throws if it cannot be opened. Tests compare these bytes
// exactly.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return file.readAll();
}

// Every file under the folder, by path relative to it.
QStringList filesUnder(const QString& folder)
{
    // Hidden entries are included so that dot-named files, such as a leftover ".copy-….part",
    // still count as changes. Folders are entered but not listed themselves, so an empty folder
    // adds nothing.
    QStringList files;
    QDir root(folder);
    for (const QFileInfo& info : root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            for (const QString& inner : filesUnder(info.filePath()))
                files.append(info.fileName() + QLatin1Char('/') + inner);
        } else {
            files.append(info.fileName());
        }
    }
    // Sorting makes the list comparable with QCOMPARE whatever order the directory returns. Note
    // that "-2.mdb" sorts before ".mdb" because '-' comes before '.'.
    files.sort();
    return files;
}

// Reads `size` bytes at `at`, most significant first, as the SQLite file format stores its
// integers. For example, bytes 0x01 0x02 give 258.
quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Writes garbage over a page of the table's b-tree in the middle of the
// file, as dd would: the child of the root page that holds the middle of
// the table. Returns that page's number.
quint32 damageMiddleOf(const QString& path, const QString& table)
{
    qint64 pageSize = 0;
    qint64 pages = 0;
    // The three values are read in their own scope, so the SQLite connection is closed before the
    // file is changed behind the engine's back.
    quint32 root = 0;
    {
        Plain file(path, SQLITE_OPEN_READONLY);
        pageSize = file.number(QStringLiteral("PRAGMA page_size"));
        pages = file.number(QStringLiteral("PRAGMA page_count"));
        root = quint32(file.number(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name=?"), {table}));
    }
    QFile file(path);
    // Pages are numbered from 1, so page n starts at byte (n - 1) * pageSize.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((root - 1) * pageSize))
        throw std::runtime_error("cannot open the file to damage it");
    const QByteArray page = file.read(pageSize);
    // 5: an interior page of a table: the table spans several pages.
    if (page.size() != pageSize || quint8(page.at(0)) != 5)
        throw std::runtime_error("the table fits on its root page: give it more rows");
    // In a b-tree page header, bytes 3–4 hold the cell count, and an interior page's cell pointer
    // array starts at byte 12, two bytes per cell. With 9 cells, the middle pointer (index 4) is
    // read at byte 20.
    const int cells = int(bigEndian(page, 3, 2));
    const int cell = int(bigEndian(page, 12 + 2 * (cells / 2), 2));
    // An interior table cell starts with its 4-byte left child page number.
    const quint32 child = bigEndian(page, cell, 4);
    // The child must lie strictly between the root and the last page, so the damage is neither the
    // root itself nor the file's tail.
    if (child <= root || child >= pages)
        throw std::runtime_error("the middle child is not in the middle of the file");
    QByteArray garbage(int(pageSize), '\0');
    // The pattern is fixed, so each run writes identical bytes over the page.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 17) & 0xff);
    // Only that one page is overwritten: the file keeps its size and every other page, so SQLite
    // still opens it.
    if (!file.seek((child - 1) * pageSize) || file.write(garbage) != garbage.size())
        throw std::runtime_error("cannot write the garbage");
    file.close();
    return child;
}

// What a copy of the file must hold to be of one moment: a whole file whose
// survey's every question counted the same interviews, as many as it has
// records, each agreeing with its counts. Returns that number of
// interviews, or -1 with the first disagreement in why.
qint64 interviewsOfOneMoment(const QString& copy, const QString& key, int questions, QString* why)
{
    // Each check below stops at the first failure and explains it in *why. A result of 0 is a
    // valid answer (no interviews), so -1 is the failure value.
    Plain file(copy, SQLITE_OPEN_READONLY);
    const QList<QStringList> check = file.rows(QStringLiteral("PRAGMA integrity_check"));
    // A healthy file makes integrity_check return exactly one row, "ok". Anything else is taken as
    // damage, and the first message is reported.
    if (check != QList<QStringList>{{QStringLiteral("ok")}}) {
        *why = QStringLiteral("integrity_check: ") + check.value(0).join(QLatin1Char(' '));
        return -1;
    }
    const qint64 interviews = file.number(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS WHERE HASH_KEY=?"), {key});
    const QList<QStringList> sums = file.rows(
        QStringLiteral("SELECT QUESTION_ORDER, SUM(COUNT_SELECTIONS) FROM POSSIBLE_ANSWERS WHERE HASH_KEY=? GROUP BY "
                       "QUESTION_ORDER"),
        {key});
    // A question with no POSSIBLE_ANSWERS rows drops out of the GROUP BY, so fewer groups than
    // questions means part of the survey is missing.
    if (sums.size() != questions) {
        *why = QStringLiteral("%1 questions counted").arg(sums.size());
        return -1;
    }
    for (const QStringList& sum : sums) {
        // As addSurvey counts, each interview adds exactly one selection per question. A sum that
        // differs from the INTERVIEWS count means the copy mixes two moments.
        if (sum.at(1).toLongLong() != interviews) {
            *why = QStringLiteral("question %1 counted %2 interviews, %3 recorded")
                       .arg(sum.at(0), sum.at(1))
                       .arg(interviews);
            return -1;
        }
    }
    // Both shared statements are used here as fault finders: any row they return is a
    // disagreement, and an empty result passes.
    for (const char* faults : {sql::CountsDisagreeingWithRecords, sql::InterviewsWithWrongResponses}) {
        const QList<QStringList> found = file.rows(QString::fromUtf8(faults));
        if (!found.isEmpty()) {
            *why = QStringLiteral("counts and records disagree: ") + found.first().join(QLatin1Char(' '));
            return -1;
        }
    }
    return interviews;
}

// The interviews of the survey in a file of one moment, or fails the test.
#define INTERVIEWS_OF_ONE_MOMENT(result, file, key, questions)                                                         \
    qint64 result = 0;                                                                                                 \
    {                                                                                                                  \
        QString why;                                                                                                   \
        result = interviewsOfOneMoment(file, key, questions, &why);                                                    \
        QVERIFY2(result >= 0, qPrintable(QStringLiteral("%1: %2").arg(file, why)));                                    \
    }

// Every time in these tests falls in January 2026. Day 3, 14:05 is what copy names show as
// 20260103-1405.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 1, day), QTime(hour, minute)); }

// The live file's bytes and every file beside it: "nothing was changed".
struct Snapshot {
    QByteArray bytes;
    QStringList files;
    static Snapshot of(const QString& live)
    {
        return Snapshot{bytesOf(live), filesUnder(QFileInfo(live).absolutePath())};
    }
    bool operator==(const Snapshot& other) const { return bytes == other.bytes && files == other.files; }
};

} // namespace

// Every test builds its own files in a fresh QTemporaryDir, so tests share nothing except the
// lock-probe program set up in initTestCase.
class TestSafekeeping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // POLVENA_BIN takes precedence. Otherwise the program is looked for beside the test
        // binary, and the whole suite fails early if it is not executable.
        QString program = qEnvironmentVariable("POLVENA_BIN");
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + QStringLiteral("/polvena");
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        // Registered once for the run; later lock probes by the store start this program with
        // "--probe-lock".
        safe::setLockProbeProgram(program, {QStringLiteral("--probe-lock")});
    }

    // Copies taken while another process stores interviews one after
    // another: each is of one moment, no older than what the process had
    // reported stored when the copy began, and no newer than the file when
    // it ended.
    void backupWhileInterviewsAreStoredIsOfOneMoment()
    {
        constexpr int kQuestions = 12;
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        // Another survey's interviews make the copy take a while.
        addSurvey(live, QStringLiteral("bulk"), QStringLiteral("Όγκος"), 20, 4, 3000);
        addSurvey(live, QStringLiteral("live"), QStringLiteral("Σε εξέλιξη"), kQuestions, 3, 0);

        QProcess recorder;
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(kit::toolPath("interview_recorder"),
                       {live, QStringLiteral("live"), QStringLiteral("0"), QStringLiteral("7")});
        QVERIFY(recorder.waitForStarted(10000));
        qint64 printed = 0;
        // Takes whatever lines are already waiting without blocking. `printed` keeps the highest
        // count the recorder has reported, and the only other line accepted is the "ready" line
        // naming the question count.
        auto readPrinted = [&] {
            recorder.waitForReadyRead(0);
            while (recorder.canReadLine()) {
                const QByteArray line = recorder.readLine().trimmed();
                if (line.startsWith("stored "))
                    printed = line.mid(7).toLongLong();
                else
                    QVERIFY2(line == "ready " + QByteArray::number(kQuestions), line.constData());
            }
        };
        // Waits until at least five interviews are reported, so every copy is taken while the
        // recorder is already running.
        while (printed < 5) {
            QVERIFY2(recorder.waitForReadyRead(20000), "the recorder stores nothing");
            readPrinted();
        }

        const QString folder = dir.filePath(QStringLiteral("copies"));
        int amidWrites = 0;
        for (int round = 0; round < 6; ++round) {
            readPrinted();
            // `before` is a lower bound: the recorder had already committed these interviews when
            // the copy started.
            const qint64 before = printed;
            const QString copy = safe::backupInto(live, folder, at(10, 9, round));
            qint64 liveAfter = 0;
            {
                Plain file(live, SQLITE_OPEN_READONLY);
                liveAfter = file.number(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS WHERE HASH_KEY='live'"));
            }
            INTERVIEWS_OF_ONE_MOMENT(inCopy, copy, QStringLiteral("live"), kQuestions);
            QVERIFY2(before <= inCopy && inCopy <= liveAfter,
                     qPrintable(QStringLiteral("round %1: %2 reported before the copy, %3 in it, %4 in the file after")
                                    .arg(round)
                                    .arg(before)
                                    .arg(inCopy)
                                    .arg(liveAfter)));
            // Counts the rounds in which the file really grew during the copy. This is only
            // reported, not required, because timing can make some rounds quiet.
            amidWrites += before < liveAfter;
            QCOMPARE(QFileInfo(copy).fileName(), safe::copyName(at(10, 9, round)));
            // The other survey is copied whole, untouched by the writes.
            INTERVIEWS_OF_ONE_MOMENT(bulkInCopy, copy, QStringLiteral("bulk"), 20);
            QCOMPARE(bulkInCopy, qint64(3000));
            // A short pause lets the recorder commit between copies, so the rounds see different
            // states.
            QTest::qWait(30);
        }
        // Still storing: its commits waited for the copies, and none gave
        // up (a failed store ends the recorder).
        QVERIFY2(!recorder.waitForFinished(500), "the recorder stopped");
        readPrinted();
        recorder.kill();
        recorder.waitForFinished(10000);
        qInfo("%d of 6 copies taken while interviews were being stored; %lld stored", amidWrites, printed);
        // Six rounds with distinct minutes must leave exactly six files: nothing is left behind,
        // such as a partial file.
        QCOMPARE(filesUnder(folder).size(), 6);
    }

    // Two copies in one minute do not overwrite each other; a copy of a
    // damaged file is refused and leaves nothing behind.
    void backupNamesAndRefusesDamage()
    {
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        // 40 questions of 50 answers give POSSIBLE_ANSWERS enough rows to span several pages,
        // which damageMiddleOf requires.
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 40, 50, 0);
        const QString folder = dir.filePath(QStringLiteral("copies"));
        const QString first = safe::backupInto(live, folder, at(3, 14, 5));
        // Same moment as the first copy, so this name must differ by a suffix. The expected list
        // is in sorted order, which puts "-2" first.
        const QString second = safe::backupInto(live, folder, at(3, 14, 5));
        QCOMPARE(filesUnder(folder),
                 QStringList({QStringLiteral("data-20260103-1405-2.mdb"), QStringLiteral("data-20260103-1405.mdb")}));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("data-20260103-1405.mdb"));
        QCOMPARE(contentDigest(second), contentDigest(live));

        // After the damage the file still opens, so only a content check can refuse the copy.
        damageMiddleOf(live, QStringLiteral("POSSIBLE_ANSWERS"));
        try {
            safe::backupInto(live, folder, at(3, 14, 6));
            QFAIL("a damaged file was copied");
        } catch (const DbError& error) {
            QCOMPARE(error.kind(), DbError::Damaged);
        }
        // Still two: the refused copy must not leave a file, partial or otherwise.
        QCOMPARE(filesUnder(folder).size(), 2);
    }

    // Links planted in the copies' folder, under the next copy's name and
    // under the passing name, are neither followed nor replaced.
    void backupFollowsNoPlantedLink()
    {
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        const QString folder = dir.filePath(QStringLiteral("copies"));
        QVERIFY(QDir().mkpath(folder));
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("untouched");
        }
        // A dangling link already holds the name the next copy would take. The second link holds a
        // name built from this process's id, pointing at the victim file.
        const QString dangling = QDir(folder).filePath(QStringLiteral("data-20260103-1405.mdb"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
        QVERIFY(QFile::link(victim, QDir(folder).filePath(
                                        QStringLiteral(".copy-%1.mdb.part").arg(QCoreApplication::applicationPid()))));

        const QString copy = safe::backupInto(live, folder, at(3, 14, 5));
        // Because the first name is taken by the dangling link, the copy falls back to the "-2"
        // suffix. The result must be a real file with the live content.
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("data-20260103-1405-2.mdb"));
        QVERIFY(!QFileInfo(copy).isSymLink());
        QCOMPARE(contentDigest(copy), contentDigest(live));
        QVERIFY(QFileInfo(dangling).isSymLink());
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("untouched"));
    }

    // The restored content reaches a connection that stayed open on the
    // file; what it replaced is kept, row for row.
    void restoreReachesAnOpenConnectionAndKeepsWhatItReplaced()
    {
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 5, 3, 10);
        const QString copy = safe::backupInto(live, dir.filePath(QStringLiteral("copies")), at(4, 8));
        addSurvey(live, QStringLiteral("b"), QStringLiteral("Δεύτερη"), 5, 3, 20);

        // Opened before the restore and kept open across it, to check that an existing connection
        // sees the new content rather than the old pages.
        Plain other(live);
        QCOMPARE(other.number(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS")), qint64(30));
        const QByteArray replaced = contentDigest(live);
        // Taken to prove restoreFrom reads the copy without writing to it.
        const QByteArray copyBytes = bytesOf(copy);

        const safe::Restored restored = safe::restoreFrom(live, copy);
        QVERIFY(restored.done());
        // The replaced content is kept in the automatic copies' folder, under a name ending in
        // "-before-restore.mdb".
        QCOMPARE(QFileInfo(restored.replacedCopy).absolutePath(),
                 QFileInfo(safe::automaticFolder(live)).absoluteFilePath());
        QVERIFY2(QFileInfo(restored.replacedCopy).fileName().endsWith(QLatin1String("-before-restore.mdb")),
                 qPrintable(restored.replacedCopy));
        QCOMPARE(contentDigest(restored.replacedCopy), replaced);
        QCOMPARE(contentDigest(live), contentDigest(copy));
        QCOMPARE(bytesOf(copy), copyBytes);
        // The connection's next statement reads the restored file.
        QCOMPARE(other.number(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS")), qint64(10));
        QCOMPARE(other.number(QStringLiteral("SELECT COUNT(*) FROM SURVEYS WHERE HASH_KEY='b'")), qint64(0));
        QCOMPARE(other.rows(QStringLiteral("PRAGMA integrity_check")), QList<QStringList>{{QStringLiteral("ok")}});
        // And it can write there.
        other.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=COUNT_SELECTIONS WHERE 0"));
    }

    // A computer goes on storing interviews while the copy is put back:
    // each of its interviews is either in what the restore replaced and
    // kept, or stored on top of the restored file; none is lost between the
    // two, and the restore is not turned away by the writes.
    void restoreWhileInterviewsAreStoredLosesNone()
    {
        constexpr int kQuestions = 12;
        constexpr int kInterviews = 600;
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("bulk"), QStringLiteral("Όγκος"), 20, 4, 3000);
        addSurvey(live, QStringLiteral("live"), QStringLiteral("Σε εξέλιξη"), kQuestions, 3, 0);
        const QString copy = safe::backupInto(live, dir.filePath(QStringLiteral("copies")), at(4, 8));

        QProcess recorder;
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(kit::toolPath("interview_recorder"),
                       {live, QStringLiteral("live"), QString::number(kInterviews), QStringLiteral("3")});
        QVERIFY(recorder.waitForStarted(10000));
        QByteArray output;
        // The accumulated output is counted again on each pass, so 50 "stored " reports mean the
        // restore starts with writes already under way.
        while (output.count("stored ") < 50) {
            QVERIFY2(recorder.waitForReadyRead(20000), "the recorder stores nothing");
            output += recorder.readAllStandardOutput();
        }
        safe::Restored restored;
        try {
            restored = safe::restoreFrom(live, copy);
        } catch (const DbError& error) {
            recorder.kill();
            recorder.waitForFinished(10000);
            QFAIL(qPrintable(error.text()));
        }
        QVERIFY(restored.done());
        QVERIFY(recorder.waitForFinished(120000));
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);

        INTERVIEWS_OF_ONE_MOMENT(replaced, restored.replacedCopy, QStringLiteral("live"), kQuestions);
        INTERVIEWS_OF_ONE_MOMENT(after, live, QStringLiteral("live"), kQuestions);
        // Some of the recorder's interviews must have gone into the replaced file, and some must
        // remain to land on the restored one.
        QVERIFY2(replaced >= 50 && replaced < kInterviews, qPrintable(QString::number(replaced)));
        // Every one of the 600 interviews is in exactly one of the two files: none lost, none
        // counted twice.
        QCOMPARE(replaced + after, qint64(kInterviews));
        INTERVIEWS_OF_ONE_MOMENT(bulk, live, QStringLiteral("bulk"), 20);
        QCOMPARE(bulk, qint64(3000));
    }

    // A copy of the earlier version, taken while a computer held a survey,
    // comes back up to date and held by no one; the copy itself stays as
    // it was.
    void restoredCopyIsBroughtUpToDateAndHeldByNoOne()
    {
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 3, 2, 4);
        const QString old = makeFile(dir.filePath(QStringLiteral("old.mdb")));
        {
            Plain file(old);
            // Builds a file that looks like schema version 1: the three tables are dropped and one
            // survey is inserted with LOCKSTATE 1 and answer counts 2 and 1, without any
            // interviews.
            file.exec(QStringLiteral(
                "DROP TABLE UNRECORDED_COUNTS; DROP TABLE RESPONSES; DROP TABLE INTERVIEWS; PRAGMA user_version=1;"
                "INSERT INTO SURVEYS VALUES ('Παλιά', 'Α', '', '', '', '', 'old', 'username1', 'password1', 2, 1);"
                "INSERT INTO QUESTIONS VALUES ('old', 1, 'Πρώτη');"
                "INSERT INTO POSSIBLE_ANSWERS VALUES ('old', 1, 'Ναι', 2), ('old', 1, 'Όχι', 1);"));
        }
        const QByteArray oldBytes = bytesOf(old);
        const QByteArray replaced = contentDigest(live);

        const safe::Restored restored = safe::restoreFrom(live, old);
        QVERIFY(restored.done());
        Plain file(live, SQLITE_OPEN_READONLY);
        // Bringing the copy up to date must reach the current schema version and clear the
        // survey's lock to 0.
        QCOMPARE(file.number(QStringLiteral("PRAGMA user_version")), qint64(store::kSchemaVersion));
        QCOMPARE(file.rows(QStringLiteral("SELECT HASH_KEY, LOCKSTATE FROM SURVEYS")),
                 QList<QStringList>{QStringList({QStringLiteral("old"), QStringLiteral("0")})});
        // The old file's counts, 2 and 1, had no interview records behind them. The test expects
        // their sum, 3, in UNRECORDED_COUNTS.
        QCOMPARE(file.number(QStringLiteral("SELECT SUM(COUNT_SELECTIONS) FROM UNRECORDED_COUNTS")), qint64(3));
        QCOMPARE(bytesOf(old), oldBytes);
        QCOMPARE(contentDigest(restored.replacedCopy), replaced);
    }

    void restoreRefusedWhileASurveyIsHeld()
    {
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        const QString copy = safe::backupInto(live, dir.filePath(QStringLiteral("copies")), at(4, 8));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Ελεύθερη"), 3, 2, 4);
        // The trailing 1 is lockState, so surveys b and c are held and a is free.
        addSurvey(live, QStringLiteral("b"), QStringLiteral("Υπό επεξεργασία"), 3, 2, 0, 1);
        addSurvey(live, QStringLiteral("c"), QStringLiteral("Άλλη υπό επεξεργασία"), 3, 2, 0, 1);
        const Snapshot before = Snapshot::of(live);

        const safe::Restored restored = safe::restoreFrom(live, copy);
        QVERIFY(!restored.done());
        // Held surveys are reported by title, not key, and in this order.
        QCOMPARE(restored.lockedSurveys,
                 QStringList({QStringLiteral("Άλλη υπό επεξεργασία"), QStringLiteral("Υπό επεξεργασία")}));
        // A refused restore keeps nothing: no copy of the live file is made, and Snapshot shows
        // the folder unchanged.
        QVERIFY(restored.replacedCopy.isEmpty());
        QVERIFY(Snapshot::of(live) == before);
    }

    // Each row names how the copy is made and which DbError kind restoreFrom must throw for it.
    void restoreRefusesCopiesNotToTrust_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<DbError::Kind>("refused");
        QTest::newRow("another program's SQLite file") << "foreign" << DbError::NotOurs;
        QTest::newRow("not a database at all") << "text" << DbError::NotOurs;
        QTest::newRow("our tables as look-alike views") << "lookalike" << DbError::NotOurs;
        QTest::newRow("damaged pages") << "damaged" << DbError::Damaged;
        QTest::newRow("made by a newer version") << "newer" << DbError::Newer;
        // No branch below creates the file for "missing", so the path stays absent.
        QTest::newRow("no such file") << "missing" << DbError::Missing;
    }
    void restoreRefusesCopiesNotToTrust()
    {
        QFETCH(QString, kind);
        QFETCH(DbError::Kind, refused);
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 3, 2, 4);
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        if (kind == QLatin1String("foreign")) {
            Plain(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                .exec(QStringLiteral("CREATE TABLE T (A); INSERT INTO T VALUES (1)"));
        } else if (kind == QLatin1String("text")) {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("Τίτλος;Ερώτηση\n").repeated(400));
        } else if (kind == QLatin1String("lookalike")) {
            makeFile(copy);
            // Once SURVEYS is renamed to S and replaced by a view of it, table-name checks against
            // sqlite_schema no longer match, though selects on SURVEYS still work.
            Plain(copy).exec(QStringLiteral("ALTER TABLE SURVEYS RENAME TO S; CREATE VIEW SURVEYS AS SELECT * FROM S"));
        } else if (kind == QLatin1String("damaged")) {
            makeFile(copy);
            addSurvey(copy, QStringLiteral("a"), QStringLiteral("Πρώτη"), 40, 50, 0);
            damageMiddleOf(copy, QStringLiteral("POSSIBLE_ANSWERS"));
        } else if (kind == QLatin1String("newer")) {
            makeFile(copy);
            // 99 stands in for any user_version above the one this build knows.
            Plain(copy).exec(QStringLiteral("PRAGMA user_version=99"));
        }
        const Snapshot before = Snapshot::of(live);
        try {
            safe::restoreFrom(live, copy);
            QFAIL("the copy was put back");
        } catch (const DbError& error) {
            QCOMPARE(error.kind(), refused);
        }
        // Whatever the reason for refusal, the live file's bytes and its folder's contents must be
        // exactly as they were.
        QVERIFY(Snapshot::of(live) == before);
    }

    // The eleventh automatic copy takes the place of the oldest; copies of
    // other kinds are not the automatic ones' to remove.
    void eleventhAutomaticCopyRemovesTheOldest()
    {
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 3, 2, 4);
        const QString folder = safe::automaticFolder(live);
        QVERIFY(QDir().mkpath(folder));
        QStringList expected;
        // Ten automatic copies dated 1 to 10 January 2026 at 09:00. The day-1 copy is the oldest,
        // so it is the one left out of the expected list.
        for (int day = 1; day <= 10; ++day) {
            const QString name = QStringLiteral("data-202601%1-0900-auto.mdb").arg(day, 2, 10, QLatin1Char('0'));
            QVERIFY(QFile::copy(live, QDir(folder).filePath(name)));
            if (day > 1)
                expected.append(name);
        }
        // A plain copy and a before-restore copy, both older than every automatic one. They must
        // survive, because only "-auto" names count toward the limit.
        for (const char* other : {"data-20251201-0900.mdb", "data-20251202-0900-before-restore.mdb"}) {
            QVERIFY(QFile::copy(live, QDir(folder).filePath(QLatin1String(other))));
            expected.append(QLatin1String(other));
        }
        // The live file is changed first, so the digest comparison shows the new copy was taken
        // now and not duplicated from an old one.
        addSurvey(live, QStringLiteral("b"), QStringLiteral("Δεύτερη"), 3, 2, 1);

        const QString taken = safe::takeAutomaticCopy(live, at(20, 10, 30));
        QCOMPARE(QFileInfo(taken).fileName(), QStringLiteral("data-20260120-1030-auto.mdb"));
        expected.append(QFileInfo(taken).fileName());
        expected.sort();
        QCOMPARE(filesUnder(folder), expected);
        QCOMPARE(contentDigest(taken), contentDigest(live));
        // newestCopy returns the copy just taken, and its search covers the non-automatic names in
        // the folder too.
        QCOMPARE(safe::newestCopy(live), taken);
    }

    void automaticCopyOncePerDay_data()
    {
        QTest::addColumn<QList<int>>("agesInHours");
        QTest::addColumn<bool>("due");
        QTest::newRow("none yet") << QList<int>{} << true;
        // With now at 20 January 12:00, an age of 23 hours names the copy 20260119-1300. That is
        // under a day old, so no new copy is due.
        QTest::newRow("newest 23 hours old") << QList<int>{72, 23} << false;
        QTest::newRow("newest 25 hours old") << QList<int>{72, 25} << true;
        // A copy dated two hours after now (20260120-1400) does not hold back the day's copy.
        QTest::newRow("newest dated ahead of the clock") << QList<int>{72, -2} << true;
    }
    void automaticCopyOncePerDay()
    {
        QFETCH(QList<int>, agesInHours);
        QFETCH(bool, due);
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        const QString folder = safe::automaticFolder(live);
        QVERIFY(QDir().mkpath(folder));
        const QDateTime now = at(20, 12);
        for (int hours : agesInHours) {
            const QString name = QStringLiteral("data-%1-auto.mdb")
                                     .arg(now.addSecs(-3600 * hours).toString(QStringLiteral("yyyyMMdd-HHmm")));
            QVERIFY(QFile::copy(live, QDir(folder).filePath(name)));
        }
        const QString taken = safe::takeAutomaticCopy(live, now);
        QCOMPARE(!taken.isEmpty(), due);
        // A copy that is not due writes nothing, so the folder keeps just the planted files.
        QCOMPARE(filesUnder(folder).size(), agesInHours.size() + (due ? 1 : 0));
        if (due)
            QCOMPARE(QFileInfo(taken).fileName(), QStringLiteral("data-20260120-1200-auto.mdb"));
    }

    void automaticCopyIntoReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("backups folder not made yet") << false;
        QTest::newRow("backups folder there") << true;
    }
    void automaticCopyIntoReadOnlyFolder()
    {
        QFETCH(bool, folderThere);
        // The disk is a small mounted file system from the test kit. Where it cannot be mounted,
        // the test is skipped with the kit's reason instead of failing.
        kit::SmallDisk disk("size=2m,mode=0755");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString live = makeFile(QDir(disk.path()).filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 3, 2, 4);
        if (folderThere)
            QVERIFY(QDir().mkpath(safe::automaticFolder(live)));
        QVERIFY(disk.makeReadOnly());
        const QStringList files = filesUnder(disk.path());
        try {
            safe::takeAutomaticCopy(live, at(20, 12));
            QFAIL("a copy was written on a read-only disk");
        } catch (const DbError& error) {
            QVERIFY2(error.kind() == DbError::ReadOnly, qPrintable(error.text()));
        }
        // A failed copy on a read-only disk must leave the same files, so not even the backups
        // folder is created.
        QCOMPARE(filesUnder(disk.path()), files);
    }

    void quickCheckFindsDamagedPages()
    {
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 40, 50, 20);
        QString why;
        QVERIFY2(safe::quickCheck(live, &why), qPrintable(why));
        const quint32 page = damageMiddleOf(live, QStringLiteral("POSSIBLE_ANSWERS"));
        // The check reports failure through its return value, and names the damaged page in *why.
        QVERIFY(!safe::quickCheck(live, &why));
        QVERIFY2(why.contains(QStringLiteral("page %1").arg(page), Qt::CaseInsensitive), qPrintable(why));
    }

    // Restoring over a file known to be damaged keeps its bytes as they
    // were, whether the engine can still open it or not.
    void restoreOverDamagedFile_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("a page in the middle") << false;
        QTest::newRow("the file's header") << true;
    }
    void restoreOverDamagedFile()
    {
        QFETCH(bool, header);
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        addSurvey(live, QStringLiteral("a"), QStringLiteral("Πρώτη"), 40, 50, 20);
        const QString folder = dir.filePath(QStringLiteral("copies"));
        const QString good = safe::backupInto(live, folder, at(6, 7));
        addSurvey(live, QStringLiteral("b"), QStringLiteral("Δεύτερη"), 3, 2, 1);
        if (header) {
            QFile file(live);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites the start of the file, the 100-byte SQLite header, so the engine may not
            // recognise the file at all.
            file.write(QByteArray(100, 'x'));
        } else {
            damageMiddleOf(live, QStringLiteral("POSSIBLE_ANSWERS"));
        }
        const QByteArray damaged = bytesOf(live);

        // The third argument is true in this test. The damaged bytes are expected to be kept,
        // unaltered, under a "-damaged.mdb" name.
        const safe::Restored restored = safe::restoreFrom(live, good, true);
        QVERIFY(restored.done());
        QVERIFY2(QFileInfo(restored.replacedCopy).fileName().endsWith(QLatin1String("-damaged.mdb")),
                 qPrintable(restored.replacedCopy));
        QCOMPARE(bytesOf(restored.replacedCopy), damaged);
        QVERIFY(safe::quickCheck(live));
        QCOMPARE(contentDigest(live), contentDigest(good));
        // The kept bytes are no way back.
        QCOMPARE(safe::newestCopy(live, {folder}), good);
    }

    void locksKeepOut_data()
    {
        QTest::addColumn<QByteArray>("vfs");
        QTest::addColumn<bool>("heldElsewhere");
        QTest::addColumn<bool>("keptOut");
        QTest::newRow("a file with working locks") << QByteArray() << false << true;
        // "unix-none" is SQLite's Unix VFS that takes no file locks, standing in for a folder
        // whose locks do nothing. An empty value passes nullptr for the default VFS.
        QTest::newRow("a folder without locks") << QByteArray("unix-none") << false << false;
        QTest::newRow("busy with another computer's write") << QByteArray() << true << true;
    }
    void locksKeepOut()
    {
        QFETCH(QByteArray, vfs);
        QFETCH(bool, heldElsewhere);
        QFETCH(bool, keptOut);
        QTemporaryDir dir;
        const QString live = makeFile(dir.filePath(QStringLiteral("data.mdb")));
        std::unique_ptr<kit::HeldFile> held;
        if (heldElsewhere) {
            // The kit's HeldFile holds the live file's lock, as another computer's write would.
            // With it held the probe must still report that locks keep others out.
            held = std::make_unique<kit::HeldFile>(live);
            QVERIFY(held->held());
        }
        QCOMPARE(safe::locksKeepOut(live, vfs.isEmpty() ? nullptr : vfs.constData()), keptOut);
        // The probe left the file as free as it found it.
        held.reset();
        QCOMPARE(safe::probeLock(live), 1);
    }
};

// QCoreApplication is enough here: no test needs a GUI, and it also runs the QProcess and
// QTest::qWait event handling.
QTEST_GUILESS_MAIN(TestSafekeeping)
#include "tst_safekeeping.moc"

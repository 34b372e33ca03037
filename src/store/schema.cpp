#include "store/schema.h"

#include "store/server.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <iterator>
#include <memory>

namespace store {

namespace {

// Text columns accept the empty text but never NULL, so every read gets a
// value. TITLE compares by the Greek-aware NOCASE that each connection
// installs; it carries no index, because another tool's own NOCASE would
// then see the index as corrupt. Answer texts compare exactly, so that one
// interview adds one to exactly one answer.
struct Table {
    const char* name;
    const char* definition;
    int since; // the schema version that brought it
};
constexpr Table kTables[] = {
    {"SURVEYS", R"sql(CREATE TABLE SURVEYS (
    TITLE TEXT NOT NULL COLLATE NOCASE,
    AUTHOR TEXT NOT NULL,
    START_DATE TEXT NOT NULL,
    END_DATE TEXT NOT NULL,
    NOTES TEXT NOT NULL,
    SURVEY_IDENTITY TEXT NOT NULL,
    HASH_KEY TEXT NOT NULL PRIMARY KEY,
    USERNAME TEXT NOT NULL,
    PASSWORD TEXT NOT NULL,
    STATE INTEGER NOT NULL DEFAULT 1,
    LOCKSTATE INTEGER NOT NULL DEFAULT 0
) STRICT)sql", 1},
    {"QUESTIONS", R"sql(CREATE TABLE QUESTIONS (
    HASH_KEY TEXT NOT NULL REFERENCES SURVEYS (HASH_KEY) ON DELETE CASCADE,
    QUESTION_ORDER INTEGER NOT NULL,
    QUESTION_DESCRIPTION TEXT NOT NULL,
    UNIQUE (HASH_KEY, QUESTION_ORDER)
) STRICT)sql", 1},
    {"POSSIBLE_ANSWERS", R"sql(CREATE TABLE POSSIBLE_ANSWERS (
    HASH_KEY TEXT NOT NULL,
    QUESTION_ORDER INTEGER NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION TEXT NOT NULL,
    COUNT_SELECTIONS INTEGER NOT NULL DEFAULT 0,
    UNIQUE (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION),
    FOREIGN KEY (HASH_KEY, QUESTION_ORDER) REFERENCES QUESTIONS (HASH_KEY, QUESTION_ORDER)
        ON DELETE CASCADE ON UPDATE CASCADE
) STRICT)sql", 1},
    {"PASSWORD", R"sql(CREATE TABLE PASSWORD (
    PASSWORD TEXT NOT NULL
) STRICT)sql", 1},
    // One row per stored interview and one per question of it, written in
    // the transaction that counts it, and gone with it. A response names its
    // answer by text with no key to the answer itself: a questionnaire with
    // interviews cannot be edited, and the index that such a key needs would
    // take scattered pages into every interview's transaction (an interview
    // of 100 questions cost three times as much). The responses of a survey
    // are its interviews' rows of the primary key, in interview order. An
    // interview's id is never given again, not even after a withdrawal, so
    // that it names one interview for good.
    {"INTERVIEWS", R"sql(CREATE TABLE INTERVIEWS (
    INTERVIEW_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    HASH_KEY TEXT NOT NULL REFERENCES SURVEYS (HASH_KEY) ON DELETE CASCADE,
    STORED_AT TEXT NOT NULL,
    COMPUTER TEXT NOT NULL,
    USERNAME TEXT NOT NULL
) STRICT)sql", 2},
    {"RESPONSES", R"sql(CREATE TABLE RESPONSES (
    INTERVIEW_ID INTEGER NOT NULL REFERENCES INTERVIEWS (INTERVIEW_ID) ON DELETE CASCADE,
    HASH_KEY TEXT NOT NULL,
    QUESTION_ORDER INTEGER NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION TEXT NOT NULL,
    PRIMARY KEY (INTERVIEW_ID, QUESTION_ORDER)
) STRICT, WITHOUT ROWID)sql", 2},
    // The counts an answer had when records began to be kept: interviews
    // counted before have no records, and the counts stay the records plus
    // these.
    {"UNRECORDED_COUNTS", R"sql(CREATE TABLE UNRECORDED_COUNTS (
    HASH_KEY TEXT NOT NULL,
    QUESTION_ORDER INTEGER NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION TEXT NOT NULL,
    COUNT_SELECTIONS INTEGER NOT NULL,
    PRIMARY KEY (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION),
    FOREIGN KEY (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION)
        REFERENCES POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION)
        ON DELETE CASCADE ON UPDATE CASCADE
) STRICT, WITHOUT ROWID)sql", 2},
};

// The index of version 2: a survey's interviews, in id order (deleting a
// survey, cross-tabulation).
constexpr char kRecordIndexes[] = "CREATE INDEX INTERVIEWS_OF_SURVEY ON INTERVIEWS (HASH_KEY);\n";

// What turns a version-1 file into a version-2 one, inside the caller's
// transaction: the record tables, and the counts from before records.
QByteArray recordsScript()
{
    QByteArray script;
    for (const Table& table : kTables) {
        if (table.since == 2)
            script += QByteArray(table.definition) + ";\n";
    }
    script += kRecordIndexes;
    script += "INSERT INTO UNRECORDED_COUNTS SELECT HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, "
              "COUNT_SELECTIONS FROM POSSIBLE_ANSWERS WHERE COUNT_SELECTIONS<>0;\n";
    script += "PRAGMA user_version=2;\n";
    return script;
}

QByteArray schemaScript()
{
    QByteArray script = "PRAGMA journal_mode=DELETE;\nBEGIN;\n";
    for (const Table& table : kTables)
        script += QByteArray(table.definition) + ";\n";
    script += kRecordIndexes;
    script += "PRAGMA application_id=" + QByteArray::number(kApplicationId) + ";\n";
    script += "PRAGMA user_version=" + QByteArray::number(kSchemaVersion) + ";\n";
    script += "COMMIT;\n";
    return script;
}

// Definitions compare without regard to the white space they were typed
// with; the engine keeps them as written.
bool isSpace(char ch) { return ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r'; }

bool sameBesideSpace(const char* a, const char* b)
{
    for (;;) {
        while (isSpace(*a))
            ++a;
        while (isSpace(*b))
            ++b;
        if (*a != *b)
            return false;
        if (*a == '\0')
            return true;
        ++a;
        ++b;
    }
}

} // namespace

bool createDatabase(const QString& path, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    // A server's database, named by a libpq URI.
    if (path.startsWith(QLatin1String("postgresql://")) || path.startsWith(QLatin1String("postgres://")))
        return server::createDatabase(path, error);
    // Claim the name first, so that an existing file is never overwritten.
    QFile file(path);
    if (QFileInfo::exists(path) || !file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return fail(QStringLiteral("%1: the file exists or cannot be created.").arg(path));
    file.close();

    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, schemaScript().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : (db ? sqlite3_errmsg(db) : "open failed"));
        sqlite3_free(message);
        sqlite3_close(db);
        QFile::remove(path);
        return fail(text);
    }
    sqlite3_close(db);
    return true;
}

bool hasOurTables(sqlite3* db, int version, QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &raw,
                           nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    bool found[std::size(kTables)] = {};
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        const char* definition = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
        // Indexes and triggers are the tools' own business.
        if (!type || !name || (qstrcmp(type, "table") != 0 && qstrcmp(type, "view") != 0))
            continue;
        for (std::size_t t = 0; t < std::size(kTables); ++t) {
            // Names compare as the engine compares them, ASCII case aside.
            if (sqlite3_stricmp(name, kTables[t].name) != 0)
                continue;
            if (kTables[t].since > version)
                return fail(QStringLiteral("Table %1 stands in a file of version %2.")
                                .arg(QLatin1String(name))
                                .arg(version));
            // A view, or a table of another shape, under one of our names
            // would make the statements hang, crash or leave rows behind
            // (a missing cascade).
            if (qstrcmp(type, "table") != 0)
                return fail(QStringLiteral("%1 is a %2, not a table.").arg(QLatin1String(name), QLatin1String(type)));
            if (!definition || !sameBesideSpace(definition, kTables[t].definition))
                return fail(QStringLiteral("Table %1 is not of this program's shape.").arg(QLatin1String(name)));
            found[t] = true;
        }
    }
    if (step != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    for (std::size_t t = 0; t < std::size(kTables); ++t) {
        if (!found[t] && kTables[t].since <= version)
            return fail(QStringLiteral("Table %1 is missing.").arg(QLatin1String(kTables[t].name)));
    }
    return true;
}

int upgradeSchema(sqlite3* db, QString* why)
{
    auto fail = [db, why](const char* what) {
        const int code = sqlite3_extended_errcode(db);
        if (why)
            *why = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    // The write lock first: of two computers opening the file at once, one
    // upgrades and the other then finds version 2.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("begin");
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK)
        return fail("user_version");
    const int step = sqlite3_step(raw);
    const int version = step == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
    sqlite3_finalize(raw);
    if (version < 0)
        return fail("user_version");
    if (version == 1) {
        QString shape;
        if (!hasOurTables(db, 1, &shape)) {
            if (why)
                *why = shape;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return SQLITE_ERROR;
        }
        if (sqlite3_exec(db, recordsScript().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail("upgrade");
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("commit");
    return SQLITE_OK;
}

} // namespace store

#include "store/schema.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace store {

namespace {

// Text columns accept the empty text but never NULL, so every read gets a
// value. TITLE compares by the Greek-aware NOCASE that each connection
// installs; it carries no index, because another tool's own NOCASE would
// then see the index as corrupt. Answer texts compare exactly, so that one
// interview adds one to exactly one answer.
constexpr char kSchema[] = R"sql(
PRAGMA journal_mode=DELETE;
BEGIN;
CREATE TABLE SURVEYS (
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
) STRICT;
CREATE TABLE QUESTIONS (
    HASH_KEY TEXT NOT NULL REFERENCES SURVEYS (HASH_KEY) ON DELETE CASCADE,
    QUESTION_ORDER INTEGER NOT NULL,
    QUESTION_DESCRIPTION TEXT NOT NULL,
    UNIQUE (HASH_KEY, QUESTION_ORDER)
) STRICT;
CREATE TABLE POSSIBLE_ANSWERS (
    HASH_KEY TEXT NOT NULL,
    QUESTION_ORDER INTEGER NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION TEXT NOT NULL,
    COUNT_SELECTIONS INTEGER NOT NULL DEFAULT 0,
    UNIQUE (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION),
    FOREIGN KEY (HASH_KEY, QUESTION_ORDER) REFERENCES QUESTIONS (HASH_KEY, QUESTION_ORDER)
        ON DELETE CASCADE ON UPDATE CASCADE
) STRICT;
CREATE TABLE PASSWORD (
    PASSWORD TEXT NOT NULL
) STRICT;
PRAGMA application_id=1347374166;
PRAGMA user_version=1;
COMMIT;
)sql";

static_assert(kApplicationId == 1347374166, "the schema text repeats the application id");
static_assert(kSchemaVersion == 1, "the schema text repeats the schema version");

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
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &message);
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

} // namespace store

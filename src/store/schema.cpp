#include "store/schema.h"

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
) STRICT)sql"},
    {"QUESTIONS", R"sql(CREATE TABLE QUESTIONS (
    HASH_KEY TEXT NOT NULL REFERENCES SURVEYS (HASH_KEY) ON DELETE CASCADE,
    QUESTION_ORDER INTEGER NOT NULL,
    QUESTION_DESCRIPTION TEXT NOT NULL,
    UNIQUE (HASH_KEY, QUESTION_ORDER)
) STRICT)sql"},
    {"POSSIBLE_ANSWERS", R"sql(CREATE TABLE POSSIBLE_ANSWERS (
    HASH_KEY TEXT NOT NULL,
    QUESTION_ORDER INTEGER NOT NULL,
    POSSIBLE_ANSWER_DESCRIPTION TEXT NOT NULL,
    COUNT_SELECTIONS INTEGER NOT NULL DEFAULT 0,
    UNIQUE (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION),
    FOREIGN KEY (HASH_KEY, QUESTION_ORDER) REFERENCES QUESTIONS (HASH_KEY, QUESTION_ORDER)
        ON DELETE CASCADE ON UPDATE CASCADE
) STRICT)sql"},
    {"PASSWORD", R"sql(CREATE TABLE PASSWORD (
    PASSWORD TEXT NOT NULL
) STRICT)sql"},
};

QByteArray schemaScript()
{
    QByteArray script = "PRAGMA journal_mode=DELETE;\nBEGIN;\n";
    for (const Table& table : kTables)
        script += QByteArray(table.definition) + ";\n";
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

bool hasOurTables(sqlite3* db, QString* why)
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
        if (!found[t])
            return fail(QStringLiteral("Table %1 is missing.").arg(QLatin1String(kTables[t].name)));
    }
    return true;
}

} // namespace store

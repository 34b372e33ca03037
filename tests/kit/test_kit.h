#pragma once

#include "store/connection.h"
#include "ui/message_box.h"
#include "ui/navigation.h"

#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QListWidget;
class QMdiArea;
class TForm1;
struct sqlite3;

namespace ui
{
class MdiArea;
}

namespace kit
{

// True when this run's databases are on a PostgreSQL server
// (POLVENA_TEST_ENGINE=postgresql) rather than data.mdb files.
bool onServer();
// Skips the current test on a server run: for what only a file has (its
// bytes, its locks, its folder, its shape as SQLite keeps it).
#define KIT_FILE_ONLY()                                                                                                \
    do {                                                                                                               \
        if (kit::onServer())                                                                                           \
            QSKIP("a matter of the data.mdb file only");                                                               \
    } while (false)

// A libpq URI of a fresh, empty database on the test server: the one the
// PG* variables name, else a throw-away one this process starts (and stops
// at its end). Empty when no server can be had.
QString testServerUri();

// A fresh, empty database of the program. On a file run: data.mdb in its
// own temporary folder. On a server run: a schema of its own in this
// process's database on the test server. The run's globals
// (ConnectionString, StartDirectory, DatabasePassword) point at it.
class TempDatabase
{
public:
    TempDatabase();
    ~TempDatabase();
    QString path() const { return m_dir.filePath(QStringLiteral("data.mdb")); }
    QString dir() const { return m_dir.path(); }
    bool isValid() const { return m_valid; }
    // The connection string of this database (the file's, or the server's).
    QString connectionString() const { return m_connectionString; }
    // A digest of every row of every table, for "nothing was written"
    // checks that hold on both engines.
    QByteArray contentDigest();

    // Fixture statements on a connection of the test's own; throw DbError.
    int exec(const QString& statement, const QStringList& parameters = {});
    QVariant value(const QString& statement, const QStringList& parameters = {});
    QList<QVariantList> rows(const QString& statement, const QStringList& parameters = {});

    // A survey row with the given title; returns its key.
    QString addSurvey(const QString& title, int state = 1, int lockState = 0,
                      const QString& username = QStringLiteral("username1"),
                      const QString& password = QStringLiteral("password1"));
    void addQuestion(const QString& key, int number, const QString& text);
    void addAnswer(const QString& key, int number, const QString& text, int count = 0);
    void setAdminPassword(const QString& password);
    // The survey's LOCKSTATE: 1 while a computer works on it.
    int lockOf(const QString& key);
    // Makes the engine refuse every `event` ("INSERT", "UPDATE", "DELETE",
    // "UPDATE OF LOCKSTATE") on `table` from now on, or only the rows that
    // meet `when` (written with NEW. and OLD. as both engines take it): a
    // real failure in the middle of the program's work.
    void refuse(const QString& event, const QString& table, const QString& when = QString());

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_connectionString;
    QString m_schema;         // on a server run
    void* m_server = nullptr; // the fixture's own libpq connection
};

// Message boxes scripted for the lifetime of the object.
class ScriptedMessages
{
public:
    explicit ScriptedMessages(const QList<ui::MessageBox::Answer>& answers = {});
    ~ScriptedMessages();
    QStringList texts() const { return ui::MessageBox::shownTexts(); }
    QList<ui::MessageBox::Shown> shown() const { return ui::MessageBox::shown(); }
};

// A main window with the work area that screens open in; tells which screen
// is open.
class ScreenHost
{
public:
    ScreenHost();
    ~ScreenHost();
    QMainWindow* window() { return &m_window; }
    ui::MdiArea* area() { return m_area; }
    // Runs deferred deletions and pending events, as the event loop would
    // after the current handler.
    static void settle();
    // The screen open in the work area (the widget of the one visible child
    // window), or nullptr.
    QWidget* currentScreen() const;
    QStringList openScreenNames() const;
    template <class T> T* current() const { return qobject_cast<T*>(currentScreen()); }

private:
    QMainWindow m_window;
    ui::MdiArea* m_area;
};

// A second computer holding the write lock of the file (BEGIN IMMEDIATE on
// a connection of its own) until destroyed.
class HeldFile
{
public:
    explicit HeldFile(const QString& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

// A small file system of its own in a temporary folder, for a real full
// disk or a real read-only folder; only root may mount one (CI runs as
// root), and why() says why not.
class SmallDisk
{
public:
    explicit SmallDisk(const char* options = "size=64k,mode=0755");
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    bool makeReadOnly();
    // Takes whatever room is left.
    void fill();

private:
    QTemporaryDir m_dir;
    const char* m_options;
    QString m_why;
    bool m_mounted = false;
};

// Where the counts and the interview records of the run's database
// disagree; empty when they agree. A check that cannot run is a fault too,
// shown as such, so that the test's other functions still run.
QStringList recordFaults();

// A new screen shown in the work area, as the program opens its screens.
template <class T> T* open()
{
    auto* screen = new T;
    ui::showScreen(screen);
    return screen;
}

// The object names of the screens visible in a work area, such as the
// real main window's.
QStringList openScreenNames(QMdiArea* area);

// The program's start-up run through the real main window and its splash,
// as the splash's timer runs it, to its end: the answers it meets are the
// ones the test scripted beforehand.
class Startup
{
public:
    Startup();
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;
    TForm1& window() { return *m_window; }
    // The screens open in the main window once the start-up has ended.
    QStringList openScreens() const;

private:
    std::unique_ptr<TForm1> m_window;
};

// Clicks a button and lets what the click started run to its end: screens
// opened, closed and deleted.
void press(QAbstractButton* button);

// The texts of the entries, in the order shown.
QStringList itemTexts(const QComboBox* combo);
QStringList itemTexts(const QListWidget* list);

// The current survey's context, the ten Current* globals, in one list so
// that a test can tell whether a screen changed any of them.
QStringList currentContext();

// A program of tests/tools: where the build says (POLVENA_TOOL_<name>), else
// next to the running test program.
QString toolPath(const char* name);

// Acts on the next modal dialog once the event loop shows it: for dialogs
// that a handler runs with exec(). The action must close the dialog.
void whenModal(const std::function<void(QWidget* dialog)>& action);

// Types text into a widget character by character, Greek included.
void typeText(QWidget* widget, const QString& text);

} // namespace kit

namespace kit
{

// The database lost under a screen, as when another computer deletes or
// moves data.mdb: on a file the file goes; on a server the program's tables
// go, so that every later piece of work fails. False when it could not.
bool loseDatabase(TempDatabase& db);

} // namespace kit

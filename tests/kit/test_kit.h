#pragma once

#include "store/connection.h"
#include "ui/message_box.h"

#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>

namespace ui {
class MdiArea;
}

namespace kit {

// A fresh, empty data.mdb in its own temporary folder. The run's globals
// (ConnectionString, StartDirectory, DatabasePassword) point at it.
class TempDatabase
{
public:
    TempDatabase();
    ~TempDatabase();
    QString path() const { return m_dir.filePath(QStringLiteral("data.mdb")); }
    QString dir() const { return m_dir.path(); }
    bool isValid() const { return m_valid; }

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

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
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

// Acts on the next modal dialog once the event loop shows it: for dialogs
// that a handler runs with exec(). The action must close the dialog.
void whenModal(const std::function<void(QWidget* dialog)>& action);

// Types text into a widget character by character, Greek included.
void typeText(QWidget* widget, const QString& text);

} // namespace kit

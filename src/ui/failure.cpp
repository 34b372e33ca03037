/*
 * Turns database failures into a line on standard error and, through reportFailure, into a message
 * box. The box's text depends on the error's kind: busy, unreachable and damaged-file errors get
 * their own texts, and other kinds get the screen's message. installBusyIndicator hands
 * busyChanged to the store. busyChanged switches a wait cursor and a status-bar panel on and off
 * as statements start and stop waiting, creating the panel in the main window the first time it is
 * needed. WaitCursor holds the wait cursor for the length of a scope.
 */
#include "ui/failure.h"

#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>

#include <cstdio>

namespace ui
{

namespace
{
// All texts here are translated under the context "Failure".
QString tr(const char* text) { return QCoreApplication::translate("Failure", text); }

const char* kindName(store::DbError::Kind kind)
{
    switch (kind) {
    case store::DbError::Busy:
        return "busy";
    case store::DbError::ReadOnly:
        return "read-only";
    case store::DbError::DiskFull:
        return "disk full";
    case store::DbError::Missing:
        return "cannot open";
    case store::DbError::NotOurs:
        return "not a database of this program";
    case store::DbError::Newer:
        return "newer version";
    case store::DbError::BrokenText:
        return "broken text";
    case store::DbError::Gone:
        return "survey gone";
    case store::DbError::Stale:
        return "changed elsewhere";
    case store::DbError::Unreachable:
        return "server unreachable";
    case store::DbError::Denied:
        return "login refused";
    case store::DbError::Damaged:
        return "damaged file";
    case store::DbError::Other:
        break;
    }
    // Other, and any value not listed, falls back to "error".
    return "error";
}
} // namespace

QString busyMessage()
{
    return tr("Η βάση δεδομένων χρησιμοποιείται αυτή τη στιγμή από άλλον υπολογιστή.\r"
              "Η εργασία δεν έχει πραγματοποιηθεί. Δοκιμάστε ξανά σε λίγο.");
}

QString unreachableMessage()
{
    return tr("Η σύνδεση με τον διακομιστή της βάσης δεδομένων δεν είναι δυνατή.\r"
              "Η εργασία δεν έχει πραγματοποιηθεί. Δοκιμάστε ξανά σε λίγο.");
}

QString damagedFileMessage()
{
    return tr("Το αρχείο της βάσης δεδομένων είναι κατεστραμμένο. Η εργασία δεν έχει πραγματοποιηθεί.\r"
              "Κλείστε το πρόγραμμα και ξεκινήστε το ξανά: θα προταθεί η επαναφορά του νεότερου αντιγράφου "
              "ασφαλείας.");
}

QString vanishedSurveyMessage()
{
    return tr("Η έρευνα αυτή δεν υπάρχει πλέον στη βάση δεδομένων.\r"
              "Πιθανώς διαγράφηκε από άλλον υπολογιστή.");
}

QString busyStatusText() { return tr("Αναμονή: η βάση δεδομένων είναι σε χρήση σε άλλον υπολογιστή…"); }

void logFailure(const QString& operation, const store::DbError& error)
{
    // For example: "polvena: check current survey: <engine text> (busy)", in the local 8-bit
    // encoding.
    const QByteArray line = QStringLiteral("polvena: %1: %2 (%3)\n")
                                .arg(operation, error.text(), QString::fromLatin1(kindName(error.kind())))
                                .toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

void reportFailure(QWidget* parent, const QString& operation, const store::DbError& error, const QString& message)
{
    logFailure(operation, error);
    // A lost server, like a busy file, is worth another try later; the
    // screen's own text would suggest something else went wrong.
    MessageBox::error(parent, error.isBusy()                                ? busyMessage()
                              : error.kind() == store::DbError::Unreachable ? unreachableMessage()
                              : error.kind() == store::DbError::Damaged     ? damagedFileMessage()
                                                                            : message);
}

namespace
{
QLabel* busyPanel()
{
    MdiArea* area = mdiArea();
    // Null when there is no work area or its window is not a QMainWindow. Callers then skip the
    // panel, but the cursor still changes.
    auto* window = area ? qobject_cast<QMainWindow*>(area->window()) : nullptr;
    if (!window)
        return nullptr;
    QStatusBar* bar = window->statusBar();
    // Looked up by object name, so each status bar gets one panel, which is reused.
    auto* panel = bar->findChild<QLabel*>(QStringLiteral("BusyPanel"));
    if (!panel) {
        panel = new Label(bar);
        panel->setObjectName(QStringLiteral("BusyPanel"));
        // Takes the room the bar has left and never widens the window.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panel->setMinimumWidth(0);
        bar->addPermanentWidget(panel, 1);
        panel->hide();
    }
    return panel;
}

void busyChanged(bool waiting)
{
    // Override cursors stack, so this flag makes repeated notices push the cursor once, and lets
    // only one restore follow.
    static bool shown = false;
    if (waiting && !shown) {
        shown = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (QLabel* panel = busyPanel()) {
            panel->setText(busyStatusText());
            panel->show();
        }
    } else if (!waiting && shown) {
        shown = false;
        QApplication::restoreOverrideCursor();
        if (QLabel* panel = busyPanel()) {
            panel->clear();
            panel->hide();
        }
    }
    // Repaint and keep the clock going; clicks and keys wait for the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}
} // namespace

// Pushes and pops the override cursor, so it nests with the busy indicator's own cursor.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void installBusyIndicator() { store::setBusyObserver(busyChanged); }

} // namespace ui

/*
 * Builders that give the administrator screens the same password boxes, captions and buttons, plus
 * a helper that reads the stored password through the caller's connection and command until one
 * read succeeds.
 */
#include "admin/admin_widgets.h"

#include "admin/admin_password_store.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace admin
{

QLineEdit* newPasswordEdit(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setGeometry(geometry);
    // The limit comes from kMaximumPasswordLength, so the box matches the longest password the
    // store's rules allow.
    ui::limitCharacters(edit, kMaximumPasswordLength);
    ui::maskPassword(edit);
    return edit;
}

QLabel* newLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry, bool red)
{
    QLabel* label = ui::newLabel(parent, objectName, text, geometry);
    if (red)
        ui::setTextColour(label, look::kRed);
    return label;
}

QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    return button;
}

bool loadStoredPasswordOnce(QWidget* screen, store::Connection& connection, store::Command& command, QString& stored,
                            unsigned char& loaded)
{
    // Any nonzero flag counts as loaded and skips the database, so stored keeps what the first
    // successful read gave.
    if (loaded != 0)
        return true;
    try {
        // The operation lives only inside the try block, so it has ended before the error is
        // reported.
        store::Operation operation(connection);
        stored = readAdminPassword(operation, command);
    } catch (const store::DbError& error) {
        ui::reportFailure(screen, QStringLiteral("read administrator password"), error,
                          QCoreApplication::translate("admin", "Παρουσιάστηκε σφάλμα."));
        return false;
    }
    loaded = 1;
    return true;
}

} // namespace admin

#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace store {
class Connection;
class Command;
} // namespace store

// Small builders for the administrator screens, which all share the same
// kinds of controls.
namespace admin {

// A password box: one '*' per character typed, at most 30 characters.
QLineEdit* newPasswordEdit(QWidget* parent, const QString& objectName, const QRect& geometry);
// A caption; red marks the required fields.
QLabel* newLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry,
                 bool red = false);
QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry);

// Reads the stored administrator password the first time a screen needs it
// and keeps it for the screen's lifetime. On failure shows the error and
// returns false with loaded still 0, so the next press reads again.
bool loadStoredPasswordOnce(QWidget* screen, store::Connection& connection, store::Command& command,
                            QString& stored, unsigned char& loaded);

} // namespace admin

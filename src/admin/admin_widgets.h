#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small builders for the administrator screens, which all share the same
// kinds of controls.
namespace admin {

// A password box: one '*' per character typed, at most 30 characters.
QLineEdit* newPasswordEdit(QWidget* parent, const QString& objectName, const QRect& geometry);
// A caption; red marks the required fields.
QLabel* newLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry,
                 bool red = false);
QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry);

} // namespace admin

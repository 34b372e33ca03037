#pragma once

#include <QLabel>

class QLineEdit;
class QPlainTextEdit;

namespace ui
{

// The label every screen uses. It shows its text as plain text, always: a
// stored "<img src=...>" reads as those characters and loads nothing.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(const QString& text, QWidget* parent = nullptr);
};

// A plain-text label with its object name and geometry.
Label* newLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry);

// Sets the colour a widget draws its text in (labels and text boxes alike):
// blue for values read from the file, red for the required-field marks.
void setTextColour(QWidget* widget, const QColor& colour);

// A read-only box for a stored multi-line value (identity, notes): blue
// text, its scroll bar always there, readable and selectable with the mouse
// but passed by the Tab key.
QPlainTextEdit* newValueMemo(QWidget* parent, const QString& objectName, const QRect& geometry);

// Limits a one-line entry to a number of characters as a person counts them
// (an emoji is one), never keeping half of one, and drops control characters
// (tab, escape, delete...) typed or pasted into it. Replaces setMaxLength,
// which counts UTF-16 units and can split a character in two.
void limitCharacters(QLineEdit* edit, int characters);
// The limit set by limitCharacters, or -1.
int characterLimit(const QLineEdit* edit);

} // namespace ui

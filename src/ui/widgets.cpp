/*
 * Builds plain-text labels, coloured text and read-only value boxes, and limits line edits by
 * characters. The limit is kept in a dynamic property on the edit, and a textChanged handler reads
 * it on each change, drops control characters, trims to the limit and restores the cursor.
 */
#include "ui/widgets.h"

#include "store/text.h"
#include "ui/look.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace ui
{

// Plain text, so a '<' in stored data shows as typed.
Label::Label(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

Label::Label(const QString& text, QWidget* parent) : QLabel(parent)
{
    // The format is fixed before the first text arrives, so rich text is
    // never even parsed.
    setTextFormat(Qt::PlainText);
    setText(text);
}

Label* newLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    auto* label = new Label(text, parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    // WindowText colours labels and Text colours editors, so one call serves both.
    p.setColor(QPalette::Text, colour);
    widget->setPalette(p);
}

QPlainTextEdit* newValueMemo(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setGeometry(geometry);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFocusPolicy(Qt::ClickFocus);
    // Tab never moves into the box, and after a click Tab moves out of it again.
    memo->setTabChangesFocus(true);
    // The text only: its frame and scroll bar keep the style's colours.
    QPalette p = memo->palette();
    p.setColor(QPalette::Text, look::kBlueText);
    memo->setPalette(p);
    return memo;
}

namespace
{
constexpr char kLimitProperty[] = "polvenaCharacterLimit";
} // namespace

void limitCharacters(QLineEdit* edit, int characters)
{
    edit->setProperty(kLimitProperty, characters);
    // Every character may take two UTF-16 units; the real limit is applied
    // below, by characters.
    edit->setMaxLength(qMin(32767, characters * 2));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const int limit = characterLimit(edit);
        const QString clean = store::limitCharacters(store::dropControlCharacters(text), limit);
        // The setText below raises textChanged again; on that second pass nothing changes and the
        // handler stops here.
        if (clean == text)
            return;
        const int cursor = edit->cursorPosition();
        // Only characters dropped before the cursor move it back, so one dropped there turns
        // cursor 4 into 3; qBound then keeps it inside text that the limit shortened.
        const int removedBefore = static_cast<int>(text.left(cursor).size()) -
                                  static_cast<int>(store::dropControlCharacters(text.left(cursor)).size());
        edit->setText(clean);
        edit->setCursorPosition(qBound(0, cursor - removedBefore, static_cast<int>(clean.size())));
    });
}

int characterLimit(const QLineEdit* edit)
{
    bool ok = false;
    const int limit = edit->property(kLimitProperty).toInt(&ok);
    // -1 when the edit has never been given a limit.
    return ok ? limit : -1;
}

} // namespace ui

#include "ui/message_box.h"

#include "ui/navigation.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace ui
{

namespace
{
struct Script {
    bool scripted = false;
    QList<MessageBox::Answer> answers;
    MessageBox::Answer defaultAnswer = MessageBox::No;
    QList<MessageBox::Shown> shown;
};

Script& script()
{
    static Script instance;
    return instance;
}

QString tr(const char* text) { return QCoreApplication::translate("MessageBox", text); }

// A box centres itself over its parent's window. A screen that fails while
// it is being built is not on screen yet, nor in the work area: its window
// is itself, unplaced, and the box would land over some corner of the work
// area. Screens open centred in the work area, so the main window stands in.
QWidget* placementParent(QWidget* parent)
{
    if (parent && parent->window()->isVisible())
        return parent;
    MdiArea* area = mdiArea();
    if (area && area->window()->isVisible())
        return area->window();
    return parent;
}
} // namespace

QString MessageBox::displayText(const QString& text)
{
    QString display = text;
    display.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    display.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return display;
}

QStringList MessageBox::displayLines(const QString& text, const QFont& font, int screenWidth)
{
    const QFontMetrics metrics(font);
    const int limit = qMax(120, screenWidth * 2 / 3);
    QStringList lines;
    for (const QString& line : displayText(text).split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) <= limit) {
            lines.append(line);
            continue;
        }
        QString current;
        const QStringList words = line.split(QLatin1Char(' '));
        for (QString word : words) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(candidate) <= limit) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines.append(current);
            // A word wider than the line is cut where it must be, never
            // inside a character.
            while (metrics.horizontalAdvance(word) > limit) {
                int take = 1;
                while (take < word.size() && metrics.horizontalAdvance(word.left(take + 1)) <= limit)
                    ++take;
                if (take < word.size() && word.at(take).isLowSurrogate())
                    --take;
                take = qMax(take, word.at(0).isHighSurrogate() ? 2 : 1);
                lines.append(word.left(take));
                word = word.mid(take);
            }
            current = word;
        }
        lines.append(current);
    }
    return lines;
}

MessageBox::Answer MessageBox::show(QWidget* parent, Kind kind, const QString& text)
{
    Script& s = script();
    if (s.scripted) {
        Answer answer = Ok;
        if (kind == Confirmation)
            answer = s.answers.isEmpty() ? s.defaultAnswer : s.answers.takeFirst();
        else if (!s.answers.isEmpty() && s.answers.first() == Ok)
            s.answers.takeFirst();
        s.shown.append({kind, text, answer});
        return answer;
    }

    QMessageBox box(placementParent(parent));
    // The texts break their lines where they mean to, and only a line too
    // wide for the screen is wrapped, at word boundaries; the box's own
    // wrapping would break every line at half the screen mid-sentence.
    // Stored values in the text are escaped, never rendered.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    QStringList lines = displayLines(text, box.font(), screenWidth);
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QLatin1String("<br>")) +
                QStringLiteral("</p>"));
    switch (kind) {
    case Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(tr("Σφάλμα"));
        break;
    case Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(tr("Πληροφορίες"));
        break;
    case Confirmation:
    case ConfirmationNotice:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(tr("Επιβεβαίωση"));
        break;
    case Plain:
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(QCoreApplication::applicationName());
        break;
    }
    // Wide enough that the window manager can show the whole caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(300, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    if (kind == Confirmation) {
        QPushButton* yes = box.addButton(tr("Ναι"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(tr("Όχι"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? Yes : No;
    }
    QPushButton* ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return Ok;
}

void MessageBox::error(QWidget* parent, const QString& text) { show(parent, Error, text); }
void MessageBox::information(QWidget* parent, const QString& text) { show(parent, Information, text); }
bool MessageBox::confirm(QWidget* parent, const QString& text) { return show(parent, Confirmation, text) == Yes; }
void MessageBox::plain(QWidget* parent, const QString& text) { show(parent, Plain, text); }
void MessageBox::confirmationNotice(QWidget* parent, const QString& text) { show(parent, ConfirmationNotice, text); }

void MessageBox::setScripted(bool scripted)
{
    script() = Script();
    script().scripted = scripted;
}
bool MessageBox::isScripted() { return script().scripted; }
void MessageBox::setNextAnswer(Answer answer) { script().answers.append(answer); }
void MessageBox::setNextAnswers(const QList<Answer>& answers) { script().answers.append(answers); }
void MessageBox::setDefaultAnswer(Answer answer) { script().defaultAnswer = answer; }
QList<MessageBox::Shown> MessageBox::shown() { return script().shown; }
QStringList MessageBox::shownTexts()
{
    QStringList texts;
    for (const Shown& s : std::as_const(script().shown))
        texts.append(s.text);
    return texts;
}
void MessageBox::clearShown() { script().shown.clear(); }

} // namespace ui

#include "ui/message_box.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {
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
} // namespace

QString MessageBox::displayText(const QString& text)
{
    QString display = text;
    display.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    display.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return display;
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

    QMessageBox box(parent);
    // The texts break their lines where they mean to; the box's own wrapping
    // at half the screen's width would break them again mid-sentence.
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<p style=\"white-space:pre\">") +
                displayText(text).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) +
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

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFont;

class QWidget;

namespace ui
{

// Every message the program shows goes through here, with Greek captions and
// buttons. A lone '\r' in a text is a line break. Tests switch on scripting:
// nothing is shown, answers come from a queue, and every text is recorded.
class MessageBox
{
public:
    // ConfirmationNotice: the confirmation's caption and icon with only an
    // OK button, for a done deed the user has just confirmed.
    enum Kind { Error, Information, Confirmation, Plain, ConfirmationNotice };
    enum Answer { Ok, Yes, No };

    struct Shown {
        Kind kind;
        QString text;
        Answer answer;
    };

    static void error(QWidget* parent, const QString& text);
    static void information(QWidget* parent, const QString& text);
    // True when the user answers Yes.
    static bool confirm(QWidget* parent, const QString& text);
    static void plain(QWidget* parent, const QString& text);
    static void confirmationNotice(QWidget* parent, const QString& text);

    // Test seam.
    static void setScripted(bool scripted);
    static bool isScripted();
    static void setNextAnswer(Answer answer);
    static void setNextAnswers(const QList<Answer>& answers);
    // Answers given to confirmations when the queue is empty (default No).
    static void setDefaultAnswer(Answer answer);
    static QList<Shown> shown();
    static QStringList shownTexts();
    static void clearShown();

    static QString displayText(const QString& text);
    // The lines a box shows for text on a screen of the given width: the
    // text's own line breaks, and lines wider than about two thirds of the
    // screen wrapped at word boundaries (a word wider than that is cut).
    static QStringList displayLines(const QString& text, const QFont& font, int screenWidth);

private:
    static Answer show(QWidget* parent, Kind kind, const QString& text);
};

} // namespace ui

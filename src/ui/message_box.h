#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace ui {

// Every message the program shows goes through here, with Greek captions and
// buttons. A lone '\r' in a text is a line break. Tests switch on scripting:
// nothing is shown, answers come from a queue, and every text is recorded.
class MessageBox
{
public:
    enum Kind { Error, Information, Confirmation, Plain };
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

private:
    static Answer show(QWidget* parent, Kind kind, const QString& text);
};

} // namespace ui

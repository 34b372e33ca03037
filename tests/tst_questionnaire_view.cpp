// The read-only questionnaire view, and the whole path a user takes to
// design and finalise a questionnaire.

#include "test_kit.h"

#include "questionnaire/change_question_form.h"
#include "questionnaire/new_question_form.h"
#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "questionnaire/questionnaire_view.h"
#include "store/context.h"
#include "surveys/surveys_menu.h"
#include "ui/picture_button.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

// Each test drives screens that read the shared globals CurrentKey, CurrentState and
// SelectedQuestionOrder, so init resets them before every test; otherwise one test's survey key or
// selected question would leak into the next.
class TestQuestionnaireView : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        CurrentKey.clear();
        // Starts at "1" so that the final test can see finalising move it to "2".
        CurrentState = QStringLiteral("1");
        SelectedQuestionOrder.clear();
    }

    void readOnlyView_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("how");
        QTest::newRow("nine, Έξοδος") << 9 << "exit";
        QTest::newRow("nine, Esc") << 9 << "esc";
        QTest::newRow("none, close box") << 0 << "closebox";
    }

    void readOnlyView()
    {
        QFETCH(int, questions);
        QFETCH(QString, how);

        // ScriptedMessages records every message box, which lets the test check that the read-only
        // view showed none.
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        for (int n = 1; n <= questions; ++n) {
            // Question orders are multiples of ten (10, 20 … 90), so the number labels show the
            // stored order and not the row index.
            db.addQuestion(CurrentKey, n * 10, QStringLiteral("Ερώτηση %1").arg(n));
            db.addAnswer(CurrentKey, n * 10, QStringLiteral("Ναι"));
        }
        // The digest taken before the view opens is compared at the end, to show that viewing,
        // scrolling and closing write nothing.
        const QByteArray before = db.contentDigest();

        TForm11 view;
        QCOMPARE(view.size(), QSize(741, 695));
        QCOMPARE(view.windowTitle(), QStringLiteral("Ερωτήσεις που καταχωρήθηκαν"));
        // No way to change anything: the one button leaves.
        QCOMPARE(view.findChildren<QPushButton*>().size(), 1);
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("Shape12")));
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("Shape13")));
        // StrongFocus lets the scroll bar take keyboard focus, and the Esc case depends on that.
        QCOMPARE(view.grid->ScrollBar1->focusPolicy(), Qt::StrongFocus);

        QStringList first, last;
        int maximum = 0;
        QString count;
        // The grid shows six questions at a time, so this reads the six visible number labels from
        // top to bottom.
        auto numbers = [&view] {
            QStringList shown;
            for (int row = 0; row < 6; ++row)
                shown.append(view.grid->numberLabels[row]->text());
            return shown;
        };
        // The callback runs once exec has shown the view modally, so every reading and the closing
        // happen inside its event loop; if the callback did not close the view, exec would never
        // return.
        kit::whenModal([&](QWidget* modal) {
            QCOMPARE(modal, &view);
            count = view.grid->Label10->text();
            maximum = view.grid->ScrollBar1->maximum();
            first = numbers();
            view.grid->ScrollBar1->setValue(view.grid->ScrollBar1->maximum());
            last = numbers();
            if (how == QLatin1String("exit")) {
                view.Button1->click();
            } else if (how == QLatin1String("esc")) {
                // The Esc key reaches the dialog only when its window is active and a child has
                // focus, so both are set before the key is sent.
                QApplication::setActiveWindow(&view);
                view.grid->ScrollBar1->setFocus();
                QTest::keyClick(view.grid->ScrollBar1, Qt::Key_Escape);
            } else {
                view.close();
            }
        });
        view.exec();

        QVERIFY(!view.isVisible());
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(count, QStringLiteral("Καταχωρήθηκαν %1 ερωτήσεις").arg(questions));
        if (questions == 9) {
            // With nine questions in six rows, the start shows orders 10 to 60 and the maximum
            // position shows 40 to 90; at that point the sixth row is question 90, whose only
            // answer is "Ναι".
            QCOMPARE(maximum, 4);
            QCOMPARE(first, (QStringList{"10", "20", "30", "40", "50", "60"}));
            QCOMPARE(last, (QStringList{"40", "50", "60", "70", "80", "90"}));
            QCOMPARE(view.grid->listBoxes[5]->item(0)->text(), QStringLiteral("Ναι"));
        } else {
            // The designed range stays, and moving over it shows nothing.
            QCOMPARE(maximum, 100);
            QCOMPARE(last, QStringList(6, QString()));
        }
        QCOMPARE(db.contentDigest(), before);
    }

    // The questionnaire screens list a question's answers in the order they
    // were entered, neither by character code nor alphabetically; an answer
    // renamed keeps its place.
    void answersInTheOrderEntered_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("editor") << "TForm8";
        QTest::newRow("read-only view") << "TForm11";
        QTest::newRow("change question") << "TForm15";
    }

    void answersInTheOrderEntered()
    {
        QFETCH(QString, screen);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        db.addQuestion(CurrentKey, 1, QStringLiteral("Πόσο;"));
        const QStringList entered{"Πολύ", "Αρκετά", "Λίγο", "Καθόλου", "Άλλο", "Ίσως"};
        for (const QString& answer : entered)
            db.addAnswer(CurrentKey, 1, answer);
        // Renaming "Λίγο" to "Όχι" in place checks the ordering: alphabetically "Όχι" would fall
        // elsewhere, but entry order keeps it third.
        db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET POSSIBLE_ANSWER_DESCRIPTION='Όχι' WHERE "
                               "POSSIBLE_ANSWER_DESCRIPTION='Λίγο'"));
        const QStringList expected{"Πολύ", "Αρκετά", "Όχι", "Καθόλου", "Άλλο", "Ίσως"};

        QStringList shown;
        if (screen == QLatin1String("TForm8")) {
            auto* editor = kit::open<TForm8>();
            shown = kit::itemTexts(editor->grid->listBoxes[0]);
        } else if (screen == QLatin1String("TForm11")) {
            // TForm11 is built directly and filled by calling FormShow, with no exec, whereas the
            // other two screens are opened through the host.
            TForm11 view;
            view.FormShow();
            shown = kit::itemTexts(view.grid->listBoxes[0]);
        } else {
            // TForm15 shows the question that SelectedQuestionOrder names, so it has to be set
            // before the form opens.
            SelectedQuestionOrder = QStringLiteral("1");
            auto* form = kit::open<TForm15>();
            shown = kit::itemTexts(form->ListBox1);
        }
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(shown, expected);
    }

    void designingAndFinalisingAQuestionnaire()
    {
        kit::TempDatabase db;
        // The scripted Yes answers the first message box, which is the confirmation asked for when
        // the questionnaire is finalised.
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        CurrentState = QStringLiteral("1");
        kit::open<TForm6>();

        // After Image6 is pressed the host's current screen is TForm8, and pressing its Button2
        // leads to TForm9.
        kit::press(host.current<TForm6>()->Image6);
        kit::press(host.current<TForm8>()->Button2);

        // Each answer is typed and confirmed with Return; the final count shows that every Return
        // added exactly one answer to ListBox1.
        auto enterQuestion = [&](const QString& number, const QString& text, const QStringList& answers) {
            auto* form = host.current<TForm9>();
            QVERIFY(form);
            kit::typeText(form->Edit1, number);
            kit::typeText(form->Memo1, text);
            form->Button2->click();
            for (const QString& answer : answers) {
                kit::typeText(form->Edit2, answer);
                QTest::keyClick(form->Edit2, Qt::Key_Return);
            }
            QCOMPARE(form->ListBox1->count(), answers.size());
        };
        enterQuestion(QStringLiteral("1"), QStringLiteral("Πόσο συχνά;"),
                      {QStringLiteral("Πάντα"), QStringLiteral("Συχνά"), QStringLiteral("Ποτέ")});
        // Button6 leaves a fresh TForm9 current for the second question, while Button1 after it
        // returns to the editor.
        kit::press(host.current<TForm9>()->Button6);
        enterQuestion(QStringLiteral("2"), QStringLiteral("Συμφωνείτε;"),
                      {QStringLiteral("Ναι"), QStringLiteral("Όχι")});
        kit::press(host.current<TForm9>()->Button1);

        auto* editor = host.current<TForm8>();
        QVERIFY(editor);
        QCOMPARE(editor->grid->Label10->text(), QStringLiteral("Καταχωρήθηκαν 2 ερωτήσεις"));
        // The first row is question 1; renumbering it to 3 through TForm15 should move it after
        // question 2.
        kit::press(editor->changeButtons[0]);
        auto* change = host.current<TForm15>();
        QVERIFY(change);
        change->Edit1->setText(QStringLiteral("3"));
        change->Button2->click();
        kit::press(change->Button1);

        editor = host.current<TForm8>();
        QVERIFY(editor);
        // After the renumbering the rows read 2 and then 3, and the second row lists the three
        // answers that moved with question 3.
        QCOMPARE(editor->grid->numberLabels[0]->text(), QStringLiteral("2"));
        QCOMPARE(editor->grid->numberLabels[1]->text(), QStringLiteral("3"));
        QCOMPARE(editor->grid->listBoxes[1]->count(), 3);
        kit::press(editor->Button1);

        // Finalising raises two messages, a question and then a note, leaves the menu with Image6
        // hidden and the other images shown, and sets STATE 2 with LOCKSTATE 0 both in memory and
        // in SURVEYS.
        QCOMPARE(messages.shown().size(), 2); // the final question, then the note
        auto* menu = host.current<TForm6>();
        QVERIFY(menu);
        QVERIFY(!menu->Image6->isVisible());
        QVERIFY(menu->Image8->isVisible());
        QVERIFY(menu->Image7->isVisible());
        QVERIFY(menu->Image9->isVisible());
        QCOMPARE(CurrentState, QStringLiteral("2"));
        QCOMPARE(db.rows(QStringLiteral("SELECT STATE, LOCKSTATE FROM SURVEYS")).value(0), (QVariantList{2, 0}));
        // Three answers stored under order 3 show that the answers were renumbered together with
        // their question.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM POSSIBLE_ANSWERS WHERE QUESTION_ORDER=3")).toInt(), 3);
    }
};

QTEST_MAIN(TestQuestionnaireView)
#include "tst_questionnaire_view.moc"

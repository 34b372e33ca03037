// Entering a new question and changing a stored one: the question number
// and text, the proposed answers (add, change through the answer dialog,
// delete), the answer limit, and where each screen leads. Also the answer
// dialog on its own.

#include "test_kit.h"

#include "questionnaire/answer_dialog.h"
#include "questionnaire/change_question_form.h"
#include "questionnaire/new_question_form.h"
#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "questionnaire/questionnaire_view.h"
#include "store/context.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace
{
// Tests the new-question screen TForm9 and the change-question screen TForm15, which share the
// QuestionForm fields, together with the answer dialog TForm10. Each test opens a
// kit::TempDatabase, a kit::ScriptedMessages that answers and records message boxes, and usually a
// kit::ScreenHost for the screens. It sets the CurrentKey, SelectedQuestionOrder and CurrentState
// globals before a form is opened, because the forms read them at construction, and init resets
// them for every test. Results are checked through the form's widgets and through storedQuestions
// and storedAnswers, which read the database directly. Dialogs that run modally are driven by a
// kit::whenModal handler, which must be registered before the click that opens them.
const QString kNotStored = QStringLiteral("Η καταχώρηση δεν έχει πραγματοποιηθεί.");
const QString kNotChanged = QStringLiteral("Η αλλαγή δεν έχει πραγματοποιηθεί.");
const QString kNotDeleted = QStringLiteral("Η διαγραφή δεν έχει πραγματοποιηθεί.");
const QString kNumberTaken = QStringLiteral("Υπάρχει άλλη ερώτηση καταχωρημένη με αυτό τον αριθμό.");
const QString kBlankAnswer =
    QStringLiteral("Το πεδίο \"Νέα προτεινόμενη απάντηση\" πρέπει να συμπληρωθεί υποχρεωτικά.");
const QString kTooManyAnswers = QStringLiteral("Μια ερώτηση μπορεί να έχει το πολύ 100 προτεινόμενες απαντήσεις.");
// What the dialog's NewAnswer holds when it is left any way other than Αλλαγή. An answer typed as
// this exact text is treated the same as a cancel.
const QString kMarker = QStringLiteral("DEFAULTEMPLY");
// The \r separators match the message layout the forms build; the comparisons are exact.
const QString kNotOpen = QStringLiteral("Το ερωτηματολόγιο δεν είναι πλέον ανοικτό για επεξεργασία.\r"
                                        "Η αλλαγή δεν έχει πραγματοποιηθεί.");
const QString kVanished = QStringLiteral("Η έρευνα αυτή δεν υπάρχει πλέον στη βάση δεδομένων.\r"
                                         "Πιθανώς διαγράφηκε από άλλον υπολογιστή.");

// The message for a duplicate answer, shown with the answer trimmed. For example, typing "Ναι  "
// is reported as duplicate("Ναι").
QString duplicate(const QString& text)
{
    return QStringLiteral("Η προτεινόμενη απάντηση \r\r\"") + text + QStringLiteral("\"\r\r είναι καταχωρημένη.");
}

// Sorted copy, so lists from the database and the screen can be compared regardless of their
// order.
QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// Esc as the user presses it: in the dialog, which is the active window.
void pressEsc(QWidget* dialog, QWidget* target)
{
    // The offscreen platform does not activate a modal dialog by itself.
    QApplication::setActiveWindow(dialog);
    target->setFocus();
    // Fails the test at once if the key would land anywhere else.
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Escape);
}

// The answers of a question, in code order (the store's own order is its
// business).
QStringList storedAnswers(kit::TempDatabase& db, const QString& key, int number)
{
    // The question number is bound as text, matching how QUESTION_ORDER is queried here.
    QStringList texts;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT POSSIBLE_ANSWER_DESCRIPTION FROM POSSIBLE_ANSWERS WHERE HASH_KEY=? AND "
                                "QUESTION_ORDER=?"),
                 {key, QString::number(number)}))
        texts.append(row.first().toString());
    return sorted(texts);
}

QList<QVariantList> storedQuestions(kit::TempDatabase& db, const QString& key)
{
    // Rows are ordered by number, so a renumbered question shows up in its new place.
    return db.rows(QStringLiteral("SELECT QUESTION_ORDER, QUESTION_DESCRIPTION FROM QUESTIONS WHERE HASH_KEY=? "
                                  "ORDER BY QUESTION_ORDER"),
                   {key});
}

// Types into the new-answer entry and presses the add button, as the user does.
void addAnswer(QuestionForm* form, const QString& text)
{
    form->Edit2->setText(text);
    form->Button3->click();
}

int selectedEntries(const QuestionForm* form) { return form->ListBox1->selectedItems().size(); }

// Runs the change of the selected answer, typing `typed` in the dialog and
// leaving it by `how`: "change", "exit", "esc" or "closebox".
void changeSelected(QuestionForm* form, const QString& typed, const QString& how = QStringLiteral("change"))
{
    // Registered before Button4 is pressed, because the click opens the dialog modally and returns
    // only after it closes. The dialog must be a TForm10.
    kit::whenModal([=](QWidget* dialog) {
        auto* answerDialog = qobject_cast<TForm10*>(dialog);
        QVERIFY(answerDialog);
        answerDialog->Edit1->setText(typed);
        // "change" accepts, "exit" presses Button1, "esc" goes through pressEsc, and anything else
        // closes the window.
        if (how == QLatin1String("change"))
            answerDialog->Button2->click();
        else if (how == QLatin1String("exit"))
            answerDialog->Button1->click();
        else if (how == QLatin1String("esc"))
            pressEsc(answerDialog, answerDialog->Edit1);
        else
            answerDialog->close();
    });
    form->Button4->click();
}
} // namespace

class TestQuestionForms : public QObject
{
    Q_OBJECT

private:
    // The caller must set CurrentKey first. The form stays open inside the caller's ScreenHost and
    // is returned for further steps.
    TForm9* storedNewQuestion(const QString& number = QStringLiteral("1"))
    {
        auto* form = kit::open<TForm9>();
        form->Edit1->setText(number);
        form->Memo1->setPlainText(QStringLiteral("Ερώτηση;"));
        form->Button2->click();
        return form;
    }

private slots:
    // Each test starts with no current survey, state "1" and no selected question.
    void init()
    {
        CurrentKey.clear();
        CurrentState = QStringLiteral("1");
        SelectedQuestionOrder.clear();
    }

    void layoutAndStartingState()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        db.addQuestion(CurrentKey, 1, QStringLiteral("Ερώτηση"));
        SelectedQuestionOrder = QStringLiteral("1");
        // Constructed directly, outside the host, to read its starting layout.
        TForm9 created;
        QCOMPARE(created.windowTitle(), QStringLiteral("Δημιουργία ερώτησης με τις προτεινόμενες απαντήσεις"));
        QCOMPARE(created.size(), QSize(852, 480));
        QVERIFY(created.Edit1->isEnabled());
        // With no number or text, storing is disabled, and the answers part stays off until the
        // question is stored.
        QVERIFY(!created.Button2->isEnabled());
        QVERIFY(!created.Edit2->isEnabled());
        QVERIFY(!created.Button3->isEnabled());
        QVERIFY(!created.ListBox1->isEnabled());
        QCOMPARE(created.GroupBox3->title(), QStringLiteral("Καταχωρήθηκαν 0 απαντήσεις"));
        QCOMPARE(created.Button6->text(), QStringLiteral("Νέα ερώ&τηση"));
        // The change screen has no Button6, and its Button7 sits at x 8 rather than 312.
        QCOMPARE(created.Button7->pos(), QPoint(312, 445));
        // New answers are limited to 150 characters.
        QCOMPARE(ui::characterLimit(created.Edit2), 150);
        // A new form starts in new-question mode and returns to the editor.
        QCOMPARE(created.NewQuestionMode, 1);
        QCOMPARE(created.ReturnToEditor, 1);

        TForm15 changed;
        QCOMPARE(changed.windowTitle(), QStringLiteral("Αλλαγή ερώτησης με τις προτεινόμενες απαντήσεις"));
        QVERIFY(!changed.findChild<QPushButton*>(QStringLiteral("Button6")));
        QCOMPARE(changed.Button7->pos(), QPoint(8, 445));
        QVERIFY(changed.Edit2->isEnabled());
        QVERIFY(changed.Button3->isEnabled());
        // Constructing both forms on a stored question shows no message.
        QVERIFY(shown.texts().isEmpty());
    }

    void storeButtonNeedsNumberAndText_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // The number may carry blanks around it. A text made only of blanks, tabs, line breaks or
        // no-break spaces counts as empty and keeps storing disabled.
        QTest::newRow("both") << " 3 "
                              << "Ερώτηση;" << true;
        QTest::newRow("number blank") << "  "
                                      << "Ερώτηση;" << false;
        QTest::newRow("text of blanks and breaks") << "3"
                                                   << " \n\t \n"
                                                   << false;
        QTest::newRow("text of no-break spaces") << "3" << QStringLiteral("\u00a0\u00a0") << false;
    }

    void storeButtonNeedsNumberAndText()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        TForm9 form;
        form.Edit1->setText(number);
        form.Memo1->setPlainText(text);
        QCOMPARE(form.Button2->isEnabled(), enabled);
    }

    void storingTheNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("takenHere"); // a number this survey already has, or ""
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("storedAs"); // 0: nothing stored

        // " 4 " is stored as 4. "004" collides with a stored 4, so numbers are compared by value.
        // Letters and "4.5" are refused with kNotStored rather than kNumberTaken.
        QTest::newRow("free") << " 4 "
                              << "" << QStringList{} << 4;
        QTest::newRow("taken in this survey") << "4"
                                              << "4" << QStringList{kNumberTaken} << 0;
        QTest::newRow("taken, written otherwise") << "004"
                                                  << "4" << QStringList{kNumberTaken} << 0;
        QTest::newRow("letters") << "αβ"
                                 << "" << QStringList{kNotStored} << 0;
        QTest::newRow("decimal part") << "4.5"
                                      << "" << QStringList{kNotStored} << 0;
    }

    void storingTheNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, takenHere);
        QFETCH(QStringList, messages);
        QFETCH(int, storedAs);

        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        if (!takenHere.isEmpty())
            db.addQuestion(CurrentKey, takenHere.toInt(), QStringLiteral("Παλιά;"));
        // The same number in another survey never counts.
        const QString other = db.addSurvey(QStringLiteral("Άλλη"));
        db.addQuestion(other, 4, QStringLiteral("Άλλη;"));
        auto* form = kit::open<TForm9>();
        form->Edit1->setText(typed);
        form->Memo1->setPlainText(QStringLiteral("Νέα;"));

        form->Button2->click();

        QCOMPARE(shown.texts(), messages);
        // After a successful store the number is locked, storing is disabled, the answer entry
        // opens, and NewQuestionMode drops to 0. A refusal leaves all of these as before.
        const bool stored = storedAs != 0;
        const QList<QVariantList> questions = storedQuestions(db, CurrentKey);
        if (stored)
            QVERIFY(questions.contains(QVariantList{storedAs, QStringLiteral("Νέα;")}));
        QCOMPARE(questions.size(), (takenHere.isEmpty() ? 0 : 1) + (stored ? 1 : 0));
        QCOMPARE(form->Edit1->isEnabled(), !stored);
        QCOMPARE(form->Edit2->isEnabled(), stored);
        QCOMPARE(form->Button3->isEnabled(), stored);
        QCOMPARE(form->Button2->isEnabled(), !stored);
        QCOMPARE(form->NewQuestionMode, stored ? 0 : 1);
    }

    void questionTextStoredExactlyAndStoredAgain()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        auto* form = kit::open<TForm9>();
        // Leading and trailing blanks, a tab, blank lines and markup are all expected back
        // unchanged in the database.
        const QString text = QStringLiteral("  Πρώτη γραμμή\n\n\tδεύτερη <b>γραμμή</b>  \n");
        form->Edit1->setText(QStringLiteral("7"));
        form->Memo1->setPlainText(text);
        form->Button2->click();
        QCOMPARE(storedQuestions(db, CurrentKey), (QList<QVariantList>{{7, text}}));

        // Editing the text enables storing again, which updates the row and
        // says nothing about the number.
        form->Memo1->moveCursor(QTextCursor::End);
        kit::typeText(form->Memo1, QStringLiteral("τέλος"));
        QVERIFY(form->Button2->isEnabled());
        form->Button2->click();
        // The second store updates the row under number 7 without running the taken-number check
        // again.
        QVERIFY(shown.texts().isEmpty());
        QCOMPARE(storedQuestions(db, CurrentKey), (QList<QVariantList>{{7, form->Memo1->toPlainText()}}));
        QVERIFY(form->Memo1->toPlainText().endsWith(QStringLiteral("\nτέλος")));
        QVERIFY(!form->Button2->isEnabled());
        QVERIFY(!form->Edit1->isEnabled());
    }

    // Storing the question disables its button while it has the focus: the
    // keyboard goes on to the first answer's entry, not to "Νέα ερώ&τηση",
    // where the next key would throw the screen away.
    void afterStoringTheQuestionTheKeyboardIsOnTheAnswerEntry()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        auto* form = kit::open<TForm9>();
        form->Edit1->setText(QStringLiteral("1"));
        form->Memo1->setPlainText(QStringLiteral("Ερώτηση;"));
        // The button has the focus when it disables itself, which is the case the test is about.
        form->Button2->setFocus();
        QTRY_VERIFY(form->Button2->hasFocus());
        form->Button2->click();
        QVERIFY(!form->Button2->isEnabled());
        // The focus lands on the answer entry, Edit2, because the form moves it there.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Edit2));
    }

    void addingAnswers()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        TForm9* form = storedNewQuestion(QStringLiteral("2"));

        // The answer is stored trimmed, the entry is emptied, and the list, Button4 and Button5
        // become enabled with the first row current.
        addAnswer(form, QStringLiteral("  Ναι \t"));
        QCOMPARE(form->GroupBox3->title(), QStringLiteral("Καταχωρήθηκαν 1 απαντήσεις"));
        QVERIFY(form->Edit2->text().isEmpty());
        QVERIFY(form->ListBox1->isEnabled());
        QVERIFY(form->Button4->isEnabled() && form->Button5->isEnabled());
        QCOMPARE(form->ListBox1->currentRow(), 0);

        // A duplicate after trimming is refused with two messages, and the typed text is left in
        // the entry for correcting.
        addAnswer(form, QStringLiteral("Ναι  "));
        QCOMPARE(shown.texts(), (QStringList{duplicate(QStringLiteral("Ναι")), kNotStored}));
        QCOMPARE(form->Edit2->text(), QStringLiteral("Ναι  "));
        // Forgets the texts recorded so far, so the next check sees only new messages.
        ui::MessageBox::clearShown();

        // The screen compares exactly: another letter case is another answer.
        addAnswer(form, QStringLiteral("ναι"));
        addAnswer(form, QStringLiteral("<i>Ίσως</i>"));
        QVERIFY(shown.texts().isEmpty());

        // Blanks with a no-break space count as blank.
        addAnswer(form, QStringLiteral(" \u00a0 "));
        QCOMPARE(shown.texts(), (QStringList{kBlankAnswer, kNotStored}));

        // The list keeps the order of entry; the database rows are compared sorted.
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ναι", "ναι", "<i>Ίσως</i>"}));
        QCOMPARE(storedAnswers(db, CurrentKey, 2), sorted({"<i>Ίσως</i>", "Ναι", "ναι"}));
        QCOMPARE(form->GroupBox3->title(), QStringLiteral("Καταχωρήθηκαν 3 απαντήσεις"));
        // New answers start with no selections counted.
        QCOMPARE(db.value(QStringLiteral("SELECT SUM(COUNT_SELECTIONS) FROM POSSIBLE_ANSWERS")).toInt(), 0);
    }

    void hundredAnswersAtMost_data()
    {
        QTest::addColumn<bool>("changeScreen");
        QTest::newRow("new question") << false;
        QTest::newRow("change question") << true;
    }

    // 99 answers stored directly plus one through the form make 100, which is accepted; the 101st
    // is refused. In the new-question row the 99 are added after the form is open and never
    // listed, so the refusal shows the limit is counted from the stored rows.
    void hundredAnswersAtMost()
    {
        QFETCH(bool, changeScreen);

        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        QuestionForm* form = nullptr;
        if (changeScreen) {
            db.addQuestion(CurrentKey, 5, QStringLiteral("Πολλές;"));
            for (int a = 1; a <= 99; ++a)
                db.addAnswer(CurrentKey, 5, QStringLiteral("Α%1").arg(a));
            SelectedQuestionOrder = QStringLiteral("5");
            form = kit::open<TForm15>();
        } else {
            form = storedNewQuestion(QStringLiteral("5"));
            for (int a = 1; a <= 99; ++a)
                db.addAnswer(CurrentKey, 5, QStringLiteral("Α%1").arg(a));
        }

        addAnswer(form, QStringLiteral("Εκατοστή"));
        QVERIFY(shown.texts().isEmpty());
        addAnswer(form, QStringLiteral("Εκατοστή πρώτη"));

        QCOMPARE(shown.texts(), (QStringList{kTooManyAnswers, kNotStored}));
        QCOMPARE(storedAnswers(db, CurrentKey, 5).size(), 100);
        QVERIFY(!kit::itemTexts(form->ListBox1).contains(QStringLiteral("Εκατοστή πρώτη")));
        // The refused text stays in the entry and is not added to the list.
        QCOMPARE(form->Edit2->text(), QStringLiteral("Εκατοστή πρώτη"));
    }

    void changingAnAnswer()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        TForm9* form = storedNewQuestion(QStringLiteral("3"));
        for (const char* text : {"Ναι", "Όχι", "Δεν ξέρω"})
            addAnswer(form, QString::fromUtf8(text));

        // The changed answer moves to the end of the list, and the selection is cleared
        // afterwards.
        form->ListBox1->setCurrentRow(0);
        changeSelected(form, QStringLiteral("  Μάλλον ναι  "));

        QVERIFY(shown.texts().isEmpty());
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Όχι", "Δεν ξέρω", "Μάλλον ναι"}));
        QCOMPARE(storedAnswers(db, CurrentKey, 3), sorted({"Δεν ξέρω", "Μάλλον ναι", "Όχι"}));
        QCOMPARE(selectedEntries(form), 0);
        QCOMPARE(form->GroupBox3->title(), QStringLiteral("Καταχωρήθηκαν 3 απαντήσεις"));

        // Nothing selected: "Αλλα&γή" opens no dialog, "Διαγρα&φή" refuses.
        bool dialogShown = false;
        // Records whether any modal dialog appears, closing it if one does.
        kit::whenModal([&](QWidget* dialog) {
            dialogShown = dialog != nullptr;
            if (dialog)
                dialog->close();
        });
        form->Button4->click();
        // Lets any deferred dialog appear before the check.
        QCoreApplication::processEvents();
        QVERIFY(!dialogShown);
        // Delete with nothing selected is refused with kNotDeleted and asks no question.
        form->Button5->click();
        QCOMPARE(shown.texts(), QStringList{kNotDeleted});
        QCOMPARE(storedAnswers(db, CurrentKey, 3).size(), 3);
    }

    void changesThatChangeNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("messages");
        // The selected entry's own text, after trimming, counts as a duplicate too, so "change"
        // with " Όχι " is refused.
        QTest::newRow("its own text") << " Όχι "
                                      << "change" << QStringList{duplicate("Όχι"), kNotChanged};
        QTest::newRow("another entry's text") << "Ναι"
                                              << "change" << QStringList{duplicate("Ναι"), kNotChanged};
        // The marker typed by the user reads as a cancelled dialog: no message and no change.
        QTest::newRow("the marker typed") << kMarker << "change" << QStringList{};
        QTest::newRow("Έξοδος") << "Καινούρια"
                                << "exit" << QStringList{};
        QTest::newRow("Esc") << "Καινούρια"
                             << "esc" << QStringList{};
        QTest::newRow("close box") << "Καινούρια"
                                   << "closebox" << QStringList{};
    }

    void changesThatChangeNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QStringList, messages);

        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        TForm9* form = storedNewQuestion();
        addAnswer(form, QStringLiteral("Ναι"));
        addAnswer(form, QStringLiteral("Όχι"));
        // Row 1 is the second answer, "Όχι".
        form->ListBox1->setCurrentRow(1);

        changeSelected(form, typed, how);

        QCOMPARE(shown.texts(), messages);
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ναι", "Όχι"}));
        QCOMPARE(storedAnswers(db, CurrentKey, 1), sorted({"Ναι", "Όχι"}));
    }

    void deletingAnswers()
    {
        kit::TempDatabase db;
        // Answers to the three delete confirmations, in order.
        kit::ScriptedMessages shown({ui::MessageBox::No, ui::MessageBox::Yes, ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        TForm9* form = storedNewQuestion();
        addAnswer(form, QStringLiteral("Ναι"));
        addAnswer(form, QStringLiteral("Όχι"));
        form->ListBox1->setCurrentRow(1);

        form->Button5->click(); // No
        // The confirmation names the selected answer. Note the first letter of "H" in the expected
        // text.
        QCOMPARE(shown.texts(), QStringList{"H προτεινόμενη απάντηση\r\r\"Όχι\" να διαγραφεί;"});
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ναι", "Όχι"}));

        form->Button5->click(); // Yes
        QCOMPARE(kit::itemTexts(form->ListBox1), QStringList{"Ναι"});
        QCOMPARE(storedAnswers(db, CurrentKey, 1), QStringList{"Ναι"});
        // After a delete, the current row moves to what remains, here row 0.
        QCOMPARE(form->ListBox1->currentRow(), 0);

        form->Button5->click(); // Yes: the last one
        QCOMPARE(storedAnswers(db, CurrentKey, 1), QStringList{});
        QCOMPARE(form->GroupBox3->title(), QStringLiteral("Καταχωρήθηκαν 0 απαντήσεις"));
        // With the last answer gone, the list and both its buttons are disabled while the entry
        // stays open.
        QVERIFY(!form->ListBox1->isEnabled());
        QVERIFY(!form->Button4->isEnabled());
        QVERIFY(!form->Button5->isEnabled());
        QVERIFY(form->Edit2->isEnabled());
    }

    void whereTheNewQuestionScreenLeads_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        // Button6 replaces the screen with a fresh TForm9; Button1 and Esc both return to the
        // editor TForm8.
        QTest::newRow("Νέα ερώτηση") << "Button6"
                                     << "TForm9";
        QTest::newRow("Έξοδος") << "Button1"
                                << "TForm8";
        QTest::newRow("Esc") << "Esc"
                             << "TForm8";
    }

    void whereTheNewQuestionScreenLeads()
    {
        QFETCH(QString, button);
        QFETCH(QString, expected);

        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        TForm9* form = storedNewQuestion(QStringLiteral("1"));
        addAnswer(form, QStringLiteral("Ναι"));

        // Esc is sent to Memo1, a widget inside the screen, as a user would press it.
        if (button == QLatin1String("Esc"))
            QTest::keyClick(form->Memo1, Qt::Key_Escape);
        else
            form->findChild<QPushButton*>(button)->click();
        // Screen changes may be deferred, so they are let finish before the open screens are read.
        kit::ScreenHost::settle();

        QCOMPARE(host.openScreenNames(), QStringList{expected});
        // Only the "Νέα ερώτηση" row produces a TForm9, and it must be a new, empty one in
        // new-question mode.
        if (auto* fresh = host.current<TForm9>()) {
            QVERIFY(fresh != form);
            QVERIFY(fresh->Edit1->text().isEmpty() && fresh->Edit1->isEnabled());
            QVERIFY(fresh->Memo1->toPlainText().isEmpty());
            QCOMPARE(fresh->ListBox1->count(), 0);
            QCOMPARE(fresh->NewQuestionMode, 1);
        }
        QVERIFY(shown.texts().isEmpty());
        // What was stored stays stored.
        QCOMPARE(storedAnswers(db, CurrentKey, 1), QStringList{"Ναι"});
    }

    void changeScreenLoadsTheQuestion()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        // Each question text has a leading blank and a trailing line break, to show the change
        // screen loads it verbatim.
        for (int n = 1; n <= 4; ++n)
            db.addQuestion(CurrentKey, n, QStringLiteral(" Ερώτηση %1\n").arg(n));
        db.addAnswer(CurrentKey, 3, QStringLiteral("Ναι"));
        db.addAnswer(CurrentKey, 3, QStringLiteral("Όχι"));
        auto* editor = kit::open<TForm8>();
        // changeButtons[2] belongs to the editor's third row, which is question 3.
        kit::press(editor->changeButtons[2]);

        auto* form = host.current<TForm15>();
        QVERIFY(form);
        QCOMPARE(form->Edit1->text(), QStringLiteral("3"));
        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral(" Ερώτηση 3\n"));
        QCOMPARE(sorted(kit::itemTexts(form->ListBox1)), sorted({"Ναι", "Όχι"}));
        QCOMPARE(form->GroupBox3->title(), QStringLiteral("Καταχωρήθηκαν 2 απαντήσεις"));
        // When loaded, the first answer is both current and selected, unlike after a change.
        QCOMPARE(form->ListBox1->currentRow(), 0);
        QCOMPARE(selectedEntries(form), 1);
        QVERIFY(form->Button2->isEnabled());

        // Storing unchanged stores the same and disables the button.
        form->Button2->click();
        QVERIFY(shown.texts().isEmpty());
        QVERIFY(!form->Button2->isEnabled());
        QCOMPARE(storedQuestions(db, CurrentKey).at(2), (QVariantList{3, QStringLiteral(" Ερώτηση 3\n")}));

        // A question without answers: the list is off, the entry is on.
        SelectedQuestionOrder = QStringLiteral("4");
        // SelectedQuestionOrder is read at construction, so it is set before this form is created.
        TForm15 bare;
        QCOMPARE(bare.GroupBox3->title(), QStringLiteral("Καταχωρήθηκαν 0 απαντήσεις"));
        QVERIFY(!bare.ListBox1->isEnabled());
        QVERIFY(!bare.Button4->isEnabled());
        QVERIFY(bare.Edit2->isEnabled());
        QVERIFY(bare.Button3->isEnabled());
    }

    void renumberingToAFreeNumber()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        // The fourth argument is stored as COUNT_SELECTIONS, as the check below reads 3 back for
        // question 3's "Ναι".
        for (const int n : {1, 3, 5, 9}) {
            db.addQuestion(CurrentKey, n, QStringLiteral("Ερώτηση %1").arg(n));
            db.addAnswer(CurrentKey, n, QStringLiteral("Ναι"), n);
            db.addAnswer(CurrentKey, n, QStringLiteral("Όχι"));
        }
        SelectedQuestionOrder = QStringLiteral("3");
        auto* form = kit::open<TForm15>();

        // " 8 " is trimmed and stored as 8. Both the global and the form's EditedQuestionOrder
        // follow, and question 3's answers and counts move to 8.
        form->Edit1->setText(QStringLiteral(" 8 "));
        form->Button2->click();
        QVERIFY(shown.texts().isEmpty());
        QCOMPARE(SelectedQuestionOrder, QStringLiteral("8"));
        QCOMPARE(form->EditedQuestionOrder, QStringLiteral("8"));
        QCOMPARE(storedAnswers(db, CurrentKey, 3), QStringList{});
        QCOMPARE(storedAnswers(db, CurrentKey, 8), sorted({"Ναι", "Όχι"}));
        // The counts went along with the answers.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT_SELECTIONS FROM POSSIBLE_ANSWERS WHERE QUESTION_ORDER=8 AND "
                                         "POSSIBLE_ANSWER_DESCRIPTION='Ναι'"))
                     .toInt(),
                 3);

        // A second store addresses the question by its new number; answers
        // added, changed and deleted afterwards go under it.
        form->Memo1->setPlainText(QStringLiteral("Αλλαγμένη"));
        form->Button2->click();
        addAnswer(form, QStringLiteral("Ίσως"));
        // Selects "Όχι" by its position in the list.
        form->ListBox1->setCurrentRow(kit::itemTexts(form->ListBox1).indexOf(QStringLiteral("Όχι")));
        changeSelected(form, QStringLiteral("Καθόλου"));
        QVERIFY(shown.texts().isEmpty());
        QCOMPARE(storedAnswers(db, CurrentKey, 8), sorted({"Ίσως", "Καθόλου", "Ναι"}));
        QCOMPARE(storedQuestions(db, CurrentKey),
                 (QList<QVariantList>{{1, "Ερώτηση 1"}, {5, "Ερώτηση 5"}, {8, "Αλλαγμένη"}, {9, "Ερώτηση 9"}}));

        // Back in the editor, the question stands in its new place.
        kit::press(form->Button1);
        auto* editor = host.current<TForm8>();
        QVERIFY(editor);
        QStringList numbers;
        for (int row = 0; row < 4; ++row)
            numbers.append(editor->grid->numberLabels[row]->text());
        QCOMPARE(numbers, (QStringList{"1", "5", "8", "9"}));
        QCOMPARE(editor->grid->memos[2]->toPlainText(), QStringLiteral("Αλλαγμένη"));
        QCOMPARE(editor->grid->listBoxes[2]->count(), 3);
    }

    void renumberingRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // On the change screen, a taken number and letters are both refused with the same
        // kNotStored message.
        QTest::newRow("taken") << "5";
        QTest::newRow("letters") << "πέντε";
    }

    void renumberingRefused()
    {
        QFETCH(QString, typed);

        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        for (const int n : {3, 5}) {
            db.addQuestion(CurrentKey, n, QStringLiteral("Ερώτηση %1").arg(n));
            db.addAnswer(CurrentKey, n, QStringLiteral("Ναι"));
        }
        SelectedQuestionOrder = QStringLiteral("3");
        auto* form = kit::open<TForm15>();

        form->Edit1->setText(typed);
        // The slot is called directly rather than through a button click.
        form->Button2Click();

        QCOMPARE(shown.texts(), QStringList{kNotStored});
        // A refused renumber puts the old number back in the entry and leaves both the form's
        // number and the global at 3.
        QCOMPARE(form->Edit1->text(), QStringLiteral("3"));
        QCOMPARE(form->EditedQuestionOrder, QStringLiteral("3"));
        QCOMPARE(SelectedQuestionOrder, QStringLiteral("3"));
        QCOMPARE(storedQuestions(db, CurrentKey), (QList<QVariantList>{{3, "Ερώτηση 3"}, {5, "Ερώτηση 5"}}));

        // The question is still addressed by its old number.
        addAnswer(form, QStringLiteral("Όχι"));
        QCOMPARE(storedAnswers(db, CurrentKey, 3), sorted({"Ναι", "Όχι"}));
        QCOMPARE(storedAnswers(db, CurrentKey, 5), QStringList{"Ναι"});
    }

    void changeScreenAlwaysReturnsToTheEditor()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        db.addQuestion(CurrentKey, 1, QStringLiteral("Ερώτηση"));
        SelectedQuestionOrder = QStringLiteral("1");
        auto* form = kit::open<TForm15>();
        form->Memo1->setPlainText(QStringLiteral("Δεν αποθηκεύτηκε"));

        // Closing through the sub-window, as the close box does, discards the unsaved text and
        // returns to the editor.
        ui::subWindowOf(form)->close(); // the close box
        kit::ScreenHost::settle();

        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
        QCOMPARE(storedQuestions(db, CurrentKey), (QList<QVariantList>{{1, "Ερώτηση"}}));
        QVERIFY(shown.texts().isEmpty());
    }

    void viewShownWhileTheScreenIsMinimised()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        db.addQuestion(CurrentKey, 4, QStringLiteral("Παλιά"));
        TForm9* form = storedNewQuestion(QStringLiteral("2"));
        addAnswer(form, QStringLiteral("Ναι"));
        QMdiSubWindow* window = ui::subWindowOf(form);

        // minimised is read inside the handler, while the view is open.
        bool minimised = false;
        QStringList numbers;
        kit::whenModal([&](QWidget* dialog) {
            auto* view = qobject_cast<TForm11*>(dialog);
            QVERIFY(view);
            minimised = window->isMinimized();
            for (int row = 0; row < 3; ++row)
                numbers.append(view->grid->numberLabels[row]->text());
            // Esc is pressed in the view's scroll bar to close it.
            pressEsc(view, view->grid->ScrollBar1);
        });
        form->Button7->click();

        QVERIFY(minimised);
        // The question just stored is there, in its place.
        QCOMPARE(numbers, (QStringList{"2", "4", ""}));
        QVERIFY(!window->isMinimized());
        // After the view, the screen is restored at its minimum size.
        QCOMPARE(window->size(), window->minimumSize());
        QCOMPARE(host.openScreenNames(), QStringList{"TForm9"});
        QCOMPARE(kit::itemTexts(form->ListBox1), QStringList{"Ναι"});
        QVERIFY(!form->Edit1->isEnabled());
    }

    // A question screen left open while another computer finalised the
    // questionnaire and recorded interviews, or deleted the survey: none of
    // its changes may reach the file, and the user is told why.
    void changesRefusedOnceNoLongerEditable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("deleted"); // rather than finalised and answered
        // Six actions, each in a finalised and a deleted variant, give twelve rows.
        for (const char* action : {"add answer", "change answer", "delete answer", "store new question",
                                   "store new question again", "renumber question"}) {
            QTest::addRow("%s, finalised elsewhere", action) << QString::fromLatin1(action) << false;
            QTest::addRow("%s, survey deleted elsewhere", action) << QString::fromLatin1(action) << true;
        }
    }

    void changesRefusedOnceNoLongerEditable()
    {
        QFETCH(QString, action);
        QFETCH(bool, deleted);

        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        // Yes answers the delete confirmation and any other question, so each action reaches the
        // point where it would write.
        ui::MessageBox::setDefaultAnswer(ui::MessageBox::Yes);
        kit::ScreenHost host;
        // The survey is added with state and lock arguments of 1, 1, while the form is still
        // editable.
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        db.addQuestion(CurrentKey, 1, QStringLiteral("Συμφωνείτε;"));
        db.addAnswer(CurrentKey, 1, QStringLiteral("Ναι"));
        db.addAnswer(CurrentKey, 1, QStringLiteral("Όχι"));

        QuestionForm* form = nullptr;
        if (action.startsWith(QLatin1String("store new question"))) {
            // The "again" variant first stores question 2 while still allowed, then edits its text
            // so the store would update it.
            if (action.endsWith(QLatin1String("again"))) {
                form = storedNewQuestion(QStringLiteral("2"));
                form->Memo1->setPlainText(QStringLiteral("Αλλαγμένη;"));
            } else {
                form = kit::open<TForm9>();
                form->Edit1->setText(QStringLiteral("2"));
                form->Memo1->setPlainText(QStringLiteral("Νέα;"));
            }
        } else {
            SelectedQuestionOrder = QStringLiteral("1");
            form = kit::open<TForm15>();
            form->ListBox1->setCurrentRow(0);
            if (action == QLatin1String("renumber question"))
                form->Edit1->setText(QStringLiteral("7"));
        }
        // Captured before the database changes, so a refused action must leave the list exactly as
        // it was.
        const QStringList listed = kit::itemTexts(form->ListBox1);

        if (deleted) {
            // Finalised means STATE 2, unlocked, with every answer selected once, as after
            // recorded interviews.
            db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY=?"), {CurrentKey});
        } else {
            db.exec(QStringLiteral("UPDATE SURVEYS SET STATE=2, LOCKSTATE=0"));
            db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=1"));
        }
        // Every row, and the answers in the order they were entered.
        const auto snapshot = [&db] {
            return QList<QVariantList>{{db.contentDigest()}} +
                   db.rows(QStringLiteral("SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION FROM POSSIBLE_ANSWERS "
                                          "ORDER BY rowid"));
        };
        const auto before = snapshot();

        if (action == QLatin1String("add answer"))
            addAnswer(form, QStringLiteral("Ίσως"));
        else if (action == QLatin1String("change answer"))
            changeSelected(form, QStringLiteral("Ίσως"));
        else if (action == QLatin1String("delete answer"))
            form->Button5->click();
        else
            form->Button2->click();

        QStringList errors;
        // Only error boxes are counted, because the delete confirmation is a question.
        for (const auto& box : shown.shown()) {
            if (box.kind == ui::MessageBox::Error)
                errors.append(box.text);
        }
        QCOMPARE(errors, QStringList{deleted ? kVanished : kNotOpen});
        QCOMPARE(snapshot(), before);
        QCOMPARE(kit::itemTexts(form->ListBox1), listed);
        // Even for a refused renumber, the change screen shows number 1 and the global stays 1.
        if (auto* change = qobject_cast<TForm15*>(form)) {
            QCOMPARE(change->Edit1->text(), QStringLiteral("1"));
            QCOMPARE(SelectedQuestionOrder, QStringLiteral("1"));
        }
        // Back in the surveys menu, a finalised questionnaire is offered
        // as such.
        QCOMPARE(CurrentState, QString::fromLatin1(deleted ? "1" : "2"));
        // The form stays the current screen after the refusal.
        QCOMPARE(host.currentScreen(), static_cast<QWidget*>(form));
    }

    // Minimising the screen for the view moves the keyboard off the box the
    // user was typing in; back from the view it must be there again, or a
    // blank typed next presses "Έ&ξοδος" and the typed question is lost.
    void keyboardBackWhereItWasAfterTheView_data()
    {
        QTest::addColumn<bool>("changeScreen");
        QTest::newRow("new question, its text") << false;
        QTest::newRow("change question, a new answer") << true;
    }

    void keyboardBackWhereItWasAfterTheView()
    {
        QFETCH(bool, changeScreen);

        kit::TempDatabase db;
        kit::ScriptedMessages shown;
        kit::ScreenHost host;
        // The host must be active before focus can be given to a widget inside it.
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"));
        db.addQuestion(CurrentKey, 1, QStringLiteral("Ερώτηση"));
        QuestionForm* form = nullptr;
        QWidget* typingIn = nullptr;
        if (changeScreen) {
            SelectedQuestionOrder = QStringLiteral("1");
            form = kit::open<TForm15>();
            typingIn = form->Edit2;
        } else {
            form = kit::open<TForm9>();
            typingIn = form->Memo1;
        }
        typingIn->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), typingIn);
        // Typed before the view opens, so the test can show the text is kept and typing carries on
        // after it.
        kit::typeText(typingIn, QStringLiteral("Πόσο"));

        bool viewShown = false;
        kit::whenModal([&](QWidget* dialog) {
            viewShown = qobject_cast<TForm11*>(dialog) != nullptr;
            dialog->close();
        });
        // A real mouse click, rather than click(), so focus moves as it does for the user.
        QTest::mouseClick(form->Button7, Qt::LeftButton);
        QVERIFY(viewShown);

        // Focus may return only after events are processed, hence the retrying compare.
        QTRY_COMPARE(QApplication::focusWidget(), typingIn);
        // Had the focus been left on a button, this space would press it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        kit::typeText(QApplication::focusWidget(), QStringLiteral("συχνά"));
        kit::ScreenHost::settle();
        QCOMPARE(host.currentScreen(), static_cast<QWidget*>(form));
        const QString typed = changeScreen ? form->Edit2->text() : form->Memo1->toPlainText();
        QCOMPARE(typed, QStringLiteral("Πόσο συχνά"));
        QVERIFY(shown.texts().isEmpty());
    }

    // The dialog on its own.

    void dialogClosingWays_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Έξοδος") << "exit";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "closebox";
        QTest::newRow("Αλλαγή") << "change";
    }

    void dialogClosingWays()
    {
        QFETCH(QString, how);
        kit::ScriptedMessages shown;
        // Used on its own, without a form or database.
        TForm10 dialog;
        dialog.OldAnswer = QStringLiteral("Παλιά");
        bool blankKeptOpen = false;
        // Runs inside dialog.exec() below; all checks on the open dialog happen here.
        kit::whenModal([&](QWidget* modal) {
            QCOMPARE(modal, &dialog);
            QCOMPARE(dialog.Label2->toPlainText(), QStringLiteral("Παλιά"));
            // A blank text is refused and the dialog stays.
            dialog.Edit1->setText(QStringLiteral("  \t "));
            dialog.Button2->click();
            blankKeptOpen = dialog.isVisible();
            dialog.Edit1->setText(QStringLiteral("  Νέα  απάντηση "));
            if (how == QLatin1String("exit"))
                dialog.Button1->click();
            else if (how == QLatin1String("esc"))
                pressEsc(&dialog, dialog.Edit1);
            else if (how == QLatin1String("closebox"))
                dialog.close();
            else
                dialog.Button2->click();
        });
        // Returns once the handler leaves the dialog.
        dialog.exec();

        QVERIFY(blankKeptOpen);
        QCOMPARE(shown.texts(), QStringList{kNotStored});
        QVERIFY(!dialog.isVisible());
        // Only Αλλαγή sets NewAnswer to the typed text trimmed at the ends, keeping the inner
        // double space. Every other way leaves kMarker and AnswerAccepted 0.
        QCOMPARE(dialog.NewAnswer, how == QLatin1String("change") ? QStringLiteral("Νέα  απάντηση") : kMarker);
        QCOMPARE(dialog.AnswerAccepted, how == QLatin1String("change") ? 1 : 0);
    }

    void dialogShowsALongOldAnswerWhole()
    {
        TForm10 dialog;
        // A single unbroken word at the 150-character limit, so the wrap has to break inside the
        // word.
        dialog.OldAnswer = QString(150, QChar(0x03A9)); // one word of 150 letters
        QCOMPARE(ui::characterLimit(dialog.Edit1), 150);
        kit::whenModal([&](QWidget*) {
            const QRect shownAt = dialog.Label2->geometry();
            // The whole text fits the box it is drawn in, above the entry:
            // nothing is left to scroll to.
            QVERIFY(dialog.Label2->document()->lineCount() > 1);
            QCOMPARE(dialog.Label2->verticalScrollBar()->maximum(), 0);
            QVERIFY(shownAt.bottom() < dialog.Edit1->y());
            QVERIFY(dialog.Button1->geometry().bottom() < dialog.height());
            QCOMPARE(dialog.Label2->toPlainText(), dialog.OldAnswer);
            dialog.Button1->click();
        });
        dialog.exec();
        // The dialog's height after exec() must exceed 147.
        QVERIFY(dialog.height() > 147);
    }
};

QTEST_MAIN(TestQuestionForms)
#include "tst_question_forms.moc"

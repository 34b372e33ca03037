// Recording interviews: stepping through the questionnaire, the marks of
// the questions shown, storing one interview as one all-or-nothing unit, a
// busy file, a failed load, and the way in and out through the surveys menu;
// withdrawing the last interview stored, and keying without the mouse.

#include "test_kit.h"

#include "interviews/interview_form.h"
#include "interviews/interview_store.h"
#include "store/context.h"
#include "store/globals.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/picture_button.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace
{
// The message texts that the screen is expected to show. Each is compared exactly, so the carriage
// returns that split the longer texts into lines must match too.
const QString kStoreQuestion = QStringLiteral("Να καταχωρηθούν οι απαντήσεις της συνέντευξης;");
const QString kStored = QStringLiteral("Η καταχώρηση έχει πραγματοποιηθεί.");
const QString kFailed = QStringLiteral("Παρουσιάστηκε σφάλμα.");
const QString kExit = QStringLiteral("Έξοδος;");
const QString kChangedElsewhere =
    QStringLiteral("Το ερωτηματολόγιο της έρευνας άλλαξε σε άλλον υπολογιστή μετά το άνοιγμα αυτής της οθόνης.\r"
                   "Η συνέντευξη δεν έχει καταχωρηθεί.\r\r"
                   "Κλείστε την οθόνη και ανοίξτε την ξανά, για να καταγράψετε τη συνέντευξη στο ερωτηματολόγιο "
                   "όπως είναι τώρα.");
const QString kNewInterview = QStringLiteral("Έναρξη νέας συνέντευξης;");
const QString kWithdrawQuestion = QStringLiteral(
    "Να αποσυρθεί η τελευταία συνέντευξη που καταχωρήθηκε από αυτή την οθόνη;\r\rΟι απαντήσεις της θα αφαιρεθούν "
    "από τα αποτελέσματα.");
const QString kWithdrawn = QStringLiteral("Η τελευταία συνέντευξη αποσύρθηκε.");
const QString kAlreadyWithdrawn =
    QStringLiteral("Η συνέντευξη δεν υπάρχει πια στη βάση δεδομένων: έχει ήδη αποσυρθεί.\rΔεν άλλαξε τίποτα.");
const QString kNoLongerFinalised =
    QStringLiteral("Η έρευνα δεν είναι πια οριστικοποιημένη: το ερωτηματολόγιό της άνοιξε ξανά για αλλαγές σε "
                   "άλλον υπολογιστή.\rΗ συνέντευξη δεν έχει αποσυρθεί.");
const QString kWithdrawFailed = QStringLiteral("Παρουσιάστηκε σφάλμα.\rΗ συνέντευξη δεν έχει αποσυρθεί.");

using Questionnaire = QList<QPair<int, QStringList>>; // question number, its answers as entered

// A finalised survey made current, with its questions and answers.
QString makeSurvey(kit::TempDatabase& db, const Questionnaire& questions)
{
    // The numbers passed here are not explained in this file. Tests change CurrentTitle only after
    // this call, because the call overwrites it.
    const QString key = db.addSurvey(QStringLiteral("Δημοσκόπηση"), 2, 0);
    // Questions are added in the order the caller lists them. The test with gaps passes 5, 1 and 2
    // to show that the screen orders them itself.
    for (const auto& [number, answers] : questions) {
        db.addQuestion(key, number, QStringLiteral("Κείμενο της ερώτησης %1").arg(number));
        for (const QString& answer : answers)
            db.addAnswer(key, number, answer);
    }
    // The globals are set only after the rows exist, so a screen opened afterwards with kit::open
    // finds a complete survey. init clears the key and title again before each test.
    CurrentKey = key;
    CurrentTitle = QStringLiteral("Δημοσκόπηση");
    CurrentState = QStringLiteral("2");
    return key;
}

// Three questions whose answers are entered out of alphabetical order.
const Questionnaire kThreeQuestions{
    {1, {QStringLiteral("Όχι"), QStringLiteral("Ναι"), QStringLiteral("δεν ξέρω")}},
    {2, {QStringLiteral("Γάμμα"), QStringLiteral("άλφα"), QStringLiteral("Βήτα")}},
    {3, {QStringLiteral("Κρήτη"), QStringLiteral("Αθήνα")}},
};

// "question number/answer" -> count, for every answer with a count.
QMap<QString, qint64> counted(kit::TempDatabase& db)
{
    // Only answers with a nonzero count are returned, so an empty map means nothing was counted.
    // For example, one stored interview that chose Ναι for question 1 gives the entry "1/Ναι" ->
    // 1.
    QMap<QString, qint64> result;
    const auto rows = db.rows(QStringLiteral("SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, COUNT_SELECTIONS "
                                             "FROM POSSIBLE_ANSWERS WHERE COUNT_SELECTIONS<>0"));
    for (const QVariantList& row : rows)
        result.insert(row.at(0).toString() + QLatin1Char('/') + row.at(1).toString(), row.at(2).toLongLong());
    return result;
}

// Every count and every interview record with its responses, one line each.
QStringList fileState(kit::TempDatabase& db)
{
    QStringList lines;
    // The three tables are joined into one four-column result, with casts so each column holds
    // text in every branch. Tests compare a snapshot taken before an action with one taken after,
    // to prove the file did not change at all.
    const auto rows = db.rows(QStringLiteral(
        "SELECT 'count', QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, CAST(COUNT_SELECTIONS AS TEXT) FROM "
        "POSSIBLE_ANSWERS UNION ALL SELECT 'interview', INTERVIEW_ID, HASH_KEY, USERNAME FROM INTERVIEWS "
        "UNION ALL SELECT 'response', INTERVIEW_ID, CAST(QUESTION_ORDER AS TEXT), POSSIBLE_ANSWER_DESCRIPTION FROM "
        "RESPONSES"));
    for (const QVariantList& row : rows) {
        QStringList fields;
        for (const QVariant& field : row)
            fields.append(field.toString());
        lines.append(fields.join(QLatin1Char('|')));
    }
    // Sorted here: the engines order mixed columns differently.
    lines.sort();
    return lines;
}

// "question number/answer" of every response, by interview.
QMap<qint64, QStringList> responses(kit::TempDatabase& db)
{
    QMap<qint64, QStringList> result;
    // Responses are grouped under their interview id, so size() is the number of interviews that
    // still have responses, and value(1) reads the interview whose id is 1.
    const auto rows = db.rows(QStringLiteral("SELECT INTERVIEW_ID, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION FROM "
                                             "RESPONSES ORDER BY INTERVIEW_ID, QUESTION_ORDER"));
    for (const QVariantList& row : rows)
        result[row.at(0).toLongLong()].append(row.at(1).toString() + QLatin1Char('/') + row.at(2).toString());
    return result;
}

// A mouse click on an entry, as the interviewer does it.
void clickEntry(QListWidget* list, int row)
{
    // On failure, QVERIFY returns from this helper only, not from the calling test; the failure is
    // still recorded. Scrolling first keeps visualItemRect inside the viewport for long lists,
    // such as the twelve cities.
    QListWidgetItem* item = list->item(row);
    QVERIFY(item);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}
} // namespace

// Each private slot is one test case, and init runs before every one of them. Every test builds
// its own temporary database, scripted message answers and screen host, so no state carries over
// apart from the globals that init resets.
class TestInterviews : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Two tests lower the busy timeout to 300 ms. It is set back here so that a short wait
        // does not carry over into the next test.
        CurrentKey.clear();
        CurrentTitle.clear();
        store::setBusyTimeout(60000);
    }

    void screenLayout()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        // Markup in the title must reach Label5 unchanged and must not be rendered as rich text.
        CurrentTitle = QStringLiteral("<b>Δημοσκόπηση</b>");
        auto* form = kit::open<TForm20>();

        QCOMPARE(form->windowTitle(), QStringLiteral("Καταγραφή απαντήσεων από τις συνεντεύξεις"));
        QCOMPARE(form->size(), QSize(877, 320));
        const QList<QPair<QString, QString>> captions{
            {"Label4", "Θέμα:"},
            {"Label2", "Ερώτηση"},
            {"Label3", "Προτεινόμενες Aπαντήσεις"},
        };
        for (const auto& [name, text] : captions)
            QCOMPARE(form->findChild<QLabel*>(name)->text(), text);
        // The stored title is shown as its characters.
        QCOMPARE(form->Label5->text(), CurrentTitle);
        QCOMPARE(form->Label5->textFormat(), Qt::PlainText);
        const QList<QPair<QString, QString>> buttons{{"Button1", "Έ&ξοδος"},
                                                     {"Button2", "Επόμενη"},
                                                     {"Button3", "Προηγούμενη"},
                                                     {"Button4", "Καταχώρηση των απαντήσεων της συνέντευξης"},
                                                     {"Button5", "Νέα Συνέντευξη"},
                                                     {"ButtonWithdraw", "&Απόσυρση της τελευταίας συνέντευξης"}};
        for (const auto& [name, text] : buttons) {
            auto* b = form->findChild<QPushButton*>(name);
            QVERIFY2(b, qPrintable(name));
            // Each button caption is checked, with mnemonic ampersands, before its width is
            // checked.
            QCOMPARE(b->text(), text);
            // No caption is cut.
            QVERIFY2(b->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) < b->width() - 8,
                     qPrintable(name));
        }
        QVERIFY(form->findChild<QGroupBox*>(QStringLiteral("GroupBox1")));
        QVERIFY(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->isReadOnly());

        // No control is reached with Tab.
        for (const char* name :
             {"ListBox1", "ListBox2", "Memo1", "Button1", "Button2", "Button3", "Button4", "Button5", "GroupBox1",
              "ButtonWithdraw"}) {
            auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w, name);
            QVERIFY2(!(w->focusPolicy() & Qt::TabFocus), name);
        }
        // Tab must neither move the focus out of the question list nor move it away from the form
        // itself.
        form->ListBox1->setFocus();
        QTest::keyClick(form->ListBox1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->ListBox1);
        form->setFocus();
        QTest::keyClick(form, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form);

        // The first question is on display, its first answer chosen.
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2", "Ερώτηση 3"}));
        // On open, question 1 is current and marked with an asterisk, and its first sorted answer
        // is chosen.
        QCOMPARE(form->ListBox1->currentRow(), 0);
        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Κείμενο της ερώτησης 1"));
        // Sorted in Greek alphabetical order, without regard to case or accent.
        QCOMPARE(kit::itemTexts(form->ListBox2), (QStringList{"δεν ξέρω", "Ναι", "Όχι"}));
        QCOMPARE(form->ListBox2->currentRow(), 0);
        // Only one of the three questions is marked, so storing is not yet possible.
        QVERIFY(!form->Button4->isEnabled());

        // Esc presses Έ&ξοδος; No keeps the screen.
        QTest::keyClick(form, Qt::Key_Escape);
        // settle lets the confirmation box and any deferred close run their course before the open
        // screens are inspected.
        kit::ScreenHost::settle();
        QCOMPARE(messages.texts(), QStringList{kExit});
        QCOMPARE(host.openScreenNames(), QStringList{"TForm20"});
    }

    // A one-question survey is complete as soon as it loads. Sorting the answers Ψ, Β, α
    // case-insensitively puts α first, so that is the answer counted.
    void oneQuestionStoresAtOnce()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, {{4, {QStringLiteral("Ψ"), QStringLiteral("Β"), QStringLiteral("α")}}});
        auto* form = kit::open<TForm20>();

        // Yes is the only scripted answer, and the store confirmation uses it.
        QVERIFY(form->Button4->isEnabled());
        form->Button4->click();
        QCOMPARE(messages.texts(), (QStringList{kStoreQuestion, kStored}));
        QCOMPARE(counted(db), (QMap<QString, qint64>{{"4/α", 1}}));
        // A new interview, complete again at once.
        QVERIFY(form->Button4->isEnabled());
        // After storing, a new interview starts with its only question marked again, so the store
        // button is enabled at once.
        QCOMPARE(kit::itemTexts(form->ListBox1), QStringList{"Ερώτηση 1 *"});
    }

    // Next marks the following question and takes its first sorted answer. After one click, two of
    // the three questions are answered; after two clicks all three are, and the store button is
    // enabled.
    void pagingThroughAllQuestionsCountsFirstAnswers()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        // The host window must be active so that real focus changes happen; the focus checks after
        // the mouse click depend on this.
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        auto* form = kit::open<TForm20>();

        form->Button2->click();
        QVERIFY(!form->Button4->isEnabled());
        QCOMPARE(form->AnsweredCount, 2);
        form->Button2->click();
        QVERIFY(form->Button4->isEnabled());
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2 *", "Ερώτηση 3 *"}));

        // A real mouse click is used instead of click() so that the button takes the keyboard
        // focus, which is what the focus check below is about.
        QTest::mouseClick(form->Button4, Qt::LeftButton);
        QCOMPARE(messages.texts(), (QStringList{kStoreQuestion, kStored}));
        // These are the first answers in sorted order: δεν ξέρω comes before Ναι and Όχι, άλφα
        // before Βήτα and Γάμμα, and Αθήνα before Κρήτη.
        QCOMPARE(counted(db), (QMap<QString, qint64>{{"1/δεν ξέρω", 1}, {"2/άλφα", 1}, {"3/Αθήνα", 1}}));
        // The store button took the focus with the click and was then
        // disabled: the keyboard stays with the screen, so Esc still works.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused && (focused == form || form->isAncestorOf(focused)));
        QVERIFY(focused->isEnabled());
        QTest::keyClick(focused, Qt::Key_Escape);
        QCOMPARE(messages.texts().last(), kExit);

        // Only the first entry is marked again, its first answer chosen.
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2", "Ερώτηση 3"}));
        QCOMPARE(form->ListBox1->currentRow(), 0);
        QCOMPARE(form->CurrentQuestion, 1);
        QCOMPARE(form->ListBox2->currentRow(), 0);
        QCOMPARE(form->AnsweredCount, 1);
        QVERIFY(!form->Button4->isEnabled());
    }

    // Previous on the first question and Next on the last question must both leave the question,
    // the choices and the marks as they were, and neither may raise a message.
    void endsOfTheListChangeNothing()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();

        // Row 2 of the sorted answers to question 1 is Όχι. InterviewQuestions is indexed by list
        // position starting at 1.
        clickEntry(form->ListBox2, 2);
        form->Button3->click();
        QCOMPARE(form->CurrentQuestion, 1);
        QCOMPARE(form->ListBox1->currentRow(), 0);
        QCOMPARE(form->ListBox2->currentRow(), 2);
        QCOMPARE(form->InterviewQuestions.at(1).SelectedAnswer, QStringLiteral("Όχι"));
        QCOMPARE(form->AnsweredCount, 1);

        // Jumping straight to question 3 skips question 2, so only two questions count as
        // answered. Row 1 of Αθήνα, Κρήτη is Κρήτη.
        clickEntry(form->ListBox1, 2);
        clickEntry(form->ListBox2, 1);
        const QStringList marks = kit::itemTexts(form->ListBox1);
        form->Button2->click();
        QCOMPARE(form->CurrentQuestion, 3);
        QCOMPARE(form->ListBox1->currentRow(), 2);
        QCOMPARE(form->ListBox2->currentRow(), 1);
        QCOMPARE(form->InterviewQuestions.at(3).SelectedAnswer, QStringLiteral("Κρήτη"));
        QCOMPARE(kit::itemTexts(form->ListBox1), marks);
        QCOMPARE(form->AnsweredCount, 2);
        // Next on the last question does not offer to store. The keyboard test shows that Enter
        // does offer it.
        QVERIFY(messages.texts().isEmpty());
    }

    // Returning to a marked question must show the answer chosen there earlier, not its first
    // answer.
    void markedQuestionShowsItsEarlierChoice()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();

        // The sorted answers to question 1 are δεν ξέρω, Ναι, Όχι.
        clickEntry(form->ListBox2, 1); // Ναι
        clickEntry(form->ListBox1, 1);
        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Κείμενο της ερώτησης 2"));
        // The sorted answers to question 2 are άλφα, Βήτα, Γάμμα, so row 2 is Γάμμα.
        clickEntry(form->ListBox2, 2); // Γάμμα
        clickEntry(form->ListBox1, 0);
        QCOMPARE(form->CurrentQuestion, 1);
        QCOMPARE(form->ListBox2->currentRow(), 1);
        QCOMPARE(form->ListBox2->currentItem()->text(), QStringLiteral("Ναι"));
        QCOMPARE(form->AnsweredCount, 2);
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2 *", "Ερώτηση 3"}));

        // The arrow keys move through the list as clicks do.
        form->ListBox1->setFocus();
        // Down behaves like a click on the next entry: question 2 comes back with Γάμμα still
        // chosen.
        QTest::keyClick(form->ListBox1, Qt::Key_Down);
        QCOMPARE(form->CurrentQuestion, 2);
        QCOMPARE(form->ListBox2->currentItem()->text(), QStringLiteral("Γάμμα"));
        // Moving down to question 3 marks it with its first answer, Αθήνα, which completes the
        // interview.
        QTest::keyClick(form->ListBox1, Qt::Key_Down);
        QVERIFY(form->Button4->isEnabled());
        form->Button4->click();
        QCOMPARE(counted(db), (QMap<QString, qint64>{{"1/Ναι", 1}, {"2/Γάμμα", 1}, {"3/Αθήνα", 1}}));
    }

    // The entries are numbered by position, not by stored question number. The stored numbers 1, 2
    // and 5 appear as Ερώτηση 1, 2 and 3, and the third entry is question 5.
    void questionNumbersWithGapsAreListedInOrder()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, {{5, {QStringLiteral("Πέντε α"), QStringLiteral("Πέντε β")}},
                        {1, {QStringLiteral("Ένα α"), QStringLiteral("Ένα β")}},
                        {2, {QStringLiteral("Δύο α"), QStringLiteral("Δύο β")}}});
        auto* form = kit::open<TForm20>();

        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2", "Ερώτηση 3"}));
        clickEntry(form->ListBox1, 2);
        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Κείμενο της ερώτησης 5"));
        // QuestionOrder keeps the stored number, which is what the counts are keyed by.
        QCOMPARE(form->InterviewQuestions.at(3).QuestionOrder, QStringLiteral("5"));
        clickEntry(form->ListBox2, 1);
        // Clicking question 2 marks it with its first answer, Δύο α, so all three are marked and
        // storing is possible.
        clickEntry(form->ListBox1, 1);
        form->Button4->click();
        QCOMPARE(counted(db), (QMap<QString, qint64>{{"1/Ένα α", 1}, {"2/Δύο α", 1}, {"5/Πέντε β", 1}}));
    }

    // Storing with Yes is left out of these rows; the other tests cover it.
    void confirmationsKeepOrDropTheChoices_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("yes");
        QTest::newRow("store, No") << "Button4" << false;
        QTest::newRow("new interview, No") << "Button5" << false;
        QTest::newRow("new interview, Yes") << "Button5" << true;
        QTest::newRow("exit, No") << "Button1" << false;
        QTest::newRow("exit, Yes") << "Button1" << true;
    }

    // The same interview is keyed for every row: Όχι for question 1, άλφα and then Κρήτη after two
    // Next clicks. The one scripted answer goes to the box that the pressed button raises.
    void confirmationsKeepOrDropTheChoices()
    {
        QFETCH(QString, button);
        QFETCH(bool, yes);

        kit::TempDatabase db;
        kit::ScriptedMessages messages({yes ? ui::MessageBox::Yes : ui::MessageBox::No});
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();
        clickEntry(form->ListBox2, 2);
        form->Button2->click();
        form->Button2->click();
        clickEntry(form->ListBox2, 1);
        const QStringList marks = kit::itemTexts(form->ListBox1);

        kit::press(form->findChild<QPushButton*>(button));

        // Any button other than Button4 or Button5 is treated as Button1, the exit button.
        const QString question = button == QLatin1String("Button4")   ? kStoreQuestion
                                 : button == QLatin1String("Button5") ? kNewInterview
                                                                      : kExit;
        QCOMPARE(messages.texts(), QStringList{question});
        // No row stores anything: a No answer keeps the choices, and a Yes to a new interview or
        // to exit drops them.
        QVERIFY(counted(db).isEmpty());
        // Exit with Yes closes the screen and returns to the surveys menu, so there is no form
        // left to inspect.
        if (button == QLatin1String("Button1") && yes) {
            QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
            return;
        }
        QCOMPARE(host.openScreenNames(), QStringList{"TForm20"});
        // A Yes to a new interview resets the screen to question 1 only, with question 3's earlier
        // choice cleared.
        if (yes) {
            QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2", "Ερώτηση 3"}));
            QCOMPARE(form->ListBox2->currentRow(), 0);
            QCOMPARE(form->InterviewQuestions.at(3).SelectedAnswer, QString());
            return;
        }
        // After a No, everything keyed stays in place, including the current question and the
        // enabled store button.
        QCOMPARE(kit::itemTexts(form->ListBox1), marks);
        QCOMPARE(form->CurrentQuestion, 3);
        QCOMPARE(form->InterviewQuestions.at(1).SelectedAnswer, QStringLiteral("Όχι"));
        QCOMPARE(form->InterviewQuestions.at(2).SelectedAnswer, QStringLiteral("άλφα"));
        QCOMPARE(form->InterviewQuestions.at(3).SelectedAnswer, QStringLiteral("Κρήτη"));
        QVERIFY(form->Button4->isEnabled());
    }

    // What another computer, or the engine, does to the file between the
    // loading and the storing of an interview. Whatever changed the
    // questionnaire the interviewer was shown refuses the interview whole
    // and for good: the screen must be opened again. An engine failure
    // refuses this interview only.
    void refusedInterviewStoresNothing_data()
    {
        // Each row lists what happens to the file in between, the message expected after the store
        // confirmation, and whether the screen may key a fresh interview afterwards.
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("tryAgain");
        const QString changed = kChangedElsewhere;
        // Βήτα is the answer this test picks for question 2, so renaming it takes away the choice
        // being stored.
        QTest::newRow("chosen answer renamed")
            << QStringList{"UPDATE POSSIBLE_ANSWERS SET POSSIBLE_ANSWER_DESCRIPTION='Νέο' WHERE "
                           "POSSIBLE_ANSWER_DESCRIPTION='Βήτα'"}
            << changed << false;
        QTest::newRow("last question deleted") << QStringList{"DELETE FROM QUESTIONS WHERE QUESTION_ORDER=3"} << changed
                                               << false;
        QTest::newRow("questionnaire re-enabled") << QStringList{"UPDATE SURVEYS SET STATE=1, LOCKSTATE=1"} << changed
                                                  << false;
        // Every count of the loaded questions would still match: only the
        // new question would be left uncounted, for good.
        QTest::newRow("re-enabled, question 4 added, finalised again")
            << QStringList{"UPDATE SURVEYS SET STATE=1, LOCKSTATE=1",
                           "INSERT INTO QUESTIONS VALUES ((SELECT HASH_KEY FROM SURVEYS), 4, 'Τέταρτη')",
                           "INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) "
                           "SELECT HASH_KEY, 4, 'α' FROM SURVEYS",
                           "INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) "
                           "SELECT HASH_KEY, 4, 'β' FROM SURVEYS",
                           "UPDATE SURVEYS SET STATE=2, LOCKSTATE=0"}
            << changed << false;
        QTest::newRow("question reworded")
            << QStringList{"UPDATE QUESTIONS SET QUESTION_DESCRIPTION='Άλλη διατύπωση' WHERE QUESTION_ORDER=2"}
            << changed << false;
        QTest::newRow("answer proposed to another question")
            << QStringList{"INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION) "
                           "SELECT HASH_KEY, 3, 'Ρόδος' FROM SURVEYS"}
            << changed << false;
        QTest::newRow("question renumbered")
            << QStringList{"UPDATE QUESTIONS SET QUESTION_ORDER=7 WHERE QUESTION_ORDER=3"} << changed << false;
        // When the survey is deleted, the shared message for a vanished survey is shown instead of
        // the message about a change made elsewhere.
        QTest::newRow("survey deleted") << QStringList{"DELETE FROM SURVEYS"} << ui::vanishedSurveyMessage() << false;
        // This is not SQL. The test splits the row on spaces and hands the three words after
        // refuse to db.refuse, so none of the words may contain a space.
        QTest::newRow("engine fails at the second increment")
            << QStringList{"refuse UPDATE POSSIBLE_ANSWERS NEW.QUESTION_ORDER=2"}
            << kFailed << true;
    }

    // The interview keyed is Αθήνα... no: question 1 keeps its first answer δεν ξέρω, question 2
    // gets Βήτα, and question 3 gets Αθήνα. Of the two scripted Yes answers, only the store
    // confirmation uses one.
    void refusedInterviewStoresNothing()
    {
        QFETCH(QStringList, meanwhile);
        QFETCH(QString, message);
        QFETCH(bool, tryAgain);

        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes, ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();
        form->Button2->click();
        clickEntry(form->ListBox2, 1); // Βήτα
        form->Button2->click();

        // The changes are made through the test's own connection after the screen has loaded, so
        // the screen is still holding what it read before them.
        for (const QString& statement : meanwhile) {
            if (statement.startsWith(QLatin1String("refuse "))) {
                const QStringList words = statement.split(QLatin1Char(' '));
                db.refuse(words.at(1), words.at(2), words.at(3));
            } else {
                db.exec(statement);
            }
        }
        form->Button4->click();

        QCOMPARE(messages.texts(), (QStringList{kStoreQuestion, message}));
        // Not even the increments before the one that failed.
        QVERIFY(counted(db).isEmpty());
        // The store button is disabled in both cases. After an engine failure only question 1 is
        // marked again; after a refusal the screen is no longer loaded.
        QVERIFY(!form->Button4->isEnabled());
        // No wait cursor may be left over once the refusal is reported.
        QVERIFY(!QApplication::overrideCursor());
        if (tryAgain) {
            // The interview starts again.
            QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2", "Ερώτηση 3"}));
            QCOMPARE(form->InterviewQuestions.at(2).SelectedAnswer, QString());
            QVERIFY(form->isLoaded());
            return;
        }
        // Told once: nothing more can be keyed or stored on this screen,
        // and leaving it still works.
        QVERIFY(!form->isLoaded());
        for (QWidget* w : std::initializer_list<QWidget*>{form->ListBox1, form->ListBox2, form->Button2,
                                                          form->Button3, form->Button5})
            QVERIFY(!w->isEnabled());
        // Calling the handlers directly gets past the disabled buttons. The message count staying
        // at two shows that they neither ask nor store anything.
        form->Button4Click();
        form->Button2Click();
        QCOMPARE(messages.texts().size(), 2);
        QVERIFY(counted(db).isEmpty());
        QVERIFY(form->Button1->isEnabled());
    }

    // The same questionnaire read again is the same: an interview stored,
    // another keyed and stored on the same screen, both counted.
    void unchangedQuestionnaireKeepsStoring()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes, ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();
        form->Button2->click();
        form->Button2->click();
        form->Button4->click();
        // Counts are not part of the questionnaire: another computer's
        // interview in between changes nothing for this screen.
        db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=COUNT_SELECTIONS+1 WHERE "
                               "POSSIBLE_ANSWER_DESCRIPTION IN ('δεν ξέρω','άλφα','Αθήνα')"));
        // The second interview again takes the first answers. Each count goes 1 after the first
        // store, 2 after the outside update, and 3 after the second store.
        form->Button2->click();
        form->Button2->click();
        form->Button4->click();
        QCOMPARE(messages.texts(), (QStringList{kStoreQuestion, kStored, kStoreQuestion, kStored}));
        QCOMPARE(counted(db), (QMap<QString, qint64>{{"1/δεν ξέρω", 3}, {"2/άλφα", 3}, {"3/Αθήνα", 3}}));
    }

    void busyFileKeepsTheChoicesForAnotherTry()
    {
        KIT_FILE_ONLY(); // the file's own write lock held by another computer
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes, ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();
        clickEntry(form->ListBox2, 1); // Ναι
        form->Button2->click();
        form->Button2->click();
        clickEntry(form->ListBox2, 1); // Κρήτη

        // The observer records one cursor shape each time a wait is reported, or -1 if no override
        // cursor is set, so a wait without the wait cursor fails the all_of check below.
        QList<int> cursorsWhileWaiting;
        {
            // Another computer holds the write lock for longer than the wait.
            kit::HeldFile other(db.path());
            QVERIFY(other.held());
            // The short timeout makes the wait give up quickly while the other holder still has
            // the lock.
            store::setBusyTimeout(300);
            store::setBusyObserver([&](bool waiting) {
                if (waiting && QApplication::overrideCursor())
                    cursorsWhileWaiting.append(QApplication::overrideCursor()->shape());
                else if (waiting)
                    cursorsWhileWaiting.append(-1);
            });
            form->Button4->click();
            ui::installBusyIndicator();
        }

        // A busy file shows the busy message and stores nothing, not even part of the interview.
        QCOMPARE(messages.texts(), (QStringList{kStoreQuestion, ui::busyMessage()}));
        QVERIFY(counted(db).isEmpty());
        QVERIFY(!cursorsWhileWaiting.isEmpty());
        QVERIFY(std::all_of(cursorsWhileWaiting.begin(), cursorsWhileWaiting.end(),
                            [](int shape) { return shape == Qt::WaitCursor; }));
        QVERIFY(!QApplication::overrideCursor());
        // Everything as it was: the interviewer tries again.
        QCOMPARE(kit::itemTexts(form->ListBox1), (QStringList{"Ερώτηση 1 *", "Ερώτηση 2 *", "Ερώτηση 3 *"}));
        QCOMPARE(form->CurrentQuestion, 3);
        QVERIFY(form->Button4->isEnabled());

        // The held file was released when its scope ended, so the same choices now go through on
        // the second try.
        form->Button4->click();
        QCOMPARE(messages.texts().mid(2), (QStringList{kStoreQuestion, kStored}));
        QCOMPARE(counted(db), (QMap<QString, qint64>{{"1/Ναι", 1}, {"2/άλφα", 1}, {"3/Κρήτη", 1}}));
    }

    void failedLoadLeavesNothingToActOn_data()
    {
        // fileMissing points the screen at a path that does not exist. questionsListed is how many
        // entries the question list must still hold after the load fails.
        QTest::addColumn<bool>("fileMissing");
        QTest::addColumn<int>("questionsListed");
        QTest::newRow("file missing") << true << 0;
        QTest::newRow("question with 101 answers") << false << 2;
    }

    void failedLoadLeavesNothingToActOn()
    {
        QFETCH(bool, fileMissing);
        QFETCH(int, questionsListed);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        // MessageBoxDefault answers every box the script does not cover with Yes until the test
        // ends. This is what lets pressing Button1 at the end close the screen.
        MessageBoxDefault yes;
        kit::ScreenHost host;
        QStringList many;
        // Question 2 is given 101 answers, named Απάντηση 1 to Απάντηση 101.
        for (int i = 1; i <= 101; ++i)
            many.append(QStringLiteral("Απάντηση %1").arg(i));
        makeSurvey(db, {{1, {QStringLiteral("α"), QStringLiteral("β")}}, {2, many}});
        // The connection string must be changed before the screen opens, because the screen reads
        // it while loading.
        if (fileMissing)
            ConnectionString = store::localConnectionString(db.dir() + QStringLiteral("/gone"),
                                                            QString::fromLatin1(store::kDatabasePassword));
        auto* form = kit::open<TForm20>();

        // The failure is reported exactly once, while the screen is opening.
        QCOMPARE(messages.texts(), QStringList{kFailed});
        QVERIFY(!form->isLoaded());
        QCOMPARE(form->ListBox1->count(), questionsListed);
        QCOMPARE(form->QuestionCount, questionsListed);
        QVERIFY(form->Memo1->toPlainText().isEmpty());
        QCOMPARE(form->ListBox2->count(), 0);
        QVERIFY(!form->Button4->isEnabled());

        // Whatever reaches the handlers does nothing.
        form->Button2Click();
        form->Button3Click();
        form->Button5Click();
        form->ListBox1Click();
        form->ListBox2Click();
        form->Button4Click();
        form->ResetInterview();
        // Changing the row from code goes through the same path as the user does, and it too must
        // show nothing.
        if (questionsListed > 0)
            form->ListBox1->setCurrentRow(1);
        // Still only the single failure message: none of the calls above raised another box.
        QCOMPARE(messages.texts(), QStringList{kFailed});
        QCOMPARE(form->AnsweredCount, 0);
        QVERIFY(form->Memo1->toPlainText().isEmpty());
        if (!fileMissing)
            QVERIFY(counted(db).isEmpty());

        // Leaving still works.
        kit::press(form->Button1);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    // The surveys menu opens this screen through its Image8 picture button, and closing the screen
    // returns to the menu.
    void surveysMenuOpensTheScreenAndGetsItBack()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        makeSurvey(db, kThreeQuestions);
        auto* menu = kit::open<TForm6>();
        QVERIFY(menu->Image8->isVisible());
        // kit::press replaces the menu with the interview screen, so the host then lists only
        // TForm20.
        kit::press(menu->Image8);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm20"});
        auto* form = host.current<TForm20>();
        QVERIFY(form && form->isLoaded());

        // Esc asks to exit, the scripted Yes confirms, and the menu comes back.
        QTest::keyClick(form, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QCOMPARE(messages.texts(), QStringList{kExit});
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    // The mistake is noticed after storing: the last interview stored from
    // the screen is withdrawn, counts and record alike; an interview stored
    // before it, counts from before records were kept and the interview
    // being keyed stay.
    void withdrawTakesBackTheLastInterviewOnly_data()
    {
        // stored is how many interviews are stored before the withdrawal: 1 or 2.
        QTest::addColumn<int>("stored");
        QTest::newRow("after one interview") << 1;
        QTest::newRow("after two interviews") << 2;
    }

    // Scripted answers: one Yes for each store, then No for the first withdrawal request and Yes
    // for the second.
    void withdrawTakesBackTheLastInterviewOnly()
    {
        QFETCH(int, stored);

        kit::TempDatabase db;
        QList<ui::MessageBox::Answer> answers(stored, ui::MessageBox::Yes);
        answers << ui::MessageBox::No << ui::MessageBox::Yes;
        kit::ScriptedMessages messages(answers);
        kit::ScreenHost host;
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        const QString key = makeSurvey(db, kThreeQuestions);
        // Κρήτη starts with a count of 2 and no interview records. The UNRECORDED_COUNTS row holds
        // the same 2, so those selections are not tied to any interview.
        db.exec(
            QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=2 WHERE POSSIBLE_ANSWER_DESCRIPTION='Κρήτη'"));
        db.exec(QStringLiteral("INSERT INTO UNRECORDED_COUNTS VALUES (?, 3, 'Κρήτη', 2)"), {key});
        auto* form = kit::open<TForm20>();
        // Nothing has been stored from this screen yet, so there is nothing to withdraw.
        QVERIFY(!form->ButtonWithdraw->isEnabled());

        // With two interviews, the first one takes the first answers: δεν ξέρω, άλφα and Αθήνα.
        if (stored == 2) {
            form->Button2->click();
            form->Button2->click();
            form->Button4->click();
        }
        // The last interview stored is Ναι, Γάμμα and Κρήτη, which raises the Κρήτη count from 2
        // to 3.
        clickEntry(form->ListBox2, 1); // Ναι
        form->Button2->click();
        clickEntry(form->ListBox2, 2); // Γάμμα
        form->Button2->click();
        clickEntry(form->ListBox2, 1); // Κρήτη
        form->Button4->click();
        QVERIFY(form->ButtonWithdraw->isEnabled());
        // One set of responses exists for each interview stored here. The counts set up beforehand
        // have no responses.
        QCOMPARE(responses(db).size(), stored);
        // The next paper is being keyed when the mistake is noticed.
        clickEntry(form->ListBox2, 2); // Όχι

        // No keeps it.
        const QStringList before = fileState(db);
        QTest::mouseClick(form->ButtonWithdraw, Qt::LeftButton);
        QCOMPARE(fileState(db), before);
        QVERIFY(form->ButtonWithdraw->isEnabled());
        QTest::mouseClick(form->ButtonWithdraw, Qt::LeftButton);

        QStringList expectedTexts;
        for (int i = 0; i < stored; ++i)
            expectedTexts << kStoreQuestion << kStored;
        expectedTexts << kWithdrawQuestion << kWithdrawQuestion << kWithdrawn;
        QCOMPARE(messages.texts(), expectedTexts);
        // Withdrawing takes Κρήτη from 3 back to 2, and Ναι and Γάμμα drop to zero, which leaves
        // them out of the map. The first interview's counts, when there is one, stay at 1.
        QMap<QString, qint64> expected{{"3/Κρήτη", 2}};
        if (stored == 2) {
            expected.insert(QStringLiteral("1/δεν ξέρω"), 1);
            expected.insert(QStringLiteral("2/άλφα"), 1);
            expected.insert(QStringLiteral("3/Αθήνα"), 1);
        }
        QCOMPARE(counted(db), expected);
        const QMap<qint64, QStringList> left = responses(db);
        QCOMPARE(left.size(), stored - 1);
        if (stored == 2)
            QCOMPARE(left.first(), (QStringList{"1/δεν ξέρω", "2/άλφα", "3/Αθήνα"}));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM INTERVIEWS")).toInt(), stored - 1);
        // recordFaults must be empty, so the counts and the interview records still agree after
        // the withdrawal.
        QCOMPARE(kit::recordFaults(), QStringList());

        // Only the last one: the one before stays stored.
        QVERIFY(!form->ButtonWithdraw->isEnabled());
        QVERIFY(form->LabelNotice->text().startsWith(kWithdrawn));
        // The notice must fit on its label with room to spare for two more digits.
        QVERIFY(form->LabelNotice->fontMetrics().horizontalAdvance(form->LabelNotice->text() + QStringLiteral("00")) <
                form->LabelNotice->width());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(form->CurrentQuestion, 1);
        // The paper being keyed when the mistake was noticed, Όχι for question 1, is left
        // untouched by the withdrawal.
        QCOMPARE(form->InterviewQuestions.at(1).SelectedAnswer, QStringLiteral("Όχι"));
        // The button took the keyboard with the click and was then disabled:
        // Esc still closes the screen.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused && (focused == form || form->isAncestorOf(focused)));
        QTest::keyClick(focused, Qt::Key_Escape);
        QCOMPARE(messages.texts().last(), kExit);

        // The next interview stored can be withdrawn in its turn.
        form->Button2->click();
        form->Button2->click();
        ui::MessageBox::setNextAnswers({ui::MessageBox::Yes, ui::MessageBox::Yes});
        form->Button4->click();
        QVERIFY(form->ButtonWithdraw->isEnabled());
        form->ButtonWithdraw->click();
        QCOMPARE(messages.texts().last(), kWithdrawn);
        // Once this interview is withdrawn too, the count is back to the interviews stored before
        // the last one.
        QCOMPARE(responses(db).size(), stored - 1);
        QCOMPARE(kit::recordFaults(), QStringList());
    }

    // Whatever keeps the withdrawal from being whole refuses it whole, and
    // the screen says why.
    void refusedWithdrawalChangesNothing_data()
    {
        // meanwhile is either SQL or one of the words withdraw and hold, which the test handles
        // itself. canTryAgain is whether the withdraw button stays enabled afterwards.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("canTryAgain");
        // The same interview withdrawn a second time.
        QTest::newRow("withdrawn already") << "withdraw" << kAlreadyWithdrawn << false;
        QTest::newRow("survey re-enabled elsewhere")
            << "UPDATE SURVEYS SET STATE=1, LOCKSTATE=1" << kNoLongerFinalised << true;
        QTest::newRow("survey deleted elsewhere") << "DELETE FROM SURVEYS" << ui::vanishedSurveyMessage() << false;
        QTest::newRow("file busy") << "hold" << ui::busyMessage() << true;
        // Questions 1 and 2 are taken back before question 3 is refused.
        QTest::newRow("count of the last answer already at zero")
            << "UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=0 WHERE QUESTION_ORDER=3" << kWithdrawFailed << true;
    }

    // Only the hold row needs a database that is a real file, so the check is done per row.
    void refusedWithdrawalChangesNothing()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(bool, canTryAgain);
        if (meanwhile == QLatin1String("hold"))
            KIT_FILE_ONLY(); // the file's own write lock held by another computer

        kit::TempDatabase db;
        // Three Yes answers cover the store confirmation, the withdrawal confirmation, and the
        // second withdrawal in the hold row.
        kit::ScriptedMessages messages({ui::MessageBox::Yes, ui::MessageBox::Yes, ui::MessageBox::Yes});
        kit::ScreenHost host;
        const QString key = makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();
        form->Button2->click();
        form->Button2->click();
        form->Button4->click();
        QCOMPARE(responses(db).size(), 1);

        std::unique_ptr<kit::HeldFile> other;
        if (meanwhile == QLatin1String("withdraw")) {
            // Its own connection withdraws the interview directly through the store, as another
            // screen would, so the screen's later request finds it already gone.
            store::Connection connection;
            store::Command command(connection);
            const qint64 id = db.value(QStringLiteral("SELECT INTERVIEW_ID FROM INTERVIEWS")).toLongLong();
            store::withdrawInterview(connection, command, key, id);
            QVERIFY(counted(db).isEmpty());
            QVERIFY(responses(db).isEmpty());
        } else if (meanwhile == QLatin1String("hold")) {
            other = std::make_unique<kit::HeldFile>(db.path());
            QVERIFY(other->held());
            store::setBusyTimeout(300);
        } else {
            db.exec(meanwhile);
        }
        // The snapshot and the faults are taken after the outside change, so the comparison covers
        // only what the refused withdrawal did.
        const QStringList before = fileState(db);
        const QStringList faults = kit::recordFaults();
        QVERIFY2(!faults.join(QLatin1Char('\n')).contains(QLatin1String("the check failed")), qPrintable(faults.join(QLatin1Char('\n'))));
        form->ButtonWithdraw->click();
        // The lock is released only after the click has returned, so the whole withdrawal attempt
        // met a busy file.
        other.reset();

        QCOMPARE(messages.texts(), (QStringList{kStoreQuestion, kStored, kWithdrawQuestion, message}));
        QCOMPARE(fileState(db), before);
        QCOMPARE(kit::recordFaults(), faults);
        // The withdraw button stays enabled when a retry can succeed: a survey that is not
        // finalised, a busy file, or a zero count. It is disabled when the interview or the survey
        // is already gone.
        QCOMPARE(form->ButtonWithdraw->isEnabled(), canTryAgain);
        QVERIFY(!QApplication::overrideCursor());

        if (meanwhile == QLatin1String("hold")) {
            // The file is free again: the same interview goes.
            form->ButtonWithdraw->click();
            QCOMPARE(messages.texts().last(), kWithdrawn);
            QVERIFY(counted(db).isEmpty());
            QVERIFY(responses(db).isEmpty());
            QCOMPARE(kit::recordFaults(), QStringList());
        }
    }

    // Heads-down keying of a 20-question paper: a key for the answer and
    // Enter for each question, the last Enter asking to store, and Enter
    // again in the confirmation box. Every box counts its keystroke.
    void keyboardAloneKeysAWholeInterview()
    {
        // The questions are stored as numbers 2, 4, … 40. Question q has 2 + q % 4 letter answers,
        // except question 20, which has ten, and question 19, which has the twelve cities.
        constexpr int kQuestions = 20;
        const QStringList letters{"Α", "Β", "Γ", "Δ", "Ε", "Ζ", "Η", "Θ", "Ι", "Κ"};
        const QStringList cities{"Κέρκυρα",  "Λάρισα",   "Αθήνα",       "Άρτα",     "Βόλος",  "Δράμα",
                                 "Ζάκυνθος", "Ηράκλειο", "Θεσσαλονίκη", "Ιωάννινα", "Καβάλα", "Καλαμάτα"};
        kit::TempDatabase db;
        kit::ScreenHost host;
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        Questionnaire questionnaire;
        QStringList keys;     // what is typed for each question
        QStringList expected; // "question number/answer"
        for (int q = 1; q <= kQuestions; ++q) {
            QStringList answers;
            // Question 19 has twelve answers, so a digit cannot reach them all; typing λ picks
            // Λάρισα.
            if (q == 19) {
                // More than ten answers: the one past the tenth by its letter.
                answers = cities;
                keys.append(QStringLiteral("λ"));
                expected.append(QStringLiteral("%1/Λάρισα").arg(q * 2));
            } else {
                const int count = q == 20 ? 10 : 2 + q % 4;
                answers = letters.mid(0, count);
                std::reverse(answers.begin(), answers.end()); // entered out of order
                // The letters are entered in reverse, but they sort back to Α, Β, …, so digit n
                // picks letters.at(n - 1). For q = 1 the count is 3 and chosen is 2: the key 2
                // gives "2/Β". For q = 20 chosen is 10, typed as 0, giving "40/Κ".
                const int chosen = q == 20 ? 10 : 1 + q % count;
                keys.append(QString::number(chosen % 10));
                expected.append(QStringLiteral("%1/%2").arg(q * 2).arg(letters.at(chosen - 1)));
            }
            questionnaire.append({q * 2, answers});
        }
        makeSurvey(db, questionnaire);
        auto* form = kit::open<TForm20>();
        QVERIFY(form->isLoaded());

        int keystrokes = 0;
        QStringList boxes;
        // Answers every box as the interviewer would, with Enter.
        QTimer boxKeys;
        // Every 10 ms, any modal box that is open gets one Enter, which is counted as a keystroke,
        // and its title is noted.
        boxKeys.setInterval(10);
        connect(&boxKeys, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            ++keystrokes;
            boxes.append(box->windowTitle());
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        boxKeys.start();
        for (const QString& key : std::as_const(keys)) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && (focused == form || form->isAncestorOf(focused)));
            // A digit key is sent as its Qt key code, counting up from Qt::Key_0.
            if (key.at(0).isDigit())
                QTest::keyClick(focused, Qt::Key(Qt::Key_0 + key.at(0).digitValue()));
            else
                kit::typeText(focused, key);
            // Enter goes to whatever holds the focus after the answer key. On the last question,
            // it raises the store confirmation.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            keystrokes += 2;
        }
        boxKeys.stop();

        // The only box seen is the single store confirmation: no exit and no error.
        QCOMPARE(boxes, QStringList{"Επιβεβαίωση"});
        // The limit is two keys for each of the 20 questions plus one Enter in the box: 40 + 1 =
        // 41.
        QVERIFY2(keystrokes <= 41, qPrintable(QString::number(keystrokes)));
        QCOMPARE(responses(db).value(1), expected);
        // Each of the 20 questions has exactly one counted answer.
        QCOMPARE(counted(db).size(), kQuestions);
        QCOMPARE(kit::recordFaults(), QStringList());
        // Told on the screen, and ready for the next paper.
        QVERIFY(form->LabelNotice->text().startsWith(kStored));
        QCOMPARE(form->CurrentQuestion, 1);
        // The next paper has begun, with question 1 marked by its first answer.
        QCOMPARE(form->AnsweredCount, 1);
        QVERIFY(form->ButtonWithdraw->isEnabled());
    }

    void keysOfHeadsDownKeying()
    {
        kit::TempDatabase db;
        // The first store confirmation is answered No and the second Yes.
        kit::ScriptedMessages messages({ui::MessageBox::No, ui::MessageBox::Yes});
        kit::ScreenHost host;
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        makeSurvey(db, kThreeQuestions);
        auto* form = kit::open<TForm20>();
        // The form holds the focus on open, so digits typed at once reach it.
        QCOMPARE(QApplication::focusWidget(), form);
        auto key = [](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
        };

        // Digit 2 picks the second sorted answer to question 1, Ναι.
        key(Qt::Key_2);
        QCOMPARE(form->ListBox2->currentItem()->text(), QStringLiteral("Ναι"));
        // No fourth answer; a modified digit is not an answer.
        key(Qt::Key_4);
        key(Qt::Key_3, Qt::ControlModifier);
        key(Qt::Key_3, Qt::AltModifier);
        QCOMPARE(form->InterviewQuestions.at(1).SelectedAnswer, QStringLiteral("Ναι"));
        QCOMPARE(form->ListBox2->currentRow(), 1);

        // The mouse jumps to question 3, leaving question 2 unseen; the
        // question list keeps the keyboard, and digits still choose answers.
        clickEntry(form->ListBox1, 2);
        QCOMPARE(QApplication::focusWidget(), form->ListBox1);
        // On question 3 the digit 2 picks the second sorted answer, Κρήτη.
        key(Qt::Key_2);
        QCOMPARE(form->InterviewQuestions.at(3).SelectedAnswer, QStringLiteral("Κρήτη"));
        QCOMPARE(form->CurrentQuestion, 3);
        // Enter on the last question brings up the unseen one first.
        key(Qt::Key_Return);
        QCOMPARE(form->CurrentQuestion, 2);
        QVERIFY(messages.texts().isEmpty());
        // A keypad digit counts as an answer: 3 picks the third of άλφα, Βήτα, Γάμμα.
        key(Qt::Key_3, Qt::KeypadModifier);
        QCOMPARE(form->InterviewQuestions.at(2).SelectedAnswer, QStringLiteral("Γάμμα"));
        // Left acts as Previous, and on the first question it changes nothing.
        key(Qt::Key_Left);
        QCOMPARE(form->CurrentQuestion, 1);
        QCOMPARE(form->ListBox2->currentItem()->text(), QStringLiteral("Ναι"));
        key(Qt::Key_Left);
        QCOMPARE(form->CurrentQuestion, 1);
        // Right moves to question 2, and keypad Enter then moves on to question 3.
        key(Qt::Key_Right);
        key(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form->CurrentQuestion, 3);
        QCOMPARE(form->ListBox2->currentItem()->text(), QStringLiteral("Κρήτη"));

        // As the store button: No keeps the choices, Yes stores them.
        key(Qt::Key_Return);
        // The No answer keeps question 3 current, with nothing counted.
        QCOMPARE(messages.texts(), QStringList{kStoreQuestion});
        QVERIFY(counted(db).isEmpty());
        QCOMPARE(form->CurrentQuestion, 3);
        key(Qt::Key_Return);
        QCOMPARE(messages.texts(), (QStringList{kStoreQuestion, kStoreQuestion}));
        QCOMPARE(counted(db), (QMap<QString, qint64>{{"1/Ναι", 1}, {"2/Γάμμα", 1}, {"3/Κρήτη", 1}}));
        QCOMPARE(form->CurrentQuestion, 1);

        // Esc still leaves.
        key(Qt::Key_Escape);
        QCOMPARE(messages.texts().last(), kExit);
    }

    // More than ten answers: typing an answer's first letters chooses it,
    // whatever its case and accents.
    void lettersFindAnAnswer_data()
    {
        // The twelve answers sort as Αθήνα, Άρτα, Βόλος, Δράμα, Ζάκυνθος, Ηράκλειο, Θεσσαλονίκη,
        // Ιωάννινα, Καβάλα, Καλαμάτα, Κέρκυρα, Λάρισα.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("first letter") << QStringList{"κ"} << "Καβάλα";
        // The same letter typed again moves to the next answer that starts with it, from Καβάλα to
        // Καλαμάτα.
        QTest::newRow("same letter again") << QStringList{"κ", "κ"} << "Καλαμάτα";
        QTest::newRow("a further letter, accent left out") << QStringList{"κ", "ε"} << "Κέρκυρα";
        QTest::newRow("capitals") << QStringList{"Κ", "Α", "Λ"} << "Καλαμάτα";
        QTest::newRow("accented first letter") << QStringList{"α", "ρ"} << "Άρτα";
        QTest::newRow("several letters") << QStringList{"θ", "ε", "σ", "σ"} << "Θεσσαλονίκη";
        // When no answer starts with the letter typed, the first answer, Αθήνα, stays chosen.
        QTest::newRow("no answer starts so") << QStringList{"ω"} << "Αθήνα";
        // The digit after the letters picks by position: the tenth answer in sorted order is
        // Καλαμάτα, not an answer beginning with λ0.
        QTest::newRow("a digit after letters") << QStringList{"λ", "0"} << "Καλαμάτα";
    }

    void lettersFindAnAnswer()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, chosen);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        // There are more than ten answers, so letters are needed for question 1. The second
        // question keeps the interview from being complete on load, which would make storing
        // possible.
        makeSurvey(db, {{1,
                         {"Λάρισα", "Κέρκυρα", "Καλαμάτα", "Καβάλα", "Ιωάννινα", "Θεσσαλονίκη", "Ηράκλειο", "Ζάκυνθος",
                          "Δράμα", "Βόλος", "Άρτα", "Αθήνα"}},
                        {2, {"α", "β"}}});
        auto* form = kit::open<TForm20>();
        QCOMPARE(form->ListBox2->count(), 12);

        // Each text is typed into whatever holds the focus at that moment, as a real interviewer
        // would.
        for (const QString& text : std::as_const(typed))
            kit::typeText(QApplication::focusWidget(), text);
        QCOMPARE(form->ListBox2->currentItem()->text(), chosen);
        QCOMPARE(form->InterviewQuestions.at(1).SelectedAnswer, chosen);
        QCOMPARE(form->CurrentQuestion, 1);
        // Choosing by letters must neither move to another question nor raise a box.
        QVERIFY(messages.texts().isEmpty());
    }

private:
    // Confirmations answered Yes unless the script says otherwise.
    struct MessageBoxDefault {
        // While this object exists, boxes the script does not cover are answered Yes. The
        // destructor sets the default back to No.
        MessageBoxDefault() { ui::MessageBox::setDefaultAnswer(ui::MessageBox::Yes); }
        ~MessageBoxDefault() { ui::MessageBox::setDefaultAnswer(ui::MessageBox::No); }
    };
};

// QTEST_MAIN creates the application and runs every slot in order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestInterviews)
#include "tst_interviews.moc"

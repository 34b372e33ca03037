// Choosing a survey: the list, the access check, the lock and the current
// survey context, through the real screen on a real file.

#include "test_kit.h"
#include "ui/failure.h"
#include "ui/widgets.h"

#include "store/context.h"
#include "store/globals.h"
#include "surveys/select_survey_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace
{

// These are the credentials a survey added without its own accepts when typed, as the "exact" row
// of typedCredentials shows; tests also put them in the current context.
const QString kUsername = QStringLiteral("username1");
const QString kPassword = QStringLiteral("password1");

// Sets the global current-survey context. The title is always set to the one the tests give their
// previous survey, the other descriptive fields are emptied, and key, username, password and state
// come from the arguments.
void setContext(const QString& key, const QString& username, const QString& password, const QString& state)
{
    CurrentTitle = QStringLiteral("Προηγούμενη");
    CurrentAuthor = CurrentStartDate = CurrentEndDate = CurrentIdentity = CurrentNotes = QString();
    CurrentKey = key;
    CurrentUsername = username;
    CurrentPassword = password;
    CurrentState = state;
}

void choose(TForm12* screen, const QString& title)
{
    // Finds the entry by its exact text. A missing title fails the test, and this QVERIFY returns
    // from the helper only.
    const int index = screen->ComboBox1->findText(title);
    QVERIFY2(index >= 0, qPrintable(title));
    // Changing the index makes the screen show that survey's details, as the switch to the third
    // entry shows.
    screen->ComboBox1->setCurrentIndex(index);
}

} // namespace

class TestSelectSurvey : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each test. The locked-survey message is reset to the store's text, so tests
        // that compare messages use that text.
        LockedSurveyMessage = store::lockedSurveyMessageText();
        setContext(QString(), QString(), QString(), QString());
        // setContext always sets a title, so it is cleared here to leave the context fully empty.
        CurrentTitle.clear();
    }

    void listInTitleOrderWithTheChosenSurveysDetails()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // The surveys are added out of title order, so the list's order comes from the screen's
        // own sorting.
        db.addSurvey(QStringLiteral("Γάμμα"));
        const QString alpha = db.addSurvey(QStringLiteral("Άλφα"));
        const QString beta = db.addSurvey(QStringLiteral("beta"));
        // The first survey's author keeps blanks around it, to show that details are displayed as
        // stored, not trimmed.
        db.exec(QStringLiteral("UPDATE SURVEYS SET AUTHOR=?, START_DATE=?, END_DATE=?, SURVEY_IDENTITY=?, NOTES=? "
                               "WHERE HASH_KEY=?"),
                {QStringLiteral(" Α. Αλεξίου "), QStringLiteral("1/2/2026"), QStringLiteral("28/2/2026"),
                 QStringLiteral("Γραμμή 1\nΓραμμή 2"), QStringLiteral("Σημείωση α"), alpha});
        db.exec(QStringLiteral("UPDATE SURVEYS SET AUTHOR=?, NOTES=? WHERE HASH_KEY=?"),
                {QStringLiteral("Β. Βασιλείου"), QStringLiteral("Σημείωση β"), beta});

        auto* screen = kit::open<TForm12>();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Επιλογή έρευνας"));
        // The count label covers all three surveys.
        QCOMPARE(screen->Label10->text(), QStringLiteral("3 Kαταχωρημένες έρευνες"));
        // Greek sorts before Latin and ignores accents and case.
        QCOMPARE(kit::itemTexts(screen->ComboBox1), (QStringList{"Άλφα", "Γάμμα", "beta"}));
        // The first entry is selected on opening, and its details fill the labels and memos.
        QCOMPARE(screen->ComboBox1->currentIndex(), 0);
        QVERIFY(screen->Button2->isEnabled());
        QCOMPARE(screen->Label5->text(), QStringLiteral(" Α. Αλεξίου ")); // shown as stored
        QCOMPARE(screen->Label6->text(), QStringLiteral("1/2/2026"));
        QCOMPARE(screen->Label9->text(), QStringLiteral("28/2/2026"));
        QCOMPARE(screen->Memo1->toPlainText(), QStringLiteral("Γραμμή 1\nΓραμμή 2"));
        QCOMPARE(screen->Memo2->toPlainText(), QStringLiteral("Σημείωση α"));

        choose(screen, QStringLiteral("beta"));
        QCOMPARE(screen->ChosenSurvey, 3);
        QCOMPARE(screen->Label5->text(), QStringLiteral("Β. Βασιλείου"));
        QCOMPARE(screen->Memo2->toPlainText(), QStringLiteral("Σημείωση β"));
        // The details group stays shown and the access group hidden until OK asks for credentials.
        QVERIFY(screen->GroupBox1->isVisible());
        QVERIFY(!screen->GroupBox2->isVisible());
        QVERIFY(messages.texts().isEmpty());
    }

    void noSurveysOrNoList()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* empty = kit::open<TForm12>();
        // With no surveys, the count is 0 and OK is disabled, with no message.
        QCOMPARE(empty->Label10->text(), QStringLiteral("0 Kαταχωρημένες έρευνες"));
        QCOMPARE(empty->ComboBox1->count(), 0);
        QVERIFY(!empty->Button2->isEnabled());
        QVERIFY(messages.texts().isEmpty());

        // A list that cannot be read leaves nothing to choose.
        QVERIFY(kit::loseDatabase(db));
        auto* failed = kit::open<TForm12>();
        QCOMPARE(messages.texts(), QStringList{"Παρουσιάστηκε σφάλμα."});
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        QCOMPARE(failed->ComboBox1->count(), 0);
        QVERIFY(!failed->Button2->isEnabled());
    }

    void sameCredentialsAsCurrentSkipTheCheck()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // The previous survey is the current one and holds a lock; the chosen one is unlocked.
        const QString previous = db.addSurvey(QStringLiteral("Προηγούμενη"), 1, 1);
        // Stored credentials with blanks around them still equal the current ones.
        const QString chosen =
            db.addSurvey(QStringLiteral("Επόμενη"), 1, 0, QStringLiteral(" username1 "), QStringLiteral("password1  "));
        // The context holds the trimmed credentials and the previous survey's state 1.
        setContext(previous, kUsername, kPassword, QStringLiteral("1"));

        auto* screen = kit::open<TForm12>();
        QPointer<TForm12> alive(screen);
        choose(screen, QStringLiteral("Επόμενη"));
        // With matching credentials, OK takes the survey at once: no access group, no message, and
        // the screen closes, leaving only TForm6 open.
        kit::press(screen->Button2);

        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!alive);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
        QCOMPARE(CurrentKey, chosen);
        QCOMPARE(CurrentUsername, kUsername);
        // The lock moves: the chosen survey is locked and the previous one released.
        QCOMPARE(db.lockOf(chosen), 1);
        QCOMPARE(db.lockOf(previous), 0);
    }

    void differentCredentialsAreAskedFor()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        db.addSurvey(QStringLiteral("Έρευνα"));
        // Case matters: the current password differs only in one letter.
        setContext(QStringLiteral("abc"), kUsername, QStringLiteral("Password1"), QStringLiteral("1"));

        auto* screen = kit::open<TForm12>();
        // With a password that differs in case, OK shows the access group instead of taking the
        // survey; focus goes to the username field and the context keeps its old key.
        screen->Button2->click();
        QVERIFY(!screen->GroupBox1->isVisible());
        QVERIFY(screen->GroupBox2->isVisible());
        QVERIFY(screen->Edit1->hasFocus());
        QCOMPARE(CurrentKey, QStringLiteral("abc"));

        // "Επιστροφή" forgets what was typed.
        kit::typeText(screen->Edit1, QStringLiteral("κάτι"));
        kit::typeText(screen->Edit2, QStringLiteral("άλλο"));
        screen->Button4->click();
        // Button4 brings back the details group.
        QVERIFY(screen->GroupBox1->isVisible());
        QVERIFY(!screen->GroupBox2->isVisible());
        QVERIFY(screen->Edit1->text().isEmpty());
        QVERIFY(screen->Edit2->text().isEmpty());
        QVERIFY(messages.texts().isEmpty());
    }

    void typedCredentials_data()
    {
        // Typed credentials are compared after trimming blanks, and case counts in both fields.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << "username1"
                               << "password1" << true;
        QTest::newRow("blanks around") << "  username1 "
                                       << " password1   " << true;
        QTest::newRow("password case") << "username1"
                                       << "Password1" << false;
        QTest::newRow("username case") << "USERNAME1"
                                       << "password1" << false;
        // Swapped values fail, so each field is checked against its own stored value.
        QTest::newRow("swapped") << "password1"
                                 << "username1" << false;
        // Empty fields fail too.
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void typedCredentials()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));

        auto* screen = kit::open<TForm12>();
        QPointer<TForm12> alive(screen);
        screen->Button2->click();
        kit::typeText(screen->Edit1, username);
        kit::typeText(screen->Edit2, password);
        // The password field hides what is typed.
        QCOMPARE(screen->Edit2->echoMode(), QLineEdit::Password);
        kit::press(screen->Button3);

        // An accepted pair closes the screen without a message, sets the context to the survey and
        // locks it.
        if (accepted) {
            QVERIFY(messages.texts().isEmpty());
            QVERIFY(!alive);
            QCOMPARE(CurrentKey, key);
            QCOMPARE(db.lockOf(key), 1);
            return;
        }
        // A refused pair shows the error text and keeps the screen and access group open with the
        // typed text; neither the context nor the lock changes.
        QCOMPARE(messages.texts(), QStringList{"Λανθασμένο Username ή/και Password."});
        QVERIFY(alive);
        QVERIFY(screen->GroupBox2->isVisible());
        QCOMPARE(screen->Edit1->text(), username);
        QCOMPARE(screen->Edit2->text(), password);
        QVERIFY(CurrentKey.isEmpty());
        QCOMPARE(db.lockOf(key), 0);

        // The user may try again.
        screen->Edit1->setText(kUsername);
        screen->Edit2->setText(kPassword);
        // Return in the password field takes the survey as Button3 does; settle() runs before the
        // screen is checked as closed.
        QTest::keyClick(screen->Edit2, Qt::Key_Return);
        kit::ScreenHost::settle();
        QVERIFY(!alive);
        QCOMPARE(CurrentKey, key);
    }

    void takingSetsTheContextAndMovesTheLock_data()
    {
        // An editable survey (state 1) is locked once taken; a finalised one (state 2) is not.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("lockAfter");
        QTest::newRow("editable questionnaire is locked") << 1 << 1;
        QTest::newRow("finalised questionnaire is not") << 2 << 0;
    }

    void takingSetsTheContextAndMovesTheLock()
    {
        QFETCH(int, state);
        QFETCH(int, lockAfter);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString previous = db.addSurvey(QStringLiteral("Προηγούμενη"), 1, 1);
        const QString other = db.addSurvey(QStringLiteral("Άλλου"), 1, 1);
        const QString chosen = db.addSurvey(QStringLiteral("Επιλεγμένη"), state, 0);
        // The chosen survey's stored fields carry blanks and line breaks around them.
        db.exec(QStringLiteral("UPDATE SURVEYS SET TITLE=?, AUTHOR=?, START_DATE=?, END_DATE=?, SURVEY_IDENTITY=?, "
                               "NOTES=? WHERE HASH_KEY=?"),
                {QStringLiteral("Επιλεγμένη "), QStringLiteral(" Α. Αλεξίου "), QStringLiteral(" 1/2/2026"),
                 QStringLiteral("28/2/2026 "), QStringLiteral("\n Ταυτότητα\n"), QStringLiteral("  Σημειώσεις "),
                 chosen});
        setContext(previous, kUsername, kPassword, QStringLiteral("1"));

        auto* screen = kit::open<TForm12>();
        // The list shows the title as stored, trailing blank included.
        choose(screen, QStringLiteral("Επιλεγμένη "));
        kit::press(screen->Button2);

        QVERIFY(messages.texts().isEmpty());
        // The context takes every field trimmed, in the order title, author, start, end, identity,
        // notes, state, username, password, key.
        QCOMPARE(kit::currentContext(),
                 (QStringList{"Επιλεγμένη", "Α. Αλεξίου", "1/2/2026", "28/2/2026", "Ταυτότητα", "Σημειώσεις",
                              QString::number(state), kUsername, kPassword, chosen}));
        QCOMPARE(db.lockOf(chosen), lockAfter);
        // The previous survey is released in both rows, whatever the chosen one's state.
        QCOMPARE(db.lockOf(previous), 0);
        QCOMPARE(db.lockOf(other), 1); // someone else's lock is not touched
        // Only TForm6 remains open after the survey is taken.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    void refusedSurveyChangesNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("locked elsewhere") << "locked";
        QTest::newRow("deleted after the list was read") << "deleted";
    }

    void refusedSurveyChangesNothing()
    {
        QFETCH(QString, situation);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString previous = db.addSurvey(QStringLiteral("Προηγούμενη"), 1, 1);
        // In the locked row the chosen survey already holds a lock; in the deleted row it is
        // unlocked and removed after the screen has read the list.
        const QString chosen = db.addSurvey(QStringLiteral("Επιλεγμένη"), 1, situation == "locked" ? 1 : 0);
        setContext(previous, kUsername, kPassword, QStringLiteral("1"));
        // Snapshot of the context, compared after the refusal.
        const QStringList before = kit::currentContext();

        auto* screen = kit::open<TForm12>();
        choose(screen, QStringLiteral("Επιλεγμένη"));
        if (situation == "deleted")
            db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY=?"), {chosen});
        kit::press(screen->Button2);

        // A survey deleted elsewhere is not called locked: nobody could unlock it.
        QCOMPARE(messages.texts(),
                 QStringList{situation == "locked" ? LockedSurveyMessage : ui::vanishedSurveyMessage()});
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        // A refusal leaves the context and the previous lock as they were, yet the screen still
        // closes, leaving only TForm6.
        QCOMPARE(kit::currentContext(), before);
        QCOMPARE(db.lockOf(previous), 1);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    void ownLockRefusesTheSurveyAgain()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
        // There is no current survey, but the context credentials match the survey's, so OK takes
        // it without asking.
        setContext(QString(), kUsername, kPassword, QString());

        // The only survey is preselected; the first press takes and locks it.
        kit::press(kit::open<TForm12>()->Button2);
        QCOMPARE(CurrentKey, key);
        QCOMPARE(db.lockOf(key), 1);

        // A lock cannot tell its own computer from another.
        kit::press(kit::open<TForm12>()->Button2);
        // Choosing the same survey again from a new screen is refused with the locked message, and
        // the context and lock stay as they were.
        QCOMPARE(messages.texts(), QStringList{LockedSurveyMessage});
        QCOMPARE(CurrentKey, key);
        QCOMPARE(db.lockOf(key), 1);
    }

    void lockThatCannotBeSetLeavesEverythingAsItWas()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString previous = db.addSurvey(QStringLiteral("Προηγούμενη"), 1, 1);
        const QString chosen = db.addSurvey(QStringLiteral("Επιλεγμένη"));
        // Going by its arguments, only updates that set LOCKSTATE to 1 on SURVEYS are refused, so
        // releasing the previous lock to 0 is not refused itself.
        db.refuse(QStringLiteral("UPDATE OF LOCKSTATE"), QStringLiteral("SURVEYS"), QStringLiteral("NEW.LOCKSTATE=1"));
        setContext(previous, kUsername, kPassword, QStringLiteral("1"));
        const QStringList before = kit::currentContext();

        auto* screen = kit::open<TForm12>();
        choose(screen, QStringLiteral("Επιλεγμένη"));
        kit::press(screen->Button2);

        // Not taken without its lock, and the release before it is undone.
        QCOMPARE(messages.texts(), QStringList{"Παρουσιάστηκε σφάλμα."});
        QCOMPARE(kit::currentContext(), before);
        QCOMPARE(db.lockOf(previous), 1);
        QCOMPARE(db.lockOf(chosen), 0);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    void controlsAndEscape()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* screen = kit::open<TForm12>();
        // The screen opens at 515 by 449.
        QCOMPARE(screen->size(), QSize(515, 449));
        // The & in each caption marks its mnemonic letter.
        const QList<QPair<const char*, QString>> captions{
            {"Button1", "Έ&ξοδος"}, {"Button2", "OK"}, {"Button3", "Έλε&γχος"}, {"Button4", "Επιστρο&φή"}};
        for (const auto& [name, text] : captions) {
            auto* button = screen->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(button, name);
            QCOMPARE(button->text(), text);
        }
        QCOMPARE(screen->findChild<QGroupBox*>("GroupBox1")->title(), QStringLiteral("Βασικά στοιχεία της έρευνας"));
        QCOMPARE(screen->findChild<QGroupBox*>("GroupBox2")->title(), QStringLiteral("Έλεγχος πρόσβασης"));
        // Both credential fields take at most 30 characters.
        QCOMPARE(ui::characterLimit(screen->Edit1), 30);
        QCOMPARE(ui::characterLimit(screen->Edit2), 30);
        QVERIFY(screen->Memo1->isReadOnly());
        // The list cannot be typed into; only listed surveys can be chosen.
        QVERIFY(screen->findChild<QComboBox*>("ComboBox1") && !screen->ComboBox1->isEditable());

        QPointer<TForm12> alive(screen);
        // Escape, even with focus in the list, closes the screen, leaving only TForm6 open.
        QTest::keyClick(screen->ComboBox1, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QVERIFY(!alive);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }
};

QTEST_MAIN(TestSelectSurvey)
#include "tst_select_survey.moc"

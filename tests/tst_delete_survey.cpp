// Deleting surveys: confirmation, access check, the lock, and the list kept
// in step with the combo box, through the real screen on a real file.

#include "test_kit.h"

#include "store/context.h"
#include "ui/failure.h"
#include "store/globals.h"
#include "surveys/delete_survey_form.h"
#include "surveys/select_survey_form.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using Answer = ui::MessageBox::Answer;

namespace
{

// The credentials set as the current user before each test.
const QString kUsername = QStringLiteral("username1");
const QString kPassword = QStringLiteral("password1");

QStringList storedTitles(kit::TempDatabase& db)
{
    QStringList titles;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT TITLE FROM SURVEYS ORDER BY TITLE")))
        titles << row.at(0).toString();
    return titles;
}

// The details shown, as one text per control.
QStringList details(TForm14* screen)
{
    // The order is responsible person, start date, end date, identity, notes and the count label.
    return {screen->Label5->text(),       screen->Label6->text(),       screen->Label9->text(),
            screen->Memo1->toPlainText(), screen->Memo2->toPlainText(), screen->Label10->text()};
}

QString question(const QString& title)
{
    // The texts use CR as the line separator, twice for an empty line between parts.
    return QStringLiteral("Να διαγραφεί η έρευνα\r\r\"") + title + QStringLiteral("\";");
}

QString deleted(const QString& title)
{
    return QStringLiteral("Η έρευνα\r\r\"") + title + QStringLiteral("\"\r\rέχει διαγραφεί.");
}

} // namespace

class TestDeleteSurvey : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Globals are reset before each test, so a current survey or changed credentials from one
        // test cannot affect the next.
        LockedSurveyMessage = store::lockedSurveyMessageText();
        CurrentKey = CurrentState = QString();
        CurrentUsername = kUsername;
        CurrentPassword = kPassword;
    }

    void listFollowsEachDeletionToTheEmptyState()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        for (const QString& title : {QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ")}) {
            const QString key = db.addSurvey(title);
            // Each field gets a text tagged with the survey's title, so details() shows which
            // survey the screen is describing.
            db.exec(QStringLiteral("UPDATE SURVEYS SET AUTHOR=?, START_DATE=?, END_DATE=?, SURVEY_IDENTITY=?, "
                                   "NOTES=? WHERE HASH_KEY=?"),
                    {QStringLiteral("Υπεύθυνος ") + title, QStringLiteral("έναρξη ") + title,
                     QStringLiteral("λήξη ") + title, QStringLiteral("ταυτότητα ") + title,
                     QStringLiteral("σημειώσεις ") + title, key});
        }
        auto detailsOf = [](const QString& title, int count) {
            return QStringList{QStringLiteral("Υπεύθυνος ") + title,
                               QStringLiteral("έναρξη ") + title,
                               QStringLiteral("λήξη ") + title,
                               QStringLiteral("ταυτότητα ") + title,
                               QStringLiteral("σημειώσεις ") + title,
                               QString::number(count) + QStringLiteral(" Kαταχωρημένες έρευνες")};
        };

        // The screen opens on the first survey in title order, Α, with 3 surveys counted.
        auto* screen = kit::open<TForm14>();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Διαγραφή έρευνας"));
        QCOMPARE(screen->Button2->text(), QStringLiteral("Διαγρα&φή"));
        QCOMPARE(details(screen), detailsOf("Α", 3));

        ui::MessageBox::setNextAnswer(Answer::Yes);
        // Changing the combo index alone refreshes the details to Β before anything is deleted.
        screen->ComboBox1->setCurrentIndex(1);
        QCOMPARE(details(screen), detailsOf("Β", 3));
        screen->Button2->click();
        QCOMPARE(messages.texts(), (QStringList{question("Β"), deleted("Β")}));
        QCOMPARE(storedTitles(db), (QStringList{"Α", "Γ"}));
        QCOMPARE(kit::itemTexts(screen->ComboBox1), (QStringList{"Α", "Γ"}));
        // After a deletion the list is read again and the selection returns to the first entry,
        // with the count down to 2.
        QCOMPARE(screen->ComboBox1->currentIndex(), 0);
        QCOMPARE(screen->SurveyCount, 2);
        QCOMPARE(details(screen), detailsOf("Α", 2));

        // Entry and element still describe the same survey.
        ui::MessageBox::clearShown();
        // The shown messages were cleared, so the comparison below sees only this round's two
        // texts.
        ui::MessageBox::setNextAnswer(Answer::Yes);
        screen->ComboBox1->setCurrentIndex(1);
        QCOMPARE(details(screen), detailsOf("Γ", 2));
        screen->Button2->click();
        QCOMPARE(messages.texts(), (QStringList{question("Γ"), deleted("Γ")}));
        QCOMPARE(storedTitles(db), QStringList{"Α"});
        QCOMPARE(details(screen), detailsOf("Α", 1));

        ui::MessageBox::setNextAnswer(Answer::Yes);
        screen->Button2->click();
        QVERIFY(storedTitles(db).isEmpty());
        QCOMPARE(screen->ComboBox1->count(), 0);
        QCOMPARE(details(screen), (QStringList{"", "", "", "", "", "0 Kαταχωρημένες έρευνες"}));
        // With nothing left, the screen still shows the group with the list and the delete button,
        // not the credential group.
        QVERIFY(screen->GroupBox1->isVisible());

        // Nothing is left to choose: the empty element asks for credentials
        // it does not have, and an empty pair finds no survey to delete.
        ui::MessageBox::clearShown();
        ui::MessageBox::setNextAnswer(Answer::Yes);
        screen->Button2->click();
        QVERIFY(screen->GroupBox2->isVisible());
        screen->Button3->click();
        // The empty title is still quoted in the question, and the reply is the message for a
        // survey that is no longer there.
        QCOMPARE(messages.texts(), (QStringList{question(""), ui::vanishedSurveyMessage()}));
        QCOMPARE(screen->SurveyCount, 0);
    }

    void answeringNoChangesNothing()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({Answer::No});
        kit::ScreenHost host;
        // A different current user would normally need credentials. Answering No stops the flow
        // before that point, so the credential group never appears.
        CurrentUsername = QStringLiteral("someone else");
        db.addSurvey(QStringLiteral("Έρευνα"));
        auto* screen = kit::open<TForm14>();
        screen->Button2->click();
        QCOMPARE(messages.texts(), QStringList{question("Έρευνα")});
        QCOMPARE(storedTitles(db), QStringList{"Έρευνα"});
        QVERIFY(screen->GroupBox1->isVisible());
        QVERIFY(!screen->GroupBox2->isVisible());
    }

    void credentialsAreAskedWhenTheyDiffer()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({Answer::Yes});
        kit::ScreenHost host;
        // The current password differs only in case, yet credentials are still asked for, so the
        // comparison is case-sensitive.
        CurrentPassword = QStringLiteral("PASSWORD1");
        db.addSurvey(QStringLiteral("Άλλη"));
        db.addSurvey(QStringLiteral("Έρευνα"), 1, 0, QStringLiteral("ιδιοκτήτης"), QStringLiteral("μυστικό1"));
        auto* screen = kit::open<TForm14>();
        screen->ComboBox1->setCurrentIndex(1);
        screen->Button2->click();
        QVERIFY(screen->GroupBox2->isVisible());
        QVERIFY(!screen->GroupBox1->isVisible());

        kit::typeText(screen->Edit1, QStringLiteral("ιδιοκτήτης"));
        // A capital first letter is refused, which shows the password check is case-sensitive.
        kit::typeText(screen->Edit2, QStringLiteral("Μυστικό1"));
        screen->Button3->click();
        QCOMPARE(messages.texts().last(), QStringLiteral("Λανθασμένο Username ή/και Password."));
        QCOMPARE(storedTitles(db), (QStringList{"Άλλη", "Έρευνα"}));
        // After a refusal the typed password stays in place for correction.
        QCOMPARE(screen->Edit2->text(), QStringLiteral("Μυστικό1"));

        // Right the second time; the confirmation is not asked again.
        screen->Edit2->setText(QStringLiteral(" μυστικό1 "));
        screen->Button3->click();
        QCOMPARE(messages.texts(),
                 (QStringList{question("Έρευνα"), "Λανθασμένο Username ή/και Password.", deleted("Έρευνα")}));
        QCOMPARE(storedTitles(db), QStringList{"Άλλη"});
        // After a successful deletion both fields are emptied and the screen goes back to the list
        // group.
        QVERIFY(screen->Edit1->text().isEmpty());
        QVERIFY(screen->Edit2->text().isEmpty());
        QVERIFY(screen->GroupBox1->isVisible());
        QVERIFY(!screen->GroupBox2->isVisible());
        QCOMPARE(kit::itemTexts(screen->ComboBox1), QStringList{"Άλλη"});
    }

    void currentSurvey_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("viaSelect");
        QTest::addColumn<bool>("deletable");
        // Selecting an editable survey locks it for this user. Deleting it is then refused by that
        // same lock, while a finalised survey or one never locked can be deleted.
        QTest::newRow("selected, editable: our own lock refuses") << 1 << true << false;
        QTest::newRow("selected, finalised") << 2 << true << true;
        QTest::newRow("created, never locked") << 1 << false << true;
    }

    void currentSurvey()
    {
        QFETCH(int, state);
        QFETCH(bool, viaSelect);
        QFETCH(bool, deletable);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Τρέχουσα"), state, 0);
        if (viaSelect) {
            // Pressing the selection screen's button makes the first listed survey, the only one
            // here, the current survey.
            kit::press(kit::open<TForm12>()->Button2);
        } else {
            CurrentKey = key;
            CurrentState = QStringLiteral("1");
        }
        QCOMPARE(CurrentKey, key);
        const QStringList before{CurrentKey, CurrentState, CurrentUsername, CurrentPassword};

        ui::MessageBox::setNextAnswer(Answer::Yes);
        auto* screen = kit::open<TForm14>();
        screen->Button2->click();
        if (deletable) {
            QCOMPARE(messages.texts(), (QStringList{question("Τρέχουσα"), deleted("Τρέχουσα")}));
            QVERIFY(storedTitles(db).isEmpty());
        } else {
            // When the lock refuses, the reply is the text init() stored in LockedSurveyMessage,
            // and the survey stays both in the table and in the list.
            QCOMPARE(messages.texts(), (QStringList{question("Τρέχουσα"), LockedSurveyMessage}));
            QCOMPARE(storedTitles(db), QStringList{"Τρέχουσα"});
            QCOMPARE(kit::itemTexts(screen->ComboBox1), QStringList{"Τρέχουσα"});
        }
        // Deleting never touches the current survey.
        QCOMPARE((QStringList{CurrentKey, CurrentState, CurrentUsername, CurrentPassword}), before);
    }

    void failedDeleteKeepsTheList()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({Answer::Yes});
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
        db.addQuestion(key, 1, QStringLiteral("Ερώτηση"));
        // The database is made to refuse DELETE on SURVEYS, so the deletion fails after the user
        // has confirmed it.
        db.refuse(QStringLiteral("DELETE"), QStringLiteral("SURVEYS"));
        auto* screen = kit::open<TForm14>();
        screen->Button2->click();
        // The failure message names the survey and says it has not been deleted. It is shown as an
        // error.
        QCOMPARE(messages.texts(),
                 (QStringList{question("Έρευνα"),
                              "Παρουσιάστηκε σφάλμα.\r\rΗ έρευνα\r\r\"Έρευνα\"\r\rδεν έχει διαγραφεί."}));
        QCOMPARE(messages.shown().last().kind, ui::MessageBox::Error);
        QCOMPARE(storedTitles(db), QStringList{"Έρευνα"});
        QCOMPARE(kit::itemTexts(screen->ComboBox1), QStringList{"Έρευνα"});
        // The count label still shows one survey, as it did before the failure.
        QCOMPARE(screen->Label10->text(), QStringLiteral("1 Kαταχωρημένες έρευνες"));
    }

    void listThatCannotBeReadDisablesDeletion()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        QVERIFY(kit::loseDatabase(db));
        auto* screen = kit::open<TForm14>();
        // The list cannot be read, so a general error is shown once, and the delete button stays
        // disabled.
        QCOMPARE(messages.texts(), QStringList{"Παρουσιάστηκε σφάλμα."});
        QVERIFY(!screen->Button2->isEnabled());

        // QPointer becomes null when the screen is destroyed, which is how closing it is detected.
        QPointer<TForm14> alive(screen);
        kit::press(screen->Button1);
        QVERIFY(!alive);
        // Closing the screen leaves only TForm6 open.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }
};

QTEST_MAIN(TestDeleteSurvey)
#include "tst_delete_survey.moc"

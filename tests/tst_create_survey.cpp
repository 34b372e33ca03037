// Creating a survey: the entry checks and their messages, the title check
// against the stored surveys, the release of the previous survey's lock,
// the stored row and the new current survey.

#include "test_kit.h"
#include "ui/widgets.h"

#include "store/context.h"
#include "surveys/create_survey_form.h"
#include "surveys/surveys_menu.h"
#include "ui/picture_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace
{
// Message texts the form must show, compared character for character, so any change to a message
// must be made here too.
const QString kSummary = QStringLiteral("Η καταχώρηση δεν έχει πραγματοποιηθεί.");
const QString kTitleMessage = QStringLiteral("To πεδίο \"Θέμα\" πρέπει να συμπληρωθεί υποχρεωτικά.");
const QString kAuthorMessage = QStringLiteral("Το πεδίο \"Υπεύθυνος\" πρέπει να συμπληρωθεί υποχρεωτικά.");
const QString kUsernameMessage =
    QStringLiteral("Το πεδίο \"Username\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες.");
const QString kPasswordMessage =
    QStringLiteral("Το πεδίο \"Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες.");
const QString kEqualityMessage =
    QStringLiteral("Τα πεδία \"Password\" και \"Επιβεβαίωση Password\" πρέπει να έχουν το ίδιο περιεχόμενο.");
// After a successful store, the stored message and then this question follow, in that order.
const QString kStored = QStringLiteral("Η καταχώρηση έχει πραγματοποιηθεί.");
const QString kDesignNow = QStringLiteral("Δημιουργία του ερωτηματολογίου τώρα;");

// Defaults that pass every check: a username of 9 letters and a 9-character password equal to its
// confirmation. Each test changes only the fields it checks.
struct Entries {
    QString title = QStringLiteral("Δημοσκόπηση");
    QString author = QStringLiteral("Παπαδόπουλος");
    QString startDate = QStringLiteral("1/3/2026");
    QString endDate = QStringLiteral("31/3/2026");
    QString identity = QStringLiteral("Τηλεφωνική έρευνα");
    QString notes = QStringLiteral("Δείγμα 500 ατόμων");
    QString username = QStringLiteral("ερευνητής");
    QString password = QStringLiteral("κωδικός12");
    QString confirmation = QStringLiteral("κωδικός12");
};

// Edit1 to Edit7 take title, author, start and end dates, username, password and confirmation;
// Memo1 takes the identity and Memo2 the notes.
void fill(TForm7* form, const Entries& e)
{
    const QList<QPair<QLineEdit*, QString>> edits{
        {form->Edit1, e.title},    {form->Edit2, e.author},   {form->Edit3, e.startDate},   {form->Edit4, e.endDate},
        {form->Edit5, e.username}, {form->Edit6, e.password}, {form->Edit7, e.confirmation}};
    for (const auto& [edit, text] : edits)
        edit->setText(text);
    form->Memo1->setPlainText(e.identity);
    form->Memo2->setPlainText(e.notes);
}

// Sets the current-survey globals. An empty key means no current survey and an empty state;
// otherwise the state is "1". The other fields get marker values so a test can tell whether they
// were overwritten.
void setContext(const QString& key, const QString& title)
{
    CurrentKey = key;
    CurrentTitle = title;
    CurrentAuthor = CurrentStartDate = CurrentEndDate = CurrentIdentity = CurrentNotes = QStringLiteral("πριν");
    CurrentUsername = QStringLiteral("username1");
    CurrentPassword = QStringLiteral("password1");
    CurrentState = key.isEmpty() ? QString() : QStringLiteral("1");
}

qint64 surveyCount(kit::TempDatabase& db)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS")).toLongLong();
}
} // namespace

class TestCreateSurvey : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each starts with no current survey.
    void init() { setContext(QString(), QString()); }

    void controlsCarryTheirNamesAndLimits()
    {
        TForm7 form;
        QCOMPARE(form.objectName(), QStringLiteral("TForm7"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Δημιουργία νέας έρευνας"));
        QCOMPARE(form.size(), QSize(537, 576));
        // Each edit's character limit: title 150, author 80, dates 10 each, and 30 for username,
        // password and confirmation.
        const QList<QPair<QString, int>> limits{{"Edit1", 150}, {"Edit2", 80}, {"Edit3", 10}, {"Edit4", 10},
                                                {"Edit5", 30},  {"Edit6", 30}, {"Edit7", 30}};
        for (const auto& [name, limit] : limits) {
            auto* edit = form.findChild<QLineEdit*>(name);
            QVERIFY2(edit, qPrintable(name));
            QCOMPARE(ui::characterLimit(edit), limit);
        }
        // The username stays readable, while the password and its confirmation are masked.
        QCOMPARE(form.Edit5->echoMode(), QLineEdit::Normal);
        QCOMPARE(form.Edit6->echoMode(), QLineEdit::Password);
        QCOMPARE(form.Edit7->echoMode(), QLineEdit::Password);
        QVERIFY(form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")));
        QVERIFY(form.findChild<QPlainTextEdit*>(QStringLiteral("Memo2")));
        // The & marks the letter of the button's keyboard shortcut.
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("Button2"))->text(), QStringLiteral("Κ&αταχώρηση"));
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("Έ&ξοδος"));
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("expected");

        // A title of blanks counts as empty, so only the title message and then the summary
        // appear.
        QTest::newRow("title of blanks") << "   "
                                         << "Παπαδόπουλος"
                                         << "ερευνητής"
                                         << "κωδικός12"
                                         << "κωδικός12" << QStringList{kTitleMessage, kSummary};
        // The 7-character password is short and differs from its confirmation, so the length
        // message comes before the equality message.
        QTest::newRow("short password that differs")
            << "Δημοσκόπηση"
            << "Παπαδόπουλος"
            << "ερευνητής"
            << "κωδικός"
            << "κωδικός1" << QStringList{kPasswordMessage, kEqualityMessage, kSummary};
        // The username " ερευνα " has 8 characters as typed but only 6 letters once trimmed, so
        // the length check must apply after trimming.
        QTest::newRow("all five fail") << ""
                                       << "  "
                                       << " ερευνα "
                                       << "abc"
                                       << "abd" << QStringList{kTitleMessage,    kAuthorMessage,   kUsernameMessage,
                                                               kPasswordMessage, kEqualityMessage, kSummary};
        // Passwords that differ only in letter case do not match, so the equality check is
        // case-sensitive.
        QTest::newRow("password case differs") << "Δημοσκόπηση"
                                               << "Παπαδόπουλος"
                                               << "ερευνητής"
                                               << "Κωδικός12"
                                               << "κωδικός12" << QStringList{kEqualityMessage, kSummary};
    }

    void entryChecks()
    {
        QFETCH(QString, title);
        QFETCH(QString, author);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, expected);

        kit::TempDatabase db;
        // No answers are scripted; only error messages are expected here.
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* form = kit::open<TForm7>();
        Entries e;
        e.title = title;
        e.author = author;
        e.username = username;
        e.password = password;
        e.confirmation = confirmation;
        fill(form, e);

        // Button2 is the store button; settle lets queued screen changes take place before the
        // checks.
        form->Button2Click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), expected);
        for (const auto& shown : messages.shown())
            QCOMPARE(shown.kind, ui::MessageBox::Error);
        // A failed check stores no row.
        QCOMPARE(surveyCount(db), 0);
        // The screen stays with the entries as typed, for correction.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm7"});
        QCOMPARE(form->Edit1->text(), title);
        QCOMPARE(form->Edit6->text(), password);
        QVERIFY(CurrentKey.isEmpty());
    }

    void storesTheSurveyAndMakesItCurrent()
    {
        kit::TempDatabase db;
        // Scripted answers: Ok to the stored message, then No to creating the questionnaire now.
        kit::ScriptedMessages messages({ui::MessageBox::Ok, ui::MessageBox::No});
        kit::ScreenHost host;
        auto* form = kit::open<TForm7>();
        Entries e;
        // Blanks around title, author, dates, username and password are trimmed before storing.
        // The identity and notes are stored exactly as typed, as the expected row shows.
        e.title = QStringLiteral("  Δημοσκόπηση  ");
        e.author = QStringLiteral(" Παπαδόπουλος\t");
        e.startDate = QStringLiteral(" 1/3/2026 ");
        e.endDate = QStringLiteral("31/3/2026 ");
        e.username = QStringLiteral("  ερευνητή  "); // eight letters once the blanks go
        e.password = QStringLiteral(" κωδικός12");
        e.confirmation = QStringLiteral("κωδικός12 ");
        e.identity = QStringLiteral("  Πρώτη γραμμή\n\n  δεύτερη γραμμή  \n");
        e.notes = QStringLiteral("\n σημείωση ");
        fill(form, e);

        form->Button2Click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), (QStringList{kStored, kDesignNow}));
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Information);
        QCOMPARE(messages.shown().at(1).kind, ui::MessageBox::Confirmation);

        // The new key is 32 lowercase hexadecimal digits and is also stored as HASH_KEY.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(CurrentKey).hasMatch());
        const auto rows = db.rows(QStringLiteral("SELECT TITLE, AUTHOR, START_DATE, END_DATE, SURVEY_IDENTITY, NOTES, "
                                                 "STATE, USERNAME, PASSWORD, HASH_KEY, LOCKSTATE FROM SURVEYS"));
        QCOMPARE(rows.size(), 1);
        // A new survey is stored with STATE 1 and LOCKSTATE 0.
        const QVariantList expectedRow{"Δημοσκόπηση", "Παπαδόπουλος", "1/3/2026", "31/3/2026",
                                       e.identity,    e.notes,        1,          "ερευνητή",
                                       "κωδικός12",   CurrentKey,     0};
        QCOMPARE(rows.first(), expectedRow);
        // The current context takes the same trimmed values, with the state as text.
        QCOMPARE(kit::currentContext(), (QStringList{"Δημοσκόπηση", "Παπαδόπουλος", "1/3/2026", "31/3/2026", e.identity,
                                                     e.notes, "1", "ερευνητή", "κωδικός12", CurrentKey}));

        // No: back to a menu that offers the new survey's entries.
        auto* menu = host.current<TForm6>();
        QVERIFY(menu);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
        // The menu shows Image4 and Image6 once a current survey exists.
        QVERIFY(menu->Image4->isVisible());
        QVERIFY(menu->Image6->isVisible());
    }

    void yesOpensTheQuestionnaireEditorAlone()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Ok, ui::MessageBox::Yes});
        kit::ScreenHost host;
        auto* form = kit::open<TForm7>();
        fill(form, Entries());

        form->Button2Click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), (QStringList{kStored, kDesignNow}));
        // The new survey's editor, and no surveys menu beside it.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
        // A newly created survey's editor reports zero questions stored.
        QCOMPARE(host.currentScreen()->findChild<QLabel*>(QStringLiteral("Label10"))->text(),
                 QStringLiteral("Καταχωρήθηκαν 0 ερωτήσεις"));
        QCOMPARE(CurrentState, QStringLiteral("1"));
    }

    void titleTakenInOtherLetterCase()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString previous = db.addSurvey(QStringLiteral("Έρευνα γνώμης"), 1, 1);
        setContext(previous, QStringLiteral("Έρευνα γνώμης"));
        const QStringList before = kit::currentContext();
        auto* form = kit::open<TForm7>();
        Entries e;
        // The title differs from the stored one only in letter case and surrounding blanks, so the
        // title check must trim and ignore case, accented Greek capitals included.
        e.title = QStringLiteral(" ΈΡΕΥΝΑ ΓΝΏΜΗΣ ");
        fill(form, e);

        form->Button2Click();
        kit::ScreenHost::settle();

        // The message quotes the title trimmed but in its typed case, with \r line breaks.
        QCOMPARE(messages.texts(), QStringList{"Βρέθηκε άλλη έρευνα με θέμα\r\r\"ΈΡΕΥΝΑ ΓΝΏΜΗΣ\"\r\r"
                                               "Δώστε άλλη ονομασία στο θέμα."});
        QCOMPARE(messages.shown().first().kind, ui::MessageBox::Error);
        // Nothing is stored, the previous survey keeps its lock and the context stays as before,
        // on the same screen.
        QCOMPARE(surveyCount(db), 1);
        QCOMPARE(db.lockOf(previous), 1);
        QCOMPARE(kit::currentContext(), before);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm7"});
    }

    void previousLock_data()
    {
        QTest::addColumn<bool>("previousIsCurrent");
        QTest::addColumn<int>("lockAfter");
        // The lock then belongs to another computer and must stay.
        QTest::newRow("no current survey") << false << 1;
        // When the previous survey is current, storing the new one releases its lock to 0.
        QTest::newRow("current survey released") << true << 0;
    }

    void previousLock()
    {
        QFETCH(bool, previousIsCurrent);
        QFETCH(int, lockAfter);

        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Ok, ui::MessageBox::No});
        kit::ScreenHost host;
        const QString previous = db.addSurvey(QStringLiteral("Προηγούμενη"), 1, 1);
        if (previousIsCurrent)
            setContext(previous, QStringLiteral("Προηγούμενη"));
        auto* form = kit::open<TForm7>();
        fill(form, Entries());

        form->Button2Click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), (QStringList{kStored, kDesignNow}));
        QCOMPARE(db.lockOf(previous), lockAfter);
        // The new survey becomes current with a key of its own and starts unlocked.
        QVERIFY(CurrentKey != previous);
        QCOMPARE(db.lockOf(CurrentKey), 0);
    }

    void failedInsertChangesNothing()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString previous = db.addSurvey(QStringLiteral("Προηγούμενη"), 1, 1);
        setContext(previous, QStringLiteral("Προηγούμενη"));
        const QStringList before = kit::currentContext();
        // The database is told to fail INSERT into SURVEYS, so storing fails after the checks
        // pass.
        db.refuse(QStringLiteral("INSERT"), QStringLiteral("SURVEYS"));
        auto* form = kit::open<TForm7>();
        fill(form, Entries());

        form->Button2Click();
        kit::ScreenHost::settle();

        // The failure shows only the summary message, with neither the stored message nor the
        // question.
        QCOMPARE(messages.texts(), QStringList{kSummary});
        QCOMPARE(surveyCount(db), 1);
        // The release went with the failed insert: the survey that stays
        // current keeps its lock.
        QCOMPARE(db.lockOf(previous), 1);
        QCOMPARE(kit::currentContext(), before);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm7"});
    }

    void escapeReturnsToTheMenu()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* form = kit::open<TForm7>();
        // Escape in any field closes the form and returns to the menu, storing nothing and showing
        // no message.
        QTest::keyClick(form->Edit1, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
        QCOMPARE(surveyCount(db), 0);
        QVERIFY(messages.texts().isEmpty());
    }
};

QTEST_MAIN(TestCreateSurvey)
#include "tst_create_survey.moc"

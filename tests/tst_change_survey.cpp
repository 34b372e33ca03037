// Changing the current survey's data: the form filled from the file, the
// entry checks, the update and the context, and a survey deleted meanwhile.

#include "test_kit.h"
#include "ui/widgets.h"

#include "store/context.h"
#include "surveys/change_survey_form.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace
{
// The summary message that ends every failed store: it comes last after the entry-check messages
// and alone when the row has vanished before storing.
const QString kSummary = QStringLiteral("Η καταχώρηση δεν έχει πραγματοποιηθεί.");
const QString kStored = QStringLiteral("Η καταχώρηση έχει πραγματοποιηθεί.");
// Leading and trailing spaces and blank lines are kept on purpose, so the later comparisons show
// that memo texts pass through the form and the file unchanged, unlike the trimmed line edits.
const QString kIdentity = QStringLiteral("  Τηλεφωνική έρευνα\n\n  σε 3 νομούς  \n");
const QString kNotes = QStringLiteral("\n σημείωση ");

// A survey stored with multi-line texts, made the current survey.
QString storeCurrentSurvey(kit::TempDatabase& db)
{
    const QString key =
        db.addSurvey(QStringLiteral("Δημοσκόπηση"), 2, 0, QStringLiteral("ερευνητής"), QStringLiteral("κωδικός12"));
    db.exec(QStringLiteral("UPDATE SURVEYS SET SURVEY_IDENTITY=?, NOTES=? WHERE HASH_KEY=?"), {kIdentity, kNotes, key});
    CurrentKey = key;
    CurrentState = QStringLiteral("2");
    CurrentUsername = QStringLiteral("ερευνητής");
    CurrentPassword = QStringLiteral("κωδικός12");
    // Every context text field is set to the same placeholder, so the form's fields in
    // opensWithTheStoredValues can only match if they come from the stored row and not from these
    // globals.
    CurrentTitle = CurrentAuthor = CurrentStartDate = CurrentEndDate = CurrentIdentity = CurrentNotes =
        QStringLiteral("πριν");
    return key;
}

// Columns come in a fixed order, so whole rows can be compared with QCOMPARE. An empty list is
// returned when no row matches the key.
QVariantList storedRow(kit::TempDatabase& db, const QString& key)
{
    const auto rows = db.rows(QStringLiteral("SELECT TITLE, AUTHOR, START_DATE, END_DATE, SURVEY_IDENTITY, NOTES, "
                                             "PASSWORD, USERNAME, STATE FROM SURVEYS WHERE HASH_KEY=?"),
                              {key});
    return rows.isEmpty() ? QVariantList() : rows.first();
}
} // namespace

class TestChangeSurvey : public QObject
{
    Q_OBJECT

private slots:
    void opensWithTheStoredValues()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        storeCurrentSurvey(db);
        // The form reads the row for CurrentKey when it opens, so storeCurrentSurvey has to run
        // first.
        auto* form = kit::open<TForm13>();

        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(form->objectName(), QStringLiteral("TForm13"));
        // The size is fixed, so this check fails if the form's geometry changes.
        QCOMPARE(form->size(), QSize(568, 536));
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("Δημοσκόπηση"));
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("Υπεύθυνος"));
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("1/1/2026"));
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(), QStringLiteral("31/1/2026"));
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(), kIdentity);
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText(), kNotes);
        // Both password fields start with the stored password, masked.
        for (const char* name : {"Edit6", "Edit7"}) {
            auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
            QCOMPARE(edit->text(), QStringLiteral("κωδικός12"));
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // Each password field is limited to 30 characters, while the entry checks require at
            // least 8.
            QCOMPARE(ui::characterLimit(edit), 30);
        }
        // No Edit5 is created, so the form has no username field to edit.
        QVERIFY(!form->findChild<QLineEdit*>(QStringLiteral("Edit5")));
    }

    void storingUnchangedValuesKeepsThePassword()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = storeCurrentSurvey(db);
        const QVariantList before = storedRow(db, key);
        auto* form = kit::open<TForm13>();

        // Button2 is clicked through the widget here, while the other tests call Button2Click
        // directly and then let the host settle.
        kit::press(form->Button2);

        QCOMPARE(messages.texts(), QStringList{kStored});
        QCOMPARE(messages.shown().first().kind, ui::MessageBox::Information);
        // Storing the form unchanged rewrites nothing visible: every column, including the
        // password, matches the row read before the form opened.
        QCOMPARE(storedRow(db, key), before);
        // The context order is title, author, start date, end date, identity, notes, state,
        // username, password, key. Every placeholder from storeCurrentSurvey is replaced with the
        // stored values.
        QCOMPARE(kit::currentContext(), (QStringList{"Δημοσκόπηση", "Υπεύθυνος", "1/1/2026", "31/1/2026", kIdentity,
                                                     kNotes, "2", "ερευνητής", "κωδικός12", key}));
        // After a successful store the form is no longer open and only TForm6 remains.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    void storesTheChangesAndTheContext()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = storeCurrentSurvey(db);
        // Another survey's title may be taken over.
        db.addSurvey(QStringLiteral("Άλλη έρευνα"));
        auto* form = kit::open<TForm13>();
        const QString identity = QStringLiteral("\n  νέα ταυτότητα  ");
        const QString notes = QStringLiteral(" νέες\nσημειώσεις\n");
        // Line-edit texts are trimmed before storing: "  Άλλη έρευνα " becomes "Άλλη έρευνα".
        form->Edit1->setText(QStringLiteral("  Άλλη έρευνα "));
        form->Edit2->setText(QStringLiteral(" Νέος υπεύθυνος"));
        form->Edit3->setText(QStringLiteral(" 2/2/2026 "));
        // An empty end date passes the entry checks and is stored as an empty string.
        form->Edit4->setText(QString());
        form->Memo1->setPlainText(identity);
        form->Memo2->setPlainText(notes);
        // The spaces around this password are trimmed before it is compared with Edit7, so the two
        // match and "Νέος-κωδ1" is stored.
        form->Edit6->setText(QStringLiteral(" Νέος-κωδ1 "));
        form->Edit7->setText(QStringLiteral("Νέος-κωδ1"));

        form->Button2Click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), QStringList{kStored});
        // STATE reads back as the integer 2, while the context holds the text "2".
        QCOMPARE(storedRow(db, key), (QVariantList{"Άλλη έρευνα", "Νέος υπεύθυνος", "2/2/2026", "", identity, notes,
                                                   "Νέος-κωδ1", "ερευνητής", 2}));
        // Username, key and state stay as they were.
        QCOMPARE(kit::currentContext(), (QStringList{"Άλλη έρευνα", "Νέος υπεύθυνος", "2/2/2026", "", identity, notes,
                                                     "2", "ερευνητής", "Νέος-κωδ1", key}));
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("expected");

        const QString title = QStringLiteral("To πεδίο \"Θέμα\" πρέπει να συμπληρωθεί υποχρεωτικά.");
        const QString author = QStringLiteral("Το πεδίο \"Υπεύθυνος\" πρέπει να συμπληρωθεί υποχρεωτικά.");
        const QString length =
            QStringLiteral("Το πεδίο \"Νέο Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες.");
        const QString equality = QStringLiteral(
            "Τα πεδία \"Νέο Password\" και \"Επιβεβαίωση νέου Password\" πρέπει να έχουν το ίδιο περιεχόμενο.");

        // Clearing only the new password breaks both the length check and the equality check.
        // Their messages come in that order, followed by the summary.
        QTest::newRow("new password emptied") << "Δημοσκόπηση"
                                              << "Υπεύθυνος"
                                              << ""
                                              << "κωδικός12" << QStringList{length, equality, kSummary};
        // A title of only a space counts as empty. "κωδ 1" has 5 characters, fewer than 8.
        // Messages follow field order: title, author, length, equality.
        QTest::newRow("all four fail") << " "
                                       << ""
                                       << "κωδ 1"
                                       << "κωδ 2" << QStringList{title, author, length, equality, kSummary};
        // The confirmation differs only in letter case and is still rejected, so the comparison is
        // case-sensitive.
        QTest::newRow("confirmation in other case") << "Δημοσκόπηση"
                                                    << "Υπεύθυνος"
                                                    << "κωδικός12"
                                                    << "ΚΩΔΙΚΌΣ12" << QStringList{equality, kSummary};
    }

    void entryChecks()
    {
        QFETCH(QString, title);
        QFETCH(QString, author);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, expected);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = storeCurrentSurvey(db);
        const QVariantList before = storedRow(db, key);
        const QStringList contextBefore = kit::currentContext();
        auto* form = kit::open<TForm13>();
        form->Edit1->setText(title);
        form->Edit2->setText(author);
        form->Edit6->setText(password);
        form->Edit7->setText(confirmation);

        form->Button2Click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), expected);
        // On any failed check the row and the context are left as they were, and the form stays
        // open.
        QCOMPARE(storedRow(db, key), before);
        QCOMPARE(kit::currentContext(), contextBefore);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm13"});
    }

    void surveyDeletedMeanwhile()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = storeCurrentSurvey(db);
        const QStringList contextBefore = kit::currentContext();
        auto* form = kit::open<TForm13>();
        // The row is deleted after the form has read it, so the entry checks pass and only the
        // update finds nothing to change.
        db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY=?"), {key});
        form->Edit1->setText(QStringLiteral("Νέο θέμα"));

        form->Button2Click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), QStringList{kSummary});
        // This summary is shown as an error box, unlike the information box after a successful
        // store.
        QCOMPARE(messages.shown().first().kind, ui::MessageBox::Error);
        QCOMPARE(kit::currentContext(), contextBefore);
        // The update does not re-create the deleted row.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS")).toInt(), 0);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm13"});
    }

    void surveyGoneBeforeOpening()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = storeCurrentSurvey(db);
        db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY=?"), {key});

        // Opening with the current row missing shows a general error message. The fields stay
        // empty and the form still opens.
        auto* form = kit::open<TForm13>();

        QCOMPARE(messages.texts(), QStringList{"Παρουσιάστηκε σφάλμα."});
        QVERIFY(form->Edit1->text().isEmpty());
        QVERIFY(form->Edit6->text().isEmpty());
        QCOMPARE(host.openScreenNames(), QStringList{"TForm13"});
    }
};

// QTEST_MAIN supplies main(), which creates the application object that the widgets need and runs
// every private slot as a test.
QTEST_MAIN(TestChangeSurvey)
#include "tst_change_survey.moc"

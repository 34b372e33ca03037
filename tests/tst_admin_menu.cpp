// The administrator menu and the administrator's survey list with unlocking.

#include "test_kit.h"

#include "admin/admin_menu.h"
#include "admin/admin_survey_list.h"
#include "ui/look.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The exact text the menu's backup entry must show. Its two lines are joined by a carriage return
// alone, which menuShowsTheBackupInstructionsAndStays relies on when it splits the text on '\r'
// and expects two parts.
const QString kBackupText = QStringLiteral(
    "Να αντιγράψετε (να κάνετε copy) σε ένα USB Flash Drive ή σε ένα CD ή σε άλλο μέσο, το αρχείο data.mdb\r"
    "Κατά τη διάρκεια της αντιγραφής, το πρόγραμμα δεν πρέπει να είναι φορτωμένο, δηλαδή να μην τρέχει.");

// Takes back db.refuse() on the table: the engine writes it again.
void allowWritesAgain(kit::TempDatabase& db, const QString& table)
{
    // Lists the table's own triggers by name. On the server they come from pg_trigger, where the
    // ?::regclass cast turns the table name into its id and NOT tgisinternal leaves out triggers
    // the engine makes for constraints. Otherwise they come from the SQLite schema table. Every
    // trigger found is dropped, so any trigger the table had before refuse() goes too.
    const QString triggers =
        kit::onServer() ? QStringLiteral("SELECT tgname FROM pg_trigger WHERE tgrelid = ?::regclass AND NOT tgisinternal")
                        : QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?");
    for (const QVariantList& row : db.rows(triggers, {table})) {
        // PostgreSQL needs the table in DROP TRIGGER, while SQLite names a trigger across the
        // whole file. The names are pasted in unquoted, so they must be plain identifiers.
        db.exec(kit::onServer() ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(row.at(0).toString(), table)
                                : QStringLiteral("DROP TRIGGER %1").arg(row.at(0).toString()));
    }
}

} // namespace

// Each slot builds its own TempDatabase, ScriptedMessages and ScreenHost, so no test sees the
// file, messages or screens of another.
class TestAdminMenu : public QObject
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------------ menu

    void menuEntriesOpenTheirScreens_data()
    {
        // picture is the button's object name, label the text it must show, and opens the one
        // screen that must be left open after the click.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("opens");

        QTest::newRow("survey data") << "Image3" << "Στοιχεία ερευνών" << "TForm18";
        QTest::newRow("change password") << "Image5" << "Αλλαγή password" << "TForm16";
        QTest::newRow("network") << "Image4" << "Οδηγίες για τη λειτουργία του λογισμικού σε δίκτυο" << "TForm21";
        QTest::newRow("return") << "Image2" << "Επιστροφή" << "TForm3";
    }

    // The click must replace the menu: only the target screen is open afterwards, and no message
    // was shown on the way.
    void menuEntriesOpenTheirScreens()
    {
        QFETCH(QString, picture);
        QFETCH(QString, label);
        QFETCH(QString, opens);
        kit::TempDatabase db;
        db.setAdminPassword(QStringLiteral("Secret123"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        auto* button = menu->findChild<ui::PictureButton*>(picture);
        QVERIFY(button);
        QCOMPARE(button->text(), label);

        QTest::mouseClick(button, Qt::LeftButton);
        kit::ScreenHost::settle();
        QCOMPARE(host.openScreenNames(), QStringList{opens});
        QCOMPARE(messages.texts(), QStringList());
    }

    void menuShowsTheBackupInstructionsAndStays()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        QCOMPARE(menu->Image1->text(), QStringLiteral("Οδηγίες για τη δημιουργία αντιγράφου της βάσης δεδομένων"));
        QTest::mouseClick(menu->Image1, Qt::LeftButton);
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), QStringList{kBackupText});
        // The instructions come as a plain message, neither an error nor an information box.
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Plain);
        const QStringList lines = messages.texts().at(0).split(QLatin1Char('\r'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(QLatin1String("data.mdb")));
        // After the message the menu is still the current screen, because this entry only informs
        // and leads nowhere.
        QCOMPARE(host.current<TForm22>(), menu);
    }

    void escOnTheMenuReturnsHome()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* menu = kit::open<TForm22>();
        // Besides Esc, the menu's fixed size, white background and exit button caption are checked
        // here.
        QCOMPARE(menu->size(), QSize(612, 264));
        QCOMPARE(menu->palette().color(QPalette::Window), look::kWhite);
        QCOMPARE(menu->Button1->text(), QStringLiteral("Έξοδος (ESC)"));

        menu->Image3->setFocus();
        // Esc goes to a picture button that holds focus, not to the menu itself, so the menu must
        // act on it whichever child has focus.
        QTest::keyClick(menu->Image3, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QCOMPARE(host.openScreenNames(), QStringList{"TForm3"});
    }

    // ----------------------------------------------------------- survey list

    void surveyListShowsEverySurveyInTitleOrder()
    {
        kit::TempDatabase db;
        // The last number decides the starting lock. Button22 is enabled for Απογραφή, made with
        // 1, and disabled for Έρευνα γνώμης, made with 0. Only three surveys get a user name and
        // password.
        db.addSurvey(QStringLiteral("Ψηφοφορία 2026"), 2, 0, QStringLiteral("userpsi01"), QStringLiteral("passpsi01"));
        db.addSurvey(QStringLiteral("zeta"), 1, 1);
        const QString first =
            db.addSurvey(QStringLiteral("Απογραφή"), 1, 1, QStringLiteral("userapo01"), QStringLiteral("passapo01"));
        db.addSurvey(QStringLiteral("ZETA"), 1, 0);
        db.addSurvey(QStringLiteral("Έρευνα γνώμης"), 1, 0, QStringLiteral("usererg01"), QStringLiteral("passerg01"));
        // Sets the author and dates of Απογραφή and blanks its notes and identity. The first entry
        // then shows empty memos, while the second keeps the texts addSurvey gave it.
        db.exec(QStringLiteral("UPDATE SURVEYS SET AUTHOR = 'Νίκος Παππάς', START_DATE = '01/03/2026', "
                               "END_DATE = '31/03/2026', NOTES = '', SURVEY_IDENTITY = '' WHERE HASH_KEY = ?"),
                {first});
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* list = kit::open<TForm17>();

        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(list->AdminSurveyCount, 5);
        const QStringList items = kit::itemTexts(list->ComboBox1);
        // Greek titles come before the two Latin ones, with Έ placed between Α and Ψ despite its
        // accent. The order between zeta and ZETA is not fixed, so those two are compared as a
        // set.
        QCOMPARE(items.mid(0, 3), (QStringList{"Απογραφή", "Έρευνα γνώμης", "Ψηφοφορία 2026"}));
        // Titles that differ only in case are both listed.
        QCOMPARE(QSet<QString>(items.begin() + 3, items.end()), (QSet<QString>{"zeta", "ZETA"}));
        QCOMPARE(list->Label10->text(), QStringLiteral("5 Kαταχωρημένες έρευνες"));

        // The first survey is on display.
        QCOMPARE(list->ComboBox1->currentIndex(), 0);
        // AdminSelectedIndex counts from 1 while the combo box counts from 0: index 0 gives 1, and
        // index 1 below gives 2.
        QCOMPARE(list->AdminSelectedIndex, 1);
        QCOMPARE(list->Label5->text(), QStringLiteral("Νίκος Παππάς"));
        QCOMPARE(list->Label6->text(), QStringLiteral("01/03/2026"));
        QCOMPARE(list->Label9->text(), QStringLiteral("31/03/2026"));
        QCOMPARE(list->Memo1->toPlainText(), QString());
        QCOMPARE(list->Memo2->toPlainText(), QString());
        QCOMPARE(list->Label11->text(), QStringLiteral("userapo01"));
        QCOMPARE(list->Label12->text(), QStringLiteral("passapo01"));
        QVERIFY(list->Button22->isEnabled());
        QCOMPARE(list->Label5->palette().color(QPalette::WindowText), look::kBlueText);

        // Choosing another survey shows its own data.
        list->ComboBox1->setCurrentIndex(1);
        QCOMPARE(list->AdminSelectedIndex, 2);
        QCOMPARE(list->Label5->text(), QStringLiteral("Υπεύθυνος"));
        QCOMPARE(list->Memo1->toPlainText(), QStringLiteral("Ταυτότητα"));
        QCOMPARE(list->Memo2->toPlainText(), QStringLiteral("Σημειώσεις"));
        QCOMPARE(list->Label11->text(), QStringLiteral("usererg01"));
        QCOMPARE(list->Label12->text(), QStringLiteral("passerg01"));
        // Έρευνα γνώμης was made unlocked, so there is nothing to unlock.
        QVERIFY(!list->Button22->isEnabled());
        QCOMPARE(list->Label10->text(), QStringLiteral("5 Kαταχωρημένες έρευνες"));
        QVERIFY(list->Memo1->isReadOnly());
        // The memo can be neither edited nor reached with Tab.
        QCOMPARE(list->Memo1->focusPolicy() & Qt::TabFocus, 0);
    }

    void unlockClearsTheLockOfTheSurveyOnDisplay()
    {
        kit::TempDatabase db;
        // In title order the combo holds Άλφα, Βήτα, Γάμμα, so index 1 is Βήτα, the only survey
        // made with state 2.
        const QString alpha = db.addSurvey(QStringLiteral("Άλφα"), 1, 1);
        const QString beta = db.addSurvey(QStringLiteral("Βήτα"), 2, 1);
        db.addSurvey(QStringLiteral("Γάμμα"), 1, 0);
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* list = kit::open<TForm17>();

        list->ComboBox1->setCurrentIndex(1);
        QVERIFY(list->Button22->isEnabled());
        QTest::mouseClick(list->Button22, Qt::LeftButton);

        QCOMPARE(messages.texts(), QStringList());
        // Only the survey on display loses its lock; its STATE stays 2 and Άλφα stays locked.
        // AdminSurveyList counts from 1 like AdminSelectedIndex, so entry 2 is Βήτα.
        QCOMPARE(db.lockOf(beta), 0);
        QCOMPARE(db.lockOf(alpha), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT STATE FROM SURVEYS WHERE HASH_KEY = ?"), {beta}).toInt(), 2);
        QVERIFY(!list->Button22->isEnabled());
        QCOMPARE(list->AdminSurveyList.at(2).Locked, 0);

        // Stays unlocked when chosen again; the other lock is still offered.
        list->ComboBox1->setCurrentIndex(2);
        // Moving away and back keeps Βήτα shown as unlocked, while Άλφα at index 0 still offers
        // its unlock.
        list->ComboBox1->setCurrentIndex(1);
        QVERIFY(!list->Button22->isEnabled());
        list->ComboBox1->setCurrentIndex(0);
        QVERIFY(list->Button22->isEnabled());

        // Deleted by another computer meanwhile: nothing to report.
        db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY = ?"), {alpha});
        list->Button22->click();
        QCOMPARE(messages.texts(), QStringList());
        // The button ends disabled even though no row was there to unlock.
        QVERIFY(!list->Button22->isEnabled());
    }

    void unlockFailureKeepsTheLockForAnotherTry()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Άλφα"), 1, 1);
        // With updates on SURVEYS refused, the first unlock fails with the general error. The lock
        // stays both in AdminSurveyList and in the file, and the button stays enabled, so the user
        // can try again.
        db.refuse(QStringLiteral("UPDATE"), QStringLiteral("SURVEYS"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* list = kit::open<TForm17>();

        list->Button22->click();
        QCOMPARE(messages.texts(), QStringList{"Παρουσιάστηκε σφάλμα."});
        QVERIFY(list->Button22->isEnabled());
        QCOMPARE(list->AdminSurveyList.at(1).Locked, 1);
        QCOMPARE(db.lockOf(key), 1);

        allowWritesAgain(db, QStringLiteral("SURVEYS"));
        list->Button22->click();
        // The retry succeeds without another message, so the list still holds only the first one.
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(db.lockOf(key), 0);
        QVERIFY(!list->Button22->isEnabled());
    }

    void emptyFileListsNothing()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* list = kit::open<TForm17>();

        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(list->ComboBox1->count(), 0);
        QCOMPARE(list->Label10->text(), QStringLiteral("0 Kαταχωρημένες έρευνες"));
        for (QLabel* value : {list->Label5, list->Label6, list->Label9, list->Label11, list->Label12})
            QCOMPARE(value->text(), QString());
        QVERIFY(list->Memo1->toPlainText().isEmpty());
        QVERIFY(!list->Button22->isEnabled());
        // Called directly because a disabled button would not deliver a click. The handler must
        // itself do nothing when the list is empty.
        list->Button22Click(); // no survey to act on
        QCOMPARE(messages.texts(), QStringList());

        // Esc on the list leads back to the administrator menu.
        QTest::keyClick(list->ComboBox1, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QCOMPARE(host.openScreenNames(), QStringList{"TForm22"});
    }

    void loadFailureLeavesTheListEmpty()
    {
        kit::TempDatabase db;
        db.addSurvey(QStringLiteral("Άλφα"), 1, 1);
        // The file is lost before the list opens, so the load itself fails and shows the general
        // error once.
        QVERIFY(kit::loseDatabase(db));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        auto* list = kit::open<TForm17>();

        QCOMPARE(messages.texts(), QStringList{"Παρουσιάστηκε σφάλμα."});
        QCOMPARE(list->ComboBox1->count(), 0);
        QCOMPARE(list->Label5->text(), QString());
        QVERIFY(!list->Button22->isEnabled());

        // The close box goes back to the menu, not to the home screen.
        ui::closeScreen(list);
        kit::ScreenHost::settle();
        QCOMPARE(host.openScreenNames(), QStringList{"TForm22"});
    }
};

QTEST_MAIN(TestAdminMenu)
#include "tst_admin_menu.moc"

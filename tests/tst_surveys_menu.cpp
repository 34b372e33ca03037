// The surveys menu: which entries it offers for the current survey, where
// its entries lead, and re-enabling the editing of a finalised questionnaire.

#include "test_kit.h"

#include "store/context.h"
#include "store/globals.h"
#include "surveys/surveys_menu.h"
#include "ui/picture_button.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// The entries offered whatever the current survey, with the given others,
// in the order of their names.
QStringList always(const QStringList& others = {})
{
    // The fixed entries are merged with the survey-specific ones and sorted, because shownEntries
    // reports in Image1..Image9 order; with single-digit indexes that order is the same as sorted
    // string order. For example, always({"Image6", "Image4"}) gives Image1, Image2, Image3,
    // Image4, Image5, Image6.
    QStringList names = QStringList{"Image1", "Image2", "Image3", "Image5"} + others;
    names.sort();
    return names;
}

// Looks each entry up by object name and keeps only those that exist and are visible. The result
// therefore lists only what a user could actually see, in numeric order.
QStringList shownEntries(const TForm6* menu)
{
    QStringList names;
    for (int i = 1; i <= 9; ++i) {
        const QString name = QStringLiteral("Image%1").arg(i);
        auto* entry = menu->findChild<ui::PictureButton*>(name);
        if (entry && entry->isVisible())
            names.append(name);
    }
    return names;
}

// Sets the globals the menu reads when it opens. init clears them, so one test's survey never
// leaks into the next.
void makeCurrent(const QString& key, const QString& state)
{
    CurrentKey = key;
    CurrentState = state;
}

// Returns [STATE, LOCKSTATE] for the survey, or an empty list once its row is gone. This lets a
// single QCOMPARE check both the state and the lock.
QVariantList surveyRow(kit::TempDatabase& db, const QString& key)
{
    const auto rows = db.rows(QStringLiteral("SELECT STATE, LOCKSTATE FROM SURVEYS WHERE HASH_KEY=?"), {key});
    return rows.isEmpty() ? QVariantList() : rows.first();
}
} // namespace

class TestSurveysMenu : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. It clears the current survey and resets
    // SurveyFound.
    void init()
    {
        makeCurrent(QString(), QString());
        SurveyFound = 0;
    }

    void visibleEntries_data()
    {
        // Any other value is both stored as the survey's STATE and passed to addSurvey as its
        // state.
        QTest::addColumn<int>("storedState"); // 0: no row for the current key
        QTest::addColumn<QString>("currentState");
        QTest::addColumn<bool>("hasCurrentKey");
        QTest::addColumn<bool>("databaseMissing");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no current survey") << 1 << "" << false << false << always();
        QTest::newRow("editable questionnaire")
            << 1 << "1" << true << false << always({"Image4", "Image6"});
        QTest::newRow("finalised questionnaire")
            << 2 << "2" << true << false << always({"Image4", "Image7", "Image8", "Image9"});
        // No row was added, so the fixed key matches nothing in SURVEYS. The menu must fall back
        // to the fixed entries even though CurrentState still says finalised.
        QTest::newRow("deleted meanwhile") << 0 << "2" << true << false << always();
        // The survey row exists, but the database is taken away before the menu opens. The
        // expectation matches a survey that is not found, with no error message shown.
        QTest::newRow("check fails") << 2 << "2" << true << true << always();
    }

    void visibleEntries()
    {
        QFETCH(int, storedState);
        QFETCH(QString, currentState);
        QFETCH(bool, hasCurrentKey);
        QFETCH(bool, databaseMissing);
        QFETCH(QStringList, expected);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
        // The third argument is 1 only for the editable state and 0 otherwise. This matches the
        // {STATE, LOCKSTATE} pairs {1, 1} and {2, 0} that later tests compare against.
        if (storedState != 0)
            key = db.addSurvey(QStringLiteral("Έρευνα"), storedState, storedState == 1 ? 1 : 0);
        makeCurrent(hasCurrentKey ? key : QString(), currentState);
        if (databaseMissing)
            QVERIFY(kit::loseDatabase(db));

        auto* menu = kit::open<TForm6>();
        QCOMPARE(shownEntries(menu), expected);
        // The Esc button must stay at zero size in every case, so it never shows among the
        // entries.
        QCOMPARE(menu->findChild<QPushButton*>(QStringLiteral("Button1"))->size(), QSize(0, 0));
        QVERIFY(messages.texts().isEmpty());
    }

    void entriesLeadToTheirScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expectedScreen");

        QTest::newRow("create") << "Image2" << "TForm7";
        QTest::newRow("select") << "Image3" << "TForm12";
        QTest::newRow("delete") << "Image5" << "TForm14";
        QTest::newRow("change") << "Image4" << "TForm13";
        QTest::newRow("questionnaire") << "Image6" << "TForm8";
        QTest::newRow("return") << "Image1" << "TForm3";
        QTest::newRow("esc") << "Button1" << "TForm3";
    }

    void entriesLeadToTheirScreens()
    {
        QFETCH(QString, entry);
        QFETCH(QString, expectedScreen);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        makeCurrent(db.addSurvey(QStringLiteral("Έρευνα"), 1, 1), QStringLiteral("1"));
        auto* menu = kit::open<TForm6>();
        const QStringList before = shownEntries(menu);

        // Button1 has zero size and cannot be reached by the mouse. Pressing Escape on a focused
        // entry is how it gets pressed.
        if (entry == QLatin1String("Button1")) {
            menu->Image2->setFocus();
            QTest::keyClick(menu->Image2, Qt::Key_Escape);
        } else {
            menu->findChild<QAbstractButton*>(entry)->click();
        }
        // Screens are replaced and destroyed later through the event loop, so settle lets that
        // happen before the open screens are counted.
        kit::ScreenHost::settle();

        // Exactly one screen open: leaving for a survey screen never opens
        // the home screen as well.
        QCOMPARE(host.openScreenNames(), QStringList{expectedScreen});
        if (expectedScreen == QLatin1String("TForm6"))
            QCOMPARE(shownEntries(menu), before);
    }

    void guardedEntryAfterDeletionElsewhere_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("change") << "Image4";
        QTest::newRow("interviews") << "Image8";
        QTest::newRow("results") << "Image7";
        QTest::newRow("re-enable") << "Image9";
    }

    void guardedEntryAfterDeletionElsewhere()
    {
        QFETCH(QString, entry);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 2, 0);
        makeCurrent(key, QStringLiteral("2"));
        auto* menu = kit::open<TForm6>();
        // Four fixed entries plus Image4, Image7, Image8 and Image9 for a finalised survey make
        // eight.
        QCOMPARE(shownEntries(menu).size(), 8);

        // The row is deleted after the menu has been built, so the menu's entries still offer a
        // survey that no longer exists.
        db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY=?"), {key});
        kit::press(menu->findChild<QAbstractButton*>(entry));

        // Every guarded entry must notice that the survey is missing. It then stays on the menu,
        // cuts it back to the fixed entries, shows no message and leaves CurrentState untouched.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
        QCOMPARE(shownEntries(menu), always());
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(CurrentState, QStringLiteral("2"));
    }

    void reenablingEditing_data()
    {
        // Each value becomes the selection count of one proposed answer to question 1 of the
        // current survey.
        QTest::addColumn<QList<int>>("counts"); // one proposed answer per count
        QTest::addColumn<bool>("allowed");

        QTest::newRow("answers never chosen") << QList<int>{0, 0, 0} << true;
        // Nothing to sum: no interview can have been recorded.
        QTest::newRow("no proposed answers") << QList<int>{} << true;
        QTest::newRow("one interview recorded") << QList<int>{0, 1, 0} << false;
    }

    void reenablingEditing()
    {
        QFETCH(QList<int>, counts);
        QFETCH(bool, allowed);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 2, 0);
        // Another survey's counts must not count for this one.
        const QString other = db.addSurvey(QStringLiteral("Άλλη"), 2, 0);
        // The other survey's answer has a count of 5. If its counts were summed together with this
        // survey's, the "answers never chosen" row would be refused.
        db.addQuestion(other, 1, QStringLiteral("Ερώτηση;"));
        db.addAnswer(other, 1, QStringLiteral("Ναι"), 5);
        db.addQuestion(key, 1, QStringLiteral("Ερώτηση;"));
        for (int i = 0; i < counts.size(); ++i)
            db.addAnswer(key, 1, QStringLiteral("Απάντηση %1").arg(i + 1), counts.at(i));
        makeCurrent(key, QStringLiteral("2"));
        auto* menu = kit::open<TForm6>();
        const QStringList before = shownEntries(menu);

        menu->Image9Click();

        if (allowed) {
            QVERIFY(messages.texts().isEmpty());
            // When allowed, the row becomes STATE 1 with LOCKSTATE 1, CurrentState follows it, and
            // the menu switches to the editable entries Image4 and Image6.
            QCOMPARE(surveyRow(db, key), (QVariantList{1, 1}));
            QCOMPARE(CurrentState, QStringLiteral("1"));
            QCOMPARE(shownEntries(menu), always({"Image4", "Image6"}));
        } else {
            // When refused, the text is shown as an error, and its \r marks a line break. The row,
            // CurrentState and the visible entries all stay as they were.
            QCOMPARE(messages.texts(),
                     (QStringList{"Δεν επιτρέπεται η επεξεργασία του ερωτηματολογίου,\r"
                                  "διότι το ερωτηματολόγιο έχει απαντηθεί από κάποιους."}));
            QCOMPARE(messages.shown().first().kind, ui::MessageBox::Error);
            QCOMPARE(surveyRow(db, key), (QVariantList{2, 0}));
            QCOMPARE(CurrentState, QStringLiteral("2"));
            QCOMPARE(shownEntries(menu), before);
        }
        // Whatever happens to this survey, the other survey's row is never touched.
        QCOMPARE(surveyRow(db, other), (QVariantList{2, 0}));
    }

    // The menu was shown while the questionnaire was finalised; another
    // computer has re-enabled its editing since and is editing it.
    void reenablingAfterAnotherComputerDid()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 2, 0);
        makeCurrent(key, QStringLiteral("2"));
        auto* menu = kit::open<TForm6>();
        QCOMPARE(shownEntries(menu), always({"Image4", "Image7", "Image8", "Image9"}));
        // With no WHERE clause, every survey is changed; only one survey exists here.
        db.exec(QStringLiteral("UPDATE SURVEYS SET STATE=1, LOCKSTATE=1"));

        menu->Image9Click();

        // Even while reporting the error, the menu takes on the stored state and refreshes to the
        // editable entries, as the next assertions show.
        QCOMPARE(messages.texts(),
                 QStringList{"Το ερωτηματολόγιο είναι ήδη ανοικτό για επεξεργασία σε άλλον υπολογιστή."});
        QCOMPARE(messages.shown().first().kind, ui::MessageBox::Error);
        QCOMPARE(surveyRow(db, key), (QVariantList{1, 1}));
        QCOMPARE(CurrentState, QStringLiteral("1"));
        QCOMPARE(shownEntries(menu), always({"Image4", "Image6"}));
    }

    void reenablingFailure_data()
    {
        QTest::addColumn<bool>("countFails"); // else the update fails
        QTest::newRow("count fails") << true;
        QTest::newRow("update fails") << false;
    }

    void reenablingFailure()
    {
        QFETCH(bool, countFails);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 2, 0);
        makeCurrent(key, QStringLiteral("2"));
        auto* menu = kit::open<TForm6>();
        const QStringList before = shownEntries(menu);
        if (!countFails) {
            // Makes every UPDATE on SURVEYS fail, so the count succeeds but saving the new state
            // does not.
            db.refuse(QStringLiteral("UPDATE"), QStringLiteral("SURVEYS"));
        } else if (kit::onServer()) {
            // The server sums whole numbers without overflow.
            db.exec(QStringLiteral("DROP TABLE POSSIBLE_ANSWERS CASCADE"));
        } else {
            // Counts set by hand that no sum can hold.
            db.addQuestion(key, 1, QStringLiteral("q"));
            // Two answers to one question: after the UPDATE below, adding the second answer's 1
            // pushes the sum past what it can hold, so the count query fails.
            db.addAnswer(key, 1, QStringLiteral("α"), 0);
            db.addAnswer(key, 1, QStringLiteral("β"), 1);
            db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=9223372036854775807 "
                                   "WHERE POSSIBLE_ANSWER_DESCRIPTION='α'"));
        }

        menu->Image9Click();

        // Both kinds of failure end the same way: one generic error, no change to the row or
        // CurrentState, and the same entries as before.
        QCOMPARE(messages.texts(), QStringList{"Παρουσιάστηκε σφάλμα."});
        QCOMPARE(surveyRow(db, key), (QVariantList{2, 0}));
        QCOMPARE(CurrentState, QStringLiteral("2"));
        QCOMPARE(shownEntries(menu), before);
    }
};

// Creates the application and runs each private slot in turn, once per row of its _data function.
QTEST_MAIN(TestSurveysMenu)
#include "tst_surveys_menu.moc"

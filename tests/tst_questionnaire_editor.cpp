// The questionnaire editor: the six-row window and its scroll bar, the
// order of the questions, deleting a question, leaving for the question
// screens, and finalising the questionnaire on closing.

#include "test_kit.h"

#include "questionnaire/change_question_form.h"
#include "questionnaire/new_question_form.h"
#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "store/context.h"
#include "surveys/surveys_menu.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDriver>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>

// libpq's trace, on the server connection the program lends a test.
extern "C" {
// Declared incomplete so the tests can hold and pass the native server connection taken from the
// driver handle without including libpq's own headers; the C linkage matches the names libpq
// exports.
struct pg_conn;
// PQtrace writes the protocol messages the connection exchanges to the given stream until
// PQuntrace is called.
void PQtrace(pg_conn* conn, FILE* stream);
void PQuntrace(pg_conn* conn);
}

namespace
{
// Shown when a question has fewer than two proposed answers, and also when the questionnaire holds
// no questions at all; the "\r" separators are part of the compared text, so it must match the
// editor's message exactly.
const QString kDesignError = QStringLiteral("Το ερωτηματολόγιο δεν είναι σχεδιασμένο σωστά.\r"
                                            "Κάθε ερώτηση πρέπει να έχει τουλάχιστο δυο προτεινόμενες απαντήσεις.");
// The first prompt on leaving the editor with Button1 or Esc; every finalisation path in these
// tests starts with it.
const QString kFinalQuestion = QStringLiteral("Αυτή είναι η τελική διαμόρφωση του ερωτηματολογίου σας;");
// Information note shown after a Yes to the final question and before the survey row is updated,
// so an update failure still comes after it.
const QString kReenableNote = QStringLiteral("Μπορείτε να ενεργοποιήσετε ξανά τη δυνατότητα\r"
                                             "επεξεργασίας του ερωτηματολογίου από την επιλογή\r\r"
                                             "\"Ενεργοποίηση δυνατότητας επεξεργασίας του ερωτηματολογίου\"");
// The single message for any database failure here: a refused delete, a failed load, a refused
// update or a failed check.
const QString kFailure = QStringLiteral("Παρουσιάστηκε σφάλμα.");
// Expected when the survey still exists but has been finalised elsewhere, for both deleting a
// question and finalising.
const QString kNotOpen = QStringLiteral("Το ερωτηματολόγιο δεν είναι πλέον ανοικτό για επεξεργασία.\r"
                                        "Η αλλαγή δεν έχει πραγματοποιηθεί.");
// Expected instead of the not-open message when the survey's row itself is gone.
const QString kVanished = QStringLiteral("Η έρευνα αυτή δεν υπάρχει πλέον στη βάση δεδομένων.\r"
                                         "Πιθανώς διαγράφηκε από άλλον υπολογιστή.");

// Questions numbered 1..count, each with `answers` answers.
void addQuestionnaire(kit::TempDatabase& db, const QString& key, int count, int answers = 2)
{
    // Orders run from 1 and answer labels carry "order.index", the same pattern expectedRow
    // rebuilds; with count 0 nothing is added.
    for (int n = 1; n <= count; ++n) {
        db.addQuestion(key, n, QStringLiteral("Ερώτηση %1;").arg(n));
        for (int a = 1; a <= answers; ++a)
            db.addAnswer(key, n, QStringLiteral("Απάντηση %1.%2").arg(n).arg(a));
    }
}

// What a row shows: its number, its text and its answers, "|"-joined.
QString rowText(TForm8* editor, int row)
{
    // The grid keeps parallel per-row arrays indexed 0 to 5; an empty row reads back as "||".
    const auto* grid = editor->grid;
    return grid->numberLabels[row]->text() + QLatin1Char('|') + grid->memos[row]->toPlainText() + QLatin1Char('|') +
           kit::itemTexts(grid->listBoxes[row]).join(QLatin1Char(','));
}

// Builds the text rowText should return for question n; for example, n = 5 with 3 answers gives
// "5|Ερώτηση 5;|Απάντηση 5.1,Απάντηση 5.2,Απάντηση 5.3".
QString expectedRow(int n, int answers = 2)
{
    QStringList texts;
    for (int a = 1; a <= answers; ++a)
        texts.append(QStringLiteral("Απάντηση %1.%2").arg(n).arg(a));
    // The format string holds %1 twice, and arg fills both with n.
    return QStringLiteral("%1|Ερώτηση %1;|").arg(n) + texts.join(QLatin1Char(','));
}

// Another computer adding an answer to question 1 at the moment the load
// starts reading the answer lists. Its wait for the file is short.
struct LateWriter {
    // Path of the same database file, so the writer can open a second, independent connection to
    // it.
    QString path;
    QString key;
    // -1 until the write has been tried once; after that it holds the sqlite3_exec result code
    // that the test checks.
    int result = -1;
};

// Has the sqlite3_trace_v2 callback shape; for SQLITE_TRACE_STMT the last argument is the
// statement's SQL text, and the return value must be zero.
int addAnswerWhenAnswersAreRead(unsigned, void* context, void*, void* sql)
{
    auto* writer = static_cast<LateWriter*>(context);
    // Acts only once and only on the first statement that reads an answer list, so the insert
    // lands after the load has already begun.
    if (writer->result != -1 ||
        !QByteArray(static_cast<const char*>(sql)).startsWith("SELECT POSSIBLE_ANSWER_DESCRIPTION"))
        return 0;
    sqlite3* db = nullptr;
    // A connection separate from the reader's, so the insert competes with the load's transaction
    // instead of joining it.
    sqlite3_open_v2(QFile::encodeName(writer->path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The wait is kept short: the load's transaction holds the file, so a long timeout would only
    // delay the expected SQLITE_BUSY.
    sqlite3_busy_timeout(db, 50);
    const QByteArray statement = QStringLiteral("INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, "
                                                "POSSIBLE_ANSWER_DESCRIPTION) VALUES ('%1', 1, 'Αργή')")
                                     .arg(writer->key)
                                     .toUtf8();
    // The insert's outcome is recorded, not thrown, because this runs inside SQLite's own call
    // into the trace hook.
    writer->result = sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

// The proposed answers' table gone: every statement that reads it fails.
void dropAnswers(kit::TempDatabase& db)
{
    // The server keeps a view of it that must go with it.
    db.exec(kit::onServer() ? QStringLiteral("DROP TABLE POSSIBLE_ANSWERS CASCADE")
                            : QStringLiteral("DROP TABLE POSSIBLE_ANSWERS"));
}

// The same other computer on a server: the statements a connection sends
// pass through libpq's trace, and the answer is added, on a connection of
// its own, just before the first answer list is asked for.
struct ServerLateWriter {
    // The helper whose own connection performs the insert, so it is never part of the load's
    // transaction.
    kit::TempDatabase* db;
    QString key;
    // Set once the insert succeeds; together with an empty failure, this makes the insert happen
    // at most once.
    bool added = false;
    // Holds a DbError's text, because an exception must not propagate through the stdio and libpq
    // frames that call the cookie writer.
    QString failure;
};

// The write function of an fopencookie stream that receives libpq's trace; each trace chunk is
// searched for the first answer-list query.
ssize_t addAnswerWhenAnswersAreAsked(void* cookie, const char* buffer, size_t size)
{
    auto* writer = static_cast<ServerLateWriter*>(cookie);
    // With the stream unbuffered, the chunk arrives as libpq writes it, so the insert happens
    // while the load's statement is being sent.
    if (!writer->added && writer->failure.isEmpty() &&
        QByteArray::fromRawData(buffer, qsizetype(size)).contains("SELECT POSSIBLE_ANSWER_DESCRIPTION")) {
        try {
            writer->db->addAnswer(writer->key, 1, QStringLiteral("Αργή"));
            writer->added = true;
        } catch (const store::DbError& error) {
            writer->failure = error.text();
        }
    }
    // Reporting every byte as written keeps the stream from treating the trace as a write error.
    return ssize_t(size);
}

// Returns [STATE, LOCKSTATE] for the survey, or an empty list when the row no longer exists; the
// tests compare it with {1, 1} for an open survey and {2, 0} for a finalised one.
QVariantList surveyRow(kit::TempDatabase& db, const QString& key)
{
    return db.rows(QStringLiteral("SELECT STATE, LOCKSTATE FROM SURVEYS WHERE HASH_KEY=?"), {key}).value(0);
}
} // namespace

// Each private slot is a separate QtTest case; init resets the global survey state before each one
// because the editor reads and writes those globals.
class TestQuestionnaireEditor : public QObject
{
    Q_OBJECT

private:
    // The rows as shown, and whether each row's two buttons are enabled.
    static void checkRows(TForm8* editor, int first, int count)
    {
        // Row r shows question first + r; once that number passes count, the row must read "||"
        // and both of its buttons must be disabled. For example, first 1 with count 4 leaves rows
        // 5 and 6 empty.
        for (int row = 0; row < 6; ++row) {
            const int n = first + row;
            const bool filled = n <= count;
            QCOMPARE(rowText(editor, row), filled ? expectedRow(n) : QStringLiteral("||"));
            QCOMPARE(editor->changeButtons[row]->isEnabled(), filled);
            QCOMPARE(editor->deleteButtons[row]->isEnabled(), filled);
        }
    }

private slots:
    // QtTest calls init before every test function; CurrentState "1" is the value that
    // finalisationRefused later expects to be left unchanged.
    void init()
    {
        CurrentKey.clear();
        CurrentState = QStringLiteral("1");
        SelectedQuestionOrder.clear();
    }

    // Checks the static layout only, with no database involved.
    void layoutAsDesigned()
    {
        TForm8 editor;
        QCOMPARE(editor.windowTitle(), QStringLiteral("Ερωτήσεις που καταχωρήθηκαν"));
        QCOMPARE(editor.size(), QSize(834, 676));
        // Rows 2, 4 and 6 carry the alternate colour, memo and list alike.
        const QColor alternate(232, 248, 255);
        for (int row = 0; row < 6; ++row) {
            // row is zero-based, so indexes 1, 3 and 5 are the second, fourth and sixth rows.
            const bool coloured = row % 2 == 1;
            QCOMPARE(editor.grid->memos[row]->palette().color(QPalette::Base) == alternate, coloured);
            QCOMPARE(editor.grid->listBoxes[row]->palette().color(QPalette::Base) == alternate, coloured);
            QVERIFY(editor.grid->memos[row]->isReadOnly());
            // The memos are read-only and take focus only on a click.
            QCOMPARE(editor.grid->memos[row]->focusPolicy(), Qt::ClickFocus);
        }
        QCOMPARE(editor.findChild<QPushButton*>(QStringLiteral("Button3"))->text(), QStringLiteral("Αλλαγή"));
        QCOMPARE(editor.findChild<QPushButton*>(QStringLiteral("Button14"))->text(), QStringLiteral("Διαγραφή"));
        QCOMPARE(editor.findChild<QPushButton*>(QStringLiteral("Button14"))->geometry(), QRect(719, 595, 75, 25));
        QCOMPARE(editor.findChild<QPlainTextEdit*>(QStringLiteral("Memo6"))->geometry(), QRect(50, 547, 413, 89));
        QCOMPARE(editor.findChild<QListWidget*>(QStringLiteral("ListBox6"))->geometry(), QRect(472, 547, 231, 89));
        // Thirteen white lines: eight across, five down.
        for (int i = 1; i <= 13; ++i)
            QVERIFY(editor.findChild<QWidget*>(QStringLiteral("Shape%1").arg(i)));
        // Exactly thirteen shapes exist: the fourteenth lookup must fail.
        QVERIFY(!editor.findChild<QWidget*>(QStringLiteral("Shape14")));
    }

    // The scroll maximum is the question count minus five, but never below 1: 20 gives 15, 7 gives
    // 2, and 6, 4 or 0 give 1.
    void sixRowWindow_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("maximum");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("four") << 4 << 1;
        QTest::newRow("six") << 6 << 1;
        QTest::newRow("seven") << 7 << 2;
        QTest::newRow("twenty") << 20 << 15;
    }

    void sixRowWindow()
    {
        QFETCH(int, questions);
        QFETCH(int, maximum);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // The survey is created with the state and lock values that surveyRow later reads back as
        // {1, 1}.
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, questions);
        // Another survey's questions never show.
        addQuestionnaire(db, db.addSurvey(QStringLiteral("Άλλη")), 3);
        // Opening the editor loads the questionnaire at once, because the rows are checked
        // straight after with no further call.
        auto* editor = kit::open<TForm8>();

        QVERIFY(messages.texts().isEmpty());
        // The count covers only this survey; the other survey's three questions are not included.
        QCOMPARE(editor->grid->Label10->text(), QStringLiteral("Καταχωρήθηκαν %1 ερωτήσεις").arg(questions));
        QCOMPARE(editor->grid->ScrollBar1->minimum(), 1);
        QCOMPARE(editor->grid->ScrollBar1->maximum(), maximum);
        QCOMPARE(editor->grid->ScrollBar1->value(), 1);
        checkRows(editor, 1, questions);

        // The last position shows the last six questions; a step back one
        // question earlier.
        editor->grid->ScrollBar1->setValue(maximum);
        // TopQuestion follows the scroll value, so scrolling to 15 of 20 puts questions 15 to 20
        // in the six rows.
        QCOMPARE(editor->grid->TopQuestion, maximum);
        checkRows(editor, maximum, questions);
        if (maximum > 1) {
            // A single step back moves the window by one question: from 15 to 14, showing 14 to
            // 19.
            editor->grid->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepSub);
            checkRows(editor, maximum - 1, questions);
        }
    }

    // The load must count answers and read the answer lists within one view of the data, even if
    // an answer is added between the two reads.
    void loadSeesOneStateOfTheDatabase()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, key, 3, 2);

        // A connection of its own with its command, query and operation objects, passed straight
        // to LoadQuestionnaire without the editor.
        store::Connection connection;
        store::Command command(connection);
        store::Query query(connection);
        store::Operation op(connection);
        // The driver handle is a QVariant wrapping the native connection pointer: sqlite3* for the
        // file, or the libpq connection on a server.
        const QVariant handle = connection.database().driver()->handle();
        LateWriter writer{db.path(), key};
        ServerLateWriter serverWriter{&db, key};
        FILE* trace = nullptr;
        pg_conn* server = nullptr;
        if (kit::onServer()) {
            // The registered type name of libpq's pointer can take either spelling, so both are
            // accepted.
            QVERIFY(qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0);
            // data() points at the stored pointer, which is then read out through it.
            server = *static_cast<pg_conn* const*>(handle.data());
            // Only a write function is supplied, because the trace only writes.
            trace = fopencookie(&serverWriter, "w", {nullptr, addAnswerWhenAnswersAreAsked, nullptr, nullptr});
            QVERIFY(trace);
            // Unbuffered, so each trace write reaches the cookie immediately instead of waiting
            // for a buffer to fill or the stream to close.
            setvbuf(trace, nullptr, _IONBF, 0);
            PQtrace(server, trace);
        } else {
            sqlite3* reader = *static_cast<sqlite3* const*>(handle.data());
            // With SQLITE_TRACE_STMT, the hook fires as each statement starts on the reader's
            // connection.
            sqlite3_trace_v2(reader, SQLITE_TRACE_STMT, addAnswerWhenAnswersAreRead, &writer);
        }

        // Counted with two answers at most, the lists must not grow behind
        // the count: on the file the writer waits until the load is over;
        // on a server it writes, and the load does not see it.
        questionnaire::Questionnaire loaded;
        try {
            questionnaire::LoadQuestionnaire(op, command, query, key, loaded);
        } catch (const store::DbError& error) {
            // A DbError from the load fails the test with the error's own text.
            QFAIL(qPrintable(error.text()));
        }
        if (server) {
            // The trace is stopped before the stream is closed, so libpq never writes to a closed
            // FILE.
            PQuntrace(server);
            fclose(trace);
            QCOMPARE(serverWriter.failure, QString());
            QVERIFY(serverWriter.added);
        } else {
            // On the file, the load's transaction blocks the second connection for the full 50 ms
            // wait.
            QCOMPARE(writer.result, SQLITE_BUSY);
        }
        // Three questions with two answers each, despite the late third answer to question 1.
        QCOMPARE(loaded.QuestionCount, 3);
        QCOMPARE(loaded.MaxAnswerCount, 2);
        // AnswerLists is indexed by question order from 1.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(loaded.AnswerLists[i].AnswerCount, 2);
    }

    void questionsInNumericOrder()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        // Inserted out of order; a text sort would put "10" and "100" before "2".
        for (const int n : {10, 2, 100, 1})
            db.addQuestion(CurrentKey, n, QStringLiteral("Ερώτηση %1;").arg(n));
        auto* editor = kit::open<TForm8>();

        QStringList numbers;
        for (int row = 0; row < 6; ++row)
            numbers.append(editor->grid->numberLabels[row]->text());
        // Numeric order 1, 2, 10, 100, followed by the two empty rows.
        QCOMPARE(numbers, (QStringList{"1", "2", "10", "100", "", ""}));
        // Questions without any proposed answer load as well.
        QCOMPARE(editor->grid->data.MaxAnswerCount, 0);
        QCOMPARE(editor->grid->listBoxes[0]->count(), 0);
        // Row four holds question 100; its change button is enabled even though the question has
        // no answers.
        QVERIFY(editor->changeButtons[3]->isEnabled());
        QVERIFY(messages.texts().isEmpty());
    }

    void deleteWhileScrolled()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 9, 3);
        auto* editor = kit::open<TForm8>();
        // Scroll value 4 shows questions 4 to 9, so the second row holds question 5.
        editor->grid->ScrollBar1->setValue(4);
        QCOMPARE(editor->grid->numberLabels[1]->text(), QStringLiteral("5"));

        kit::press(editor->deleteButtons[1]); // question 5, in row 2

        QCOMPARE(messages.texts(), QStringList{"Να διαγραφεί η ερώτηση με όλες τις προτεινόμενες απαντήσεις της;"});
        // The question and all of its answers are removed.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM QUESTIONS WHERE QUESTION_ORDER=5")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM POSSIBLE_ANSWERS WHERE QUESTION_ORDER=5")).toInt(), 0);
        // Back at the first six, with a gap where 5 was, each answer once.
        QCOMPARE(editor->grid->ScrollBar1->value(), 1);
        // After the delete the window returns to the top, and the maximum becomes 8 − 5 = 3.
        QCOMPARE(editor->grid->ScrollBar1->maximum(), 3);
        QCOMPARE(editor->grid->Label10->text(), QStringLiteral("Καταχωρήθηκαν 8 ερωτήσεις"));
        // The remaining questions keep their numbers; nothing is renumbered to close the gap.
        const QList<int> shown{1, 2, 3, 4, 6, 7};
        for (int row = 0; row < 6; ++row)
            QCOMPARE(rowText(editor, row), expectedRow(shown.at(row), 3));
        // Deleting keeps the editor as the only open screen.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
    }

    void deleteAnsweredNoKeepsTheQuestion()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::No});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 1);
        auto* editor = kit::open<TForm8>();

        // Answering No leaves both the database and the row exactly as they were.
        editor->deleteButtons[0]->click();
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM QUESTIONS")).toInt(), 1);
        QCOMPARE(rowText(editor, 0), expectedRow(1));
    }

    void deletingTheOnlyQuestionAndAFailedDelete()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes, ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 2);
        auto* editor = kit::open<TForm8>();

        // Refuses deletes of the row whose old QUESTION_ORDER is 2, so deleting question 2 fails
        // inside the database.
        db.refuse(QStringLiteral("DELETE"), QStringLiteral("QUESTIONS"), QStringLiteral("OLD.QUESTION_ORDER=2"));
        editor->deleteButtons[1]->click();
        // The editor reloads after the failure, which is why the count still reads 2.
        QCOMPARE(messages.texts().last(), kFailure);
        // Reloaded all the same: both questions still there.
        QCOMPARE(editor->grid->Label10->text(), QStringLiteral("Καταχωρήθηκαν 2 ερωτήσεις"));

        // Out of the refusal's way, then gone.
        db.exec(QStringLiteral("UPDATE QUESTIONS SET QUESTION_ORDER=3 WHERE QUESTION_ORDER=2"));
        // With question 2 moved to order 3 out of the refusal's reach, it can be deleted directly.
        db.exec(QStringLiteral("DELETE FROM QUESTIONS WHERE QUESTION_ORDER=3"));
        // An explicit reload, so the editor shows only question 1 before its delete button is
        // pressed.
        editor->LoadQuestionnaire();
        editor->deleteButtons[0]->click();
        QCOMPARE(editor->grid->Label10->text(), QStringLiteral("Καταχωρήθηκαν 0 ερωτήσεις"));
        // Zero questions: all six rows are empty and every button is disabled.
        checkRows(editor, 1, 0);
    }

    void failedLoadLeavesTheRowsEmpty()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 3);
        auto* editor = kit::open<TForm8>();
        checkRows(editor, 1, 3);

        // With the answers' table gone, every statement that reads it fails.
        dropAnswers(db);
        editor->LoadQuestionnaire();
        QCOMPARE(messages.texts(), QStringList{kFailure});
        // The rows are cleared rather than left showing what the first load found.
        checkRows(editor, 1, 0);
        // Scrolling afterwards shows nothing either.
        editor->grid->ScrollBar1Change();
        checkRows(editor, 1, 0);
    }

    void changeAndNewLeaveWithoutTheFinalQuestion()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 8);
        auto* editor = kit::open<TForm8>();
        // Scroll value 3 shows questions 3 to 8, so the third row holds question 5.
        editor->grid->ScrollBar1->setValue(3);

        kit::press(editor->changeButtons[2]); // question 5
        // The selected order is stored as text and read back by the next screen.
        QCOMPARE(SelectedQuestionOrder, QStringLiteral("5"));
        QCOMPARE(host.openScreenNames(), QStringList{"TForm15"});
        QCOMPARE(host.current<TForm15>()->Edit1->text(), QStringLiteral("5"));

        // The next screen is closed and the editor reopened, so the second way out starts from a
        // fresh editor.
        ui::destroyScreen(host.currentScreen());
        editor = kit::open<TForm8>();
        kit::press(editor->Button2);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm9"});
        // Neither way out asks the final question or shows any message.
        QVERIFY(messages.texts().isEmpty());
    }

    void finalisationRefused_data()
    {
        // Each entry is one question's number of answers, in question order from 1.
        QTest::addColumn<QList<int>>("answers"); // per question, numbered from 1
        QTest::addColumn<bool>("sameText");
        QTest::addColumn<QString>("message");
        QTest::newRow("no questions") << QList<int>{} << false << kDesignError;
        QTest::newRow("one answer") << QList<int>{2, 1, 3} << false << kDesignError;
        QTest::newRow("no answers") << QList<int>{2, 0} << false << kDesignError;
        // Identical texts do not change the rule: each question still has only one answer.
        QTest::newRow("same text, one answer each") << QList<int>{1, 1} << true << kDesignError;
        // An older file may hold more than the interview screen can show.
        QTest::newRow("101 answers") << QList<int>{2, 101, 3, 120} << false
                                     << QStringLiteral(
                                            "Το ερωτηματολόγιο δεν είναι σχεδιασμένο σωστά.\r"
                                            "Κάθε ερώτηση μπορεί να έχει το πολύ 100 προτεινόμενες "
                                            "απαντήσεις.\r\rΠερισσότερες έχουν οι ερωτήσεις με αριθμό: 2, 4");
    }

    void finalisationRefused()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, sameText);
        QFETCH(QString, message);

        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        for (int q = 0; q < answers.size(); ++q) {
            // Question orders start at 1 while the text numbers start at 0; only the difference
            // between the texts matters here.
            db.addQuestion(CurrentKey, q + 1, sameText ? QStringLiteral("Ίδια;") : QStringLiteral("Ερώτηση %1").arg(q));
            for (int a = 0; a < answers.at(q); ++a)
                db.addAnswer(CurrentKey, q + 1, sameText ? QStringLiteral("Ναι") : QStringLiteral("Α%1").arg(a));
        }
        // Two sound questions of another survey do not help this one.
        const QString other = db.addSurvey(QStringLiteral("Άλλη"));
        addQuestionnaire(db, other, 2);
        auto* editor = kit::open<TForm8>();

        kit::press(editor->Button1);

        // The final question is answered Yes, then the rejection follows; nothing else is shown.
        QCOMPARE(messages.texts(), (QStringList{kFinalQuestion, message}));
        QCOMPARE(messages.shown().last().kind, ui::MessageBox::Error);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
        // On rejection, the survey row and CurrentState both stay open.
        QCOMPARE(surveyRow(db, CurrentKey), (QVariantList{1, 1}));
        QCOMPARE(CurrentState, QStringLiteral("1"));
    }

    void finalisationAccepted_data()
    {
        QTest::addColumn<bool>("byEsc");
        // The same finalisation must follow from Button1 and from Esc.
        QTest::newRow("Έξοδος") << false;
        QTest::newRow("Esc") << true;
    }

    void finalisationAccepted()
    {
        QFETCH(bool, byEsc);

        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        const QString other = db.addSurvey(QStringLiteral("Άλλη"), 1, 1);
        addQuestionnaire(db, CurrentKey, 3, 2);
        // Question 2 gets a third answer, so the answer counts differ between questions.
        db.addAnswer(CurrentKey, 2, QStringLiteral("Τρίτη"));
        // Answers 3 to 100 bring question 3 to exactly 100, the largest count accepted.
        for (int a = 3; a <= 100; ++a) // exactly the most an interview can show
            db.addAnswer(CurrentKey, 3, QStringLiteral("Α%1").arg(a));
        auto* editor = kit::open<TForm8>();

        if (byEsc)
            QTest::keyClick(editor->grid->memos[0], Qt::Key_Escape);
        else
            editor->Button1->click();
        kit::ScreenHost::settle();

        QCOMPARE(messages.texts(), (QStringList{kFinalQuestion, kReenableNote}));
        QCOMPARE(messages.shown().last().kind, ui::MessageBox::Information);
        // This survey becomes {2, 0}, while the other survey, also {1, 1}, stays unchanged.
        QCOMPARE(surveyRow(db, CurrentKey), (QVariantList{2, 0}));
        QCOMPARE(surveyRow(db, other), (QVariantList{1, 1}));
        QCOMPARE(CurrentState, QStringLiteral("2"));
        // After finalising, the editor is replaced by a single other screen.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
    }

    // Answering No skips finalisation, but the editor is still left for the same screen.
    void answeringNoKeepsTheSurveyEditable()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::No});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 2);
        auto* editor = kit::open<TForm8>();

        kit::press(editor->Button1);

        QCOMPARE(messages.texts(), QStringList{kFinalQuestion});
        QCOMPARE(surveyRow(db, CurrentKey), (QVariantList{1, 1}));
        QCOMPARE(CurrentState, QStringLiteral("1"));
        QCOMPARE(host.openScreenNames(), QStringList{"TForm6"});
        QVERIFY(host.current<TForm6>()->Image6->isVisible());
    }

    void failedUpdateAfterTheNote()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 2);
        // Every update of SURVEYS is refused.
        db.refuse(QStringLiteral("UPDATE"), QStringLiteral("SURVEYS"));
        // Starting from "2" shows that a failure sets "1", rather than leaving the value as it
        // was.
        CurrentState = QStringLiteral("2"); // whatever it was, a failure leaves "1"
        auto* editor = kit::open<TForm8>();

        kit::press(editor->Button1);

        // The note came first; the update failed after it.
        QCOMPARE(messages.texts(), (QStringList{kFinalQuestion, kReenableNote, kFailure}));
        QCOMPARE(CurrentState, QStringLiteral("1"));
        QCOMPARE(surveyRow(db, CurrentKey), (QVariantList{1, 1}));
        // After the failure, the editor stays open.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
    }

    void changedWhileTheNoteIsRead()
    {
        kit::TempDatabase db;
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 2);
        auto* editor = kit::open<TForm8>();

        // Real message boxes, answered as they come; while the note is on
        // screen another computer takes an answer away.
        QStringList seen;
        // Polls every 10 ms for a visible modal QMessageBox and presses its default button,
        // recording each text.
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box, or more than four already seen, means there is nothing left to answer.
            if (!box || !box->isVisible() || seen.size() > 3)
                return;
            const QString text = box->text();
            seen.append(text);
            // While the note is on screen, question 2 loses one of its two answers and so breaks
            // the two-answer rule.
            if (text.contains(QStringLiteral("ενεργοποιήσετε ξανά")))
                db.exec(QStringLiteral("DELETE FROM POSSIBLE_ANSWERS WHERE QUESTION_ORDER=2 AND "
                                       "POSSIBLE_ANSWER_DESCRIPTION='Απάντηση 2.1'"));
            box->defaultButton()->click();
        });
        // Started before the press, so it can answer the boxes the press brings up; stopped once
        // the press returns.
        answerer.start(10);
        kit::press(editor->Button1);
        answerer.stop();

        // A third box with the design error shows the questionnaire is checked again after the
        // note, not only before it.
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.at(0).contains(QStringLiteral("τελική διαμόρφωση")));
        QVERIFY(seen.at(1).contains(QStringLiteral("ενεργοποιήσετε ξανά")));
        QVERIFY(seen.at(2).contains(QStringLiteral("δεν είναι σχεδιασμένο σωστά")));
        // What gets finalised is what was checked: here, nothing.
        QCOMPARE(surveyRow(db, CurrentKey), (QVariantList{1, 1}));
        QCOMPARE(CurrentState, QStringLiteral("1"));
        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
    }

    // An editor left open while another computer finalised the
    // questionnaire and recorded interviews, or deleted the survey: neither
    // deleting a question nor finalising changes the file, and the user is
    // told why, not that the questionnaire is badly designed.
    void overtakenElsewhere_data()
    {
        QTest::addColumn<bool>("finalising"); // rather than deleting question 1
        QTest::addColumn<bool>("deleted");    // rather than finalised and answered
        QTest::newRow("delete question, finalised elsewhere") << false << false;
        QTest::newRow("delete question, survey deleted elsewhere") << false << true;
        QTest::newRow("finalise, finalised elsewhere") << true << false;
        QTest::newRow("finalise, survey deleted elsewhere") << true << true;
    }

    void overtakenElsewhere()
    {
        QFETCH(bool, finalising);
        QFETCH(bool, deleted);

        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        // Without scripted answers, every box gets Yes, which covers both the delete prompt and
        // the final question.
        ui::MessageBox::setDefaultAnswer(ui::MessageBox::Yes);
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 2);
        auto* editor = kit::open<TForm8>();

        if (deleted) {
            // The survey's row is removed while the editor remains open.
            db.exec(QStringLiteral("DELETE FROM SURVEYS WHERE HASH_KEY=?"), {CurrentKey});
        } else {
            // There is only one survey, so this finalises it; marking the first answer of each
            // question as selected stands for recorded interviews.
            db.exec(QStringLiteral("UPDATE SURVEYS SET STATE=2, LOCKSTATE=0"));
            db.exec(QStringLiteral("UPDATE POSSIBLE_ANSWERS SET COUNT_SELECTIONS=1 WHERE "
                                   "POSSIBLE_ANSWER_DESCRIPTION LIKE '%.1'"));
        }
        // Every row, and the answers in the order they were entered.
        const auto snapshot = [&db] {
            // Adds the answers in rowid order to the digest, so a change in the order they were
            // entered also shows as a difference.
            return QList<QVariantList>{{db.contentDigest()}} +
                   db.rows(QStringLiteral("SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION FROM POSSIBLE_ANSWERS "
                                          "ORDER BY rowid"));
        };
        const auto before = snapshot();

        kit::press(finalising ? editor->Button1 : editor->deleteButtons[0]);

        const QString asked = finalising ? kFinalQuestion
                                         : QStringLiteral("Να διαγραφεί η ερώτηση με όλες τις "
                                                          "προτεινόμενες απαντήσεις της;");
        // Only the prompt and the reason are shown, and never the design error.
        QCOMPARE(messages.texts(), (QStringList{asked, deleted ? kVanished : kNotOpen}));
        QCOMPARE(messages.shown().last().kind, ui::MessageBox::Error);
        QCOMPARE(snapshot(), before);
        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
        if (!deleted) {
            // Left with "Όχι", the surveys menu offers what fits a
            // finalised questionnaire.
            QCOMPARE(CurrentState, QStringLiteral("2"));
            // The editor still shows both questions after the refused change.
            QCOMPARE(editor->grid->Label10->text(), QStringLiteral("Καταχωρήθηκαν 2 ερωτήσεις"));
        }
    }

    void failedCheckKeepsTheEditorOpen()
    {
        kit::TempDatabase db;
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 1, 1);
        addQuestionnaire(db, CurrentKey, 2);
        auto* editor = kit::open<TForm8>();
        // Dropped after the editor has loaded, so only the check made on finalising fails.
        dropAnswers(db);

        kit::press(editor->Button1);

        // A failed check ends with the failure message; the survey stays open and so does the
        // editor.
        QCOMPARE(messages.texts(), (QStringList{kFinalQuestion, kFailure}));
        QCOMPARE(surveyRow(db, CurrentKey), (QVariantList{1, 1}));
        QCOMPARE(host.openScreenNames(), QStringList{"TForm8"});
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot; the
// moc include is needed because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestQuestionnaireEditor)
#include "tst_questionnaire_editor.moc"

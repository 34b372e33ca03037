// What every screen must withstand from outside: stored text that looks like
// markup, characters outside the basic plane at the length limits, blank-
// looking entries, a file held busy by another computer, and long messages.

#include "test_kit.h"

#include "admin/admin_password_store.h"
#include "admin/admin_survey_list.h"
#include "admin/change_password_form.h"
#include "admin/first_password_form.h"
#include "admin/password_check_form.h"
#include "app/main_window.h"
#include "app/termination.h"
#include "interviews/interview_form.h"
#include "questionnaire/change_question_form.h"
#include "questionnaire/questionnaire_editor.h"
#include "questionnaire/questionnaire_store.h"
#include "questionnaire/questionnaire_view.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"
#include "store/statements.h"
#include "store/text.h"
#include "surveys/change_survey_form.h"
#include "surveys/create_survey_form.h"
#include "surveys/delete_survey_form.h"
#include "surveys/select_survey_form.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <unistd.h>

namespace
{

// The screens the tables name, made the way the program makes them.
QWidget* makeScreen(const QString& name)
{
    // Built once on first call and shared by every later call. The name must be one of the keys:
    // an absent name gives an empty std::function, and calling that throws std::bad_function_call.
    static const QMap<QString, std::function<QWidget*()>> factories{
        {QStringLiteral("TForm7"), [] { return new TForm7; }},
        {QStringLiteral("TForm12"), [] { return new TForm12; }},
        {QStringLiteral("TForm13"), [] { return new TForm13; }},
        {QStringLiteral("TForm14"), [] { return new TForm14; }},
        {QStringLiteral("TForm16"), [] { return new TForm16; }},
        {QStringLiteral("TForm17"), [] { return new TForm17; }},
        {QStringLiteral("TForm18"), [] { return new TForm18; }},
        {QStringLiteral("TForm19"), [] { return new TForm19; }},
        {QStringLiteral("TForm8"), [] { return new TForm8; }},
        {QStringLiteral("TForm20"), [] { return new TForm20; }},
        {QStringLiteral("TForm55"), [] { return new TForm55; }},
        {QStringLiteral("TForm15"),
         [] {
             // The question order is set before the screen is built, so construction finds
             // question 1 of the current survey in the global context.
             SelectedQuestionOrder = QStringLiteral("1");
             return new TForm15;
         }},
    };
    // Each call builds a new screen, and the caller takes it. TForm11 is not listed;
    // storedTextIsNeverRendered builds it itself.
    return factories.value(name)();
}

// Every text a screen shows of its data, wherever it shows it.
QStringList shownTexts(QWidget* screen)
{
    // Texts are collected in widget-kind order, not on-screen order. Callers only count matches,
    // so the order does not matter.
    QStringList texts;
    for (QLabel* label : screen->findChildren<QLabel*>())
        texts.append(label->text());
    for (QComboBox* combo : screen->findChildren<QComboBox*>())
        texts.append(kit::itemTexts(combo));
    for (QPlainTextEdit* memo : screen->findChildren<QPlainTextEdit*>())
        texts.append(memo->toPlainText());
    for (QListWidget* list : screen->findChildren<QListWidget*>())
        texts.append(kit::itemTexts(list));
    for (QLineEdit* edit : screen->findChildren<QLineEdit*>())
        texts.append(edit->text());
    // Item views are walked last, to reach tables and trees that the loops above do not cover.
    for (QAbstractItemView* view : screen->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        // List widgets, and views whose parent widget is a combo box, are skipped because their
        // items were taken above. Counting them again would raise the counts that
        // storedTextIsNeverRendered compares against its minimum.
        if (!model || qobject_cast<QListWidget*>(view) || qobject_cast<QComboBox*>(view->parentWidget()))
            continue;
        // Only top-level cells are read, with the default display role. Child rows of a tree model
        // are not visited.
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                texts.append(model->data(model->index(row, column)).toString());
        }
    }
    return texts;
}

// Standard error of this process, caught into a file while alive.
class CaughtStandardError
{
public:
    // Buffered stderr output is flushed first so it reaches the old target. Descriptor 2 is then
    // duplicated for later restoring and pointed at the temporary file, which catches writes from
    // Qt and C code alike.
    CaughtStandardError()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/stderr-XXXXXX"));
        m_file.open();
        ::dup2(m_file.handle(), 2);
    }
    // Restores descriptor 2 if text() was never called. m_file is destroyed only after this body
    // runs, so stderr is pointed back before the file closes.
    ~CaughtStandardError() { restore(); }
    // Restores first, so nothing more is written to the file and the buffered rest is flushed into
    // it. Only then is the whole file read from the start.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    // Safe to call more than once: m_saved is -1 after the first restore, and later calls return
    // at once.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    // Holds the caught output. QTemporaryFile removes the file when this object is destroyed.
    QTemporaryFile m_file;
    // The duplicate of the original descriptor 2, or -1 once it has been restored.
    int m_saved = -1;
};

// Fills the global session the screens read. The username and password used here are long enough
// to pass the 8-character username check.
void setContextTo(const QString& key, const QString& title, const QString& state)
{
    CurrentKey = key;
    CurrentTitle = title;
    CurrentState = state;
    CurrentUsername = QStringLiteral("username1");
    CurrentPassword = QStringLiteral("password1");
}

// Stateless, so no partial sequence carries over between calls. The replacement-character check
// also rejects text that really contains U+FFFD, which is stricter than hasError alone.
bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && !text.contains(QChar::ReplacementCharacter);
}

} // namespace

// The slots share the global session and the busy timeout, so cleanup and setContextTo reset them
// between cases.
class TestHardening : public QObject
{
    Q_OBJECT

private slots:
    // Installed once before all cases: the program's termination handler becomes a lambda that
    // does nothing.
    void initTestCase()
    {
        app::setTerminationHandler([] {});
    }
    // Runs after every case. It puts back the 60000 ms busy timeout, because the busy-file cases
    // lower it to 400 and 200 ms and later cases would otherwise give up early.
    void cleanup() { store::setBusyTimeout(60000); }

    // --------------------------------------------------------- plain text

    void storedTextIsNeverRendered_data()
    {
        // Each data row gives one screen name, one payload and one minimum count.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("payload");
        // Places the payload must show in at least: the survey screens show
        // author, dates, identity and notes; the questionnaire screens the
        // question and its answer.
        QTest::addColumn<int>("places");
        // Eight screens times three payloads make 24 rows, named like "TForm12 <b>x</b>".
        const QList<std::pair<const char*, int>> screens{{"TForm12", 5}, {"TForm14", 5}, {"TForm17", 7},
                                                         {"TForm8", 2},  {"TForm15", 2}, {"TForm11", 2},
                                                         {"TForm20", 3}, {"TForm55", 2}};
        // A structured binding takes the name and the count from each pair.
        for (const auto& [screen, places] : screens) {
            for (const char* payload : {"<img src=\"/dev/zero\">", "<b>x</b>", "a &lt; b"})
                QTest::addRow("%s %s", screen, payload) << screen << QString::fromUtf8(payload) << places;
        }
    }

    // Every field of the survey holds markup; every screen that shows survey
    // data must show those very characters, load nothing and not crash.
    void storedTextIsNeverRendered()
    {
        // The places value is a minimum, because a screen may show the same field more than once.
        QFETCH(QString, screen);
        QFETCH(QString, payload);
        QFETCH(int, places);
        kit::TempDatabase db;
        // Eight placeholders, all bound to the payload, fill every text column except HASH_KEY,
        // which is the literal 'KEY'. STATE and LOCKSTATE are fixed numbers.
        db.exec(QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                               "HASH_KEY, USERNAME, PASSWORD, STATE, LOCKSTATE) VALUES (?,?,?,?,?,?,'KEY',?,?,2,1)"),
                {payload, payload, payload, payload, payload, payload, payload, payload});
        // The payload is also the text of question 1 and of one of its answers, so the
        // questionnaire screens have it in two places.
        db.addQuestion(QStringLiteral("KEY"), 1, payload);
        db.addAnswer(QStringLiteral("KEY"), 1, payload, 3);
        db.addAnswer(QStringLiteral("KEY"), 1, QStringLiteral("άλλη"), 1);
        // The context points at the inserted row. Its state "2" matches the STATE column.
        setContextTo(QStringLiteral("KEY"), payload, QStringLiteral("2"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;

        // Owns TForm11 only. Every other screen is handed to ui::showScreen.
        QScopedPointer<TForm11> view;
        QWidget* shown = nullptr;
        // TForm11 is built with the main window as its parent and shown directly. This skips the
        // modal loop, which would block the test.
        if (screen == QLatin1String("TForm11")) {
            // A modal view in the program; shown without a modal loop here.
            view.reset(new TForm11(host.window()));
            view->show();
            shown = view.data();
        } else {
            // The global context must be set before construction, because the screens read it
            // while being built.
            shown = makeScreen(screen);
            ui::showScreen(shown);
        }
        // Lets queued events run so that data loaded after showing is on screen before grabbing.
        kit::ScreenHost::settle();
        // Forces every child to paint, so any rendering of the payload happens before the checks.
        shown->grab(); // paints every child

        // Any message box would mean a load failed or the markup was treated as something other
        // than text.
        QCOMPARE(messages.texts(), QStringList());
        // With Qt::AutoText a label would render "<b>x</b>" as bold. Only PlainText keeps the
        // payload's own characters.
        for (QLabel* label : shown->findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        // Must run after grab, once all children exist and hold their loaded data.
        const QStringList texts = shownTexts(shown);
        // Counts exact, whole-string matches. A label that escaped or rendered the payload would
        // not match. The failure message lists every collected text.
        QVERIFY2(texts.count(payload) >= places, qPrintable(texts.join(QLatin1String(" | "))));
        // TForm17 also shows the stored username and password, checked field by field.
        if (screen == QLatin1String("TForm17")) {
            // The administrator reads the credentials back exactly.
            auto* list = qobject_cast<TForm17*>(shown);
            QCOMPARE(list->Label11->text(), payload);
            QCOMPARE(list->Label12->text(), payload);
        }
    }

    // ------------------------------------------------ whole characters

    void limitsCountWholeCharacters_data()
    {
        // Each data row gives a screen, an entry's object name and its limit in characters.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("entry");
        // The limit counts whole characters, not UTF-16 units.
        QTest::addColumn<int>("limit");
        // 18 entries over seven screens. Names not found make the QVERIFY after findChild fail.
        const QList<std::tuple<const char*, const char*, int>> entries{
            {"TForm7", "Edit1", 150},  {"TForm7", "Edit2", 80},  {"TForm7", "Edit3", 10},  {"TForm7", "Edit4", 10},
            {"TForm7", "Edit5", 30},   {"TForm7", "Edit6", 30},  {"TForm7", "Edit7", 30},  {"TForm12", "Edit1", 30},
            {"TForm12", "Edit2", 30},  {"TForm19", "Edit1", 30}, {"TForm19", "Edit2", 30}, {"TForm18", "Edit1", 30},
            {"TForm13", "Edit1", 150}, {"TForm13", "Edit2", 80}, {"TForm13", "Edit6", 30}, {"TForm16", "Edit1", 30},
            {"TForm16", "Edit2", 30},  {"TForm16", "Edit3", 30},
        };
        // Rows are named like "TForm7 Edit1".
        for (const auto& [screen, entry, limit] : entries)
            QTest::addRow("%s %s", screen, entry) << screen << entry << limit;
    }

    // For example, with limit 10: nine 'a' plus one emoji is 11 UTF-16 units but 10 characters.
    // The tab and the escape are dropped, and the second and third emoji are refused.
    void limitsCountWholeCharacters()
    {
        // All four values come from the data row.
        QFETCH(QString, screen);
        QFETCH(QString, entry);
        QFETCH(int, limit);
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // Built and shown the way the program shows it, so the entry has its real limits.
        QWidget* shown = makeScreen(screen);
        ui::showScreen(shown);
        auto* edit = shown->findChild<QLineEdit*>(entry);
        QVERIFY(edit);

        // One short of the limit, then characters of two UTF-16 units each,
        // and a tab and an escape on the way.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // The tab and escape are typed between the letters and the emoji, so the check proves
        // control characters do not enter or take up room.
        kit::typeText(edit, QString(limit - 1, QLatin1Char('a')) + QStringLiteral("\t\x1b") + emoji + emoji + emoji);
        // Exactly one emoji fits. Cutting by UTF-16 units would keep half of it, or drop it.
        QCOMPARE(edit->text(), QString(limit - 1, QLatin1Char('a')) + emoji);
        // store::characterCount must count the surrogate pair as one character for this to equal
        // the limit.
        QCOMPARE(store::characterCount(edit->text()), limit);
        // No lone surrogate is left in the entry.
        QVERIFY(!store::hasBrokenCharacter(edit->text()));

        // A paste over the limit is cut at a whole character too.
        edit->clear();
        // The paste is one character over the limit. The 'c' is cut, and the emoji before it stays
        // whole.
        edit->insert(QString(limit - 1, QLatin1Char('b')) + emoji + QStringLiteral("c"));
        // The emoji stays whole and the 'c' is dropped.
        QCOMPARE(edit->text(), QString(limit - 1, QLatin1Char('b')) + emoji);
    }

    // A survey whose title, author and credentials end in an emoji at the
    // limit is stored as valid UTF-8 and taken with what the screen showed.
    void astralCharactersAtTheLimitRoundTrip()
    {
        // Each case builds its own database, host and scripted answers.
        kit::TempDatabase db;
        // The scripted answers Ok and No are given, in order, to the boxes that come up.
        kit::ScriptedMessages messages({ui::MessageBox::Ok, ui::MessageBox::No});
        kit::ScreenHost host;
        // An empty context, as at the start of a session with no survey chosen.
        setContextTo(QString(), QString(), QString());
        // kit::open returns the screen it opened, so its named entries can be reached.
        auto* create = kit::open<TForm7>();
        // U+1F9EA lies outside the basic plane and takes two UTF-16 units.
        const QString emoji = QString::fromUcs4(U"\U0001F9EA");
        // Three more characters than any of these entries accepts.
        const QString overflow = emoji + emoji + emoji;
        // Title: 149 Greek letters plus one emoji reach the 150-character limit, as the stored
        // title checked below shows.
        kit::typeText(create->Edit1, QString(149, QChar(0x03B8)) + overflow);
        kit::typeText(create->Edit2, QString(79, QLatin1Char('a')) + overflow);
        kit::typeText(create->Edit5, QString(29, QLatin1Char('u')) + overflow);
        kit::typeText(create->Edit6, QString(29, QLatin1Char('p')) + overflow);
        kit::typeText(create->Edit7, QString(29, QLatin1Char('p')) + overflow);
        // The username and password are read back after the cut, so the second session types
        // exactly what the first one displayed.
        const QString shownUser = create->Edit5->text();
        const QString shownPassword = create->Edit6->text();
        kit::press(create->Button2);
        // The first box must be the success notice.
        QCOMPARE(messages.texts().value(0), QStringLiteral("Η καταχώρηση έχει πραγματοποιηθεί."));

        // The file keeps whatever bytes it is given; the server takes only
        // whole characters, so there the texts themselves are read back.
        const QString bytes = kit::onServer() ? QStringLiteral("%1") : QStringLiteral("CAST(%1 AS BLOB)");
        // Columns 0–3 are byte views of the title, author, username and password. Column 4 is the
        // title as text.
        const QList<QVariantList> rows =
            db.rows(QStringLiteral("SELECT %1, %2, %3, %4, TITLE FROM SURVEYS")
                        .arg(bytes.arg(QLatin1String("TITLE")), bytes.arg(QLatin1String("AUTHOR")),
                             bytes.arg(QLatin1String("USERNAME")), bytes.arg(QLatin1String("PASSWORD"))));
        // The survey must have been stored once.
        QCOMPARE(rows.size(), 1);
        // A failure names the column index that held invalid UTF-8.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(isValidUtf8(rows.at(0).at(i).toByteArray()), qPrintable(QString::number(i)));
        // The stored title equals the screen's cut text: 149 thetas and one emoji.
        QCOMPARE(rows.at(0).at(4).toString(), QString(149, QChar(0x03B8)) + emoji);

        // Another session: the survey is taken with the credentials shown.
        setContextTo(QString(), QString(), QString());
        // Forgets the boxes seen so far, so the empty-list check below only covers the new
        // session.
        ui::MessageBox::clearShown();
        // The create screen is closed and events are settled before the selection screen opens, as
        // in a fresh session.
        ui::closeScreen(host.currentScreen());
        kit::ScreenHost::settle();
        // TForm12's entries Edit1 and Edit2 take the credentials.
        auto* select = kit::open<TForm12>();
        // Button2 is clicked before the credentials are typed. The test relies on this order.
        select->Button2->click();
        kit::typeText(select->Edit1, shownUser);
        kit::typeText(select->Edit2, shownPassword);
        // Success means no box is shown and the session globals take the stored values.
        kit::press(select->Button3);
        QCOMPARE(messages.texts(), QStringList());
        // The username was cut to 29 'u' and one emoji on creation, and matches when typed again.
        QCOMPARE(CurrentUsername, QString(29, QLatin1Char('u')) + emoji);
        // The title read from the store matches the one cut on creation.
        QCOMPARE(CurrentTitle, QString(149, QChar(0x03B8)) + emoji);
    }

    // The first administrator password cut at the limit still opens the
    // administrator's list with what was typed.
    void administratorPasswordAtTheLimitStillLogsIn()
    {
        // Each case builds its own database, host and scripted answers.
        kit::TempDatabase db;
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // AdminState is set to 3 before TForm19 opens.
        AdminState = 3;
        const QString emoji = QString::fromUcs4(U"\U0001F511");
        // 29 'k' and two emoji are 31 characters. Entries limited to 30 keep one emoji.
        const QString typed = QString(29, QLatin1Char('k')) + emoji + emoji;
        // TForm19 takes the new password twice, in Edit1 and Edit2.
        auto* first = kit::open<TForm19>();
        kit::typeText(first->Edit1, typed);
        kit::typeText(first->Edit2, typed);
        // Both entries cut the same way, so they match.
        kit::press(first->Button2);
        QCOMPARE(messages.texts(), QStringList());
        // After the first password the host shows TForm3 only.
        QCOMPARE(host.openScreenNames(), QStringList{"TForm3"});

        // The full 31-character text is typed again. TForm18's entry cuts it the same way, so it
        // matches the stored password.
        auto* check = kit::open<TForm18>();
        kit::typeText(check->Edit1, typed);
        kit::press(check->Button2);
        QCOMPARE(messages.texts(), QStringList());
        // Reaching TForm17 proves the check accepted the cut password.
        QVERIFY(host.openScreenNames().contains(QStringLiteral("TForm17")));
    }

    // Bypasses the screens and calls the store directly, so only the store's own check stands
    // between the text and the file.
    void storeRefusesHalfACharacter()
    {
        // Only the store objects below are used; no screen is opened.
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
        store::Connection connection;
        store::Command command(connection);
        store::Operation operation(connection);
        // 0xD83D is a high surrogate with no low one after it: half of a character.
        const QString broken = QStringLiteral("abc") + QChar(0xD83D);
        // The statement takes eight parameters. The last one is the survey key; the other seven
        // are all the broken text.
        try {
            operation.execute(command, QString::fromUtf8(sql::UpdateSurveyData),
                              {broken, broken, broken, broken, broken, broken, broken, key});
            // Reached only if execute did not throw.
            QFAIL("half a character was written");
        } catch (const store::DbError& error) {
            // Any other DbError kind, or any other exception type, fails the case.
            QCOMPARE(error.kind(), store::DbError::BrokenText);
        }
        // The title is unchanged, so nothing was written before the refusal.
        QCOMPARE(db.value(QStringLiteral("SELECT TITLE FROM SURVEYS")).toString(), QStringLiteral("Έρευνα"));
    }

    // ------------------------------------------------ visible characters

    void blankLookingEntriesAreRequiredStill_data()
    {
        // Each data row gives a title, a username and the expected message.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("message"); // empty: stored
        // The title message is expected when the title has no visible character.
        const QString titleRequired = QStringLiteral("To πεδίο \"Θέμα\" πρέπει να συμπληρωθεί υποχρεωτικά.");
        // The username message is expected when fewer than eight visible characters are given.
        const QString usernameShort =
            QStringLiteral("Το πεδίο \"Username\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες.");
        // Each title is made only of space-like characters: zero-width, no-break or ideographic.
        QTest::newRow("zero-width space title") << QString(QChar(0x200B)) << "username1" << titleRequired;
        QTest::newRow("no-break space title") << QString(3, QChar(0x00A0)) << "username1" << titleRequired;
        QTest::newRow("ideographic space title") << QString(QChar(0x3000)) << "username1" << titleRequired;
        // Eight no-break spaces have the right length but no visible character.
        QTest::newRow("8 no-break spaces username") << "Έρευνα" << QString(8, QChar(0x00A0)) << usernameShort;
        // Eight UTF-16 units, but the zero-width joiner is not visible, so only seven characters
        // count.
        QTest::newRow("7 letters and a zero-width joiner")
            << "Έρευνα" << QStringLiteral("abcdefg") + QChar(0x200D) << usernameShort;
        // The control row: both entries are visible, so the survey is stored and no message is
        // expected.
        QTest::newRow("visible title and username") << "Έρευνα"
                                                    << "username1"
                                                    << "";
    }

    // setText is used instead of typing, so entry filters cannot strip the invisible characters
    // before validation sees them.
    void blankLookingEntriesAreRequiredStill()
    {
        // The title and username come from the data row; every other entry is filled validly
        // below.
        QFETCH(QString, title);
        QFETCH(QString, username);
        QFETCH(QString, message);
        kit::TempDatabase db;
        // The scripted answers Ok and No are given, in order, to the boxes that come up.
        kit::ScriptedMessages messages({ui::MessageBox::Ok, ui::MessageBox::No});
        kit::ScreenHost host;
        // An empty context, as at the start of a session with no survey chosen.
        setContextTo(QString(), QString(), QString());
        // kit::open returns the screen it opened, so its named entries can be reached.
        auto* create = kit::open<TForm7>();
        // setText, not typing, keeps the invisible characters in the entry.
        create->Edit1->setText(title);
        create->Edit2->setText(QStringLiteral("Υπεύθυνος"));
        create->Edit5->setText(username);
        create->Edit6->setText(QStringLiteral("password1"));
        create->Edit7->setText(QStringLiteral("password1"));
        // The save is triggered with click, not the kit's press.
        create->Button2->click();
        // An empty message means the row must have been stored.
        if (message.isEmpty()) {
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS")).toInt(), 1);
        } else {
            // The specific message comes first, then the not-stored notice.
            QCOMPARE(messages.texts(),
                     (QStringList{message, QStringLiteral("Η καταχώρηση δεν έχει πραγματοποιηθεί.")}));
            // No row may have been written.
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS")).toInt(), 0);
        }
    }

    // ------------------------------------------------------ a busy file

    // While another computer holds the file the window says so and shows a
    // wait cursor; when the wait runs out the user is told the file is
    // busy, not that the survey is locked, and can try again at once.
    void busyFileIsNamedAsBusy()
    {
        // Each case builds its own database, host and scripted answers.
        kit::TempDatabase db;
        // Holds the survey's key for the file lock and the final comparison.
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
        // An empty context, so a successful take sets CurrentKey.
        setContextTo(QString(), QString(), QString());
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // The press on Button2 takes a survey.
        auto* select = kit::open<TForm12>();

        // With a 400 ms wait, the sample at 150 ms falls inside it. The store must keep the event
        // loop running while waiting, or the sample never fires in time.
        store::setBusyTimeout(400);
        QString statusWhileWaiting;
        bool waitCursor = false;
        // Captures stderr from here until text() is called, including the store's log of the busy
        // failure.
        CaughtStandardError standardError;
        {
            // Another computer holds the file's write lock, or on a server
            // the survey's row, in a transaction it has not ended.
            std::unique_ptr<kit::HeldFile> other;
            // The two branches set up the lock each store kind supports.
            if (kit::onServer()) {
                // The transaction stays open, so the row stays locked until the guard below rolls
                // it back.
                db.exec(QStringLiteral("BEGIN; SELECT 1 FROM SURVEYS WHERE HASH_KEY=? FOR UPDATE"), {key});
            } else {
                // A HeldFile on the database path holds the file's write lock.
                other = std::make_unique<kit::HeldFile>(db.path());
                QVERIFY(other->held());
            }
            // Runs when the block ends, so the server row is free before the second press.
            const auto release = qScopeGuard([&] {
                if (kit::onServer())
                    db.exec(QStringLiteral("ROLLBACK"));
            });
            // Samples the busy panel and the cursor part-way through the wait. Both would be gone
            // if sampled after the press returned.
            QTimer::singleShot(150, [&] {
                // An absent or hidden panel leaves the status empty, which fails the comparison
                // below.
                if (auto* panel = host.window()->findChild<QLabel*>(QStringLiteral("BusyPanel")))
                    statusWhileWaiting = panel->isVisible() ? panel->text() : QString();
                // The override cursor must be set and have the wait shape.
                waitCursor =
                    QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            });
            // Blocks until the wait runs out.
            kit::press(select->Button2);
        }
        // Also puts stderr back before any check can fail.
        const QString logged = standardError.text();

        // The status matches the text that ui::busyStatusText gives.
        QCOMPARE(statusWhileWaiting, ui::busyStatusText());
        QVERIFY(waitCursor);
        // The override cursor is removed after the failure.
        QVERIFY(!QApplication::overrideCursor());
        // Exactly one box, the busy message, and not a locked-survey message.
        QCOMPARE(messages.texts(), QStringList{ui::busyMessage()});
        // The log names the operation and the lock. A failure prints the whole log.
        QVERIFY2(logged.contains(QStringLiteral("select survey")) && logged.contains(QStringLiteral("lock")),
                 qPrintable(logged));
        // The same screen stays current, so the user can try again.
        QCOMPARE(host.current<TForm12>(), select);
        // The survey was not taken: the key is still empty.
        QCOMPARE(CurrentKey, QString());

        // Free again: the same press takes the survey.
        ui::MessageBox::clearShown();
        // The same press, with the lock gone, succeeds without a box.
        kit::press(select->Button2);
        QCOMPARE(messages.texts(), QStringList());
        // The key is set to the survey's key.
        QCOMPARE(CurrentKey, key);
    }

    // Like the selection case, but the write blocks during an insert, so the check is that no row
    // is stored.
    void busyFileWhileCreating()
    {
        // Per its own comment, the case only covers a store kept in a file.
        KIT_FILE_ONLY(); // the file's own write lock held by another computer
        // Each case builds its own database, host and scripted answers.
        kit::TempDatabase db;
        // An empty context, as at the start of a session with no survey chosen.
        setContextTo(QString(), QString(), QString());
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // Every field is valid, so only the lock can stop the insert.
        auto* create = kit::open<TForm7>();
        create->Edit1->setText(QStringLiteral("Έρευνα"));
        create->Edit2->setText(QStringLiteral("Υπεύθυνος"));
        create->Edit5->setText(QStringLiteral("username1"));
        create->Edit6->setText(QStringLiteral("password1"));
        create->Edit7->setText(QStringLiteral("password1"));
        // The wait is shortened to 200 ms so the case ends quickly.
        store::setBusyTimeout(200);
        {
            // The lock is held only for the click. It is released when this block ends, before the
            // checks.
            kit::HeldFile other(db.path());
            // Fails early if the lock could not be taken.
            QVERIFY(other.held());
            // Blocks until the 200 ms wait runs out.
            create->Button2->click();
        }
        // The busy message is the only box shown.
        QCOMPARE(messages.texts(), QStringList{ui::busyMessage()});
        // No survey row was written.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS")).toInt(), 0);
        // The create screen stays current after the failure.
        QCOMPARE(host.current<TForm7>(), create);
    }

    // ------------------------------------------------------ message lines

    void longMessageLinesWrapWithinTheScreen_data()
    {
        // Each data row gives a message text and a screen width.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("screenWidth");
        // The question the main window asks on a screen it cannot switch.
        QString resolution;
        {
            // Answers No to the question that the main window asks when it is built.
            kit::ScriptedMessages messages({ui::MessageBox::No});
            // The display stub reports an 800×600 screen. Its other two functions accept every
            // request and do nothing.
            app::setDisplay({[] { return QSize(800, 600); }, [](int, int) { return true; }, [](int, int) {}});
            {
                // Building and destroying the main window is enough to raise the question.
                TForm1 window;
            }
            // The first box shown is the resolution question.
            resolution = messages.texts().value(0);
            // Restores the real display functions for later cases.
            app::resetDisplay();
        }
        // Checks that the captured box is the resolution question, not some other message.
        QVERIFY(resolution.contains(QStringLiteral("αυτόματα;")));
        // "Έρευνα " is 7 characters, plus 143 alphas: a 150-character title with no spaces to
        // break at.
        const QString title = QStringLiteral("Έρευνα ") + QString(143, QChar(0x03B1));
        // "\r\r" marks a paragraph break, two in this text.
        const QString taken = QStringLiteral("Βρέθηκε άλλη έρευνα με θέμα\r\r\"") + title +
                              QStringLiteral("\"\r\rΔώστε άλλη ονομασία στο θέμα.");
        // Two texts at two widths make four rows.
        for (int width : {800, 1024}) {
            QTest::addRow("resolution question, %d", width) << resolution << width;
            QTest::addRow("150-character title, %d", width) << taken << width;
        }
    }

    // Checks only the line splitting, using the message box font, without opening a box.
    void longMessageLinesWrapWithinTheScreen()
    {
        // The text and the width come from the data row.
        QFETCH(QString, text);
        QFETCH(int, screenWidth);
        // The font that message boxes use, so widths are measured as in a real box.
        const QFont font = QApplication::font("QMessageBox");
        // The lines come from displayLines and are measured with the same font.
        const QStringList lines = ui::MessageBox::displayLines(text, font, screenWidth);
        // Measures each line in the same font displayLines used.
        const QFontMetrics metrics(font);
        // The limit is two thirds of the screen, in integers: 533 px at 800 and 682 px at 1024.
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= screenWidth * 2 / 3, qPrintable(line));
        // Every word is there, in order, and the text's own breaks stay.
        const QString joined = lines.join(QLatin1Char(' ')).simplified().remove(QLatin1Char(' '));
        // Line breaks in the text count as spaces before they are removed.
        QCOMPARE(joined, QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified().remove(' '));
        // Each "\r\r" gives exactly one empty line. The taken-title text has two, so two empty
        // lines.
        QCOMPARE(lines.count(QString()), text.count(QStringLiteral("\r\r")));
    }

    // ------------------------------------------------------- small things

    void deletedSurveyIsConfirmedWithOnlyAnOkButton()
    {
        // Each case builds its own database, host and scripted answers.
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
        // State "1" is given to the survey that is deleted.
        setContextTo(key, QStringLiteral("Έρευνα"), QStringLiteral("1"));
        // Yes answers the first box. The second box must not need a scripted answer.
        kit::ScriptedMessages messages({ui::MessageBox::Yes});
        kit::ScreenHost host;
        // Deletion runs from TForm14's Button2.
        auto* screen = kit::open<TForm14>();
        screen->Button2->click();
        // Two boxes: the question, then the notice after deleting.
        QCOMPARE(messages.shown().size(), 2);
        // The second box must be a notice, not a question.
        QCOMPARE(messages.shown().at(1).kind, ui::MessageBox::ConfirmationNotice);
        // Its answer is Ok: the box was answered without a scripted reply.
        QCOMPARE(messages.shown().at(1).answer, ui::MessageBox::Ok);
        // The deletion took effect.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SURVEYS")).toInt(), 0);
    }

    // Re-enabling editing hides the entry that had the focus; the focus
    // stays among the entries, so the next Enter does not leave the menu.
    void focusStaysOnTheEntriesWhenOneHidesItself()
    {
        // Each case builds its own database, host and scripted answers.
        kit::TempDatabase db;
        // The survey is stored with state 2, matching the context below.
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"), 2);
        setContextTo(key, QStringLiteral("Έρευνα"), QStringLiteral("2"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // Focus only moves in an active window, hence the wait.
        auto* menu = kit::open<TForm6>();
        // Waits until the host window is active.
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        menu->Image9->setFocus();
        // Focus changes arrive through events, so the check retries until Image9 has it.
        QTRY_VERIFY(menu->Image9->hasFocus());
        // Pressing Image9 sets the state to "1" and hides Image9 itself.
        kit::press(menu->Image9);
        // The press changed the state to "1".
        QCOMPARE(CurrentState, QStringLiteral("1"));
        // The entry that had the focus is now hidden.
        QVERIFY(menu->Image9->isHidden());
        // Image1 must not get the focus, and Image2 is the expected next holder.
        QVERIFY(!menu->Image1->hasFocus());
        // The focus moves to Image2 and stays among the entries.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(menu->Image2));
    }

    // The administrator's list draws the chosen title in blue, like every
    // other value there, whatever the style.
    void administratorListTitleIsBlue()
    {
        // Each case builds its own database, host and scripted answers.
        kit::TempDatabase db;
        // A wide title, giving many pixels of text in the combo box.
        db.addSurvey(QStringLiteral("ΜΜΜΜΜΜΜΜΜΜΜΜ"));
        kit::ScriptedMessages messages;
        kit::ScreenHost host;
        // TForm17's ComboBox1 shows the title.
        auto* list = kit::open<TForm17>();
        // Lets the list load before the grab.
        kit::ScreenHost::settle();
        // The pixels are read from a grab of the combo box.
        const QImage image = list->ComboBox1->grab().toImage();
        // Near-black pixels are only counted to make a failure message easier to read.
        int blue = 0, black = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A pixel is blue with blue above 180 and red and green below 90, and black with
                // all three below 60.
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                    ++blue;
                else if (c.blue() < 60 && c.red() < 60 && c.green() < 60)
                    ++black;
            }
        }
        // More than 40 blue pixels pass. The black count is not checked.
        QVERIFY2(blue > 40, qPrintable(QStringLiteral("blue %1, black %2").arg(blue).arg(black)));
    }
};

// QTEST_MAIN builds the application object and runs the private slots in order. The moc include is
// needed because Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TestHardening)
#include "tst_hardening.moc"

// The data store against real databases (files, and a server when the run
// asks for one): schema rules, every statement of the catalogue, the access
// pattern's failure handling and the survey list.

#include "test_kit.h"

#include "store/context.h"
#include "store/globals.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>

using store::DbError;

// Each case builds its own kit::TempDatabase and reaches it through the program's store layer, or
// through sqlite3 directly to make files the program itself would never write.
class TestStore : public QObject
{
    Q_OBJECT

private:
    // Runs a statement through the program's own layer, as a screen would.
    static int run(const char* statement, const QStringList& parameters)
    {
        // Connection, Command and Operation exist only for this call; the result is execute's
        // count of rows changed, which callers compare with 1.
        store::Connection connection;
        store::Command command(connection);
        store::Operation operation(connection);
        return operation.execute(command, QString::fromUtf8(statement), parameters);
    }
    // What store::createDatabase takes for this database: its file, or the
    // server's address of its schema.
    static QString targetOf(const kit::TempDatabase& db)
    {
        // On a server run the file path parsed out of the database's connection string is the
        // server's address of the schema; otherwise the file itself.
        return kit::onServer() ? store::parseConnectionString(db.connectionString()).filePath : db.path();
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        // An empty array stands for a file that is missing or cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString insertSurvey(const QString& title, const QString& key)
    {
        // Nine parameters in InsertSurvey's order: title, author, three empty texts, key, user
        // name, password and a last empty text.
        run(sql::InsertSurvey, {title, QStringLiteral("Author"), QString(), QString(), QString(), key,
                                QStringLiteral("username1"), QStringLiteral("password1"), QString()});
        return key;
    }

private slots:
    void connectionStringForms()
    {
        // The local form joins the folder and data.mdb with a backslash; parsing it back gives
        // /home/a/run/data.mdb with a forward slash.
        QCOMPARE(store::localConnectionString(QStringLiteral("/home/a/run"), QStringLiteral("rk407tqm")),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=/home/a/run\\data.mdb;"
                                "Persist Security Info=True;Jet OLEDB:Database Password=rk407tqm"));
        // The network form takes the full path as given, with the ';' inside a folder name left as
        // it is.
        QCOMPARE(store::networkConnectionString(QStringLiteral("/mnt/share;x/data.mdb"), QStringLiteral("pw")),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=/mnt/share;x/data.mdb;"
                                "Persist Security Info=True;Jet OLEDB:Database Password=pw"));
        const auto local = store::parseConnectionString(
            store::localConnectionString(QStringLiteral("/home/a/run"), QStringLiteral("rk407tqm")));
        QCOMPARE(local.provider, QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
        QCOMPARE(local.filePath, QStringLiteral("/home/a/run/data.mdb"));
        // A ';' inside a folder name stays part of the path.
        QCOMPARE(store::parseConnectionString(
                     store::networkConnectionString(QStringLiteral("/mnt/share;x/data.mdb"), QStringLiteral("pw")))
                     .filePath,
                 QStringLiteral("/mnt/share;x/data.mdb"));
    }

    void createDatabaseRefusesExistingDatabase()
    {
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        db.addSurvey(QStringLiteral("Έρευνα"));
        db.setAdminPassword(QStringLiteral("password1"));
        const QByteArray before = bytesOf(db.path());
        const QByteArray digest = db.contentDigest();
        QString error;
        QVERIFY(!store::createDatabase(targetOf(db), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(db.contentDigest(), digest);
        // Byte comparison only for a file; on a server the content digest above is the check.
        if (!kit::onServer())
            QCOMPARE(bytesOf(db.path()), before);
    }

    void createDatabaseCommand()
    {
        const QString program = qEnvironmentVariable("POLVENA_BIN");
        if (program.isEmpty())
            QSKIP("POLVENA_BIN is not set (run through ctest)");
        QTemporaryDir dir;
        QString target = dir.filePath(QStringLiteral("data.mdb"));
        // The global ConnectionString points at the same target the child process creates, so the
        // in-process Operation reads the database the command made.
        ConnectionString = store::networkConnectionString(target, QString::fromLatin1(store::kDatabasePassword));
        if (kit::onServer()) {
            target = kit::testServerUri();
            QVERIFY2(!target.isEmpty(), "no test server");
            ConnectionString = store::serverConnectionString(target);
        }
        QProcess first;
        first.start(program, {QStringLiteral("--create-database"), target});
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        // A successful creation writes nothing to standard error.
        QVERIFY(first.readAllStandardError().isEmpty());
        store::Connection connection;
        store::Command command(connection);
        {
            store::Operation operation(connection);
            QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountAdminPasswords)), 0);
            // One admin password is stored, so the second creation has content to destroy and the
            // count of 1 below proves it was kept.
            operation.execute(command, QString::fromUtf8(sql::InsertAdminPassword), {QStringLiteral("password1")});
        }

        QProcess again;
        again.start(program, {QStringLiteral("--create-database"), target});
        QVERIFY(again.waitForFinished(30000));
        // The second creation fails with a message on standard error and leaves the existing
        // database untouched.
        QVERIFY(again.exitCode() != 0);
        QVERIFY(!again.readAllStandardError().isEmpty());
        store::Operation operation(connection);
        QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountAdminPasswords)), 1);
    }

    void newRowsReadBackTheirDefaults()
    {
        kit::TempDatabase db;
        const QString key = insertSurvey(QStringLiteral("Έρευνα"), QStringLiteral("k1"));
        run(sql::InsertQuestion, {QStringLiteral("1"), QStringLiteral("Ερώτηση;"), key});
        run(sql::InsertAnswer, {QStringLiteral("Ναι"), key, QStringLiteral("1")});
        const auto survey = db.rows(QStringLiteral("SELECT STATE, LOCKSTATE FROM SURVEYS"));
        // STATE is read back as the text "1", LOCKSTATE as the number 0.
        QCOMPARE(survey.at(0).at(0).toString(), QStringLiteral("1"));
        QCOMPARE(survey.at(0).at(1).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT_SELECTIONS FROM POSSIBLE_ANSWERS")).toInt(), 0);
        // Empty entries are stored as empty texts, never as NULL.
        const auto texts = db.rows(QStringLiteral("SELECT START_DATE, END_DATE, NOTES, SURVEY_IDENTITY FROM SURVEYS"));
        // The four columns InsertSurvey was given empty are read back as empty strings of string
        // type.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!texts.at(0).at(i).isNull());
            QCOMPARE(texts.at(0).at(i).typeId(), int(QMetaType::QString));
            QCOMPARE(texts.at(0).at(i).toString(), QString());
        }
    }

    void deletingASurveyRemovesItsQuestionnaire()
    {
        kit::TempDatabase db;
        const QString gone = db.addSurvey(QStringLiteral("Α"));
        const QString kept = db.addSurvey(QStringLiteral("Β"));
        for (const QString& key : {gone, kept}) {
            db.addQuestion(key, 1, QStringLiteral("q"));
            db.addAnswer(key, 1, QStringLiteral("a"), 3);
        }
        // One row reported for the survey; its questions and answers go with it, while the kept
        // survey's answer remains.
        QCOMPARE(run(sql::DeleteSurvey, {gone}), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM QUESTIONS WHERE HASH_KEY=?"), {gone}).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM POSSIBLE_ANSWERS WHERE HASH_KEY=?"), {gone}).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM POSSIBLE_ANSWERS WHERE HASH_KEY=?"), {kept}).toInt(), 1);
    }

    void renumberingAQuestionCarriesItsAnswersAndCounts()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Α"));
        db.addQuestion(key, 1, QStringLiteral("first"));
        db.addQuestion(key, 2, QStringLiteral("second"));
        db.addAnswer(key, 1, QStringLiteral("Ναι"), 5);
        db.addAnswer(key, 1, QStringLiteral("Όχι"), 2);
        // UpdateQuestion takes new number, text, key and old number; moving question 1 to 7 also
        // moves its two answers to 7 with their counts 5 and 2.
        QCOMPARE(run(sql::UpdateQuestion, {QStringLiteral("7"), QStringLiteral("first"), key, QStringLiteral("1")}), 1);
        // ORDER BY 3 DESC orders by count, so the answer with 5 comes first.
        const auto answers = db.rows(QStringLiteral("SELECT QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, "
                                                    "COUNT_SELECTIONS FROM POSSIBLE_ANSWERS ORDER BY 3 DESC"));
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.at(0), (QVariantList{7, QStringLiteral("Ναι"), 5}));
        QCOMPARE(answers.at(1), (QVariantList{7, QStringLiteral("Όχι"), 2}));

        // Renumbering onto a number that is taken fails and changes nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, run(sql::UpdateQuestion, {QStringLiteral("2"), QStringLiteral("first"), key,
                                                                    QStringLiteral("7")}));
        QCOMPARE(db.rows(QStringLiteral("SELECT QUESTION_ORDER FROM QUESTIONS ORDER BY 1")),
                 (QList<QVariantList>{{2}, {7}}));
    }

    void questionNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("stored");
        QTest::newRow("plain") << "7" << true << 7;
        // Blanks around a number are accepted and dropped; letters, an empty text or a decimal
        // part are refused.
        QTest::newRow("blanks around") << " 9 " << true << 9;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("decimal part") << "7.5" << false << 0;
    }
    void questionNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, stored);
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Α"));
        if (accepted) {
            run(sql::InsertQuestion, {typed, QStringLiteral("q"), key});
            const QVariant number = db.value(QStringLiteral("SELECT QUESTION_ORDER FROM QUESTIONS"));
            QCOMPARE(number.typeId(), int(QMetaType::LongLong)); // a number, not the text typed
            QCOMPARE(number.toInt(), stored);
        } else {
            // A refused number throws and leaves no row behind.
            QVERIFY_THROWS_EXCEPTION(DbError, run(sql::InsertQuestion, {typed, QStringLiteral("q"), key}));
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM QUESTIONS")).toInt(), 0);
        }
    }

    void questionNumberIsUniqueWithinItsSurveyOnly()
    {
        kit::TempDatabase db;
        const QString first = db.addSurvey(QStringLiteral("Α"));
        const QString second = db.addSurvey(QStringLiteral("Β"));
        run(sql::InsertQuestion, {QStringLiteral("1"), QStringLiteral("q"), first});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 run(sql::InsertQuestion, {QStringLiteral("1"), QStringLiteral("again"), first}));
        // The same number in a different survey is accepted, so the total is 2.
        run(sql::InsertQuestion, {QStringLiteral("1"), QStringLiteral("q"), second});
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM QUESTIONS")).toInt(), 2);
    }

    void titlesCompareWithoutGreekLetterCaseOrAccents_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // 1 when the typed title counts as the stored one, 0 when not.
        QTest::addColumn<int>("matches");
        QTest::newRow("greek capitals") << "Έρευνα αγοράς"
                                        << "ΈΡΕΥΝΑ ΑΓΟΡΆΣ" << 1;
        QTest::newRow("capitals without accents") << "Έρευνα Αγοράς"
                                                  << "ΕΡΕΥΝΑ ΑΓΟΡΑΣ" << 1;
        QTest::newRow("greek small") << "ΈΡΕΥΝΑ"
                                     << "έρευνα" << 1;
        QTest::newRow("missing accent") << "Έρευνα"
                                        << "Ερευνα" << 1;
        QTest::newRow("diaeresis") << "Προϊόντα"
                                   << "ΠΡΟΙΟΝΤΑ" << 1;
        QTest::newRow("accent and diaeresis") << "Ευφυΐα"
                                              << "ευφυια" << 1;
        // Final and medial sigma are treated as one letter, so ς in the stored title matches Σ
        // typed.
        QTest::newRow("final sigma") << "Πολιτικές τάσεις"
                                     << "ΠΟΛΙΤΙΚΕΣ ΤΑΣΕΙΣ" << 1;
        QTest::newRow("latin") << "Survey"
                               << "SURVEY" << 1;
        QTest::newRow("latin accent") << "Café"
                                      << "CAFE" << 1;
        QTest::newRow("other word") << "Έρευνα"
                                    << "Έρευνες" << 0;
        QTest::newRow("other letter") << "Έρευνα Α"
                                      << "Έρευνα Β" << 0;
        // Two blanks against one do not match: white space is compared as stored.
        QTest::newRow("extra blank") << "Έρευνα αγοράς"
                                     << "Έρευνα  αγοράς" << 0;
    }
    void titlesCompareWithoutGreekLetterCaseOrAccents()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, matches);
        kit::TempDatabase db;
        db.addSurvey(stored);
        store::Connection connection;
        store::Command command(connection);
        store::Operation operation(connection);
        // CountSurveysByTitle counts the surveys whose title matches the typed one under these
        // rules.
        QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountSurveysByTitle), {typed}), matches);
    }

    void titlesSortInGreekAlphabeticalOrder()
    {
        kit::TempDatabase db;
        for (const char* title : {"Ωμέγα", "Zeta", "γάμμα", "Άλφα", "βήτα", "alpha", "Ένα", "ζήτα"})
            db.addSurvey(QString::fromUtf8(title));
        QStringList titles;
        for (const QVariantList& row : db.rows(QString::fromUtf8(sql::SelectSurveyList)))
            titles.append(row.at(0).toString());
        // Greek titles first, in alphabetical order regardless of case and accents (Άλφα before
        // βήτα, Ένα after γάμμα); Latin titles after them, alpha before Zeta regardless of case.
        QCOMPARE(titles, (QStringList{"Άλφα", "βήτα", "γάμμα", "Ένα", "ζήτα", "Ωμέγα", "alpha", "Zeta"}));
    }

    void answersAreIdentifiedExactly()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Α"));
        db.addQuestion(key, 1, QStringLiteral("q"));
        db.addAnswer(key, 1, QStringLiteral("ναι"));
        // Same letters, different case: two distinct answers of the same question.
        db.addAnswer(key, 1, QStringLiteral("ΝΑΙ"));
        // Only the exact text ναι has its count raised, so the sum over all answers is 1.
        QCOMPARE(run(sql::CountSelection, {key, QStringLiteral("ναι"), QStringLiteral("1")}), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT SUM(COUNT_SELECTIONS) FROM POSSIBLE_ANSWERS")).toInt(), 1);
        // The same text twice in one question is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, run(sql::InsertAnswer, {QStringLiteral("ναι"), key, QStringLiteral("1")}));
    }

    // Every statement the program sends runs against a fresh file, so that
    // a typo in any of them fails here.
    void everyStatementRuns_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<int>("expectedRows"); // rows changed, or rows returned by a SELECT

        // Each expected count is traced against the fixture everyStatementRuns builds: survey KEY
        // titled t, questions 1 and 2, answers Ναι (4) and Όχι (1) of question 1, and one admin
        // password.
        const QString k = QStringLiteral("KEY");
        const QString t = QStringLiteral("Τίτλος");
        auto row = [](const char* name, const QString& statement, const QStringList& p, int n) {
            QTest::newRow(name) << statement << p << n;
        };
        auto s = [](const char* text) { return QString::fromUtf8(text); };
        row("CountSurveysByTitle", s(sql::CountSurveysByTitle), {t}, 1);
        row("InsertSurvey", s(sql::InsertSurvey), {"new", "a", "", "", "", "KEY2", "username2", "password2", ""}, 1);
        row("ReleaseSurveyLock", s(sql::ReleaseSurveyLock), {k}, 1);
        row("AdminReleaseSurveyLock", s(sql::AdminReleaseSurveyLock), {k}, 1);
        row("SelectSurveyLockState", s(sql::SelectSurveyLockState), {k}, 1);
        row("LockEditableSurvey", s(sql::LockEditableSurvey), {k}, 1);
        row("CountSurveys", s(sql::CountSurveys), {}, 1);
        row("SelectSurveyList", s(sql::SelectSurveyList), {}, 1);
        row("SelectAdminSurveyList", s(sql::SelectAdminSurveyList), {}, 1);
        row("SelectSurveyData", s(sql::SelectSurveyData), {k}, 1);
        row("UpdateSurveyData", s(sql::UpdateSurveyData), {t, "a", "", "", "n", "password9", "i", k}, 1);
        row("CountSurveysByKey", s(sql::CountSurveysByKey), {k}, 1);
        row("SelectSurveyStateOrZero", s(sql::SelectSurveyStateOrZero), {k}, 1);
        // Two rows, one per question of KEY.
        row("SelectQuestionsForStamp", s(sql::SelectQuestionsForStamp), {k}, 2);
        row("SelectAnswersForStamp", s(sql::SelectAnswersForStamp), {k}, 2);
        row("ReopenQuestionnaire", s(sql::ReopenQuestionnaire), {k}, 1);
        row("FinaliseQuestionnaire", s(sql::FinaliseQuestionnaire), {k}, 1);
        row("CountQuestions", s(sql::CountQuestions), {k}, 1);
        row("SelectQuestionnaire", s(sql::SelectQuestionnaire), {k}, 2);
        row("CountQuestionsByNumber", s(sql::CountQuestionsByNumber), {"1", k}, 1);
        row("InsertQuestion", s(sql::InsertQuestion), {"3", "q3", k}, 1);
        row("UpdateQuestion", s(sql::UpdateQuestion), {"5", "q5", k, "2"}, 1);
        row("SelectQuestionText", s(sql::SelectQuestionText), {k, "1"}, 1);
        row("CountQuestionsForFinalise", s(sql::CountQuestionsForFinalise), {k}, 1);
        row("CountQuestionsWithFewAnswers", s(sql::CountQuestionsWithFewAnswers), {k}, 1);
        row("CountInterviewQuestions", s(sql::CountInterviewQuestions), {k}, 1);
        row("SelectInterviewQuestions", s(sql::SelectInterviewQuestions), {k}, 2);
        row("MostAnswersOfAQuestion", s(sql::MostAnswersOfAQuestion), {k}, 1);
        row("SelectAnswersOfQuestion", s(sql::SelectAnswersOfQuestion), {k, "1"}, 2);
        row("InsertAnswer", s(sql::InsertAnswer), {"Ίσως", k, "1"}, 1);
        row("UpdateAnswer", s(sql::UpdateAnswer), {"Μάλλον ναι", "Ναι", k, "1"}, 1);
        row("SelectAnswersForChange", s(sql::SelectAnswersForChange), {k, "1"}, 2);
        row("SelectInterviewAnswers", s(sql::SelectInterviewAnswers), {k, "1"}, 2);
        row("CountSelection", s(sql::CountSelection), {k, "Ναι", "1"}, 1);
        row("SumSelections", s(sql::SumSelections), {k}, 1);
        // DeleteAnswer takes key, question number and answer text.
        row("DeleteAnswer", s(sql::DeleteAnswer), {k, "1", "Όχι"}, 1);
        row("DeleteQuestion", s(sql::DeleteQuestion), {k, "2"}, 1);
        row("DeleteSurvey", s(sql::DeleteSurvey), {k}, 1);
        row("CountAdminPasswords", s(sql::CountAdminPasswords), {}, 1);
        row("InsertAdminPassword", s(sql::InsertAdminPassword), {"password2"}, 1);
        row("SelectAdminPassword", s(sql::SelectAdminPassword), {}, 1);
        row("UpdateAdminPassword", s(sql::UpdateAdminPassword), {"password3"}, 1);
        // The second parameter is the password the fixture stored.
        row("ConvertAdminPassword", s(sql::ConvertAdminPassword), {"digest", "password1"}, 1);
        row("InsertInterview", s(sql::InsertInterview), {k, "2026-12-12T23:00:00Z", "pc1", "u"}, 1);
        // Both answers carry counts but no interview records back them, hence two rows.
        row("CountsDisagreeingWithRecords", s(sql::CountsDisagreeingWithRecords), {}, 2); // counts without records
        row("InterviewsWithWrongResponses", s(sql::InterviewsWithWrongResponses), {}, 0);
        // The key is bound twice, once for each placeholder.
        row("UnrecordedInterviews", s(sql::UnrecordedInterviews), {k, k}, 1);
        // These two statements carry their values inline and take no parameters.
        row("questionsOfSurveyStatement", sql::questionsOfSurveyStatement(k), {}, 2);
        row("answersOfQuestionStatement", sql::answersOfQuestionStatement(QStringLiteral("1"), k), {}, 2);
    }
    void everyStatementRuns()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, parameters);
        QFETCH(int, expectedRows);
        kit::TempDatabase db;
        // One survey with key KEY, two questions, two answers with counts, one admin password:
        // enough for every statement in the catalogue to find the rows it acts on.
        db.exec(QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                               "HASH_KEY, USERNAME, PASSWORD) VALUES ('Τίτλος','a','','','','','KEY','u','p')"));
        db.addQuestion(QStringLiteral("KEY"), 1, QStringLiteral("q1"));
        db.addQuestion(QStringLiteral("KEY"), 2, QStringLiteral("q2"));
        db.addAnswer(QStringLiteral("KEY"), 1, QStringLiteral("Ναι"), 4);
        db.addAnswer(QStringLiteral("KEY"), 1, QStringLiteral("Όχι"), 1);
        db.setAdminPassword(QStringLiteral("password1"));

        store::Connection connection;
        store::Command command(connection);
        store::Query query(connection);
        try {
            store::Operation operation(connection);
            // A SELECT or a statement with RETURNING yields rows, so it is opened as a query and
            // its row count compared; any other statement runs through execute, whose result is
            // the number of rows changed.
            if (statement.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
                statement.contains(QLatin1String(" RETURNING "))) {
                operation.open(query, statement, parameters);
                QCOMPARE(query.recordCount(), expectedRows);
            } else {
                QCOMPARE(operation.execute(command, statement, parameters), expectedRows);
            }
        } catch (const DbError& error) {
            QFAIL(qPrintable(error.text())); // the statement the engine refused, and why
        }
    }

    void joinedStatementsKeepTheirShape()
    {
        // The key is written between single quotes, in place.
        QCOMPARE(sql::questionsOfSurveyStatement(QStringLiteral("abc")),
                 QStringLiteral("SELECT QUESTION_DESCRIPTION, QUESTION_ORDER FROM QUESTIONS WHERE HASH_KEY='abc'"));
        // A key read from a tampered file cannot break out of its quotes.
        kit::TempDatabase db;
        db.addSurvey(QStringLiteral("A"));
        store::Connection connection;
        store::Query query(connection);
        store::Operation operation(connection);
        // With the key text kept between its quotes, no row comes back; likewise the answers
        // statement with an extra condition after the number.
        operation.open(query, sql::questionsOfSurveyStatement(QStringLiteral("x' OR '1'='1")));
        QCOMPARE(query.recordCount(), 0);
        operation.open(query, sql::answersOfQuestionStatement(QStringLiteral("1 OR 1=1"), QStringLiteral("x")));
        QCOMPARE(query.recordCount(), 0);
    }

    void singleValueWithoutValueFails_data()
    {
        QTest::addColumn<QString>("statement");
        // On a fresh database each of these finds no row or a NULL sum.
        QTest::newRow("no row: empty password table") << QString::fromUtf8(sql::SelectAdminPassword);
        QTest::newRow("NULL: sum over no rows") << QString::fromUtf8(sql::SumSelections);
        QTest::newRow("no row: deleted survey") << QString::fromUtf8(sql::SelectSurveyLockState);
    }
    void singleValueWithoutValueFails()
    {
        QFETCH(QString, statement);
        kit::TempDatabase db;
        store::Connection connection;
        store::Command command(connection);
        // Statements with a placeholder get a key that matches no survey.
        const QStringList parameters = statement.contains(QLatin1Char('?')) ? QStringList{"nokey"} : QStringList{};
        try {
            store::Operation operation(connection);
            // wholeNumber throws rather than returning 0 for a value that is not there.
            operation.wholeNumber(command, statement, parameters);
            QFAIL("a missing value was read as a number");
        } catch (const DbError&) {
        }
        // After the failure the connection is closed and the command's parameters cleared, so the
        // next piece of work starts from nothing.
        QVERIFY(!connection.isOpen());
        QCOMPARE(command.parameterCount(), 0);
    }

    void failingFilesCloseTheConnection_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("text file named data.mdb") << "text";
        QTest::newRow("SQLite file of another program") << "foreign";
        QTest::newRow("unknown provider") << "provider";
        QTest::newRow("file of a newer version") << "newer";
    }
    void failingFilesCloseTheConnection()
    {
        // Files of every wrong kind; a server's are in serverDatabasesNotOurs.
        KIT_FILE_ONLY();
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        // Every fixture uses the network form pointing at dir's data.mdb; only provider changes
        // the text.
        QString connectionString = store::networkConnectionString(path, store::kDatabasePassword);
        if (fixture == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("This is not a database, only a few words of text.\n");
        } else if (fixture == QLatin1String("foreign")) {
            // A valid SQLite file with a PASSWORD table of its own, but without the program's
            // schema.
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "CREATE TABLE PASSWORD (PASSWORD TEXT); INSERT INTO PASSWORD VALUES ('x')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(other);
        } else if (fixture == QLatin1String("newer")) {
            QVERIFY(store::createDatabase(path, nullptr));
            sqlite3* file = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &file), SQLITE_OK);
            // A real database of the program, marked with user_version 99.
            QCOMPARE(sqlite3_exec(file, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(file);
        } else if (fixture == QLatin1String("provider")) {
            QVERIFY(store::createDatabase(path, nullptr));
            // A proper database of the program, reached through a connection string naming another
            // provider.
            connectionString.replace(QLatin1String("Microsoft.Jet.OLEDB.4.0"), QLatin1String("Other.Engine"));
        }
        // Bytes before the attempt, empty when there is no file, for the comparison at the end.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        store::Connection connection;
        store::Command command(connection);
        QString failure;
        try {
            // The connection string is passed in rather than read from the global
            // ConnectionString.
            store::Operation operation(connection, connectionString);
            operation.execute(command, QString::fromUtf8(sql::InsertAdminPassword), {QStringLiteral("password1")});
        } catch (const DbError& e) {
            failure = e.text();
        }
        // The failure must reach this caller as a DbError carrying text.
        QVERIFY2(!failure.isEmpty(), "the failure did not reach the caller");
        QVERIFY(!connection.isOpen());
        QCOMPARE(command.parameterCount(), 0);
        // Nothing was created or changed.
        QFile after(path);
        // Opening a missing file must not create it.
        if (fixture == QLatin1String("missing"))
            QVERIFY(!after.exists());
        else {
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), before);
        }
    }

    // Files that carry the program's mark but not its shape, as a hand or
    // another tool could make them: refused at open as not ours, at once,
    // instead of hanging, crashing or leaving answers behind later.
    void handMadeFilesAreCheckedAtOpen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ours");
        // A view holding a PASSWORD column passes a check of names alone, so it must be refused by
        // its kind.
        QTest::newRow("a view in place of a table")
            << "DROP TABLE PASSWORD; CREATE VIEW PASSWORD AS SELECT 'x' AS PASSWORD" << false;
        // This view yields rows without end, all with HASH_KEY 'k'; summing selections for 'k'
        // would never finish if it were not refused at open.
        QTest::newRow("a recursive view in place of a table")
            << "DROP TABLE POSSIBLE_ANSWERS; CREATE VIEW POSSIBLE_ANSWERS AS WITH RECURSIVE r(n) AS (SELECT 1 UNION "
               "ALL SELECT n+1 FROM r) SELECT 'k' AS HASH_KEY, n AS QUESTION_ORDER, 'a' AS "
               "POSSIBLE_ANSWER_DESCRIPTION, n AS COUNT_SELECTIONS FROM r"
            << false;
        // Same columns, but the foreign key lacks the cascade the program relies on when a survey
        // is deleted.
        QTest::newRow("answers without their cascade")
            << "DROP TABLE POSSIBLE_ANSWERS; CREATE TABLE POSSIBLE_ANSWERS (HASH_KEY TEXT NOT NULL, QUESTION_ORDER "
               "INTEGER NOT NULL, POSSIBLE_ANSWER_DESCRIPTION TEXT NOT NULL, COUNT_SELECTIONS INTEGER NOT NULL "
               "DEFAULT 0, UNIQUE (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION), FOREIGN KEY (HASH_KEY, "
               "QUESTION_ORDER) REFERENCES QUESTIONS (HASH_KEY, QUESTION_ORDER)) STRICT"
            << false;
        QTest::newRow("questions without their foreign key")
            << "DROP TABLE POSSIBLE_ANSWERS; DROP TABLE QUESTIONS; CREATE TABLE QUESTIONS (HASH_KEY TEXT NOT NULL, "
               "QUESTION_ORDER INTEGER NOT NULL, QUESTION_DESCRIPTION TEXT NOT NULL, UNIQUE (HASH_KEY, "
               "QUESTION_ORDER)) STRICT"
            << false;
        QTest::newRow("a table missing") << "DROP TABLE PASSWORD" << false;
        QTest::newRow("a column more") << "ALTER TABLE SURVEYS ADD COLUMN EXTRA TEXT" << false;
        QTest::newRow("a table in lower case of another shape")
            << "DROP TABLE PASSWORD; CREATE TABLE password (PASSWORD TEXT)" << false;
        // What the program's own tests and an administrator's tools add.
        QTest::newRow("a trigger") << "CREATE TRIGGER t BEFORE DELETE ON SURVEYS BEGIN SELECT 1; END" << true;
        QTest::newRow("an index and a table of another tool")
            << "CREATE INDEX i ON QUESTIONS (QUESTION_DESCRIPTION); CREATE TABLE NOTES_OF_A_TOOL (X)" << true;
        // Differences only in white space still count as the same table.
        QTest::newRow("the same tables typed with other white space")
            << "DROP TABLE PASSWORD; CREATE TABLE PASSWORD(PASSWORD  TEXT\tNOT NULL)STRICT" << true;
    }
    void handMadeFilesAreCheckedAtOpen()
    {
        // The file's own schema text; a server's shape is in serverDatabasesNotOurs.
        KIT_FILE_ONLY();
        QFETCH(QString, change);
        QFETCH(bool, ours);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        // Starts from a real database of the program, then applies the change with sqlite3
        // directly.
        QVERIFY(store::createDatabase(path, nullptr));
        sqlite3* file = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &file), SQLITE_OK);
        QCOMPARE(sqlite3_exec(file, change.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(file);

        store::Connection connection;
        store::Query query(connection);
        // Stays Other unless a DbError is caught; read only when the file is expected to be
        // refused.
        DbError::Kind kind = DbError::Other;
        bool failed = false;
        try {
            store::Operation operation(connection, store::networkConnectionString(path, store::kDatabasePassword));
            // The first statement after opening; a file that is not ours must fail before it runs.
            operation.open(query, QString::fromUtf8(sql::SumSelections), {QStringLiteral("k")});
        } catch (const DbError& e) {
            failed = true;
            kind = e.kind();
        }
        // Fails exactly when the file is not ours, and then with the NotOurs kind.
        QCOMPARE(failed, !ours);
        if (!ours)
            QCOMPARE(kind, DbError::NotOurs);
        QVERIFY(!connection.isOpen());
    }

    // A value far beyond anything the program stores, in a hand-made file
    // or typed: the statement fails instead of taking the memory.
    void oversizedValuesFailTheirStatement()
    {
        // The bound is the file engine's own length limit.
        KIT_FILE_ONLY();
        kit::TempDatabase db;
        // 2 × 1024 × 1024 = 2,097,152 characters, the same length the raw insert writes.
        const QString huge(2 * 1024 * 1024, QLatin1Char('x'));
        sqlite3* file = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(db.path()).constData(), &file), SQLITE_OK);
        // SQLite's printf repeats 'x' 2,097,152 times, so the oversized NOTES is built inside the
        // engine without passing through the program's layer.
        QCOMPARE(sqlite3_exec(file,
                              "INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                              "HASH_KEY, USERNAME, PASSWORD) VALUES ('t', 'a', '', '', printf('%.*c', 2097152, 'x'), "
                              "'', 'k', 'u', 'p')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(file);

        store::Connection connection;
        store::Command command(connection);
        store::Query query(connection);
        // Reading the list meets the oversized NOTES and throws.
        QVERIFY_THROWS_EXCEPTION(DbError, {
            store::Operation operation(connection);
            operation.open(query, QString::fromUtf8(sql::SelectSurveyList));
        });
        // The rest of the file still serves, and nothing that large goes in.
        store::Operation operation(connection);
        // The same file still answers a count over the same table.
        QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountSurveys)), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, operation.execute(command, QString::fromUtf8(sql::UpdateAdminPassword),
                                                            {huge}));
        QVERIFY_THROWS_EXCEPTION(DbError, operation.execute(command, QString::fromUtf8(sql::InsertAdminPassword),
                                                            {huge}));
        // Neither oversized write left a row.
        QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountAdminPasswords)), 0);
    }

    void readOnlyFileRefusesWritesCleanly()
    {
        KIT_FILE_ONLY();
        kit::TempDatabase db;
        QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QFile probe(db.path());
        // Opening for write succeeding means permissions do not apply to this user, and the case
        // cannot test anything.
        if (probe.open(QIODevice::ReadWrite))
            QSKIP("this user can write to read-only files (root)");
        store::Connection connection;
        store::Command command(connection);
        store::Operation operation(connection);
        // Reading still works on the read-only file.
        QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountAdminPasswords)), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, operation.execute(command, QString::fromUtf8(sql::InsertAdminPassword),
                                                            {QStringLiteral("password1")}));
    }

    void failedStatementLeavesTheFileAsItWas()
    {
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Α"));
        store::Connection connection;
        store::Command command(connection);
        try {
            store::Operation operation(connection);
            // The first insert runs inside the transaction begun here, so the failure of the
            // second takes it back too: zero questions afterwards.
            operation.beginImmediate();
            operation.execute(command, QString::fromUtf8(sql::InsertQuestion), {"1", "q", key});
            // The same number again violates the unique pair.
            operation.execute(command, QString::fromUtf8(sql::InsertQuestion), {"1", "q", key});
            operation.commit();
            QFAIL("the duplicate question was accepted");
        } catch (const DbError&) {
        }
        QVERIFY(!connection.isOpen());
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM QUESTIONS")).toInt(), 0);
    }

    void loadSurveyListMapsColumnsByName()
    {
        kit::TempDatabase db;
        // Two surveys with a trailing blank in a title, a CR LF in notes, STATE 2 and LOCKSTATE 1
        // on the second, to see each field arrive unchanged.
        db.exec(QStringLiteral(
            "INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, HASH_KEY, "
            "USERNAME, PASSWORD, STATE, LOCKSTATE) VALUES ('Β title ', 'author', 'start', 'end', 'notes\r\nline', "
            "'identity', 'key2', 'user', 'pass', 2, 1), ('Α', 'a', '', '', '', '', 'key1', 'u', 'p', 1, 0)"));
        store::Connection connection;
        store::Command command(connection);
        store::Query query(connection);
        // -1 so that the 2 read below can only come from the load.
        int count = -1;
        QVector<survey_information_struct> list;
        {
            store::Operation operation(connection);
            store::LoadSurveyList(operation, command, query, count, list);
        }
        QVERIFY(!connection.isOpen());
        QCOMPARE(count, 2);
        // Three entries for a count of 2: entry 0 stays empty and rows fill from index 1 in title
        // order, Α (key1) then Β (key2).
        QCOMPARE(list.size(), 3);
        QVERIFY(list[0].Title.isEmpty() && list[0].Key.isEmpty());
        QCOMPARE(list[1].Key, QStringLiteral("key1"));
        const survey_information_struct& b = list[2];
        QCOMPARE(b.Title, QStringLiteral("Β title ")); // untrimmed
        QCOMPARE(b.Author, QStringLiteral("author"));
        QCOMPARE(b.StartDate, QStringLiteral("start"));
        QCOMPARE(b.EndDate, QStringLiteral("end"));
        QCOMPARE(b.Notes, QStringLiteral("notes\r\nline"));
        QCOMPARE(b.Identity, QStringLiteral("identity"));
        QCOMPARE(b.Key, QStringLiteral("key2"));
        // STATE is read as text.
        QCOMPARE(b.State, QStringLiteral("2"));
        QCOMPARE(b.Username, QStringLiteral("user"));
        QCOMPARE(b.Password, QStringLiteral("pass"));

        // The administrator's variant also reads the lock.
        {
            store::Operation operation(connection);
            store::LoadAdminSurveyList(operation, command, query, count, list);
        }
        QCOMPARE(list[2].Locked, 1);
        // Locked comes from LOCKSTATE: 1 for the Β survey, 0 for Α.
        QCOMPARE(list[1].Locked, 0);
    }

    void loadSurveyListOnAnEmptyFileLeavesTheListAlone()
    {
        kit::TempDatabase db;
        store::Connection connection;
        store::Command command(connection);
        store::Query query(connection);
        int count = -1;
        QVector<survey_information_struct> list(4);
        list[1].Title = QStringLiteral("old");
        store::Operation operation(connection);
        store::LoadSurveyList(operation, command, query, count, list);
        // No surveys: count 0, and the list keeps its four entries and their old contents.
        QCOMPARE(count, 0);
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[1].Title, QStringLiteral("old"));
    }

    void surveyRowsAreBoundedByTheCount()
    {
        kit::TempDatabase db;
        for (const char* title : {"Α", "Β", "Γ"})
            db.addSurvey(QString::fromUtf8(title));
        store::Connection connection;
        store::Query query(connection);
        store::Operation operation(connection);
        operation.open(query, QString::fromUtf8(sql::SelectSurveyList));
        // Counted two; a third survey arrived before the rows were read.
        QVector<survey_information_struct> list(3);
        // Rows are read from index 1 and never past the count: counted 2 with three present, two
        // are read and list[2] holds Β, the second title; the size stays 3.
        QCOMPARE(store::ReadSurveyRows(query, 2, list), 2);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[2].Title, QStringLiteral("Β"));
        // Counted four; one was deleted meanwhile.
        QVector<survey_information_struct> longer(5);
        // Counted 4 with only three rows present, reading stops at 3.
        QCOMPARE(store::ReadSurveyRows(query, 4, longer), 3);
    }

    void nullColumnFailsTheList()
    {
        // A file edited outside the program: a view stands in for a NULL column.
        kit::TempDatabase db;
        db.addSurvey(QStringLiteral("Α"));
        store::Connection connection;
        store::Query query(connection);
        store::Operation operation(connection);
        // The eighth column is NULL, where the list expects a value.
        operation.open(query, QStringLiteral("SELECT TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, "
                                             "HASH_KEY, NULL, USERNAME, PASSWORD FROM SURVEYS"));
        QVector<survey_information_struct> list(2);
        // A NULL value throws instead of being read as empty.
        QVERIFY_THROWS_EXCEPTION(DbError, store::ReadSurveyRows(query, 1, list));
    }

    // ------------------------------------------------- on a database server

    // Databases of the server that are not the program's, as another tool or
    // a hand could leave them: refused when first opened, nothing written.
    void serverDatabasesNotOursAreRefused_data()
    {
        QTest::addColumn<QString>("change"); // made to a fresh database of the program; empty: an empty database
        QTest::addColumn<int>("kind");       // the failure's DbError::Kind; -1: taken as ours
        const int notOurs = DbError::NotOurs;
        QTest::newRow("an empty database") << QString() << notOurs;
        QTest::newRow("an empty schema") << QStringLiteral("DROP TABLE SURVEYS, QUESTIONS, POSSIBLE_ANSWERS, PASSWORD, "
                                                           "INTERVIEWS, RESPONSES, UNRECORDED_COUNTS, "
                                                           "POLVENA_DATABASE CASCADE")
                                         << notOurs;
        QTest::newRow("surveys a view") << QStringLiteral("ALTER TABLE SURVEYS RENAME TO SURVEYS_KEPT; CREATE VIEW "
                                                          "SURVEYS AS SELECT * FROM SURVEYS_KEPT")
                                        << notOurs;
        QTest::newRow("a column of another type")
            << QStringLiteral("ALTER TABLE PASSWORD ALTER COLUMN PASSWORD TYPE varchar(40)") << notOurs;
        // Only the collation differs; a byte-wise title comparison makes the database not ours.
        QTest::newRow("titles compared by their bytes")
            << QStringLiteral("ALTER TABLE SURVEYS ALTER COLUMN TITLE TYPE text COLLATE \"C\"") << notOurs;
        QTest::newRow("a table missing") << QStringLiteral("DROP TABLE PASSWORD") << notOurs;
        QTest::newRow("no version row") << QStringLiteral("DELETE FROM POLVENA_DATABASE") << notOurs;
        QTest::newRow("two version rows") << QStringLiteral("INSERT INTO POLVENA_DATABASE SELECT * FROM "
                                                            "POLVENA_DATABASE")
                                          << notOurs;
        QTest::newRow("another program's mark") << QStringLiteral("UPDATE POLVENA_DATABASE SET APPLICATION_ID=1")
                                                << notOurs;
        // An older version number is refused as not ours; a newer one fails with the Newer kind of
        // its own.
        QTest::newRow("an older version") << QStringLiteral("UPDATE POLVENA_DATABASE SET SCHEMA_VERSION=1")
                                          << notOurs;
        QTest::newRow("a newer version") << QStringLiteral("UPDATE POLVENA_DATABASE SET SCHEMA_VERSION=3")
                                         << int(DbError::Newer);
        // What an administrator's tools add.
        QTest::newRow("an index and a table of another tool")
            << QStringLiteral("CREATE INDEX i ON QUESTIONS (QUESTION_DESCRIPTION); CREATE TABLE NOTES_OF_A_TOOL (X "
                              "text)")
            << -1;
    }
    void serverDatabasesNotOursAreRefused()
    {
        if (!kit::onServer())
            QSKIP("a server's databases; the file's are checked in handMadeFilesAreCheckedAtOpen");
        QFETCH(QString, change);
        QFETCH(int, kind);
        kit::TempDatabase db;
        QVERIFY(db.isValid());
        QString connectionString = db.connectionString();
        if (change.isEmpty()) {
            const QString uri = kit::testServerUri();
            QVERIFY2(!uri.isEmpty(), "no test server");
            // Connects by the test server's own address instead of db's schema, so the program
            // meets a database holding none of its tables.
            connectionString = store::serverConnectionString(uri);
        } else {
            db.exec(change);
        }
        store::Connection connection;
        store::Command command(connection);
        for (int attempt = 0; attempt < 2; ++attempt) { // a refused database is not kept in the pool
            // -1 stays when nothing is thrown, matching the -1 of rows taken as ours.
            int failed = -1;
            try {
                store::Operation operation(connection, connectionString);
                operation.execute(command, QString::fromUtf8(sql::InsertAdminPassword), {QStringLiteral("pw")});
            } catch (const DbError& e) {
                failed = e.kind();
            }
            QCOMPARE(failed, kind);
            QVERIFY(!connection.isOpen());
            if (kind != -1)
                continue;
            // For a database taken as ours, each attempt inserts one password, so the count is
            // attempt + 1.
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM PASSWORD")).toInt(), attempt + 1);
        }
        // Where the PASSWORD table still exists with one column, the refusal must have written
        // nothing into it; rows that dropped or replaced it skip this check.
        if (kind != -1 && !change.isEmpty() &&
            db.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = 'password'"))
                    .toInt() == 1)
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM PASSWORD")).toInt(), 0);
    }

    // Only an empty database is made the program's: one that holds tables,
    // ours or another program's, is left as it was.
    void createDatabaseOnServerRefusesATableOfAnotherProgram()
    {
        if (!kit::onServer())
            QSKIP("a server's database; an existing file is refused in createDatabaseRefusesExistingDatabase");
        kit::TempDatabase db;
        // Every table of the program is dropped and another tool's table added with one row;
        // creation must refuse and leave only that table and its row.
        db.exec(QStringLiteral("DROP TABLE SURVEYS, QUESTIONS, POSSIBLE_ANSWERS, PASSWORD, INTERVIEWS, RESPONSES, "
                               "UNRECORDED_COUNTS, POLVENA_DATABASE CASCADE; CREATE TABLE OTHER_TOOL (X text); "
                               "INSERT INTO OTHER_TOOL VALUES ('kept')"));
        QString error;
        QVERIFY(!store::createDatabase(targetOf(db), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(db.rows(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                        "current_schema() ORDER BY 1")),
                 (QList<QVariantList>{{QStringLiteral("other_tool")}}));
        QCOMPARE(db.rows(QStringLiteral("SELECT X FROM OTHER_TOOL")), (QList<QVariantList>{{QStringLiteral("kept")}}));
    }

    void serverThatCannotBeReached_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing listens") << QString() << int(DbError::Unreachable);
        QTest::newRow("no such database") << QStringLiteral("polvena_no_such_database") << int(DbError::Missing);
    }
    void serverThatCannotBeReached()
    {
        if (!kit::onServer())
            QSKIP("a database server");
        QFETCH(QString, database);
        QFETCH(int, kind);
        QTemporaryDir nobodyListens;
        // The host is an empty temporary folder taken as the server's socket folder, with port 1;
        // no server listens there, so connecting fails as Unreachable.
        QString uri = QStringLiteral("postgresql:///x?host=%1&port=1").arg(nobodyListens.path());
        if (!database.isEmpty()) {
            // The test server's address with another database's name.
            uri = kit::testServerUri();
            QVERIFY2(!uri.isEmpty(), "no test server");
            // Keeps the test server's address and options and replaces only the database name
            // before the '?'.
            uri.replace(QRegularExpression(QStringLiteral("^postgresql:///[^?]*")),
                        QStringLiteral("postgresql:///") + database);
        }
        store::Connection connection;
        store::Command command(connection);
        int failed = -1;
        try {
            store::Operation operation(connection, store::serverConnectionString(uri));
            operation.wholeNumber(command, QString::fromUtf8(sql::CountSurveys));
        } catch (const DbError& e) {
            failed = e.kind();
        }
        // An absent server and an absent database fail with different kinds.
        QCOMPARE(failed, kind);
        QVERIFY(!connection.isOpen());
        QCOMPARE(command.parameterCount(), 0);
    }

    // The server ends the program's connections (a restart, an
    // administrator): the next piece of work connects anew; the piece whose
    // connection died in the middle fails as unreachable and leaves nothing
    // of itself behind.
    void serverEndingTheConnection_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while it waits in the pool") << "idle";
        QTest::newRow("between two writes") << "between";
        QTest::newRow("before the commit") << "commit";
    }
    void serverEndingTheConnection()
    {
        if (!kit::onServer())
            QSKIP("a database server");
        QFETCH(QString, when);
        kit::TempDatabase db;
        const QString key = db.addSurvey(QStringLiteral("Έρευνα"));
        // Client connections to this database other than the test's own, which leaves the
        // program's pooled ones.
        const QString others = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                                              "pg_backend_pid() AND backend_type = 'client backend'");
        // Ended means the server's processes are gone, their sockets closed
        // (the test server runs on this machine, its socket in a folder).
        const auto endOthers = [&] {
            QStringList processes;
            // The /proc entries are recorded before the processes are ended, to wait for them to
            // disappear.
            for (const QVariantList& row : db.rows(QStringLiteral("SELECT pid ") + others))
                processes.append(QStringLiteral("/proc/") + row.at(0).toString());
            db.exec(QStringLiteral("SELECT pg_terminate_backend(pid) ") + others);
            // QTRY_COMPARE and QTRY_VERIFY return from this lambda on failure, which is why
            // callers check currentTestFailed afterwards.
            QTRY_COMPARE(db.value(QStringLiteral("SELECT COUNT(*) ") + others).toInt(), 0);
            QTRY_VERIFY(std::none_of(processes.begin(), processes.end(),
                                     [](const QString& process) { return QFile::exists(process); }));
        };
        store::Connection connection;
        store::Command command(connection);
        {
            store::Operation operation(connection);
            QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountSurveys)), 1);
        }
        // Kept for the next piece of work.
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) ") + others).toInt() >= 1);

        if (when == QLatin1String("idle")) {
            // The pooled connection is ended while idle; the next Operation must connect anew
            // without failing.
            endOthers();
            QVERIFY(!QTest::currentTestFailed());
            try {
                store::Operation operation(connection);
                QCOMPARE(operation.wholeNumber(command, QString::fromUtf8(sql::CountSurveys)), 1);
            } catch (const DbError& error) {
                QFAIL(qPrintable(QStringLiteral("the pool lent the ended connection: ") + error.text()));
            }
            return;
        }

        // Digest before the transaction, to prove that its first insert did not stay.
        const QByteArray before = db.contentDigest();
        int failed = -1;
        try {
            store::Operation operation(connection);
            operation.beginImmediate(key);
            operation.execute(command, QString::fromUtf8(sql::InsertQuestion), {"1", "q", key});
            if (when == QLatin1String("between"))
                endOthers();
            operation.execute(command, QString::fromUtf8(sql::InsertQuestion), {"2", "q", key});
            if (when == QLatin1String("commit"))
                endOthers();
            // If ending the connections failed, stop here rather than commit on a connection that
            // may still be alive.
            QVERIFY(!QTest::currentTestFailed());
            operation.commit();
        } catch (const DbError& e) {
            failed = e.kind();
        }
        // Whether the connection died between the writes or before the commit, the failure is
        // Unreachable, the connection is closed, and the content is as before.
        QCOMPARE(failed, int(DbError::Unreachable));
        QVERIFY(!connection.isOpen());
        QCOMPARE(db.contentDigest(), before);
        // The next piece of work connects anew.
        try {
            store::Operation operation(connection);
            operation.beginImmediate(key);
            operation.execute(command, QString::fromUtf8(sql::InsertQuestion), {"1", "q", key});
            operation.commit();
        } catch (const DbError& error) {
            QFAIL(qPrintable(error.text()));
        }
        // Only the retry's question is there; the failed transaction left nothing.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM QUESTIONS")).toInt(), 1);
    }
};

// A GUI-less main: these cases need no widgets.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"

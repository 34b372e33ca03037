// The cost of showing one question's results (the answers statement, the
// chart drawn on the screen and written to CHART.WMF) for 10 and 100
// answers in each of the six charts, of rendering the report to PDF, and
// of the whole-survey report of 30 questions of 10 answers to PDF (target:
// at most 3 s). Prints medians in milliseconds.

#include "results/report.h"
#include "results/results_form.h"
#include "results/survey_report.h"
#include "store/connection.h"
#include "store/context.h"
#include "store/globals.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include "bench_common.h"

#include <cstdio>

namespace
{

// Each statement gets its own connection, command and operation, so every insert is written on its
// own.
void exec(const QString& statement, const QStringList& parameters)
{
    store::Connection connection;
    store::Command command(connection);
    store::Operation op(connection);
    op.execute(command, statement, parameters);
}

} // namespace

int main(int argc, char* argv[])
{
    // Sets the variable again with any value it already has, or with offscreen when it is empty.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString path;
    if (!bench::makeDatabase(dir, &path))
        return 1;
    // The report template is copied into the same temporary directory that is assigned to
    // StartDirectory.
    StartDirectory = dir.path();
    QFile::copy(QStringLiteral(POLVENA_SOURCE_DIR "/resources/install/REPORT.rav"),
                dir.filePath(QStringLiteral("REPORT.rav")));

    CurrentKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    CurrentState = QStringLiteral("2");
    exec(QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, HASH_KEY, "
                        "USERNAME, PASSWORD, STATE) VALUES ('Έρευνα', 'Υπεύθυνος', '', '', '', '', ?, 'username1', "
                        "'password1', 2)"),
         {CurrentKey});
    // Question order 1 gets 10 answers and order 2 gets 100; q + 1 is the order stored.
    const QList<int> sizes{10, 100};
    for (int q = 0; q < sizes.size(); ++q) {
        exec(QStringLiteral("INSERT INTO QUESTIONS (HASH_KEY, QUESTION_ORDER, QUESTION_DESCRIPTION) VALUES (?, ?, ?)"),
             {CurrentKey, QString::number(q + 1), QStringLiteral("Ερώτηση με %1 απαντήσεις;").arg(sizes.at(q))});
        for (int a = 0; a < sizes.at(q); ++a)
            exec(QStringLiteral("INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, "
                                "COUNT_SELECTIONS) VALUES (?, ?, ?, ?)"),
                 {CurrentKey, QString::number(q + 1),
                  QStringLiteral("Απάντηση %1 με κείμενο μέτριου μήκους για το υπόμνημα").arg(a + 1, 3, 10, QChar('0')),
                  QString::number((a * 37) % 23 + 1)});
    }

    TForm55 form;
    const char* kinds[] = {"vertical bars", "horizontal bars", "pie"};
    std::printf("ShowAnswers: statement, chart drawn on the screen, CHART.WMF written (median ms of 30)\n");
    std::printf("%-22s %10s %10s\n", "chart", "10", "100");
    // Three chart kinds, each flat and 3D, make the six rows; kind is both the combo index and the
    // row label.
    for (int kind = 0; kind < 3; ++kind) {
        for (const bool threeD : {false, true}) {
            form.ComboBox1->setCurrentIndex(kind);
            form.CheckBox1->setChecked(threeD);
            double figures[2];
            for (int q = 0; q < 2; ++q) {
                // Selects which question ShowAnswers shows, 1 for 10 answers and 2 for 100.
                ResultsQuestionOrder = QString::number(q + 1);
                figures[q] = bench::medianMillis(30, [&] {
                    form.ShowAnswers();
                    // What the screen's paint costs.
                    form.visibleChart()->grab();
                });
            }
            std::printf("%-22s %10.2f %10.2f\n",
                        qPrintable(QString::fromLatin1(kinds[kind]) + (threeD ? QStringLiteral(" 3D") : QString())),
                        figures[0], figures[1]);
        }
    }

    std::printf("\nOf which the answers statement alone (median ms of 30)\n");
    for (int q = 0; q < 2; ++q) {
        // A fresh connection for each question, with a new Operation for every sample, times the
        // statement without drawing.
        store::Connection connection;
        store::Query query(connection);
        const QString statement = sql::answersOfQuestionStatement(QString::number(q + 1), CurrentKey);
        const double ms = bench::medianMillis(30, [&] {
            store::Operation op(connection);
            op.open(query, statement);
        });
        std::printf("%-22s %10.2f\n", qPrintable(QStringLiteral("%1 answers").arg(sizes.at(q))), ms);
    }

    std::printf("\nReport rendered to PDF (median ms of 10)\n");
    // Sends the report to this file; the same file is written again on each sample.
    TForm66::setPdfOutput(dir.filePath(QStringLiteral("report.pdf")));
    for (int q = 0; q < 2; ++q) {
        ResultsQuestionOrder = QString::number(q + 1);
        // Run once before timing so the form holds this question's answers when each report is
        // built.
        form.ShowAnswers();
        ReportQuestionText = QStringLiteral("Ερώτηση");
        const double ms = bench::medianMillis(10, [&] {
            // A new report holder for every sample, so its set-up is part of the time.
            TForm66 holder(&form);
            holder.PrintReport();
        });
        std::printf("%-22s %10.2f\n", qPrintable(QStringLiteral("%1 answers").arg(sizes.at(q))), ms);
    }

    // A survey of 30 questions of 10 answers each, for the whole-survey
    // report.
    const QString surveyKey = QStringLiteral("fedcba9876543210fedcba9876543210");
    exec(QStringLiteral("INSERT INTO SURVEYS (TITLE, AUTHOR, START_DATE, END_DATE, NOTES, SURVEY_IDENTITY, HASH_KEY, "
                        "USERNAME, PASSWORD, STATE) VALUES ('Έρευνα τριάντα ερωτήσεων', 'Υπεύθυνος', '1/3/2026', "
                        "'31/3/2026', 'Σημειώσεις', 'Ταυτότητα', ?, 'username1', 'password1', 2)"),
         {surveyKey});
    for (int q = 1; q <= 30; ++q) {
        exec(QStringLiteral("INSERT INTO QUESTIONS (HASH_KEY, QUESTION_ORDER, QUESTION_DESCRIPTION) VALUES (?, ?, ?)"),
             {surveyKey, QString::number(q),
              QStringLiteral("Ερώτηση %1: πόσο ικανοποιημένοι είστε από τις υπηρεσίες του δήμου σας;").arg(q)});
        for (int a = 0; a < 10; ++a)
            exec(QStringLiteral("INSERT INTO POSSIBLE_ANSWERS (HASH_KEY, QUESTION_ORDER, POSSIBLE_ANSWER_DESCRIPTION, "
                                "COUNT_SELECTIONS) VALUES (?, ?, ?, ?)"),
                 {surveyKey, QString::number(q),
                  QStringLiteral("Απάντηση %1 μέτριου μήκους").arg(a + 1, 2, 10, QChar('0')),
                  QString::number((a * 37 + q) % 23 + 1)});
    }
    // The whole-survey report works on this second survey from here on.
    CurrentKey = surveyKey;
    const QString surveyPdf = dir.filePath(QStringLiteral("survey.pdf"));
    TForm66::setPdfOutput(surveyPdf);
    std::printf("\nWhole-survey report, 30 questions x 10 answers, to PDF (median ms of 5; target <= 3000)\n");
    const std::pair<chart::Kind, bool> views[] = {{chart::VerticalBar, false}, {chart::Pie, true}};
    for (const auto& [kind, threeD] : views) {
        const double ms = bench::medianMillis(5, [&] { report::printSurveyReport(&form, kind, threeD); });
        // The size is that of the last PDF written, in whole kilobytes by integer division.
        std::printf("%-22s %10.2f %s, %lld KB\n",
                    qPrintable(QString::fromLatin1(kinds[kind]) + (threeD ? QStringLiteral(" 3D") : QString())), ms,
                    ms <= 3000 ? "within target" : "OVER TARGET", QFile(surveyPdf).size() / 1024);
    }
    return 0;
}

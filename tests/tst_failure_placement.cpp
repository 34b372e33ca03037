// Where a message box appears when a screen fails while it is being built
// or first shown: centred over the main window, where the screen itself
// would stand, never over a corner of the work area.

#include "test_kit.h"

#include "interviews/interview_form.h"
#include "questionnaire/change_question_form.h"
#include "questionnaire/questionnaire_editor.h"
#include "results/results_form.h"
#include "store/context.h"
#include "store/globals.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

class TestFailurePlacement : public QObject
{
    Q_OBJECT

private slots:
    void boxCentredOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("questionnaire editor") << "TForm8";
        QTest::newRow("change question") << "TForm15";
        QTest::newRow("interviews") << "TForm20";
        QTest::newRow("results") << "TForm55";
    }

    void boxCentredOverTheMainWindow()
    {
        QFETCH(QString, screen);

        kit::TempDatabase db;
        kit::ScreenHost host;
        QVERIFY(QTest::qWaitForWindowActive(host.window()));
        CurrentKey = db.addSurvey(QStringLiteral("Έρευνα"), 2, 0);
        CurrentState = QStringLiteral("2");
        db.addQuestion(CurrentKey, 1, QStringLiteral("Ερώτηση;"));
        SelectedQuestionOrder = QStringLiteral("1");
        // The database has gone from under the program: every load fails.
        QVERIFY(kit::loseDatabase(db));

        // Real boxes, each answered as it comes up.
        QList<QRect> boxes;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || boxes.size() > 5)
                return;
            boxes.append(box->frameGeometry());
            box->defaultButton()->click();
        });
        answerer.start(10);
        const std::function<QWidget*()> make = [&]() -> QWidget* {
            if (screen == QLatin1String("TForm8"))
                return new TForm8;
            if (screen == QLatin1String("TForm15"))
                return new TForm15;
            if (screen == QLatin1String("TForm20"))
                return new TForm20;
            return new TForm55;
        };
        ui::showScreen(make());
        answerer.stop();

        QVERIFY(!boxes.isEmpty());
        const QPoint centre = host.window()->frameGeometry().center();
        const QRect screenArea = host.window()->screen()->availableGeometry();
        for (const QRect& box : std::as_const(boxes)) {
            // Centred over the main window, and moved only as far as it
            // takes to keep a wide box (a server's error text) on the
            // screen.
            QRect expected(QPoint(), box.size());
            expected.moveCenter(centre);
            expected.moveRight(qMin(expected.right(), screenArea.right()));
            expected.moveLeft(qMax(expected.left(), screenArea.left()));
            expected.moveBottom(qMin(expected.bottom(), screenArea.bottom()));
            expected.moveTop(qMax(expected.top(), screenArea.top()));
            const QPoint off = box.center() - expected.center();
            QVERIFY2(off.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("box centred at %1,%2, expected at %3,%4")
                                    .arg(box.center().x())
                                    .arg(box.center().y())
                                    .arg(expected.center().x())
                                    .arg(expected.center().y())));
        }
    }
};

QTEST_MAIN(TestFailurePlacement)
#include "tst_failure_placement.moc"

// The window pieces every screen uses, through real widgets.

#include "test_kit.h"

#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/picture_button.h"
#include "ui/screen.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

namespace {
// A screen whose close handler the tests can watch.
class Probe : public ui::Screen
{
public:
    // The hidden cancel button closes through ui::closeScreen, so pressing Escape reaches this
    // screen's closeEvent. Edit1 gives the keyboard tests a widget to hold focus.
    explicit Probe(const QString& name)
    {
        setupScreen(name, name, QSize(300, 200), Qt::white, false);
        cancel = ui::addHiddenCancelButton(this);
        connect(cancel, &QPushButton::clicked, this, [this] { ui::closeScreen(this); });
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit1"));
    }
    // Counts how many times closeEvent has run. refuseClose makes closeEvent ignore the event, so
    // the screen stays open.
    int closeHandlerRuns = 0;
    bool refuseClose = false;
    QPushButton* cancel;
    QLineEdit* edit;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeHandlerRuns;
        if (refuseClose)
            event->ignore();
    }
};
} // namespace

class TestUiPieces : public QObject
{
    Q_OBJECT

private slots:
    void scriptedMessagesRecordTextsAndGiveAnswers()
    {
        // Scripted answers are used only by confirm calls, in order. The error and information
        // calls in between take none, which is why the first confirm gets Yes and the second gets
        // No.
        kit::ScriptedMessages messages({ui::MessageBox::Yes, ui::MessageBox::No});
        ui::MessageBox::error(nullptr, QStringLiteral("Παρουσιάστηκε σφάλμα."));
        QVERIFY(ui::MessageBox::confirm(nullptr, QStringLiteral("Έξοδος;")));
        ui::MessageBox::information(nullptr, QStringLiteral("a\rb"));
        QVERIFY(!ui::MessageBox::confirm(nullptr, QStringLiteral("Νέα δοκιμή;")));
        QCOMPARE(messages.texts(),
                 (QStringList{"Παρουσιάστηκε σφάλμα.", "Έξοδος;", "a\rb", "Νέα δοκιμή;"}));
        QCOMPARE(messages.shown().at(0).kind, ui::MessageBox::Error);
        QCOMPARE(messages.shown().at(2).kind, ui::MessageBox::Information);
        QCOMPARE(messages.shown().at(3).answer, ui::MessageBox::No);
    }

    // whenModal runs the callback on the real dialog. The callback records the text, title and
    // button captions, then clicks the button captioned Ναι so that confirm returns true.
    void realMessageBoxShowsGreekButtonsAndLineBreaks()
    {
        QString seenText, seenTitle;
        QStringList buttons;
        kit::whenModal([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box);
            // The box text is read as HTML and turned back into plain text. This checks that each
            // \r in "πρώτη\r\rτρίτη" became one line break, giving two line breaks in a row.
            seenText = QTextDocumentFragment::fromHtml(box->text()).toPlainText();
            seenTitle = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                buttons.append(b->text());
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Ναι"))
                    b->click();
        });
        QVERIFY(ui::MessageBox::confirm(nullptr, QStringLiteral("πρώτη\r\rτρίτη")));
        QCOMPARE(seenText, QStringLiteral("πρώτη\n\nτρίτη"));
        QCOMPARE(seenTitle, QStringLiteral("Επιβεβαίωση"));
        // Compared as a set, because the order of the box's buttons is not what is being tested.
        QCOMPARE(QSet<QString>(buttons.begin(), buttons.end()), (QSet<QString>{"Ναι", "Όχι"}));
    }

    void fileDialogSeam()
    {
        kit::ScriptedMessages scripted;
        // Queued outcomes are served one per call, in order: first this file name, then a cancel,
        // which returns an empty string.
        ui::FileDialog::setNextFileName(QStringLiteral("/mnt/share/data.mdb"));
        ui::FileDialog::setNextCancel();
        const ui::FileDialog::Request request{QStringLiteral("/start"), QStringLiteral("data.mdb"),
                                              QStringLiteral("*.mdb"), QStringLiteral("mdb")};
        QCOMPARE(ui::FileDialog::getOpenFileName(nullptr, request), QStringLiteral("/mnt/share/data.mdb"));
        QCOMPARE(ui::FileDialog::getOpenFileName(nullptr, request), QString());
        // Each call is recorded with its request, including the cancelled one.
        QCOMPARE(ui::FileDialog::requests().size(), 2);
        QCOMPARE(ui::FileDialog::requests().at(0).directory, QStringLiteral("/start"));
        QCOMPARE(ui::FileDialog::requests().at(0).filter, QStringLiteral("*.mdb"));
    }

    void openingAScreenDestroysTheOpenerWithoutItsCloseHandler()
    {
        kit::ScreenHost host;
        auto* first = new Probe(QStringLiteral("TFormA"));
        ui::showScreen(first);
        QCOMPARE(host.currentScreen(), first);
        // The sub-window is sized to its own size hint.
        QCOMPARE(ui::subWindowOf(first)->size(), ui::subWindowOf(first)->sizeHint().expandedTo(QSize(0, 0)));

        QPointer<Probe> opener(first);
        auto* second = new Probe(QStringLiteral("TFormB"));
        ui::openScreen(first, second);
        // Still alive while the handler that opened the screen runs.
        QVERIFY(opener);
        kit::ScreenHost::settle();
        QVERIFY(!opener);
        QCOMPARE(host.openScreenNames(), QStringList{"TFormB"});
        // The new screen's close handler has not run at all.
        QCOMPARE(second->closeHandlerRuns, 0);
        QCOMPARE(ui::subWindowOf(second)->windowTitle(), QStringLiteral("TFormB"));
        // Centred in the work area.
        const QRect frame = ui::subWindowOf(second)->geometry();
        // Worked example: a 800x600 viewport and a 310x230 frame leave 490x370 free, so the
        // top-left is at (245, 185); integer division rounds down.
        const QSize free = host.area()->viewport()->size() - frame.size();
        QCOMPARE(frame.topLeft(), QPoint(free.width() / 2, free.height() / 2));
    }

    void escPressesTheCancelButtonAndRunsTheCloseHandler()
    {
        kit::ScreenHost host;
        auto* screen = new Probe(QStringLiteral("TFormA"));
        ui::showScreen(screen);
        QPointer<Probe> alive(screen);
        QSignalSpy clicked(screen->cancel, &QPushButton::clicked);
        screen->refuseClose = true;
        screen->edit->setFocus();
        // Escape in the edit presses the hidden cancel button, and that runs closeEvent.
        // refuseClose is set, so the screen must survive the settle.
        QTest::keyClick(screen->edit, Qt::Key_Escape);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(screen->closeHandlerRuns, 1);
        kit::ScreenHost::settle();
        QVERIFY(alive); // the handler refused

        screen->refuseClose = false;
        // With refuseClose cleared, the same key closes and destroys the screen, leaving no screen
        // open.
        QTest::keyClick(screen->edit, Qt::Key_Escape);
        kit::ScreenHost::settle();
        QVERIFY(!alive);
        QVERIFY(host.openScreenNames().isEmpty());
    }

    void hiddenCancelButtonIsOutOfSight()
    {
        Probe screen(QStringLiteral("TFormA"));
        QCOMPARE(screen.cancel->objectName(), QStringLiteral("Button1"));
        QCOMPARE(screen.cancel->text(), QStringLiteral("Έξοδος (ESC)"));
        QCOMPARE(screen.cancel->size(), QSize(0, 0));
        // Besides having zero size, the button sits outside the screen's rectangle.
        QVERIFY(!screen.rect().contains(screen.cancel->geometry().topLeft()));
    }

    void pictureButtonByMouseAndKeyboard()
    {
        QWidget form;
        auto* first = new QLineEdit(&form);
        auto* button = new ui::PictureButton(QStringLiteral("Έρευνα"), QColor(70, 130, 180), &form);
        button->setObjectName(QStringLiteral("Image2"));
        button->setGeometry(10, 40, 200, 60);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(button, Qt::LeftButton);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Space);
        // One mouse click, then Return and Space on the button after Tab moved focus to it from
        // the edit, make three clicks.
        QCOMPARE(clicked.count(), 3);

        // It draws its label in its colour.
        const QImage picture = button->grab().toImage();
        // The sampled pixel lies on the drawn label. Only the hue is compared, so the sample's
        // lightness and saturation may differ from the given colour.
        QCOMPARE(QColor(picture.pixel(20, 30)).hue(), QColor(70, 130, 180).hue());
    }

    void accessKeyInCaption()
    {
        QWidget form;
        auto* edit = new QLineEdit(&form);
        auto* exit = new QPushButton(QStringLiteral("Έ&ξοδος"), &form);
        exit->move(0, 40);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QSignalSpy clicked(exit, &QPushButton::clicked);
        edit->setFocus();
        // Alt with the underlined Greek letter presses the button.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(0x39E), QStringLiteral("ξ"), Qt::AltModifier);
        // A button pressed by its access key shows the press briefly first.
        QTRY_COMPARE(clicked.count(), 1);
        // The Alt combination must press the button and not type the letter into the edit.
        QVERIFY(edit->text().isEmpty());
    }

    void typingGreekText()
    {
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Types the Greek text into the edit through the kit, and it must arrive unchanged.
        kit::typeText(&edit, QStringLiteral("Καλημέρα κόσμε"));
        QCOMPARE(edit.text(), QStringLiteral("Καλημέρα κόσμε"));
    }
};

QTEST_MAIN(TestUiPieces)
#include "tst_ui_pieces.moc"

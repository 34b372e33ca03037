// Qt's own texts in Greek: the child windows' system menu, the entries'
// right-click menus, standard buttons, the file dialog and the print dialogs,
// through the real widgets with the catalogue the program loads.

#include "test_kit.h"

#include "ui/navigation.h"
#include "ui/translation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyleHints>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <memory>

namespace
{

// Installed below the Greek catalogue, so it is asked only for the texts the
// catalogue lacks: a context or source text that does not match Qt's exactly
// shows up here.
class MissRecorder : public QTranslator
{
public:
    // Checks that Qt's own widgets (an MDI child's system menu, entry context menus, standard
    // buttons, the file dialog and the print dialogs) show Greek texts with the catalogue named
    // "qt_el" installed. MissRecorder is installed below that catalogue, and Qt asks the most
    // recently installed translator first, so it sees only the lookups the catalogue cannot
    // answer. It records each one as context and source text, unless the text reads the same in
    // Greek, and returns an empty string so Qt falls back to the source. Each test builds a real
    // widget and collects the texts a user can read with textsOf. It then requires that no listed
    // English word is left (englishLeft), that the expected Greek texts appear, and that
    // takeMisses returns nothing. initTestCase must put the recorder in place before any test
    // runs.
    bool isEmpty() const override { return false; }
    // Returns an empty string for every lookup, which Qt treats as no translation, so the recorder
    // never changes what is shown. Its only effect is the misses set.
    QString translate(const char* context, const char* source, const char* disambiguation, int) const override
    {
        // Qt passes context and source as UTF-8; both are converted so they can be compared and
        // stored as text.
        const QString ctx = QString::fromUtf8(context);
        const QString text = QString::fromUtf8(source);
        if (!readsTheSameInGreek(ctx, text)) {
            QString miss = ctx + QLatin1String(" | ") + text;
            // The disambiguation is added only when it is non-null and non-empty, so one source
            // text used in two senses is listed once for each sense.
            if (disambiguation && *disambiguation)
                miss += QLatin1String(" | ") + QString::fromUtf8(disambiguation);
            // A set, so a text looked up many times appears once. The field is mutable because
            // translate() is const.
            misses.insert(miss);
        }
        return QString();
    }
    mutable QSet<QString> misses;

private:
    // Key names, paper names, numbers, units and the titles of embedded forms
    // nobody sees.
    static bool readsTheSameInGreek(const QString& context, const QString& text)
    {
        // Matches page-layout labels of the form count, space, then columns x rows in brackets,
        // for example "4 (2x2)".
        static const QRegularExpression sheetLayout(QStringLiteral("^\\d+ \\(\\d+x\\d+\\)$"));
        static const QSet<QString> units = {QStringLiteral("mm"),      QStringLiteral("pt"), QStringLiteral("in"),
                                            QStringLiteral("P\u0338"), QStringLiteral("DD"), QStringLiteral("CC")};
        // The QShortcut and QPageSize contexts are excused whole, the units only within
        // QPageSetupWidget, and everything else by exact text or by the "Alt+" prefix.
        return context == QLatin1String("QShortcut") || context == QLatin1String("QPageSize") ||
               text == QLatin1String("Form") || text == QLatin1String("...") || text == QLatin1String("%1%") ||
               text.startsWith(QLatin1String("Alt+")) || sheetLayout.match(text).hasMatch() ||
               (context == QLatin1String("QPageSetupWidget") && units.contains(text));
    }
};

// Finds the catalogue by its object name among the application's children; returns null when none
// is installed.
QTranslator* greekCatalogue() { return qApp->findChild<QTranslator*>(QStringLiteral("qt_el")); }

// Worked example: "&Open\tCtrl+O" becomes "Open". A doubled "&&" keeps one ampersand, because the
// pattern removes only an ampersand not followed by another: "A&&B" becomes "A&B".
QString plain(QString text)
{
    // Mnemonics and the shortcut after the tab are not words.
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// Every text a user can read in a dialog, its hidden parts included.
QStringList textsOf(QWidget* root)
{
    // The window title counts as a text the user reads.
    QStringList texts{root->windowTitle()};
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        texts << b->text() << b->toolTip();
    for (QLabel* l : root->findChildren<QLabel*>())
        texts << l->text() << l->toolTip();
    for (QGroupBox* g : root->findChildren<QGroupBox*>())
        texts << g->title();
    for (QTabWidget* t : root->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    for (QComboBox* c : root->findChildren<QComboBox*>())
        texts << kit::itemTexts(c);
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        texts << e->toolTip() << e->placeholderText();
    for (QAction* a : root->findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    // A header with no model has nothing to read and is skipped.
    for (QHeaderView* h : root->findChildren<QHeaderView*>()) {
        if (!h->model())
            continue;
        // Every column's header is read, whether or not it is visible.
        for (int i = 0; i < h->model()->columnCount(); ++i)
            texts << h->model()->headerData(i, h->orientation()).toString();
    }
    QStringList result;
    // Each text is stripped of mnemonics and shortcut, then trimmed. Empty results, such as unset
    // tooltips, are dropped so they neither pass nor fail a check.
    for (const QString& t : std::as_const(texts)) {
        const QString p = plain(t).trimmed();
        if (!p.isEmpty())
            result << p;
    }
    return result;
}

// English words of Qt's dialogs, matched as whole words.
QStringList englishLeft(const QStringList& texts)
{
    // Words that would show Qt's English texts leaking through in the dialogs under test.
    static const QStringList english = {
        QStringLiteral("Print"),         QStringLiteral("Cancel"),        QStringLiteral("Close"),
        QStringLiteral("Zoom in"),       QStringLiteral("Zoom out"),      QStringLiteral("Open"),
        QStringLiteral("File name"),     QStringLiteral("Look in"),       QStringLiteral("Files of type"),
        QStringLiteral("Back"),          QStringLiteral("Forward"),       QStringLiteral("Parent Directory"),
        QStringLiteral("New Folder"),    QStringLiteral("Detail View"),   QStringLiteral("List View"),
        QStringLiteral("Name"),          QStringLiteral("Size"),          QStringLiteral("Type"),
        QStringLiteral("Date Modified"), QStringLiteral("Computer"),      QStringLiteral("Printer"),
        QStringLiteral("Properties"),    QStringLiteral("Location"),      QStringLiteral("Options"),
        QStringLiteral("Copies"),        QStringLiteral("Pages"),         QStringLiteral("Page"),
        QStringLiteral("Collate"),       QStringLiteral("Reverse"),       QStringLiteral("Color"),
        QStringLiteral("Grayscale"),     QStringLiteral("Portrait"),      QStringLiteral("Landscape"),
        QStringLiteral("Paper"),         QStringLiteral("Margins"),       QStringLiteral("Orientation"),
        QStringLiteral("Width"),         QStringLiteral("Height"),        QStringLiteral("Custom"),
        QStringLiteral("Next page"),     QStringLiteral("Previous page"), QStringLiteral("First page"),
        QStringLiteral("Last page"),     QStringLiteral("Fit width"),     QStringLiteral("Fit page"),
        QStringLiteral("Page setup"),    QStringLiteral("Preview"),       QStringLiteral("Job"),
        QStringLiteral("Advanced"),      QStringLiteral("Apply"),         QStringLiteral("Help"),
    };
    QStringList left;
    for (const QString& text : texts) {
        for (const QString& word : english) {
            // The word boundaries keep "Page" from matching inside "Pages", while "Page" inside
            // "Page setup" still matches. Words are escaped, so any punctuation in them is taken
            // literally.
            const QRegularExpression whole(QStringLiteral("\\b") + QRegularExpression::escape(word) +
                                           QStringLiteral("\\b"));
            if (whole.match(text).hasMatch())
                left << text;
        }
    }
    // One text that contains several English words is listed once.
    left.removeDuplicates();
    return left;
}

// Unlike plain(), this keeps mnemonics, so the expected lists compare the '&' too. Separators are
// skipped.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

} // namespace

// Fixture whose recorder stays installed for the whole case; cleanupTestCase removes it.
class TestQtGreek : public QObject
{
    Q_OBJECT

    MissRecorder m_misses;

    // The texts the Greek catalogue lacks, asked for since the last call.
    QStringList takeMisses()
    {
        // The set has no order; sorting makes the failure message the same on every run.
        QStringList misses(m_misses.misses.cbegin(), m_misses.misses.cend());
        m_misses.misses.clear();
        misses.sort();
        return misses;
    }

private slots:
    void initTestCase()
    {
        // The test kit installs the catalogue as the program does.
        QTranslator* greek = greekCatalogue();
        QVERIFY2(greek, "the Greek catalogue of Qt's texts is not installed");
        // A catalogue that loaded no translations would pass the null check but show English
        // everywhere.
        QVERIFY(!greek->isEmpty());
        // A second install keeps one catalogue.
        QVERIFY(ui::installQtTranslation(qApp));
        QCOMPARE(qApp->findChildren<QTranslator*>(QStringLiteral("qt_el")).size(), 1);
        QVERIFY(!ui::installQtTranslation(nullptr));
        // The recorder goes below the catalogue.
        QCoreApplication::removeTranslator(greek);
        QCoreApplication::installTranslator(&m_misses);
        QCoreApplication::installTranslator(greek);
        // Asked while the catalogue was out for the swap.
        takeMisses();
        // Shows the order took effect: a known text comes back in Greek and nothing reaches the
        // recorder.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("Επι&κόλληση"));
        // Joining with newlines makes a failure print each missing text on its own line.
        QCOMPARE(takeMisses().join(QLatin1Char('\n')), QString());
    }

    // A failed test leaves its misses behind; each test answers for its own.
    void init() { m_misses.misses.clear(); }

    void childWindowSystemMenu()
    {
        kit::ScreenHost host;
        // Ownership passes to the MDI area through ui::showScreen; the ScreenHost provides that
        // area and cleans up with it.
        auto* screen = new QWidget;
        screen->setObjectName(QStringLiteral("Probe"));
        // Adds the close hint, so the system menu is expected to include the close entry.
        screen->setWindowFlags(screen->windowFlags() | Qt::WindowCloseButtonHint);
        screen->resize(200, 100);
        QMdiSubWindow* sub = ui::showScreen(screen);
        QVERIFY(sub && sub->systemMenu());
        // Order as Qt builds the menu: restore, move, size, minimise, maximise, stay on top,
        // close.
        QCOMPARE(actionTexts(sub->systemMenu()),
                 QStringList({QStringLiteral("&Επαναφορά"), QStringLiteral("&Μετακίνηση"),
                              QStringLiteral("Αλλαγή μεγέ&θους"), QStringLiteral("Ελα&χιστοποίηση"),
                              QStringLiteral("Μεγισ&τοποίηση"), QStringLiteral("&Πάντα μπροστά"),
                              QStringLiteral("&Κλείσιμο")}));
        QCOMPARE(takeMisses().join(QLatin1Char('\n')), QString());
    }

    void entryContextMenus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("one-line entry") << QStringLiteral("QLineEdit");
        QTest::newRow("multi-line entry") << QStringLiteral("QPlainTextEdit");
    }

    void entryContextMenus()
    {
        QFETCH(QString, kind);
        // entry is declared before menu, so the menu is destroyed first. createStandardContextMenu
        // leaves the menu to the caller, hence the unique_ptr.
        std::unique_ptr<QWidget> entry;
        std::unique_ptr<QMenu> menu;
        if (kind == QLatin1String("QLineEdit")) {
            auto* edit = new QLineEdit(QStringLiteral("κείμενο"));
            entry.reset(edit);
            // A selection is made, as when the user right-clicks selected text.
            edit->selectAll();
            menu.reset(edit->createStandardContextMenu());
        } else {
            auto* edit = new QPlainTextEdit(QStringLiteral("κείμενο"));
            entry.reset(edit);
            edit->selectAll();
            menu.reset(edit->createStandardContextMenu());
        }
        QCOMPARE(actionTexts(menu.get()),
                 QStringList({QStringLiteral("Α&ναίρεση"), QStringLiteral("&Επανάληψη"), QStringLiteral("Αποκο&πή"),
                              QStringLiteral("Αντι&γραφή"), QStringLiteral("Επι&κόλληση"), QStringLiteral("Διαγραφή"),
                              QStringLiteral("Επιλογή όλων")}));
        // The shortcuts still follow the Greek words where the platform shows them.
        if (QGuiApplication::styleHints()->showShortcutsInContextMenus()) {
            QString copy;
            for (const QAction* a : menu->actions()) {
                if (a->text().startsWith(QStringLiteral("Αντι&γραφή")))
                    copy = a->text();
            }
            // The text after the tab must equal the platform's native rendering of the Copy
            // sequence.
            QCOMPARE(copy.section(QLatin1Char('\t'), 1),
                     QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
        }
        QCOMPARE(takeMisses().join(QLatin1Char('\n')), QString());
    }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        // "OK" is expected unchanged in Greek; every other button has its own Greek text.
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("OK");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("Άκυρο");
        QTest::newRow("Open") << int(QDialogButtonBox::Open) << QStringLiteral("Άνοιγμα");
        QTest::newRow("Save") << int(QDialogButtonBox::Save) << QStringLiteral("Αποθήκευση");
        QTest::newRow("Close") << int(QDialogButtonBox::Close) << QStringLiteral("Κλείσιμο");
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("&Ναι");
        QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("Ό&χι");
        QTest::newRow("Yes to all") << int(QDialogButtonBox::YesToAll) << QStringLiteral("Ναι σε ό&λα");
        QTest::newRow("No to all") << int(QDialogButtonBox::NoToAll) << QStringLiteral("Όχι σε &κανένα");
        QTest::newRow("Abort") << int(QDialogButtonBox::Abort) << QStringLiteral("Ματαίωση");
        QTest::newRow("Retry") << int(QDialogButtonBox::Retry) << QStringLiteral("Επανάληψη");
        QTest::newRow("Ignore") << int(QDialogButtonBox::Ignore) << QStringLiteral("Παράβλεψη");
        QTest::newRow("Discard") << int(QDialogButtonBox::Discard) << QStringLiteral("Απόρριψη");
        QTest::newRow("Apply") << int(QDialogButtonBox::Apply) << QStringLiteral("Εφαρμογή");
        QTest::newRow("Reset") << int(QDialogButtonBox::Reset) << QStringLiteral("Επαναφορά");
        QTest::newRow("Restore defaults")
            << int(QDialogButtonBox::RestoreDefaults) << QStringLiteral("Επαναφορά προεπιλογών");
        QTest::newRow("Help") << int(QDialogButtonBox::Help) << QStringLiteral("Βοήθεια");
    }

    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // The data column holds an int, so it is converted back to the enum here.
        const auto which = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box(which);
        QVERIFY(box.button(which));
        QCOMPARE(box.button(which)->text(), text);
        QCOMPARE(takeMisses().join(QLatin1Char('\n')), QString());
    }

    void fileDialog()
    {
        // A temporary folder holding one .mdb file, so the detail view has a row and the column
        // headers are filled in.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile file(dir.filePath(QStringLiteral("data.mdb")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Set up as the program's open dialog sets it up.
        QFileDialog dialog;
        // Qt's own dialog is forced, because a native dialog's texts do not belong to Qt widgets
        // that textsOf can read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDirectory(dir.path());
        dialog.setNameFilter(QStringLiteral("*.mdb"));
        dialog.setDefaultSuffix(QStringLiteral("mdb"));
        dialog.selectFile(QStringLiteral("data.mdb"));
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Found by the object name Qt gives the file dialog's detail view.
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(tree);
        // The file model fills the view asynchronously, so the test waits until the folder shows a
        // row before reading texts.
        QTRY_VERIFY(tree->model()->rowCount(tree->rootIndex()) > 0);
        QTest::qWait(200);

        QStringList texts = textsOf(&dialog);
        // The sidebar's places are model rows rather than widgets, so they are read from its model
        // when the sidebar exists.
        if (auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
            for (int i = 0; i < sidebar->model()->rowCount(); ++i)
                texts << sidebar->model()->index(i, 0).data().toString();
        }
        QCOMPARE(englishLeft(texts).join(QLatin1Char('\n')), QString());
        // Each missing Greek text fails with its own name.
        for (const QString& greek :
             {QStringLiteral("Άνοιγμα"), QStringLiteral("Αναζήτηση σε:"), QStringLiteral("Όνομα αρχείου:"),
              QStringLiteral("Αρχεία τύπου:"), QStringLiteral("Άκυρο"), QStringLiteral("Πίσω"),
              QStringLiteral("Γονικός φάκελος"), QStringLiteral("Δημιουργία νέου φακέλου"),
              QStringLiteral("Προβολή λεπτομερειών"), QStringLiteral("Όνομα"), QStringLiteral("Μέγεθος"),
              QStringLiteral("Ημερομηνία τροποποίησης"), QStringLiteral("Υπολογιστής"), QStringLiteral("Μετονομασία"),
              QStringLiteral("Εμφάνιση κρυφών αρχείων")})
            QVERIFY2(texts.contains(greek), qPrintable(greek));

        // Saving and choosing a folder use the other texts of the same dialog.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::Directory);
        QTest::qWait(100);
        QCOMPARE(englishLeft(textsOf(&dialog)).join(QLatin1Char('\n')), QString());
        QCOMPARE(takeMisses().join(QLatin1Char('\n')), QString());
    }

    void printDialog()
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        QPrintDialog dialog(&printer);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Clicking the options button expands the dialog, so the texts of the hidden pages are
        // collected as well.
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("&Επιλογές >>")) {
                b->click();
                break;
            }
        }
        QStringList texts = textsOf(&dialog);

        // The printer's properties open as a modal dialog of their own.
        QStringList propertiesTexts;
        // Registered before the click, because properties->click() runs the modal dialog and
        // returns only after it closes. The handler reads the texts and then rejects the dialog.
        kit::whenModal([&propertiesTexts](QWidget* dialog) {
            if (auto* modal = qobject_cast<QDialog*>(dialog)) {
                propertiesTexts = textsOf(modal);
                modal->reject();
            }
        });
        auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"));
        QVERIFY(properties);
        properties->click();
        // Shows the properties dialog actually appeared and was read.
        QVERIFY(!propertiesTexts.isEmpty());
        texts << propertiesTexts;

        QCOMPARE(englishLeft(texts).join(QLatin1Char('\n')), QString());
        for (const QString& greek :
             {QStringLiteral("Εκτύπωση"), QStringLiteral("Άκυρο"), QStringLiteral("Εκτυπωτής"),
              QStringLiteral("Όνομα:"), QStringLiteral("Ιδιότητες"), QStringLiteral("Εκτύπωση σε αρχείο (PDF)"),
              QStringLiteral("Τοπικό αρχείο"), QStringLiteral("Αρχείο εξόδου:"), QStringLiteral("Επιλογές <<"),
              QStringLiteral("Αντίγραφα:"), QStringLiteral("Περιοχή εκτύπωσης"), QStringLiteral("Ιδιότητες εκτυπωτή"),
              QStringLiteral("Μέγεθος σελίδας:"), QStringLiteral("Προσανατολισμός"), QStringLiteral("Κατακόρυφος"),
              QStringLiteral("Περιθώρια")})
            QVERIFY2(texts.contains(greek), qPrintable(greek));
        QCOMPARE(takeMisses().join(QLatin1Char('\n')), QString());
    }

    void printPreviewAndPageSetup()
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The preview and the page setup are shown together, and their texts are checked as one
        // list.
        QPrintPreviewDialog preview(&printer);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QStringList texts = textsOf(&preview);

        QPageSetupDialog setup(&printer);
        setup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup));
        texts << textsOf(&setup);

        QCOMPARE(englishLeft(texts).join(QLatin1Char('\n')), QString());
        for (const QString& greek :
             {QStringLiteral("Προεπισκόπηση εκτύπωσης"), QStringLiteral("Εκτύπωση"), QStringLiteral("Μεγέθυνση"),
              QStringLiteral("Σμίκρυνση"), QStringLiteral("Επόμενη σελίδα"), QStringLiteral("Προηγούμενη σελίδα"),
              QStringLiteral("Πρώτη σελίδα"), QStringLiteral("Τελευταία σελίδα"),
              QStringLiteral("Προσαρμογή στο πλάτος"), QStringLiteral("Προσαρμογή στη σελίδα"),
              QStringLiteral("Διαμόρφωση σελίδας"), QStringLiteral("Εμφάνιση μίας σελίδας"), QStringLiteral("Χαρτί")})
            QVERIFY2(texts.contains(greek), qPrintable(greek));
        QCOMPARE(takeMisses().join(QLatin1Char('\n')), QString());
    }

    // Only the recorder is removed; the Greek catalogue stays installed.
    void cleanupTestCase() { QCoreApplication::removeTranslator(&m_misses); }
};

QTEST_MAIN(TestQtGreek)
#include "tst_qt_greek.moc"

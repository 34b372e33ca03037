/*
 * Screen that changes the basic data of the survey named by CurrentKey. Its constructor lays out
 * the entries and calls FormCreate, which reads the survey's row into them; Button2Click trims and
 * checks the entries, runs the update and, only when a row changed, copies the stored values into
 * the Current* context and closes. Closing shows a new TForm6 and closes the screen's connection.
 */
#include "surveys/change_survey_form.h"

#include "store/context.h"
#include "store/globals.h"
#include "store/statements.h"
#include "store/text.h"
#include "surveys/create_survey_form.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/screen.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TForm13::TForm13(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm13"), tr("Αλλαγή βασικών στοιχείων έρευνας"), QSize(568, 536), look::kSkyBlue,
                true);

    GroupBox1 = new QGroupBox(tr("Βασικά στοιχεία της έρευνας"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 552, 486);

    using namespace surveyform;
    // x is passed to every entry and is the store button's left edge, so they line up in one
    // column.
    const int x = 180;
    Edit1 = lineEntry(GroupBox1, x, "Edit1", tr("Θέμα:"), 150, 26, 330, QStringLiteral("*"));
    Edit2 = lineEntry(GroupBox1, x, "Edit2", tr("Υπεύθυνος:"), 80, 54, 330, QStringLiteral("*"));
    Edit3 = lineEntry(GroupBox1, x, "Edit3", tr("Ημερ/νία έναρξης:"), 10, 82, 90);
    Edit4 = lineEntry(GroupBox1, x, "Edit4", tr("Ημερ/νία τερματισμού:"), 10, 110, 90);
    Memo1 = memoEntry(GroupBox1, x, "Memo1", tr("Ταυτότητα:"), 138, 330, 100);
    Memo2 = memoEntry(GroupBox1, x, "Memo2", tr("Σημειώσεις:"), 246, 330, 100);
    const QString atLeastEight = tr("* (τουλάχιστον 8 χαρακτήρες)");
    Edit6 = lineEntry(GroupBox1, x, "Edit6", tr("Νέο Password:"), 30, 354, 170, atLeastEight);
    Edit7 = lineEntry(GroupBox1, x, "Edit7", tr("Επιβεβαίωση νέου Password:"), 30, 382, 170, atLeastEight);
    ui::maskPassword(Edit6);
    ui::maskPassword(Edit7);

    Button2 = new QPushButton(tr("Κ&αταχώρηση"), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(x, 420, 110, 27);
    requiredNote(GroupBox1, 458);

    Button1 = new QPushButton(tr("Έ&ξοδος"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(470, 501, 90, 27);
    ui::setCancelButton(this, Button1);

    // The tab order follows the entries from top to bottom, then the store and exit buttons.
    ui::setTabOrder({Edit1, Edit2, Edit3, Edit4, Memo1, Memo2, Edit6, Edit7, Button2, Button1});

    connect(Button1, &QPushButton::clicked, this, &TForm13::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm13::Button2Click);

    // Runs in the constructor, so the entries hold the survey's data before the screen is first
    // shown.
    FormCreate();
}

void TForm13::FormCreate()
{
    // Closed before the connection string is set, so each opening uses the current
    // ConnectionString.
    ADOConnection1.close();
    ADOConnection1.setConnectionString(ConnectionString);
    try {
        store::Operation op(ADOConnection1);
        op.open(ADOQuery1, QString::fromUtf8(sql::SelectSurveyData), {CurrentKey});
        // Filled one by one: a failure keeps what was read before it.
        Edit1->setText(ADOQuery1.fieldText(0));
        Edit2->setText(ADOQuery1.fieldText(1));
        Edit3->setText(ADOQuery1.fieldText(2));
        Edit4->setText(ADOQuery1.fieldText(3));
        Memo1->setPlainText(ADOQuery1.fieldText(4));
        Memo2->setPlainText(ADOQuery1.fieldText(5));
        Edit6->setText(ADOQuery1.fieldText(6));
        // Storing without touching the password keeps it.
        Edit7->setText(Edit6->text());
    } catch (const store::DbError& error) {
        // On failure the screen stays open with the entries filled so far and the rest empty.
        ui::reportFailure(this, QStringLiteral("load survey data"), error, tr("Παρουσιάστηκε σφάλμα."));
    }
}

void TForm13::FormShow() { Edit1->setFocus(); }

void TForm13::FormClose(QCloseEvent*)
{
    // TForm6 is shown before the connection is closed.
    ui::showScreen(new TForm6);
    ADOConnection1.close();
}

void TForm13::Button1Click() { ui::closeScreen(this); }

void TForm13::Button2Click()
{
    // Single-line entries are trimmed of codes up to 32 before checking and storing; the two memos
    // are stored as typed.
    const QString title = store::trimBlanks(Edit1->text());
    const QString author = store::trimBlanks(Edit2->text());
    const QString startDate = store::trimBlanks(Edit3->text());
    const QString endDate = store::trimBlanks(Edit4->text());
    const QString password = store::trimBlanks(Edit6->text());
    const QString confirmation = store::trimBlanks(Edit7->text());
    const QString identity = Memo1->toPlainText();
    const QString notes = Memo2->toPlainText();

    bool valid = true;
    // Each failed rule shows its own message and checking goes on, so every problem is reported
    // before the one summary message.
    auto check = [&](bool passed, const QString& message) {
        if (!passed) {
            ui::MessageBox::error(this, message);
            valid = false;
        }
    };
    check(HasMinLength(1, store::visibleCharacterCount(title)),
          tr("To πεδίο \"Θέμα\" πρέπει να συμπληρωθεί υποχρεωτικά."));
    check(HasMinLength(1, store::visibleCharacterCount(author)),
          tr("Το πεδίο \"Υπεύθυνος\" πρέπει να συμπληρωθεί υποχρεωτικά."));
    // Length is judged by visible characters, so seven letters and a zero-width space count 7 and
    // fail.
    check(HasMinLength(8, store::visibleCharacterCount(password)),
          tr("Το πεδίο \"Νέο Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες."));
    // Both entries are compared after trimming, so a trailing space typed in only one of them does
    // not make them differ.
    check(password == confirmation, tr("Τα πεδία \"Νέο Password\" και \"Επιβεβαίωση νέου Password\" πρέπει να "
                                       "έχουν το ίδιο περιεχόμενο."));
    if (!valid) {
        ui::MessageBox::error(this, tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        return;
    }

    int changed = 0;
    try {
        store::Operation op(ADOConnection1);
        // Parameters follow UpdateSurveyData's order, notes before identity and the key last,
        // unlike the order the select read them in.
        changed = op.execute(ADOCommand1, QString::fromUtf8(sql::UpdateSurveyData),
                             {title, author, startDate, endDate, notes, password, identity, CurrentKey});
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("change survey data"), error,
                          tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        return;
    }
    // No row changed means the survey was deleted on another computer since
    // this screen read it: nothing was stored, so the context keeps its values.
    if (changed <= 0) {
        ui::MessageBox::error(this, tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        return;
    }

    ui::MessageBox::information(this, tr("Η καταχώρηση έχει πραγματοποιηθεί."));

    // The context changes only after a row was stored, so other screens never see values that were
    // not saved.
    CurrentPassword = password;
    CurrentTitle = title;
    CurrentAuthor = author;
    CurrentStartDate = startDate;
    CurrentEndDate = endDate;
    CurrentIdentity = identity;
    CurrentNotes = notes;

    ui::closeScreen(this);
}

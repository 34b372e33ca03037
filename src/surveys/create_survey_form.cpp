/*
 * Builds the screen that enters a new survey, checks what was typed, stores it and makes it the
 * current survey. The surveyform helpers lay out each labelled row inside GroupBox1 and are shared
 * with the screen that changes a survey. Button2Click trims the entries and runs every check. It
 * then works in one immediate transaction: it rejects a title already in use, releases the current
 * survey's lock if there is one, inserts the row and commits. Only after that commit are the
 * Current* globals set, and the user may go straight on to TForm8. FormClose shows TForm6 unless
 * that happened, and closes the connection either way.
 */
#include "surveys/create_survey_form.h"

#include "questionnaire/questionnaire_editor.h"
#include "store/context.h"
#include "store/statements.h"
#include "store/text.h"
#include "surveys/survey_key.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The minimum is inclusive: HasMinLength(8, 8) is true and HasMinLength(8, 7) is false, and a
// minimum of 0 accepts even an empty entry.
bool HasMinLength(int minimum, int length) { return length >= minimum; }

namespace surveyform
{

namespace
{
// The width is the label's own preferred width plus 4 pixels, so the caption is never clipped; the
// caller's height and vertical centring line the text up with the entry of the same height beside
// it.
QLabel* makeLabel(QWidget* box, const QString& name, const QString& text, int left, int top, int height)
{
    auto* caption = new ui::Label(text, box);
    caption->setObjectName(name);
    caption->setGeometry(left, top, caption->sizeHint().width() + 4, height);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return caption;
}

// A caption laid out exactly like a row label, then coloured look::kRed; it is used for the
// required marks and the note below the entries.
QLabel* redMark(QWidget* box, const QString& name, const QString& text, int left, int top, int height)
{
    QLabel* mark = makeLabel(box, name, text, left, top, height);
    ui::setTextColour(mark, look::kRed);
    return mark;
}
} // namespace

// The label always sits at kLabelLeft and the entry at entryLeft, both 21 pixels high; any mark
// goes 6 pixels past the entry's right edge. For the title row (entryLeft 158, width 330) the mark
// starts at 158 + 330 + 6 = 494. maxLength is handed to ui::limitCharacters.
QLineEdit* lineEntry(QWidget* box, int entryLeft, const char* name, const QString& text, int maxLength, int top,
                     int width, const QString& mark)
{
    const QString id = QString::fromLatin1(name);
    makeLabel(box, id + QStringLiteral("Label"), text, kLabelLeft, top, 21);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(id);
    ui::limitCharacters(edit, maxLength);
    edit->setGeometry(entryLeft, top, width, 21);
    // An empty mark creates no mark label at all, which is how the two date rows stay unmarked.
    if (!mark.isEmpty())
        redMark(box, id + QStringLiteral("Mark"), mark, entryLeft + width + 6, top, 21);
    return edit;
}

// The label stays one line high (21) at the memo's top edge, whatever the memo's height. Unlike
// lineEntry, no character limit is set.
QPlainTextEdit* memoEntry(QWidget* box, int entryLeft, const char* name, const QString& text, int top, int width,
                          int height)
{
    const QString id = QString::fromLatin1(name);
    makeLabel(box, id + QStringLiteral("Label"), text, kLabelLeft, top, 21);
    auto* memo = new QPlainTextEdit(box);
    memo->setObjectName(id);
    memo->setGeometry(entryLeft, top, width, height);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next entry; line breaks are typed with Enter.
    memo->setTabChangesFocus(true);
    return memo;
}

// The context "TForm7" is given explicitly because this is a free function, so every screen that
// calls it shows the note under TForm7's translation.
QLabel* requiredNote(QWidget* box, int top)
{
    return redMark(box, QStringLiteral("RequiredNote"),
                   QCoreApplication::translate("TForm7", "* Να συμπληρωθούν υποχρεωτικά"), kLabelLeft, top, 17);
}

} // namespace surveyform

// Rows of single-line entries are 28 pixels apart (26, 54, 82, 110). Each 100-high memo is
// followed by an 8-pixel gap, so the second memo starts at 138 + 100 + 8 = 246 and the username at
// 246 + 100 + 8 = 354.
TForm7::TForm7(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm7"), tr("Δημιουργία νέας έρευνας"), QSize(537, 576), look::kSkyBlue, true);

    GroupBox1 = new QGroupBox(tr("Βασικά στοιχεία της έρευνας"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 521, 520);

    using namespace surveyform;
    // One entry column is shared by every row and by the Κ&αταχώρηση button, so they line up.
    const int x = 158;
    Edit1 = lineEntry(GroupBox1, x, "Edit1", tr("Θέμα:"), 150, 26, 330, QStringLiteral("*"));
    Edit2 = lineEntry(GroupBox1, x, "Edit2", tr("Υπεύθυνος:"), 80, 54, 330, QStringLiteral("*"));
    Edit3 = lineEntry(GroupBox1, x, "Edit3", tr("Ημερ/νία έναρξης:"), 10, 82, 90);
    Edit4 = lineEntry(GroupBox1, x, "Edit4", tr("Ημερ/νία τερματισμού:"), 10, 110, 90);
    Memo1 = memoEntry(GroupBox1, x, "Memo1", tr("Ταυτότητα:"), 138, 330, 100);
    Memo2 = memoEntry(GroupBox1, x, "Memo2", tr("Σημειώσεις:"), 246, 330, 100);
    const QString atLeastEight = tr("* (τουλάχιστον 8 χαρακτήρες)");
    // The three credential entries take at most 30 characters. Their marks promise the 8-character
    // minimum that Button2Click enforces.
    Edit5 = lineEntry(GroupBox1, x, "Edit5", tr("Username:"), 30, 354, 170, atLeastEight);
    Edit6 = lineEntry(GroupBox1, x, "Edit6", tr("Password:"), 30, 382, 170, atLeastEight);
    Edit7 = lineEntry(GroupBox1, x, "Edit7", tr("Επιβεβαίωση Password:"), 30, 410, 170, atLeastEight);
    // Only the password and its confirmation are masked; the username stays readable.
    ui::maskPassword(Edit6);
    ui::maskPassword(Edit7);

    Button2 = new QPushButton(tr("Κ&αταχώρηση"), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(x, 448, 110, 27);
    requiredNote(GroupBox1, 488);

    Button1 = new QPushButton(tr("Έ&ξοδος"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(439, 539, 90, 27);
    ui::setCancelButton(this, Button1);

    // Tab follows the rows from top to bottom, then goes to the store button and last to the exit
    // button.
    ui::setTabOrder({Edit1, Edit2, Edit3, Edit4, Memo1, Memo2, Edit5, Edit6, Edit7, Button2, Button1});

    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm7::Button2Click);

    // It runs at the end of the constructor, once every widget exists.
    FormCreate();
}

void TForm7::FormCreate() { QuestionnaireOpened = 0; }

void TForm7::FormShow() { Edit1->setFocus(); }

// QuestionnaireOpened is 1 only when Button2Click has already shown TForm8, so TForm6 is not
// opened on top of it. The connection is closed in both cases.
void TForm7::FormClose(QCloseEvent*)
{
    if (QuestionnaireOpened == 0)
        ui::showScreen(new TForm6);
    ADOConnection1.close();
}

void TForm7::Button1Click() { ui::closeScreen(this); }

// Nothing is written until every check has passed and the title is free. A failed check, a taken
// title or a database error each leave the Current* globals untouched and keep the screen open for
// another try.
void TForm7::Button2Click()
{
    // A fresh key for every attempt, made before anything is checked.
    const QString key = NewSurveyKey();

    // Single-line entries lose surrounding blanks before they are checked and stored; the two
    // memos are kept exactly as typed.
    const QString title = store::trimBlanks(Edit1->text());
    const QString author = store::trimBlanks(Edit2->text());
    const QString startDate = store::trimBlanks(Edit3->text());
    const QString endDate = store::trimBlanks(Edit4->text());
    const QString username = store::trimBlanks(Edit5->text());
    const QString password = store::trimBlanks(Edit6->text());
    const QString confirmation = store::trimBlanks(Edit7->text());
    const QString identity = Memo1->toPlainText();
    const QString notes = Memo2->toPlainText();

    // Every check runs and speaks for itself before the summary.
    bool valid = true;
    // Each failed check shows its own message but does not stop the others. For example, an empty
    // title with a 5-character password gives the title message, the password message and then the
    // summary.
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
    check(HasMinLength(8, store::visibleCharacterCount(username)),
          tr("Το πεδίο \"Username\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες."));
    check(HasMinLength(8, store::visibleCharacterCount(password)),
          tr("Το πεδίο \"Password\" πρέπει να συμπληρωθεί με τουλάχιστον 8 χαρακτήρες."));
    // Both sides are already trimmed, so "password1 " and "password1" count as the same.
    check(password == confirmation,
          tr("Τα πεδία \"Password\" και \"Επιβεβαίωση Password\" πρέπει να έχουν το ίδιο περιεχόμενο."));
    if (!valid) {
        ui::MessageBox::error(this, tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        return;
    }

    // The outcome leaves the try block and is acted on afterwards. failure carries the caught
    // error's text into reportFailure and otherwise stays empty.
    enum class Outcome { Stored, TitleTaken, Failed };
    Outcome outcome = Outcome::Failed;
    store::DbError failure(QString{});
    try {
        store::Operation op(ADOConnection1);
        // The title check, the release and the insert are one unit: no other
        // computer can store the same title in between, and a failed insert
        // leaves the previous survey's lock as it was.
        op.beginImmediate();
        // Any count other than 0 means the trimmed title is taken; nothing is released or inserted
        // in that case.
        const qint64 sameTitle = op.wholeNumber(ADOCommand1, QString::fromUtf8(sql::CountSurveysByTitle), {title});
        if (sameTitle != 0) {
            outcome = Outcome::TitleTaken;
        } else {
            // The new survey is about to become the current one, so the lock held under CurrentKey
            // is released. Without a current survey there is nothing to release.
            if (store::hasCurrentSurvey())
                op.execute(ADOCommand1, QString::fromUtf8(sql::ReleaseSurveyLock), {CurrentKey});
            // The values must follow the placeholder order of sql::InsertSurvey: notes come before
            // the key, and identity comes last.
            op.execute(ADOCommand1, QString::fromUtf8(sql::InsertSurvey),
                       {title, author, startDate, endDate, notes, key, username, password, identity});
            op.commit();
            outcome = Outcome::Stored;
        }
    } catch (const store::DbError& error) {
        outcome = Outcome::Failed;
        failure = error;
    }

    // The taken title is shown in quotes between blank lines, so the user can see exactly which
    // title collided.
    if (outcome == Outcome::TitleTaken) {
        ui::MessageBox::error(this, tr("Βρέθηκε άλλη έρευνα με θέμα") + QStringLiteral("\r\r\"") + title +
                                        QStringLiteral("\"\r\r") + tr("Δώστε άλλη ονομασία στο θέμα."));
        return;
    }
    if (outcome == Outcome::Failed) {
        ui::reportFailure(this, QStringLiteral("create survey"), failure, tr("Η καταχώρηση δεν έχει πραγματοποιηθεί."));
        return;
    }

    ui::MessageBox::information(this, tr("Η καταχώρηση έχει πραγματοποιηθεί."));

    // These are set only after the commit. CurrentState is set to the literal "1" for every new
    // survey.
    CurrentUsername = username;
    CurrentPassword = password;
    CurrentKey = key;
    CurrentTitle = title;
    CurrentAuthor = author;
    CurrentStartDate = startDate;
    CurrentEndDate = endDate;
    CurrentIdentity = identity;
    CurrentNotes = notes;
    CurrentState = QStringLiteral("1");

    // The flag must be set before this screen closes, because closing runs FormClose, which reads
    // it to decide whether to show TForm6.
    if (ui::MessageBox::confirm(this, tr("Δημιουργία του ερωτηματολογίου τώρα;"))) {
        QuestionnaireOpened = 1;
        ui::showScreen(new TForm8);
    }
    ui::closeScreen(this);
}

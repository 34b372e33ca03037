/*
 * Builds the screen shared by the new-question and change-question forms: a question box with
 * number and text, and a panel that lists, adds, renames and deletes the proposed answers of the
 * question whose number the subclass's answerQuestionOrder() gives. Each write runs in its own
 * store::Operation begun with beginImmediate on CurrentKey and first passes CheckStillEditable, so
 * a questionnaire finalised or removed elsewhere is caught before anything is written. Failures go
 * to reportEditFailure. The list widget changes only after a successful operation, so it follows
 * what was stored. ShowAnswerCount keeps the panel's title and buttons in step with the list's
 * size.
 */
#include "questionnaire/question_form.h"

#include "questionnaire/answer_dialog.h"
#include "questionnaire/edit_failure.h"
#include "questionnaire/questionnaire_store.h"
#include "questionnaire/questionnaire_view.h"
#include "store/context.h"
#include "store/statements.h"
#include "store/text.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace
{
ui::Label* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, bool red = false)
{
    // Every label is 16 pixels high. Red is used for the "*" marks of required fields and for the
    // notes that explain them.
    ui::Label* l = ui::newLabel(parent, QString::fromLatin1(name), text, QRect(left, top, width, 16));
    if (red)
        ui::setTextColour(l, look::kRed);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    return b;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& title, const QRect& place)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    return box;
}

QString duplicateMessage(const QString& text)
{
    // The answer appears in quotes, set apart by carriage returns between the two translated
    // halves of the message.
    return QuestionForm::tr("Η προτεινόμενη απάντηση \r\r") + QStringLiteral("\"") + text + QStringLiteral("\"\r\r") +
           QuestionForm::tr(" είναι καταχωρημένη.");
}
} // namespace

QuestionForm::QuestionForm(const QString& objectName, const QString& caption, QWidget* parent) : ui::Screen(parent)
{
    setupScreen(objectName, caption, QSize(852, 480), look::kSkyBlue, true);

    GroupBox1 = groupBox(this, "GroupBox1", QString(), QRect(8, 8, 545, 426));
    Label1 = label(GroupBox1, "Label1", tr("Αριθμός ερώτησης:"), 4, 24, 102);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption is wider than its room in the regular face.
    Label1->setFont(ui::condensedFont());
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(108, 21, 49, 21);
    // The number has no length limit of its own (the store judges it); this
    // only keeps pasted control characters and broken halves out of it.
    ui::limitCharacters(Edit1, 16383);
    label(GroupBox1, "Label4", QStringLiteral("*"), 162, 24, 10, true);
    label(GroupBox1, "Label2", tr("Ερώτηση:"), 40, 55, 64)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(108, 53, 413, 304);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on; line breaks are typed with Enter.
    Memo1->setTabChangesFocus(true);
    label(GroupBox1, "Label5", QStringLiteral("*"), 527, 56, 10, true);
    Button2 = button(GroupBox1, "Button2", tr("Κ&αταχώρηση"), QRect(108, 370, 90, 25));
    // Stays disabled until UpdateStoreButton finds both a number and a text.
    Button2->setEnabled(false);
    label(GroupBox1, "Label3", tr("* Να συμπληρωθούν υποχρεωτικά"), 108, 401, 250, true);

    GroupBox2 = groupBox(this, "GroupBox2", tr("Προτεινόμενες απαντήσεις στην ερώτηση"), QRect(561, 8, 283, 426));
    GroupBox4 = groupBox(GroupBox2, "GroupBox4", QString(), QRect(10, 22, 263, 132));
    label(GroupBox4, "Label6", tr("Νέα προτεινόμενη απάντηση"), 10, 15, 230);
    Edit2 = new QLineEdit(GroupBox4);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(10, 35, 231, 21);
    // A proposed answer is capped at 150 characters, unlike the question number.
    ui::limitCharacters(Edit2, 150);
    // The whole answer panel starts disabled. The subclasses enable it once a question exists to
    // attach answers to.
    Edit2->setEnabled(false);
    label(GroupBox4, "Label8", QStringLiteral("*"), 247, 38, 10, true);
    Button3 = button(GroupBox4, "Button3", tr("Κατα&χώρηση"), QRect(10, 69, 90, 25));
    Button3->setEnabled(false);
    label(GroupBox4, "Label9", tr("* Να συμπληρωθεί υποχρεωτικά"), 12, 105, 230, true);

    GroupBox3 = groupBox(GroupBox2, "GroupBox3", tr("Καταχωρήθηκαν 0 απαντήσεις"), QRect(10, 170, 263, 243));
    ListBox1 = new QListWidget(GroupBox3);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(10, 24, 242, 163);
    ListBox1->setEnabled(false);
    Button4 = button(GroupBox3, "Button4", tr("Αλλα&γή"), QRect(10, 200, 75, 25));
    Button4->setEnabled(false);
    Button5 = button(GroupBox3, "Button5", tr("Διαγρα&φή"), QRect(177, 200, 75, 25));
    Button5->setEnabled(false);

    Button7 = button(this, "Button7", tr("Ερωτήσεις που καταχωρή&θηκαν"), QRect(312, 445, 200, 25));
    // A look at the questionnaire in the middle of typing: a click on it
    // leaves the keyboard in the box being typed in, for when the view
    // closes.
    Button7->setFocusPolicy(Qt::TabFocus);
    // Button1 is also registered as the screen's cancel button below.
    Button1 = button(this, "Button1", tr("Έ&ξοδος"), QRect(769, 445, 75, 25));
    ui::setCancelButton(this, Button1);

    connect(Edit1, &QLineEdit::textChanged, this, &QuestionForm::UpdateStoreButton);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &QuestionForm::UpdateStoreButton);
    connect(Button3, &QPushButton::clicked, this, &QuestionForm::AddProposedAnswer);
    connect(Button4, &QPushButton::clicked, this, &QuestionForm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &QuestionForm::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &QuestionForm::Button7Click);
    connect(Button1, &QPushButton::clicked, this, &QuestionForm::Button1Click);
    // Enter in the answer box stores the answer, as its button does.
    connect(Edit2, &QLineEdit::returnPressed, Button3, &QPushButton::click);
}

void QuestionForm::UpdateStoreButton()
{
    // Enabled only while both the trimmed number and the untrimmed text have a count above zero
    // from store::visibleCharacterCount.
    Button2->setEnabled(store::visibleCharacterCount(store::trimBlanks(Edit1->text())) > 0 &&
                        store::visibleCharacterCount(Memo1->toPlainText()) > 0);
}

void QuestionForm::OpenAnswerEntry()
{
    // The answer entry opens before the store button closes: the keyboard,
    // leaving the disabled button, then lands on the entry for the first
    // answer rather than further down on "Νέα ερώ&τηση".
    Edit2->setEnabled(true);
    Button3->setEnabled(true);
    Button2->setEnabled(false);
}

int QuestionForm::selectedRow() const
{
    // A current row that is not selected counts as no selection and yields -1, as does an empty
    // list.
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->item(row)->isSelected())
        return -1;
    return row;
}

bool QuestionForm::listHolds(const QString& text) const
{
    // Exact comparison: the store tells answers apart byte by byte.
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (ListBox1->item(i)->text() == text)
            return true;
    }
    return false;
}

void QuestionForm::AddProposedAnswer()
{
    const QString notStored = tr("Η καταχώρηση δεν έχει πραγματοποιηθεί.");
    // The text is trimmed before both checks, so " Yes " is caught as a duplicate of a listed
    // "Yes".
    const QString text = store::trimBlanks(Edit2->text());
    // The duplicate check runs first and looks at the list, not at the store. An empty entry is
    // therefore reported as a duplicate only if the list somehow holds an empty entry; otherwise
    // the blank check below catches it.
    if (listHolds(text)) {
        ui::MessageBox::error(this, duplicateMessage(text));
        ui::MessageBox::error(this, notStored);
        return;
    }
    if (store::visibleCharacterCount(text) == 0) {
        ui::MessageBox::error(this, tr("Το πεδίο \"Νέα προτεινόμενη απάντηση\" πρέπει να συμπληρωθεί υποχρεωτικά."));
        ui::MessageBox::error(this, notStored);
        return;
    }

    bool full = false;
    try {
        store::Operation op(ADOConnection1);
        // Counted and inserted under one lock, so the limit holds.
        op.beginImmediate(CurrentKey);
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        const qint64 count = op.wholeNumber(ADOCommand1, QString::fromUtf8(sql::CountAnswersOfQuestion),
                                            {CurrentKey, answerQuestionOrder()});
        // When the count already equals kMaxAnswers, the insert is skipped and the operation ends
        // without a commit.
        full = count >= questionnaire::kMaxAnswers;
        if (!full) {
            op.execute(ADOCommand1, QString::fromUtf8(sql::InsertAnswer), {text, CurrentKey, answerQuestionOrder()});
            op.commit();
        }
    } catch (const store::DbError& error) {
        questionnaire::reportEditFailure(this, QStringLiteral("add proposed answer"), error, notStored);
        return;
    }
    // The limit message is shown only after the operation's scope has closed, so the dialog does
    // not wait inside it.
    if (full) {
        ui::MessageBox::error(
            this,
            tr("Μια ερώτηση μπορεί να έχει το πολύ %1 προτεινόμενες απαντήσεις.").arg(questionnaire::kMaxAnswers));
        ui::MessageBox::error(this, notStored);
        return;
    }
    // The new answer goes to the end of the list. ShowAnswerCount then reselects the first row and
    // updates the title.
    ListBox1->addItem(text);
    Edit2->clear();
    ShowAnswerCount();
    Edit2->setFocus();
}

void QuestionForm::ShowAnswerCount()
{
    const int count = ListBox1->count();
    // The plural also for one answer.
    GroupBox3->setTitle(tr("Καταχωρήθηκαν ") + QString::number(count) + tr(" απαντήσεις"));
    const bool any = count > 0;
    if (any)
        ListBox1->setCurrentRow(0);
    ListBox1->setEnabled(any);
    Button4->setEnabled(any);
    Button5->setEnabled(any);
}

void QuestionForm::Button4Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString oldText = ListBox1->item(row)->text();
    QString newText;
    {
        // The dialog lives in its own block, so it is destroyed before the store is touched.
        TForm10 dialog(this);
        dialog.OldAnswer = oldText;
        dialog.exec();
        newText = dialog.NewAnswer;
    }
    // Comparing with noAnswerMarker() is how a dialog closed without accepting a text is told
    // apart from an accepted one.
    if (newText == noAnswerMarker())
        return;

    const QString notChanged = tr("Η αλλαγή δεν έχει πραγματοποιηθεί.");
    // The list still holds the old text, so accepting it unchanged counts as a duplicate, and
    // nothing is stored.
    if (listHolds(newText)) {
        ui::MessageBox::error(this, duplicateMessage(newText));
        ui::MessageBox::error(this, notChanged);
        return;
    }
    try {
        store::Operation op(ADOConnection1);
        op.beginImmediate(CurrentKey);
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        // The answer is named as it is listed, which is as it is stored.
        const int changed = op.execute(ADOCommand1, QString::fromUtf8(sql::UpdateAnswer),
                                       {newText, oldText, CurrentKey, answerQuestionOrder()});
        // Zero rows changed means no answer with oldText remains for this question in the store.
        // The thrown error is then reported like any store failure.
        if (changed != 1)
            throw store::DbError(QStringLiteral("The answer is no longer in the database."));
        op.commit();
    } catch (const store::DbError& error) {
        questionnaire::reportEditFailure(this, QStringLiteral("change proposed answer"), error, notChanged);
        return;
    }
    // The renamed answer moves to the end of the list. Clearing the selection makes the next
    // Αλλα&γή or Διαγρα&φή need a fresh choice: Αλλα&γή then does nothing, and Διαγρα&φή reports
    // that nothing was deleted.
    delete ListBox1->takeItem(row);
    ListBox1->addItem(newText);
    ListBox1->clearSelection();
    ListBox1->setCurrentRow(-1);
}

void QuestionForm::Button5Click()
{
    const QString notDeleted = tr("Η διαγραφή δεν έχει πραγματοποιηθεί.");
    const int row = selectedRow();
    if (row < 0) {
        ui::MessageBox::error(this, notDeleted);
        return;
    }
    const QString text = ListBox1->item(row)->text();
    // The first letter is a Latin H, as the message has always been written.
    if (!ui::MessageBox::confirm(this, tr("H προτεινόμενη απάντηση\r\r") + QStringLiteral("\"") + text +
                                           QStringLiteral("\"") + tr(" να διαγραφεί;")))
        return;
    try {
        store::Operation op(ADOConnection1);
        op.beginImmediate(CurrentKey);
        questionnaire::CheckStillEditable(op, ADOCommand1, CurrentKey);
        // Unlike the rename, the number of rows deleted is not checked. The list entry is removed
        // whether or not a row matched.
        op.execute(ADOCommand1, QString::fromUtf8(sql::DeleteAnswer), {CurrentKey, answerQuestionOrder(), text});
        op.commit();
    } catch (const store::DbError& error) {
        questionnaire::reportEditFailure(this, QStringLiteral("delete proposed answer"), error, notDeleted);
        return;
    }
    delete ListBox1->takeItem(row);
    ShowAnswerCount();
}

void QuestionForm::Button7Click()
{
    // Minimising hands the keyboard to the next control down, "Έ&ξοδος",
    // where a blank typed next would close the screen and drop the question
    // being typed: it goes back where it was.
    QPointer<QWidget> focused = focusWidget();
    // With no sub-window, the screen is neither minimised nor restored, and the view still opens
    // modally.
    QMdiSubWindow* window = ui::subWindowOf(this);
    if (window)
        window->showMinimized();
    {
        TForm11 view(this);
        view.exec();
    }
    if (window) {
        // Restoring and reactivating the sub-window gives the screen back before focus is
        // returned.
        window->showNormal();
        if (ui::MdiArea* area = ui::mdiArea())
            area->setActiveSubWindow(window);
    }
    // The QPointer becomes null if the focused widget was destroyed while the view was open, and a
    // disabled widget cannot take focus; both cases are skipped.
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

void QuestionForm::Button1Click() { ui::closeScreen(this); }

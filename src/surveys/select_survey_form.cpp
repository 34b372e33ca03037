/*
 * Provides the base screen for choosing one stored survey, and TForm12, which makes the chosen
 * survey the current one. FormCreate loads the list into a combo box whose entry i describes
 * SurveyList element i + 1. Each change of choice runs the virtual ShowSurveyDetails. A second
 * group box, the access check, replaces the details when credentials must be typed; derived
 * screens decide in Button2Click and Button3Click what a match does. Derived constructors must
 * call FormCreate themselves. FormClose always shows TForm6 and closes the connection.
 */
#include "surveys/select_survey_form.h"

#include "store/globals.h"
#include "surveys/survey_store.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace
{

// An empty blue label; ShowSurveyDetails fills it with a value of the chosen survey.
QLabel* blueValue(const QString& name, QWidget* parent, const QRect& geometry)
{
    QLabel* label = ui::newLabel(parent, name, QString(), geometry);
    ui::setTextColour(label, look::kBlueText);
    return label;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

// The 30-character limit matches the limit on the username and password entries when a survey is
// created.
QLineEdit* entry(const QString& name, QWidget* parent, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    ui::limitCharacters(edit, 30);
    return edit;
}

} // namespace

// ------------------------------------------------------------ SurveyChoiceScreen

SurveyChoiceScreen::SurveyChoiceScreen(const QString& objectName, const QString& caption_,
                                       const QString& button2Caption, QWidget* parent)
    : ui::Screen(parent)
{
    // The screen is fixed at 515 by 449 pixels.
    setupScreen(objectName, caption_, QSize(515, 449), look::kSkyBlue, true);

    GroupBox1 = new QGroupBox(tr("Βασικά στοιχεία της έρευνας"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 499, 394);

    const int valueX = 152;
    const int valueWidth = 333;
    Label1 = ui::newLabel(GroupBox1, QStringLiteral("Label1"), tr("Θέμα:"), QRect(12, 28, 138, 16));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(valueX, 24, valueWidth, 23);
    Label2 = ui::newLabel(GroupBox1, QStringLiteral("Label2"), tr("Υπεύθυνος:"), QRect(12, 60, 138, 16));
    Label5 = blueValue(QStringLiteral("Label5"), GroupBox1, QRect(valueX, 60, valueWidth, 16));
    Label3 = ui::newLabel(GroupBox1, QStringLiteral("Label3"), tr("Ημερ/νία έναρξης:"), QRect(12, 84, 138, 16));
    Label6 = blueValue(QStringLiteral("Label6"), GroupBox1, QRect(valueX, 84, valueWidth, 16));
    Label4 = ui::newLabel(GroupBox1, QStringLiteral("Label4"), tr("Ημερ/νία τερματισμού:"), QRect(12, 108, 138, 16));
    Label9 = blueValue(QStringLiteral("Label9"), GroupBox1, QRect(valueX, 108, valueWidth, 16));
    Label7 = ui::newLabel(GroupBox1, QStringLiteral("Label7"), tr("Ταυτότητα:"), QRect(12, 136, 138, 16));
    Memo1 = ui::newValueMemo(GroupBox1, QStringLiteral("Memo1"), QRect(valueX, 134, valueWidth, 100));
    Label8 = ui::newLabel(GroupBox1, QStringLiteral("Label8"), tr("Σημειώσεις:"), QRect(12, 248, 138, 16));
    Memo2 = ui::newValueMemo(GroupBox1, QStringLiteral("Memo2"), QRect(valueX, 246, valueWidth, 100));
    Label10 = blueValue(QStringLiteral("Label10"), GroupBox1, QRect(12, 362, 300, 16));
    Button2 = button(QStringLiteral("Button2"), button2Caption, GroupBox1, QRect(395, 357, 90, 25));
    // Button2 stays disabled unless FormCreate loads at least one survey.
    Button2->setEnabled(false);

    // Over the middle of the details, which it replaces while it shows.
    GroupBox2 = new QGroupBox(tr("Έλεγχος πρόσβασης"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    // These are screen coordinates, and the box is created after GroupBox1, so it lies on top of
    // the memo area of the details.
    GroupBox2->setGeometry(90, 130, 335, 140);
    Label11 = ui::newLabel(GroupBox2, QStringLiteral("Label11"), tr("Username:"), QRect(16, 35, 80, 16));
    Edit1 = entry(QStringLiteral("Edit1"), GroupBox2, QRect(100, 32, 215, 22));
    Label12 = ui::newLabel(GroupBox2, QStringLiteral("Label12"), tr("Password:"), QRect(16, 67, 80, 16));
    Edit2 = entry(QStringLiteral("Edit2"), GroupBox2, QRect(100, 64, 215, 22));
    ui::maskPassword(Edit2);
    Button3 = button(QStringLiteral("Button3"), tr("Έλε&γχος"), GroupBox2, QRect(100, 100, 100, 25));
    Button4 = button(QStringLiteral("Button4"), tr("Επιστρο&φή"), GroupBox2, QRect(215, 100, 100, 25));
    // It stays hidden until showAccessCheck.
    GroupBox2->hide();

    Button1 = button(QStringLiteral("Button1"), tr("Έ&ξοδος"), this, QRect(417, 414, 90, 25));
    ui::setCancelButton(this, Button1);

    ui::setTabOrder({ComboBox1, Button2, Edit1, Edit2, Button3, Button4, Button1});

    // Each index change calls ShowSurveyDetails through a virtual call, so a derived screen's
    // override takes part as well.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Enter in either entry runs the check, as the user expects of a login.
    connect(Edit1, &QLineEdit::returnPressed, Button3, &QPushButton::click);
    connect(Edit2, &QLineEdit::returnPressed, Button3, &QPushButton::click);
}

// The list starts with one default element at index 0, so survey i sits at element i, counted from
// 1. Loading runs inside a store::Operation. On a DbError, SurveyCount, SurveyList and the combo
// box are left unchanged, and Button2 stays disabled.
void SurveyChoiceScreen::FormCreate()
{
    int count = 0;
    QVector<survey_information_struct> list(1);
    try {
        store::Operation operation(ADOConnection1);
        store::LoadSurveyList(operation, ADOCommand1, ADOQuery1, count, list);
    } catch (const store::DbError& error) {
        Button2->setEnabled(false);
        ui::reportFailure(this, QStringLiteral("load survey list"), error, tr("Παρουσιάστηκε σφάλμα."));
        return;
    }
    // These are copied only after a successful load, so a failed load never leaves a partial list.
    SurveyCount = count;
    SurveyList = list;
    // With no surveys, the combo box stays empty, Button2 stays disabled and the details stay
    // blank.
    if (SurveyCount == 0) {
        Label10->setText(tr("0 Kαταχωρημένες έρευνες"));
        return;
    }
    {
        // Signals are blocked while the list is filled, so the details are drawn once, at the end,
        // not for every item added.
        const QSignalBlocker blocker(ComboBox1);
        // LoadSurveyList must leave elements 1 to count filled; for a count of 3, elements 1, 2
        // and 3 supply the three titles.
        for (int i = 1; i <= SurveyCount; ++i)
            ComboBox1->addItem(SurveyList.at(i).Title);
        ComboBox1->setCurrentIndex(0);
    }
    Label10->setText(QString::number(ComboBox1->count()) + tr(" Kαταχωρημένες έρευνες"));
    Button2->setEnabled(true);
    ShowSurveyDetails();
}

void SurveyChoiceScreen::ComboBox1Change() { ShowSurveyDetails(); }

void SurveyChoiceScreen::ShowSurveyDetails()
{
    // The index is shifted by one to reach the list element, so an empty combo box (index -1)
    // gives 0.
    ChosenSurvey = ComboBox1->currentIndex() + 1;
    const survey_information_struct& survey = chosenSurvey();
    Label5->setText(survey.Author);
    Label6->setText(survey.StartDate);
    Label9->setText(survey.EndDate);
    Memo1->setPlainText(survey.Identity);
    Memo2->setPlainText(survey.Notes);
}

// Typed credentials are cleared so that they do not linger for the next survey chosen.
void SurveyChoiceScreen::Button4Click()
{
    Edit1->clear();
    Edit2->clear();
    GroupBox2->hide();
    GroupBox1->show();
}

void SurveyChoiceScreen::Button1Click() { ui::closeScreen(this); }

void SurveyChoiceScreen::FormClose(QCloseEvent*)
{
    ui::showScreen(new TForm6);
    ADOConnection1.close();
}

// Any out-of-range index returns one static default record, so callers always get a valid
// reference. For example, ChosenSurvey 5 with a list of size 5 yields that empty record.
const survey_information_struct& SurveyChoiceScreen::chosenSurvey() const
{
    static const survey_information_struct none;
    if (ChosenSurvey < 0 || ChosenSurvey >= SurveyList.size())
        return none;
    return SurveyList.at(ChosenSurvey);
}

// The stored credentials are trimmed before they are compared with the Current* globals; these
// globals are set from trimmed values when a survey is created or selected.
bool SurveyChoiceScreen::chosenHasCurrentCredentials() const
{
    const survey_information_struct& survey = chosenSurvey();
    return CurrentUsername == store::trimBlanks(survey.Username) &&
           CurrentPassword == store::trimBlanks(survey.Password);
}

// Both typed and stored values are trimmed, so surrounding blanks never decide a match.
bool SurveyChoiceScreen::chosenHasTypedCredentials() const
{
    const survey_information_struct& survey = chosenSurvey();
    return store::trimBlanks(Edit1->text()) == store::trimBlanks(survey.Username) &&
           store::trimBlanks(Edit2->text()) == store::trimBlanks(survey.Password);
}

// Focus goes to the username entry, so the user can type right away.
void SurveyChoiceScreen::showAccessCheck()
{
    GroupBox1->hide();
    GroupBox2->show();
    Edit1->setFocus();
}

void SurveyChoiceScreen::showCountOfEntries()
{
    Label10->setText(QString::number(ComboBox1->count()) + tr(" Kαταχωρημένες έρευνες"));
}

// ----------------------------------------------------------------------- TForm12

TForm12::TForm12(QWidget* parent)
    : SurveyChoiceScreen(QStringLiteral("TForm12"), tr("Επιλογή έρευνας"), tr("OK"), parent)
{
    FormCreate();
}

// When the current credentials match, no access check is needed. The screen closes after the
// attempt unless the database was busy.
void TForm12::Button2Click()
{
    if (chosenHasCurrentCredentials()) {
        SelectSurvey();
        // A busy file is worth another try from here; every other outcome
        // has been told and ends the choice.
        if (!SelectionBusy)
            ui::closeScreen(this);
        return;
    }
    showAccessCheck();
}

void TForm12::Button3Click()
{
    if (chosenHasTypedCredentials()) {
        SelectSurvey();
        if (!SelectionBusy)
            ui::closeScreen(this);
        return;
    }
    ui::MessageBox::error(this, tr("Λανθασμένο Username ή/και Password."));
}

// Globals change only when the lock was taken. Every field is trimmed here, including the identity
// and notes, which TForm7 stores untrimmed.
void TForm12::SelectSurvey()
{
    CheckAndLockSurvey();
    if (SurveyUnlocked != 1)
        return;
    const survey_information_struct& survey = chosenSurvey();
    CurrentTitle = store::trimBlanks(survey.Title);
    CurrentAuthor = store::trimBlanks(survey.Author);
    CurrentStartDate = store::trimBlanks(survey.StartDate);
    CurrentEndDate = store::trimBlanks(survey.EndDate);
    CurrentIdentity = store::trimBlanks(survey.Identity);
    CurrentNotes = store::trimBlanks(survey.Notes);
    CurrentKey = store::trimBlanks(survey.Key);
    CurrentUsername = store::trimBlanks(survey.Username);
    CurrentPassword = store::trimBlanks(survey.Password);
    CurrentState = store::trimBlanks(survey.State);
}

// SelectionBusy is reset before each attempt, so an earlier Busy result does not keep the screen
// open. The chosen key and the current key both go to store::takeSurvey.
void TForm12::CheckAndLockSurvey()
{
    const QString key = store::trimBlanks(chosenSurvey().Key);
    store::DbError failure(QString{});
    SelectionBusy = false;
    switch (store::takeSurvey(ADOConnection1, ADOCommand1, key, CurrentKey, &failure)) {
    case store::TakeOutcome::Taken:
        SurveyUnlocked = 1;
        break;
    // A lock check can fail without error text, so only a non-empty text is logged; the user
    // always sees LockedSurveyMessage.
    case store::TakeOutcome::Locked:
        SurveyUnlocked = 0;
        if (!failure.text().isEmpty())
            ui::logFailure(QStringLiteral("select survey: lock check"), failure);
        ui::MessageBox::error(this, LockedSurveyMessage);
        break;
    case store::TakeOutcome::Vanished:
        SurveyUnlocked = 0;
        ui::MessageBox::error(this, ui::vanishedSurveyMessage());
        break;
    // Busy is the only outcome that sets SelectionBusy, so the caller keeps the screen open for
    // another try.
    case store::TakeOutcome::Busy:
        SurveyUnlocked = 0;
        SelectionBusy = true;
        ui::reportFailure(this, QStringLiteral("select survey"), failure, QString());
        break;
    case store::TakeOutcome::Failed:
        // Taking the survey without its lock would let a second computer
        // edit the same questionnaire; it stays with the previous one.
        SurveyUnlocked = 0;
        ui::reportFailure(this, QStringLiteral("select survey"), failure, tr("Παρουσιάστηκε σφάλμα."));
        break;
    }
}

/*
 * Shows one survey at a time for the administrator. The constructor lays out caption and value
 * labels, loads every survey into a 1-based vector and fills the combo box from it, and only then
 * connects the combo box. Choosing an entry maps its combo position to a vector element and copies
 * that element's fields into the labels and memos. The unlock button clears a lock first in the
 * database and then in the vector, and closing the screen opens TForm22 and closes the connection.
 */
#include "admin/admin_survey_list.h"

#include "admin/admin_menu.h"
#include "store/statements.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{
// This is the caption column, right-aligned within x 12..146, so its text ends 8 pixels before the
// value column that starts at x 154.
QLabel* newCaption(QWidget* parent, const QString& objectName, const QString& text, int y)
{
    QLabel* label = ui::newLabel(parent, objectName, text, QRect(12, y, 134, 16));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* newValue(QWidget* parent, const QString& objectName, int y)
{
    QLabel* label = ui::newLabel(parent, objectName, QString(), QRect(154, y, 322, 16));
    ui::setTextColour(label, look::kBlueText);
    return label;
}
} // namespace

TForm17::TForm17(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm17"), tr("Έρευνες"), QSize(515, 510), look::kSkyBlue, true);

    GroupBox1 = new QGroupBox(tr("Βασικά στοιχεία της έρευνας"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(12, 8, 491, 444);

    Label1 = newCaption(GroupBox1, QStringLiteral("Label1"), tr("Θέμα:"), 30);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(154, 26, 322, 24);
    ComboBox1->setEditable(false);
    // The style draws the closed box's text from its own palette roles; a
    // style sheet colour is honoured by every style.
    ComboBox1->setStyleSheet(QStringLiteral("QComboBox { color: rgb(0, 0, 255); }"));

    Label2 = newCaption(GroupBox1, QStringLiteral("Label2"), tr("Υπεύθυνος:"), 62);
    Label5 = newValue(GroupBox1, QStringLiteral("Label5"), 62);
    Label3 = newCaption(GroupBox1, QStringLiteral("Label3"), tr("Ημερ/νία έναρξης:"), 86);
    Label6 = newValue(GroupBox1, QStringLiteral("Label6"), 86);
    Label4 = newCaption(GroupBox1, QStringLiteral("Label4"), tr("Ημερ/νία τερματισμού:"), 110);
    Label9 = newValue(GroupBox1, QStringLiteral("Label9"), 110);
    Label7 = newCaption(GroupBox1, QStringLiteral("Label7"), tr("Ταυτότητα:"), 138);
    Memo1 = ui::newValueMemo(GroupBox1, QStringLiteral("Memo1"), QRect(154, 136, 322, 92));
    Label8 = newCaption(GroupBox1, QStringLiteral("Label8"), tr("Σημειώσεις:"), 240);
    Memo2 = ui::newValueMemo(GroupBox1, QStringLiteral("Memo2"), QRect(154, 238, 322, 92));
    Label13 = newCaption(GroupBox1, QStringLiteral("Label13"), tr("Username:"), 342);
    Label11 = newValue(GroupBox1, QStringLiteral("Label11"), 342);
    Label14 = newCaption(GroupBox1, QStringLiteral("Label14"), tr("Password:"), 366);
    Label12 = newValue(GroupBox1, QStringLiteral("Label12"), 366);

    Label10 = ui::newLabel(GroupBox1, QStringLiteral("Label10"), QString(), QRect(16, 404, 230, 16));
    ui::setTextColour(Label10, look::kBlueText);
    Button22 = new QPushButton(tr("Ξεκλεί&δωμα έρευνας"), GroupBox1);
    Button22->setObjectName(QStringLiteral("Button22"));
    Button22->setGeometry(316, 398, 160, 28);
    // It starts disabled; ShowSelectedSurvey enables it only for a locked survey, so it stays off
    // when no survey is listed.
    Button22->setEnabled(false);

    Button1 = new QPushButton(tr("Έ&ξοδος"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(393, 466, 110, 28);

    connect(Button22, &QPushButton::clicked, this, &TForm17::Button22Click);
    connect(Button1, &QPushButton::clicked, this, &TForm17::Button1Click);
    ui::setCancelButton(this, Button1);

    // Runs before the connect below, so filling the combo box does not call ComboBox1Change;
    // FormCreate shows the first survey itself.
    FormCreate();
    connect(ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this, &TForm17::ComboBox1Change);
}

void TForm17::FormCreate()
{
    // The state is reset first, so a failed or empty load leaves a count of 0, which makes
    // ShowSelectedSurvey and Button22Click do nothing.
    AdminSurveyList.clear();
    AdminSurveyCount = 0;
    AdminSelectedIndex = 0;
    QVector<survey_information_struct> list;
    int count = 0;
    try {
        store::Operation operation(ADOConnection1);
        store::LoadAdminSurveyList(operation, ADOCommand1, ADOQuery1, count, list);
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("load administrator's survey list"), error, tr("Παρουσιάστηκε σφάλμα."));
        return;
    }
    AdminSurveyCount = count;
    // With no survey the combo box stays empty and the count text is set here, because showCount
    // is never reached.
    if (AdminSurveyCount == 0) {
        Label10->setText(tr("0 Kαταχωρημένες έρευνες"));
        return;
    }
    AdminSurveyList = list;
    // Reads elements 1..count and skips element 0, so the list must hold count + 1 elements; combo
    // position p then shows element p + 1.
    for (int i = 1; i <= AdminSurveyCount; ++i)
        ComboBox1->addItem(AdminSurveyList.at(i).Title);
    ComboBox1->setCurrentIndex(0);
    showCount();
    ShowSelectedSurvey();
}

void TForm17::showCount()
{
    // The count and the text are joined directly; the text begins with its
    // blank. Its first letter is a Latin K, as the program has always shown.
    Label10->setText(QString::number(ComboBox1->count()) + tr(" Kαταχωρημένες έρευνες"));
}

void TForm17::ComboBox1Change() { ShowSelectedSurvey(); }

void TForm17::ShowSelectedSurvey()
{
    // currentIndex is -1 on an empty combo box, which gives 0 and is rejected by the range check.
    // For example, the third entry has index 2 and shows element 3.
    const int index = ComboBox1->currentIndex() + 1;
    if (index < 1 || index > AdminSurveyCount)
        return;
    AdminSelectedIndex = index;
    const survey_information_struct& survey = AdminSurveyList.at(AdminSelectedIndex);
    Label5->setText(survey.Author);
    Label6->setText(survey.StartDate);
    Label9->setText(survey.EndDate);
    Memo1->setPlainText(survey.Identity);
    Memo2->setPlainText(survey.Notes);
    Label11->setText(survey.Username);
    Label12->setText(survey.Password);
    showCount();
    // Worked out again on each selection, so the button follows the lock of the survey now on
    // display.
    Button22->setEnabled(survey.Locked != 0);
}

void TForm17::Button22Click()
{
    // Nothing to unlock when no survey is listed.
    if (AdminSelectedIndex < 1 || AdminSelectedIndex > AdminSurveyCount)
        return;
    // A reference into the vector, so the cleared Locked below is still there when the same survey
    // is chosen again.
    survey_information_struct& survey = AdminSurveyList[AdminSelectedIndex];
    try {
        store::Operation operation(ADOConnection1);
        operation.execute(ADOCommand1, QString::fromUtf8(sql::AdminReleaseSurveyLock), {survey.Key});
    } catch (const store::DbError& error) {
        ui::reportFailure(this, QStringLiteral("unlock survey"), error, tr("Παρουσιάστηκε σφάλμα."));
        return;
    }
    // Changed only after the statement ran without error; on failure the survey still counts as
    // locked and the button stays enabled.
    survey.Locked = 0;
    Button22->setEnabled(false);
}

void TForm17::Button1Click() { ui::closeScreen(this); }

void TForm17::FormClose(QCloseEvent*)
{
    // Opens the menu on every close event, then closes this screen's connection.
    ui::openScreen(this, new TForm22);
    ADOConnection1.close();
}

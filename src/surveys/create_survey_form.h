#pragma once

#include "store/connection.h"
#include "ui/screen.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// True when length is at least minimum.
bool HasMinLength(int minimum, int length);

// The entry rows shared by the screens that enter and change a survey's
// basic data: a label on the left, the entry at entryLeft, and an optional
// red mark to its right. Controls are named by name, their labels and marks
// by name + "Label" and name + "Mark".
namespace surveyform {
inline constexpr int kLabelLeft = 14;
QLineEdit* lineEntry(QWidget* box, int entryLeft, const char* name, const QString& label, int maxLength, int top,
                     int width, const QString& mark = QString());
QPlainTextEdit* memoEntry(QWidget* box, int entryLeft, const char* name, const QString& label, int top, int width,
                          int height);
// The red note "* Να συμπληρωθούν υποχρεωτικά" below the entries.
QLabel* requiredNote(QWidget* box, int top);
} // namespace surveyform

// Enters a new survey and makes it the current survey.
class TForm7 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void Button1Click();
    void Button2Click();

    QGroupBox* GroupBox1;
    QLineEdit* Edit1; // title
    QLineEdit* Edit2; // person responsible
    QLineEdit* Edit3; // start date
    QLineEdit* Edit4; // end date
    QPlainTextEdit* Memo1; // identity
    QPlainTextEdit* Memo2; // notes
    QLineEdit* Edit5; // username
    QLineEdit* Edit6; // password
    QLineEdit* Edit7; // password confirmation
    QPushButton* Button2; // Κ&αταχώρηση
    QPushButton* Button1; // Έ&ξοδος

    // Set when the user goes straight on to design the questionnaire; the
    // surveys menu is then not opened on closing.
    unsigned char QuestionnaireOpened = 0;

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
};

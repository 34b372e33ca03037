#include "questionnaire/questionnaire_view.h"

#include "ui/look.h"
#include "ui/screen.h"

#include <QPushButton>
#include <QShowEvent>

TForm11::TForm11(QWidget* parent) : QDialog(parent, ui::kDialogFlags)
{
    ui::setupWindow(this, QStringLiteral("TForm11"), tr("Ερωτήσεις που καταχωρήθηκαν"), QSize(741, 695),
                    look::kSkyBlue);

    // As designed, the scroll bar runs over 1 to 100 until a questionnaire
    // with questions sets its range.
    grid = new questionnaire::QuestionnaireGrid(this, {709, false, QPoint(716, 8), 100, true, QPoint(264, 664)});

    Button1 = new QPushButton(tr("Έ&ξοδος"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(657, 660, 75, 25);
    Button1->setAutoDefault(false);
    // Esc rejects the dialog, which closes it as Έ&ξοδος does.
    connect(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
}

void TForm11::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm11::FormShow() { grid->LoadQuestionnaire(ADOConnection1, ADOCommand1, ADOQuery1); }

void TForm11::ScrollBar1Change() { grid->ScrollBar1Change(); }

void TForm11::Button1Click() { reject(); }

void TForm11::done(int result)
{
    ADOConnection1.close();
    QDialog::done(result);
}

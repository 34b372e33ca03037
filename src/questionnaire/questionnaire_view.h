#pragma once

#include "questionnaire/questionnaire_grid.h"
#include "store/connection.h"

#include <QDialog>

class QPushButton;

// The current survey's questionnaire, six questions at a time, without any
// means of changing it; shown modally over the question screens.
class TForm11 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

    void FormShow();
    void ScrollBar1Change();
    void Button1Click();

    questionnaire::QuestionnaireGrid* grid;
    QPushButton* Button1; // Έ&ξοδος

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
    store::Query ADOQuery1{ADOConnection1};

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

#pragma once

#include "questionnaire/question_form.h"

// Changes one stored question of the current survey, the one whose number
// is in SelectedQuestionOrder: its number, its text and its answers.
class TForm15 : public QuestionForm
{
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);

    void FormCreate();
    void FormClose(QCloseEvent* event) override;
    void Button2Click(); // store the question under its (new) number

    // The number under which the answers are addressed.
    QString EditedQuestionOrder;

    store::Query ADOQuery1{ADOConnection1};

protected:
    QString answerQuestionOrder() const override { return EditedQuestionOrder; }
};

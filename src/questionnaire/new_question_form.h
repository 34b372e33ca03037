#pragma once

#include "questionnaire/question_form.h"

// Enters one new question of the current survey: first its number and
// text, then, once the question is stored, its proposed answers.
class TForm9 : public QuestionForm
{
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void Button2Click(); // store the question
    void Button6Click(); // Νέα ερώ&τηση

    QPushButton* Button6;

    QString NewQuestionOrder;
    // 1 until the question has been inserted from this screen.
    unsigned char NewQuestionMode = 1;
    // 0 after "Νέα ερώ&τηση": closing then opens a fresh copy.
    unsigned char ReturnToEditor = 1;

protected:
    QString answerQuestionOrder() const override { return NewQuestionOrder; }

private:
    bool m_shownOnce = false;
};

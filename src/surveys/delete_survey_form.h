#pragma once

#include "surveys/select_survey_form.h"

// Deletes stored surveys, one confirmed deletion after another.
class TForm14 : public SurveyChoiceScreen
{
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);

    void ShowSurveyDetails() override;
    void Button2Click() override;
    void Button3Click() override;
    void DeleteSurvey();
};

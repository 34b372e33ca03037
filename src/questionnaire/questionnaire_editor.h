#pragma once

#include "questionnaire/questionnaire_grid.h"
#include "store/connection.h"
#include "ui/screen.h"

#include <array>

class QPushButton;

// The questionnaire editor of the current survey: its questions six at a
// time, each with "Αλλαγή" and "Διαγραφή"; "Νέα ερώτηση"; and, on closing,
// the finalisation of the questionnaire.
class TForm8 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void LoadQuestionnaire();
    void FillRows();
    void EnableRowButtons();
    void ScrollBar1Change();
    void Button1Click();
    void Button2Click();
    // "Αλλαγή" and "Διαγραφή" of a row (0 to 5): Button3Click ... Button14Click.
    void ChangeClick(int row);
    void DeleteClick(int row);
    void DeleteQuestion(const QString& number);

    questionnaire::QuestionnaireGrid* grid;
    std::array<QPushButton*, questionnaire::QuestionnaireGrid::kRows> changeButtons{};
    std::array<QPushButton*, questionnaire::QuestionnaireGrid::kRows> deleteButtons{};
    QPushButton* Button1; // Έ&ξοδος
    QPushButton* Button2; // Νέα ερώτηση

    store::Connection ADOConnection1;
    store::Command ADOCommand1{ADOConnection1};
    store::Query ADOQuery1{ADOConnection1};

private:
    // Whether the questionnaire may be finalised, after telling the user
    // why not; false also when the check itself failed.
    bool Finalise();
};

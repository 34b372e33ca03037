#pragma once

#include "store/connection.h"
#include "ui/screen.h"

#include <functional>

class QPushButton;

namespace ui
{
class PictureButton;
}

// Whether the current survey still exists: the number of SURVEYS rows with
// its key (0 or 1), 0 when the check failed. Kept between menus.
extern unsigned char SurveyFound;

// The surveys menu: the hub of all survey work. It offers only the entries
// that make sense for the current survey and its questionnaire's state.
class TForm6 : public ui::Screen
{
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image5Click();
    void Image6Click();
    void Image7Click();
    void Image8Click();
    void Image9Click();
    void Button1Click();

    void CheckCurrentSurvey();
    void ShowEntriesForKey();
    void ShowEntriesForState();
    void HideSurveyEntries();

    ui::PictureButton* Image1; // Επιστροφή
    ui::PictureButton* Image2; // new survey
    ui::PictureButton* Image3; // select
    ui::PictureButton* Image4; // change data
    ui::PictureButton* Image5; // delete
    ui::PictureButton* Image6; // questionnaire editor
    ui::PictureButton* Image7; // results
    ui::PictureButton* Image8; // interviews
    ui::PictureButton* Image9; // re-enable editing
    QPushButton* Button1;

    store::Connection ADOConnection1;
    store::Query ADOQuery1{ADOConnection1};
    store::Command ADOCommand1{ADOConnection1};
    store::Connection ADOConnection2;
    store::Command ADOCommand2{ADOConnection2};

private:
    void showEntriesForKey();
    void showEntriesForState();
    void keepFocusOnEntries(QWidget* focusedBefore);
    // Whether there is a current survey and the file still holds it.
    bool currentSurveyStillThere();
    // The guard of the entries that need the current survey: opens the
    // screen makeScreen gives (none while that screen does not exist yet)
    // when the survey is still there, hides the survey entries otherwise.
    void openGuarded(const std::function<QWidget*()>& makeScreen);
};

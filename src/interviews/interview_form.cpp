#include "interviews/interview_form.h"

#include "store/context.h"
#include "store/globals.h"
#include "surveys/surveys_menu.h"
#include "ui/failure.h"
#include "ui/look.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{

// The interviewer works with the mouse; no control is a Tab stop, but a
// click still gives a list the keyboard.
void clickFocusOnly(QWidget* widget) { widget->setFocusPolicy(Qt::ClickFocus); }

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    clickFocusOnly(b);
    return b;
}

QListWidget* list(QWidget* parent, const char* name, const QRect& place)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setUniformItemSizes(true);
    clickFocusOnly(l);
    return l;
}

// Shows the wait cursor while an interview is stored, which may wait up to
// the busy time-out for another computer to let go of the file.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TForm20::TForm20(QWidget* parent) : ui::Screen(parent)
{
    setupScreen(QStringLiteral("TForm20"), tr("Καταγραφή απαντήσεων από τις συνεντεύξεις"), QSize(877, 320),
                look::kSkyBlue, true);
    // Holds the keyboard when no control does, so that Esc reaches the
    // cancel button from the start.
    setFocusPolicy(Qt::ClickFocus);

    Label4 = ui::newLabel(this, QStringLiteral("Label4"), tr("Θέμα:"), QRect(12, 6, 40, 15));
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A title may run to 150 characters: two lines give it room.
    Label5 = ui::newLabel(this, QStringLiteral("Label5"), QString(), QRect(54, 6, 811, 30));
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5->setWordWrap(true);
    ui::setTextColour(Label5, look::kBlueText);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 38, 861, 240);

    ListBox1 = list(GroupBox1, "ListBox1", QRect(10, 12, 142, 218));
    Label2 = ui::newLabel(GroupBox1, QStringLiteral("Label2"), tr("Ερώτηση"), QRect(164, 10, 200, 18));
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(164, 30, 336, 160);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    clickFocusOnly(Memo1);
    // The capital A is a Latin letter, as the program has always shown it.
    Label3 = ui::newLabel(GroupBox1, QStringLiteral("Label3"), tr("Προτεινόμενες Aπαντήσεις"), QRect(510, 10, 300, 18));
    ListBox2 = list(GroupBox1, "ListBox2", QRect(510, 30, 341, 160));

    Button5 = button(GroupBox1, "Button5", tr("Νέα Συνέντευξη"), QRect(164, 202, 120, 28));
    Button3 = button(GroupBox1, "Button3", tr("Προηγούμενη"), QRect(290, 202, 102, 28));
    Button2 = button(GroupBox1, "Button2", tr("Επόμενη"), QRect(398, 202, 102, 28));
    Button4 = button(GroupBox1, "Button4", tr("Καταχώρηση των απαντήσεων της συνέντευξης"), QRect(510, 202, 341, 28));
    Button4->setEnabled(false);

    Button1 = button(this, "Button1", tr("Έ&ξοδος"), QRect(779, 284, 90, 28));
    ui::setCancelButton(this, Button1);

    connect(Button1, &QPushButton::clicked, this, &TForm20::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm20::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm20::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm20::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm20::Button5Click);
    // A change of entry by mouse or by arrow key is the list's click; the
    // program's own changes are not.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_selecting)
            ListBox1Click();
    });
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this] {
        if (!m_selecting)
            ListBox2Click();
    });
    // Ctrl+click would leave a list with no entry selected; a question
    // always has one chosen answer.
    for (QListWidget* l : {ListBox1, ListBox2}) {
        connect(l, &QListWidget::itemSelectionChanged, this, [this, l] {
            if (!m_selecting && l->selectedItems().isEmpty() && l->currentItem())
                selectRow(l, l->currentRow());
        });
    }

    FormCreate();
}

void TForm20::FormCreate()
{
    Label5->setText(CurrentTitle);
    ADOConnection1.close();
    ADOConnection1.setConnectionString(ConnectionString);
    AnsweredCount = 0;
    Loaded = false;

    enum Step { Count, Questions, Answers } step = Count;
    try {
        store::Operation op(ADOConnection1);
        // One state of the file for the whole questionnaire, even if another
        // computer writes meanwhile.
        op.beginRead();
        QuestionCount = store::countInterviewQuestions(op, ADOCommand1, CurrentKey);
        fillQuestionList();
        InterviewQuestions = QVector<QUESTIONSTYPE>(QuestionCount + 1);
        step = Questions;
        store::readInterviewQuestions(op, ADOQuery1, CurrentKey, InterviewQuestions);
        step = Answers;
        for (int i = 1; i <= QuestionCount; ++i)
            store::readInterviewAnswers(op, ADOQuery1, CurrentKey, InterviewQuestions[i]);
        QuestionnaireStamp = store::readQuestionnaireStamp(op, CurrentKey);
        op.commit();
    } catch (const store::DbError& error) {
        if (step != Answers)
            QuestionCount = 0;
        enableInterview(false);
        ui::reportFailure(this, QStringLiteral("load the questionnaire for interviews"), error,
                          tr("Παρουσιάστηκε σφάλμα."));
        return;
    }

    // A questionnaire without questions has nothing to record.
    if (QuestionCount == 0) {
        enableInterview(false);
        return;
    }
    Loaded = true;
    selectRow(ListBox1, 0);
    CurrentQuestion = 1;
    ShowQuestion();
    StoreSelection();
}

void TForm20::FormShow()
{
    // Nothing takes the keyboard by Tab; the screen holds it for Esc.
    setFocus();
}

bool TForm20::focusNextPrevChild(bool)
{
    // The store button, disabled after storing, hands the keyboard back to
    // the screen rather than to no one.
    if (QWidget* focused = focusWidget(); focused && focused != this && !focused->isEnabled())
        setFocus();
    return true;
}

void TForm20::FormClose(QCloseEvent* event)
{
    if (!ui::MessageBox::confirm(this, tr("Έξοδος;"))) {
        event->ignore();
        return;
    }
    ui::showScreen(new TForm6);
    InterviewQuestions.clear();
    ADOConnection1.close();
    event->accept();
}

void TForm20::Button1Click() { ui::closeScreen(this); }

void TForm20::Button2Click()
{
    if (!Loaded)
        return;
    StoreSelection();
    const int row = ListBox1->currentRow();
    if (row >= ListBox1->count() - 1)
        return;
    selectRow(ListBox1, row + 1);
    ++CurrentQuestion;
    ShowQuestion();
}

void TForm20::Button3Click()
{
    if (!Loaded)
        return;
    StoreSelection();
    const int row = ListBox1->currentRow();
    if (row <= 0)
        return;
    selectRow(ListBox1, row - 1);
    --CurrentQuestion;
    ShowQuestion();
}

void TForm20::ListBox1Click()
{
    if (!Loaded)
        return;
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= QuestionCount)
        return;
    // The choice belongs to the question shown until now.
    StoreSelection();
    CurrentQuestion = row + 1;
    ShowQuestion();
}

void TForm20::ListBox2Click()
{
    if (!Loaded)
        return;
    StoreSelection();
}

void TForm20::Button4Click()
{
    if (!Loaded || AnsweredCount != QuestionCount)
        return;
    StoreSelection();
    if (!ui::MessageBox::confirm(this, tr("Να καταχωρηθούν οι απαντήσεις της συνέντευξης;")))
        return;

    QVector<store::InterviewSelection> selections;
    selections.reserve(QuestionCount);
    for (int i = 1; i <= QuestionCount; ++i)
        selections.append({InterviewQuestions.at(i).QuestionOrder, InterviewQuestions.at(i).SelectedAnswer});

    try {
        WaitCursor wait;
        store::storeInterview(ADOConnection1, ADOCommand1, CurrentKey, QuestionnaireStamp, selections, CurrentUsername);
    } catch (const store::DbError& error) {
        if (error.kind() == store::DbError::Gone || error.kind() == store::DbError::Stale) {
            refuseStaleQuestionnaire(error);
            return;
        }
        // A busy file kept nothing: the choices stay for another try.
        if (!error.isBusy())
            ResetInterview();
        ui::reportFailure(this, QStringLiteral("store an interview"), error, tr("Παρουσιάστηκε σφάλμα."));
        return;
    }
    ui::MessageBox::information(this, tr("Η καταχώρηση έχει πραγματοποιηθεί."));
    ResetInterview();
}

void TForm20::Button5Click()
{
    if (!Loaded)
        return;
    if (ui::MessageBox::confirm(this, tr("Έναρξη νέας συνέντευξης;")))
        ResetInterview();
}

void TForm20::ResetInterview()
{
    if (!Loaded)
        return;
    AnsweredCount = 0;
    for (int i = 1; i <= QuestionCount; ++i) {
        QUESTIONSTYPE& question = InterviewQuestions[i];
        question.SelectedIndex = 0;
        question.Answered = 0;
        question.SelectedAnswer.clear();
    }
    fillQuestionList();
    selectRow(ListBox1, 0);
    CurrentQuestion = 1;
    ShowQuestion();
    StoreSelection();
}

void TForm20::StoreSelection()
{
    if (!Loaded || CurrentQuestion < 1 || CurrentQuestion > QuestionCount)
        return;
    QUESTIONSTYPE& question = InterviewQuestions[CurrentQuestion];
    const int row = ListBox2->currentRow();
    question.SelectedIndex = qMax(row, 0);
    question.SelectedAnswer = row >= 0 ? ListBox2->item(row)->text() : QString();
}

void TForm20::ShowQuestion()
{
    if (!Loaded || CurrentQuestion < 1 || CurrentQuestion > QuestionCount)
        return;
    QUESTIONSTYPE& question = InterviewQuestions[CurrentQuestion];
    Memo1->setPlainText(question.QuestionDescription);
    {
        m_selecting = true;
        ListBox2->clear();
        ListBox2->addItems(question.Answers.mid(0, question.AnswerCount));
        m_selecting = false;
    }
    selectRow(ListBox2, question.SelectedIndex);
    if (question.Answered == 0) {
        if (QListWidgetItem* entry = ListBox1->item(CurrentQuestion - 1))
            entry->setText(entry->text() + QStringLiteral(" *"));
        ++AnsweredCount;
        question.Answered = 1;
    }
    Button4->setEnabled(AnsweredCount == QuestionCount);
}

void TForm20::refuseStaleQuestionnaire(const store::DbError& error)
{
    // Every further try would be refused the same way: the interviewer is
    // told once, and the choices stay on screen to be keyed again.
    enableInterview(false);
    Loaded = false;
    const QString message =
        error.kind() == store::DbError::Gone
            ? ui::vanishedSurveyMessage()
            : tr("Το ερωτηματολόγιο της έρευνας άλλαξε σε άλλον υπολογιστή μετά το άνοιγμα αυτής της οθόνης.\r"
                 "Η συνέντευξη δεν έχει καταχωρηθεί.\r\r"
                 "Κλείστε την οθόνη και ανοίξτε την ξανά, για να καταγράψετε τη συνέντευξη στο ερωτηματολόγιο "
                 "όπως είναι τώρα.");
    ui::reportFailure(this, QStringLiteral("store an interview"), error, message);
}

void TForm20::fillQuestionList()
{
    m_selecting = true;
    ListBox1->clear();
    for (int n = 1; n <= QuestionCount; ++n)
        ListBox1->addItem(tr("Ερώτηση ") + QString::number(n));
    m_selecting = false;
}

void TForm20::selectRow(QListWidget* list, int row)
{
    m_selecting = true;
    if (row >= 0 && row < list->count())
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_selecting = false;
}

void TForm20::enableInterview(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, ListBox2, Button2, Button3, Button4, Button5})
        w->setEnabled(enabled);
}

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
#include <QKeyEvent>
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

// What typed letters are compared in: case and accents folded, so that an
// interviewer typing "οχ" finds "Όχι" without the accent key.
QString searchForm(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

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
    // The bottom row left of Έ&ξοδος was free.
    ButtonWithdraw = button(this, "ButtonWithdraw", tr("&Απόσυρση της τελευταίας συνέντευξης"), QRect(8, 284, 250, 28));
    ButtonWithdraw->setEnabled(false);
    LabelNotice = ui::newLabel(this, QStringLiteral("LabelNotice"), QString(), QRect(268, 284, 503, 28));
    LabelNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui::setTextColour(LabelNotice, look::kBlueText);

    connect(Button1, &QPushButton::clicked, this, &TForm20::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm20::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm20::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm20::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm20::Button5Click);
    connect(ButtonWithdraw, &QPushButton::clicked, this, &TForm20::ButtonWithdrawClick);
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

    // The keys of heads-down keying come first, wherever the keyboard is
    // on the screen; the rest reach the widget as before.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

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

void TForm20::Button4Click() { storeCurrentInterview(false); }

void TForm20::storeCurrentInterview(bool keyed)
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
        // Storing may wait up to the busy time-out for another computer.
        ui::WaitCursor wait;
        m_lastInterview = store::storeInterview(ADOConnection1, ADOCommand1, CurrentKey, QuestionnaireStamp, selections,
                                                CurrentUsername);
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
    ++m_storedHere;
    ButtonWithdraw->setEnabled(true);
    const QString stored = tr("Η καταχώρηση έχει πραγματοποιηθεί.");
    showNotice(stored);
    if (!keyed)
        ui::MessageBox::information(this, stored);
    ResetInterview();
}

void TForm20::ButtonWithdrawClick()
{
    if (!m_lastInterview)
        return;
    if (!ui::MessageBox::confirm(this, tr("Να αποσυρθεί η τελευταία συνέντευξη που καταχωρήθηκε από αυτή την "
                                          "οθόνη;\r\rΟι απαντήσεις της θα αφαιρεθούν από τα αποτελέσματα.")))
        return;
    const QString operation = QStringLiteral("withdraw an interview");
    try {
        ui::WaitCursor wait;
        store::withdrawInterview(ADOConnection1, ADOCommand1, CurrentKey, *m_lastInterview);
    } catch (const store::InterviewGone& error) {
        // Its id may already belong to another computer's interview: it
        // is never tried again.
        forgetLastInterview();
        ui::reportFailure(this, operation, error,
                          tr("Η συνέντευξη δεν υπάρχει πια στη βάση δεδομένων: έχει ήδη αποσυρθεί.\r"
                             "Δεν άλλαξε τίποτα."));
        return;
    } catch (const store::DbError& error) {
        if (error.kind() == store::DbError::Gone) {
            // Nothing more can be stored or withdrawn in a survey that is gone.
            forgetLastInterview();
            enableInterview(false);
            Loaded = false;
            ui::reportFailure(this, operation, error, ui::vanishedSurveyMessage());
            return;
        }
        // Nothing changed: the interview can be withdrawn once the file is
        // free, or the survey finalised again.
        const QString message =
            error.kind() == store::DbError::Stale
                ? tr("Η έρευνα δεν είναι πια οριστικοποιημένη: το ερωτηματολόγιό της άνοιξε ξανά για αλλαγές σε "
                     "άλλον υπολογιστή.\rΗ συνέντευξη δεν έχει αποσυρθεί.")
                : tr("Παρουσιάστηκε σφάλμα.\rΗ συνέντευξη δεν έχει αποσυρθεί.");
        ui::reportFailure(this, operation, error, message);
        return;
    }
    forgetLastInterview();
    --m_storedHere;
    const QString withdrawn = tr("Η τελευταία συνέντευξη αποσύρθηκε.");
    showNotice(withdrawn);
    ui::MessageBox::information(this, withdrawn);
}

void TForm20::forgetLastInterview()
{
    m_lastInterview.reset();
    ButtonWithdraw->setEnabled(false);
}

void TForm20::showNotice(const QString& text)
{
    LabelNotice->setText(text + QLatin1Char(' ') + tr("Συνεντεύξεις από το άνοιγμα της οθόνης: %1.").arg(m_storedHere));
}

bool TForm20::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && keyedByInterviewer(static_cast<QKeyEvent*>(event)))
        return true;
    return ui::Screen::eventFilter(watched, event);
}

void TForm20::keyPressEvent(QKeyEvent* event)
{
    if (!keyedByInterviewer(event))
        ui::Screen::keyPressEvent(event);
}

bool TForm20::keyedByInterviewer(QKeyEvent* event)
{
    // Access keys and the like stay what they are.
    if (!Loaded || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = event->key();
    const QString text = event->text();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Enter would run through the questions into the store
        // confirmation; only a press counts.
        if (!event->isAutoRepeat())
            nextOrStore();
        return true;
    case Qt::Key_Right:
        Button2Click();
        return true;
    case Qt::Key_Left:
        Button3Click();
        return true;
    default:
        break;
    }
    int digit = -1;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        digit = key - Qt::Key_0;
    else if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
        digit = text.at(0).digitValue();
    if (digit >= 0) {
        // 1 to 9, and 0 for the tenth.
        chooseAnswer(digit == 0 ? 9 : digit - 1);
        return true;
    }
    // Letters start a search; anything printable (a space between words)
    // goes on with one under way.
    const bool searching = m_typedTimer.isValid() && m_typedTimer.elapsed() <= QApplication::keyboardInputInterval();
    if (!text.isEmpty() && (text.at(0).isLetter() || (searching && !m_typed.isEmpty() && text.at(0).isPrint()))) {
        searchAnswer(text);
        return true;
    }
    return false;
}

void TForm20::nextOrStore()
{
    if (!Loaded)
        return;
    if (CurrentQuestion < QuestionCount) {
        Button2Click();
        return;
    }
    if (AnsweredCount == QuestionCount) {
        storeCurrentInterview(true);
        return;
    }
    // A question skipped with the question list is not stored unseen: it
    // comes up first.
    StoreSelection();
    for (int i = 1; i <= QuestionCount; ++i) {
        if (InterviewQuestions.at(i).Answered == 0) {
            selectRow(ListBox1, i - 1);
            CurrentQuestion = i;
            ShowQuestion();
            return;
        }
    }
}

void TForm20::chooseAnswer(int row)
{
    if (!Loaded || row < 0 || row >= ListBox2->count()) {
        QApplication::beep();
        return;
    }
    selectRow(ListBox2, row);
    ListBox2Click();
}

void TForm20::searchAnswer(const QString& typed)
{
    if (!m_typedTimer.isValid() || m_typedTimer.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_typedTimer.start();
    m_typed += typed;

    const int count = ListBox2->count();
    const int current = qMax(ListBox2->currentRow(), 0);
    auto find = [&](const QString& prefix, int from) {
        const QString wanted = searchForm(prefix);
        for (int i = 0; i < count; ++i) {
            const int row = (from + i) % count;
            if (searchForm(ListBox2->item(row)->text()).startsWith(wanted))
                return row;
        }
        return -1;
    };
    // A further letter may still fit the answer chosen; a first one moves on
    // to the next answer that starts with it.
    int row = find(m_typed, m_typed.size() > typed.size() ? current : current + 1);
    // The same letter again and again steps through the answers it starts.
    if (row < 0 && m_typed.count(typed) * typed.size() == m_typed.size())
        row = find(typed, current + 1);
    if (row < 0) {
        QApplication::beep();
        return;
    }
    chooseAnswer(row);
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
    m_typed.clear();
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
    if (error.kind() == store::DbError::Gone)
        forgetLastInterview();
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

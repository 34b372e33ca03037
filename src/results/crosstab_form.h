#pragma once

#include "analysis/crosstab.h"
#include "store/connection.h"
#include "ui/screen.h"

class QComboBox;
class QPushButton;
class QTableView;
class CrossTabModel;

namespace ui
{
class Label;
}

// One question of the current survey against another: interviews by the
// pair of answers they gave, column percentages with their margins of error,
// optionally within the interviews that gave one answer to a third
// question. Opened from the results screen, and closes back to it.
class CrossTabForm : public ui::Screen
{
    Q_OBJECT
public:
    explicit CrossTabForm(QWidget* parent = nullptr);

    void FormCreate();
    void FormClose(QCloseEvent* event) override;
    void ShowTable();
    void FilterQuestionChange();
    void ButtonCopyClick();
    void ButtonPrintClick();

    // The figures on display.
    const analysis::CrossTab& table() const { return m_table; }
    // What is printed: the table with its questions, filter, base and note,
    // as HTML whose data are escaped.
    QString printHtml() const;

    // Test seam: with a file name set, printing writes the table there as a
    // PDF instead of showing the print preview.
    static void setPdfOutput(const QString& fileName);

    QComboBox* ComboRows;
    QComboBox* ComboColumns;
    QComboBox* ComboFilterQuestion;
    QComboBox* ComboFilterAnswer;
    ui::Label* LabelBase;
    ui::Label* LabelNote;
    QTableView* GridCrossTab;
    QPushButton* ButtonCopy;  // &Αντιγραφή
    QPushButton* ButtonPrint; // Ε&κτύπωση
    QPushButton* ButtonExit;  // Έ&ξοδος

    store::Connection ADOConnection1;
    store::Query ADOQuery1{ADOConnection1};

private:
    QString questionText(const QString& order) const;
    QString filterText() const;
    QString baseText() const;
    QString noteText() const;

    QVector<analysis::Question> m_questions;
    analysis::CrossTab m_table;
    analysis::Filter m_filter;
    CrossTabModel* m_model;
    // While the boxes are filled, their changes draw nothing.
    bool m_filling = false;
};

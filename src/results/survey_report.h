#pragma once

#include "results/chart_painter.h"
#include "store/connection.h"

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QWidget;

// The report of a whole survey: a title page with the survey's data and
// then every question with its chart and its table of answers, counts,
// shares and margins of error. The program lays it out itself, page by
// page, so that a question stays with its chart and table.
namespace report
{

struct SurveyQuestion {
    QString order;
    QString text;
    // In the order the results screen shows them.
    QVector<chart::Point> answers;
};

struct SurveyData {
    // Whether the survey's row was there: another computer may have
    // deleted it.
    bool found = false;
    QString title;
    QString author;
    QString startDate;
    QString endDate;
    QString identity;
    QString notes;
    QVector<SurveyQuestion> questions;
};

// The survey `key` with its questions by number and their answers, read in
// one read transaction of the caller's operation, so that the report shows
// one state of the file whatever another computer stores meanwhile.
SurveyData readSurvey(store::Operation& operation, store::Query& query, const QString& key);

// Interviews counted for a question: the sum of its counts, a negative
// count counting as none, held at the largest qint64.
qint64 baseOf(const QVector<chart::Point>& answers);
// Interviews of the survey: every interview counts once in every question,
// so the largest base.
qint64 interviewsOf(const SurveyData& data);

class SurveyReport
{
public:
    SurveyReport(SurveyData data, chart::Kind kind, bool threeD, QString printedAt);
    ~SurveyReport();

    // Lays the report out on pages of `layout`.
    void paginate(const QPageLayout& layout);
    int pageCount() const;
    // Paints every page onto `device`, laid out for its page layout.
    void print(QPagedPaintDevice& device);

private:
    struct Block;
    struct Page;
    void build(double width);
    void paintPage(QPainter& painter, int index) const;

    SurveyData m_data;
    chart::Kind m_kind;
    bool m_threeD;
    QString m_printedAt;
    QPageLayout m_paginatedFor;
    QSizeF m_content;
    QVector<std::shared_ptr<Page>> m_pages;
};

// The results screen's whole-survey report of the current survey, in the
// chart kind and view on the screen: shown in the print preview, or written
// to the PDF file of the report's test seam. Failures are told in Greek.
void printSurveyReport(QWidget* parent, chart::Kind kind, bool threeD);

} // namespace report

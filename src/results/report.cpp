#include "results/report.h"

#include "results/report_document.h"
#include "results/results_form.h"
#include "store/globals.h"
#include "ui/failure.h"
#include "ui/message_box.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextStream>

#include <kainjow/mustache.hpp>

#include <cctype>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace
{

QString& pdfOutput()
{
    static QString fileName;
    return fileName;
}

std::string utf8(const QString& text) { return text.toStdString(); }

QString tr(const char* text) { return QCoreApplication::translate("TForm66", text); }

// Counts set by hand may each be as large as 64 bits hold; their sum is
// kept in twice as many.
using Wide = __int128;

QString wideText(Wide value)
{
    if (value == 0)
        return QStringLiteral("0");
    const bool negative = value < 0;
    QString digits;
    while (value != 0) {
        const int digit = static_cast<int>(value % 10);
        digits.prepend(QLatin1Char(static_cast<char>('0' + (negative ? -digit : digit))));
        value /= 10;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// A share as the chart's marks write it. Their routine takes a 64-bit
// total; past that, the count and the total are halved together, which
// changes no digit it prints.
QString shareText(qint64 count, Wide total)
{
    Wide value = qMax<qint64>(0, count);
    while (total > std::numeric_limits<qint64>::max()) {
        total /= 2;
        value /= 2;
    }
    return chart::percentText(static_cast<qint64>(value), static_cast<qint64>(total));
}

// The template's tags, read the way the template engine reads them (its
// delimiters may change midway), to refuse what would exhaust the program
// before the engine sees it: sections nested deeper than it recurses
// safely, templates that include a value as a template (stored text would
// then run as one), and output larger than a report needs. The output is
// bounded from above: a section of "rows" repeats its content once per
// row, no other section repeats, and a value tag gives at most its
// longest value.
class TemplateCheck
{
public:
    TemplateCheck(qint64 rows, const QHash<QString, qint64>& valueBytes, qint64 longestValue)
        : m_rows(qMax<qint64>(1, rows)), m_valueBytes(valueBytes), m_longest(longestValue)
    {
    }

    // Empty when the template may be rendered; otherwise why not. Syntax
    // errors are left to the engine, which names them better.
    QString refusal(const std::string& input) const
    {
        std::string open = "{{";
        std::string close = "}}";
        std::vector<bool> repeated; // per open section: repeated once per row
        qint64 bytes = 0;
        std::string::size_type at = 0;
        while (at < input.size()) {
            const std::string::size_type tag = input.find(open, at);
            const qint64 times = !repeated.empty() && repeated.back() ? m_rows : 1;
            bytes += times * static_cast<qint64>((tag == std::string::npos ? input.size() : tag) - at);
            if (tag == std::string::npos)
                break;
            const bool braces = open == "{{" && close == "}}";
            std::string::size_type contents = tag + open.size();
            const bool triple = braces && contents < input.size() && input[contents] == '{';
            if (triple)
                ++contents;
            const std::string end = triple ? std::string("}}}") : close;
            const std::string::size_type stop = input.find(end, contents);
            if (stop == std::string::npos)
                return QString();
            const std::string text = trim(input.substr(contents, stop - contents));
            at = stop + end.size();

            if (!text.empty() && text[0] == '=') {
                if (!setDelimiters(text, &open, &close))
                    return QString();
                continue;
            }
            const char kind = triple ? '&' : (text.empty() ? '\0' : text[0]);
            switch (kind) {
            case '#':
            case '^':
                repeated.push_back((!repeated.empty() && repeated.back()) ||
                                   (kind == '#' && trim(text.substr(1)) == "rows"));
                if (static_cast<int>(repeated.size()) > report::kMaxSectionDepth)
                    return QStringLiteral("Sections are nested deeper than %1 levels.").arg(report::kMaxSectionDepth);
                break;
            case '/':
                if (!repeated.empty())
                    repeated.pop_back();
                break;
            case '>':
                return QStringLiteral("The template includes another one ({{>...}}), which reports do not do.");
            case '!':
                break;
            case '&':
                bytes += times * valueBytes(triple ? text : trim(text.substr(1)));
                break;
            default:
                bytes += times * valueBytes(text);
                break;
            }
            if (bytes > report::kMaxReportBytes)
                break;
        }
        if (bytes > report::kMaxReportBytes)
            return QStringLiteral("The report would be larger than %1 MB.").arg(report::kMaxReportBytes >> 20);
        return QString();
    }

private:
    static std::string trim(const std::string& s)
    {
        std::string::size_type first = 0;
        std::string::size_type last = s.size();
        while (first < last && std::isspace(static_cast<unsigned char>(s[first])))
            ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(s[last - 1])))
            --last;
        return s.substr(first, last - first);
    }

    // "=<% %>=": the engine's rule for a change of delimiters.
    static bool setDelimiters(const std::string& text, std::string* open, std::string* close)
    {
        if (text.size() < 5 || text.back() != '=')
            return false;
        const std::string inner = trim(text.substr(1, text.size() - 2));
        const std::string::size_type space = inner.find(' ');
        if (space == std::string::npos)
            return false;
        const std::string::size_type next = inner.find_first_not_of(' ', space + 1);
        if (next == std::string::npos)
            return false;
        const std::string first = inner.substr(0, space);
        const std::string second = inner.substr(next);
        for (const std::string& d : {first, second}) {
            for (const char ch : d) {
                if (ch == '=' || std::isspace(static_cast<unsigned char>(ch)))
                    return false;
            }
        }
        *open = first;
        *close = second;
        return true;
    }

    qint64 valueBytes(const std::string& name) const
    {
        // "." and dotted names can reach any value.
        if (name.find('.') != std::string::npos)
            return m_longest;
        return m_valueBytes.value(QString::fromStdString(name), 0);
    }

    qint64 m_rows;
    QHash<QString, qint64> m_valueBytes;
    qint64 m_longest;
};

} // namespace

// -------------------------------------------------------------------- report

namespace report
{

QString timeFormatWithoutZone(const QString& format)
{
    QString result;
    bool quoted = false;
    bool afterLeadingZone = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format.at(i);
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            afterLeadingZone = false;
            result += ch;
            continue;
        }
        if (!quoted && ch == QLatin1Char('t')) {
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t'))
                ++i;
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            afterLeadingZone = result.isEmpty();
            continue;
        }
        if (afterLeadingZone && ch.isSpace())
            continue;
        afterLeadingZone = false;
        result += ch;
    }
    return result.trimmed();
}

QString printedDateTimeText(const QDateTime& moment)
{
    const QLocale locale = QLocale::system();
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() != QTime(0, 0, 0))
        text += QLatin1Char(' ') +
                locale.toString(moment.time(), timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    return text;
}

void showPrintPreview(QWidget* parent,
                      const std::function<void(const QPageLayout&, const QString&, QWidget*)>& save,
                      const std::function<void(QPrinter*)>& print)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(pageLayout().margins(), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("Polvena"));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(tr("Προεπισκόπηση εκτύπωσης"));
    preview.resize(900, 700);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        // Saving as PDF from the dialog goes the checked way, whole or not
        // at all; the preview's own pages and a real printer take the
        // drawing directly.
        const QPaintEngine* engine = target->paintEngine();
        if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty() && engine &&
            engine->type() == QPaintEngine::Pdf) {
            save(target->pageLayout(), target->outputFileName(), &preview);
            return;
        }
        print(target);
    });
    preview.exec();
}

QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

bool writePdf(ReportDocument& document, const QPageLayout& layout, const QString& fileName, QString* error)
{
    return writePdf(
        [&](QPagedPaintDevice& writer) {
            document.paginate(layout);
            document.print(&writer);
        },
        layout, fileName, error);
}

bool writePdf(const std::function<void(QPagedPaintDevice&)>& print, const QPageLayout& layout, const QString& fileName,
              QString* error)
{
    // Made in memory first: the PDF engine does not say when its writes
    // fail, and a full disk would leave an empty file.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageLayout(layout);
        writer.setTitle(QStringLiteral("Polvena"));
        writer.setCreator(QStringLiteral("Polvena"));
        print(writer);
    }
    // A short write is no error to the file: writing on after it brings
    // out the system's reason (a full disk).
    QSaveFile file(fileName);
    const QByteArray& data = pdf.data();
    qint64 written = 0;
    if (file.open(QIODevice::WriteOnly)) {
        while (written < data.size()) {
            const qint64 step = file.write(data.constData() + written, data.size() - written);
            if (step <= 0)
                break;
            written += step;
        }
    }
    if (written != data.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace report

// ------------------------------------------------------------- ReportProject

std::unique_ptr<report::ReportDocument> ReportProject::Execute(QString* error) const
{
    // What went wrong, the file, and why, one to a line.
    auto fail = [&](const QString& what, const QString& why) {
        *error = what + QLatin1Char('\r') + QDir::toNativeSeparators(ProjectFile) + QLatin1Char('\r') + why;
        return nullptr;
    };
    const QString invalid = tr("Το αρχείο της αναφοράς δεν είναι έγκυρο:");
    const QString tooLarge = QStringLiteral("The file is larger than %1 KB.").arg(report::kMaxTemplateBytes >> 10);

    // A FIFO or a device under the name would block or never end.
    const QFileInfo info(ProjectFile);
    if (info.exists() && !info.isFile())
        return fail(invalid, QStringLiteral("It is not a file."));
    QFile file(ProjectFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Το αρχείο της αναφοράς δεν ανοίγει:"), file.errorString());
    if (file.size() > report::kMaxTemplateBytes)
        return fail(invalid, tooLarge);
    const QByteArray bytes = file.read(report::kMaxTemplateBytes + 1);
    if (bytes.size() > report::kMaxTemplateBytes)
        return fail(invalid, tooLarge);
    const QString source = QString::fromUtf8(bytes);
    if (source.toUtf8() != bytes)
        return fail(invalid, QStringLiteral("The file is not UTF-8 text."));

    Wide total = 0;
    for (const Row& row : m_rows)
        total += qMax<qint64>(0, row.count);

    // Every value goes in through {{...}}, which escapes it: stored texts
    // print as the characters they are, never as markup.
    QHash<QString, qint64> valueBytes;
    qint64 longest = 0;
    auto set = [&](kainjow::mustache::data& data, const QString& name, const QString& value) {
        const std::string text = utf8(value);
        const qint64 size = static_cast<qint64>(kainjow::mustache::html_escape(text).size());
        valueBytes[name] = qMax(valueBytes.value(name), size);
        longest = qMax(longest, size);
        data.set(utf8(name), text);
    };
    kainjow::mustache::data rows{kainjow::mustache::data::type::list};
    for (const Row& row : m_rows) {
        kainjow::mustache::data item;
        set(item, QStringLiteral("POSSIBLE_ANSWER_DESCRIPTION"), row.answer);
        set(item, QStringLiteral("COUNT_SELECTIONS"), QString::number(row.count));
        set(item, QStringLiteral("percent"), shareText(row.count, total));
        // Within a row, "rows" is no list: nested sections of rows would
        // otherwise repeat the rows to the power of their depth.
        item.set("rows", kainjow::mustache::data::type::bool_false);
        rows.push_back(item);
    }
    kainjow::mustache::data values;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        set(values, it.key(), it.value());
    values.set("rows", rows);
    set(values, QStringLiteral("total"), wideText(total));
    if (m_hasChart)
        set(values, QStringLiteral("chart"), report::chartUrl().toString());
    else
        values.set("chart", kainjow::mustache::data::type::bool_false);

    const std::string text = utf8(source);
    const QString refusal = TemplateCheck(m_rows.size(), valueBytes, longest).refusal(text);
    if (!refusal.isEmpty())
        return fail(invalid, refusal);

    std::string html;
    try {
        kainjow::mustache::mustache project(text);
        if (!project.is_valid())
            return fail(invalid, QString::fromStdString(project.error_message()));
        html = project.render(values);
        if (!project.is_valid())
            return fail(invalid, QString::fromStdString(project.error_message()));
    } catch (const std::exception& e) {
        return fail(invalid, QString::fromLocal8Bit(e.what()));
    }

    auto document = std::make_unique<report::ReportDocument>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    document->setDefaultFont(font);
    if (m_hasChart) {
        QVector<chart::Point> points;
        points.reserve(m_rows.size());
        for (const Row& row : m_rows)
            points.append({row.answer, row.count});
        document->setChart(points, m_kind, m_threeD);
    }
    document->setHtml(QString::fromStdString(html));
    // Margins and paddings of any size could spread it over more paper
    // than any question needs.
    document->paginate(report::pageLayout());
    if (document->pageCount() > report::kMaxPages)
        return fail(invalid, QStringLiteral("The report would take more than %1 pages.").arg(report::kMaxPages));
    return document;
}

// -------------------------------------------------------------------- TForm66

TForm66::TForm66(QWidget* parent) : QObject(parent), m_parent(parent) { setObjectName(QStringLiteral("TForm66")); }

void TForm66::setPdfOutput(const QString& fileName) { ::pdfOutput() = fileName; }

QString TForm66::pdfOutput() { return ::pdfOutput(); }

void TForm66::savePdf(report::ReportDocument& document, const QPageLayout& layout, const QString& fileName,
                      QWidget* parent)
{
    QString why;
    if (report::writePdf(document, layout, fileName, &why))
        return;
    QTextStream(stderr) << "polvena: write the report " << fileName << ": " << why << Qt::endl;
    ui::MessageBox::error(parent, tr("Η αναφορά δεν εκτυπώθηκε.") + QLatin1Char('\r') +
                                      QDir::toNativeSeparators(fileName) + QLatin1Char('\r') + why);
}

void TForm66::PrintReport()
{
    // Read once: the table and the chart both show these rows, whatever
    // another computer stores meanwhile.
    QVector<ReportProject::Row> rows;
    try {
        store::Operation op(ADOConnection1);
        op.open(ADOQuery1, ResultsStatement);
        for (; !ADOQuery1.eof(); ADOQuery1.next())
            rows.append({ADOQuery1.fieldText(0), ADOQuery1.fieldInt(1)});
        ADOQuery1.close();
        ADOQuery1.clearSql();
    } catch (const store::DbError& error) {
        ui::reportFailure(m_parent, QStringLiteral("read the answers for the report"), error,
                          tr("Παρουσιάστηκε σφάλμα.") + QLatin1Char('\r') + error.text());
        return;
    }

    // The chart of the kind and view the screen shows.
    chart::Kind kind = static_cast<chart::Kind>(qBound(0, static_cast<int>(ChartKind), 2));
    bool threeD = false;
    if (auto* results = qobject_cast<TForm55*>(m_parent)) {
        if (const ChartView* shown = results->visibleChart()) {
            kind = shown->kind();
            threeD = shown->threeD();
        }
    }

    RvProject1.ProjectFile = QDir(StartDirectory).filePath(QStringLiteral("REPORT.rav"));
    RvProject1.SetParam(QStringLiteral("parameter1"), ReportQuestionText);
    RvProject1.SetParam(QStringLiteral("parameter2"), report::printedDateTimeText(QDateTime::currentDateTime()));
    RvProject1.setRows(rows);
    RvProject1.setChart(kind, threeD);

    QString error;
    const std::unique_ptr<report::ReportDocument> document = RvProject1.Execute(&error);
    if (!document) {
        QTextStream(stderr) << "polvena: print report: " << QString(error).replace(QLatin1Char('\r'), QLatin1Char(' '))
                            << Qt::endl;
        ui::MessageBox::error(m_parent, error);
        return;
    }

    if (!pdfOutput().isEmpty()) {
        savePdf(*document, report::pageLayout(), pdfOutput(), m_parent);
        return;
    }
    report::showPrintPreview(
        m_parent,
        [&](const QPageLayout& layout, const QString& fileName, QWidget* dialog) {
            savePdf(*document, layout, fileName, dialog);
        },
        [&](QPrinter* target) {
            document->paginate(target->pageLayout());
            document->print(target);
        });
}

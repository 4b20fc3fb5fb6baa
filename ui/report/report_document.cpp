#include "report_document.h"

#include "analysis/lab_texts.h"
#include "analysis/measured_figures.h"
#include "analysis/variants.h"
#include "charts/chart_style.h"
#include "charts/measured_chart.h"
#include "journal_check/file_digest.h"
#include "pdf_info.h"
#include "platform/jpeg_picture.h"
#include "program_version.h"
#include "report_pages.h"
#include "report_tables.h"
#include "session/file_names.h"
#include "session/journal_format.h"
#include "session/row_facts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

namespace {

// Sizes in a text document count at 96 to the inch on any device.
constexpr double kDocumentDpi = 96.0;
constexpr int kRuledLines = 10;

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A blank to fill in by hand where the session has no value.
QString valueOrBlank(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("____________________") : escaped(text);
}

// A centred line of the title page; a blank to fill in by hand where the field is empty.
QString centred(const QString& text, const QString& style = {}) {
    return QStringLiteral("<p align=\"center\" style=\"%1\">%2</p>").arg(style, text);
}

// The title page in the usual form, on a page of its own.
QString titlePage(const ReportContent& c) {
    const ReportTitle& t = c.title;
    const QString variant = c.session.variant ? QString::number(*c.session.variant) : QString();
    QString html =
        centred(valueOrBlank(t.university).toUpper()) + centred(valueOrBlank(t.department));
    html += centred(QStringLiteral("ОТЧЁТ"), QStringLiteral("margin-top: 150px; font-size: 16pt; "
                                                            "font-weight: bold"));
    html += centred(QStringLiteral("по лабораторной работе № %1").arg(valueOrBlank(t.labNumber)),
                    QStringLiteral("font-size: 13pt"));
    html += centred(QStringLiteral("«Исследование обнаружителя сигналов»"),
                    QStringLiteral("font-size: 14pt; font-weight: bold"));
    html += centred(QStringLiteral("по дисциплине «%1»").arg(valueOrBlank(t.course)));
    html += centred(QStringLiteral("Вариант %1").arg(valueOrBlank(variant)));
    html += QStringLiteral("<table align=\"right\" cellpadding=\"3\" style=\"margin-top: 150px\">"
                           "<tr><td>Выполнил: студент группы %1</td></tr>"
                           "<tr><td><b>%2</b></td></tr>"
                           "<tr><td style=\"padding-top: 20px\">Проверил:</td></tr>"
                           "<tr><td><b>%3</b></td></tr></table>")
                .arg(valueOrBlank(c.session.group), valueOrBlank(c.session.student),
                     valueOrBlank(t.teacher));
    html += centred(QStringLiteral("%1 %2").arg(valueOrBlank(t.city)).arg(c.date.year()),
                    QStringLiteral("margin-top: 180px"));
    html += QStringLiteral("<p style=\"font-size: 8pt\">Дата: %1. Программа: %2.</p>")
                .arg(c.date.toString(QStringLiteral("dd.MM.yyyy")),
                     escaped(QString::fromUtf8(lab::kProgramAndVersion)));
    return html;
}

// A section's heading; the first of the body starts a new page after the title page.
QString heading(const QString& text, bool newPage = false) {
    return QStringLiteral("<h2%1>%2</h2>")
        .arg(newPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString(), text);
}

QString goal() {
    return heading(QStringLiteral("Цель работы"), true) + QStringLiteral("<p>") +
           QString::fromUtf8(detector::analysis::labGoal()) +
           QStringLiteral(" Все величины измеряются на учебной модели обнаружителя и "
                          "сравниваются с теорией.</p>");
}

// The schematic of each setup as the main window shows it.
QString schematicResource(detector::Setup setup) {
    switch (setup) {
    case detector::Setup::Variance:
        return QStringLiteral(":/resources/Image1.jpg");
    case detector::Setup::FalseAlarm:
        return QStringLiteral(":/resources/Image3.jpg");
    case detector::Setup::Detection:
        return QStringLiteral(":/resources/Image2.jpg");
    }
    return {};
}

// A figure's caption below it: «Рисунок N — …», in sentence case.
QString caption(int number, const QString& text) {
    return QStringLiteral("<p align=\"center\" style=\"margin-bottom: 12px\">Рисунок %1 — %2</p>")
        .arg(number)
        .arg(escaped(text));
}

// The schematics of the setups that the journal's rows used, as images of the document.
QString schematics(QTextDocument& document, const session::Session& journal, int& number) {
    QString html;
    for (const detector::Setup setup : detector::kSetupList) {
        const auto used = [&](const session::Entry& entry) {
            const auto* m = std::get_if<detector::Measurement>(&entry.made);
            return m && m->setup == setup;
        };
        const auto shown = session::shownEntries(journal);
        if (std::none_of(shown.begin(), shown.end(), used))
            continue;
        QFile file(schematicResource(setup));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QImage image = platform::decodeJpeg(file.readAll());
        if (image.isNull())
            continue;
        const QString name = QStringLiteral("schematic:%1").arg(static_cast<int>(setup));
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const double width = kFigureWidthCm * 0.8 / 2.54 * kDocumentDpi;
        html +=
            QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                .arg(name)
                .arg(qRound(width))
                .arg(qRound(width * image.height() / image.width())) +
            caption(++number, QStringLiteral("Схема установки «%1»")
                                  .arg(QString::fromUtf8(detector::setupTitle(setup))));
    }
    return html.isEmpty() ? html : heading(QStringLiteral("Схемы установок")) + html;
}

// The figures of a document: objects of the text, each as wide as kFigureWidthCm on the page and
// drawn by playing its recorded painting commands, so that a PDF gets lines and text, not pixels.
class FigureObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kType = QTextFormat::UserObject + 1;
    static constexpr int kIndex = QTextFormat::UserProperty + 1;

    using QObject::QObject;
    int add(QPicture picture) {
        m_pictures.push_back(std::move(picture));
        return static_cast<int>(m_pictures.size()) - 1;
    }

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat&) override {
        // Text sizes count at 96 to the inch on the device the document is laid out for.
        const QPaintDevice* device = document->documentLayout()->paintDevice();
        const double scale = device ? device->logicalDpiX() / kDocumentDpi : 1.0;
        const double width = kFigureWidthCm / 2.54 * kDocumentDpi * scale;
        return {width, width * kReportFigureLayout.height() / kReportFigureLayout.width()};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override {
        const auto index = static_cast<std::size_t>(format.intProperty(kIndex));
        if (index >= m_pictures.size())
            return;
        const QPicture& picture = m_pictures[index];
        // A picture plays at the resolution of the device it is drawn on, its own counting as
        // the screen's: that scale is taken back out.
        const double played = painter->device()->logicalDpiX() / double(picture.logicalDpiX());
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / kReportFigureLayout.width() / played,
                       rect.height() / kReportFigureLayout.height() / played);
        painter->drawPicture(0, 0, picture);
        painter->restore();
    }

private:
    std::vector<QPicture> m_pictures;
};

// The figures stand in the HTML as images named by this prefix and their number; they become
// figure objects once the document holds the HTML.
const QString kFigureName = QStringLiteral("figure:");

void placeFigures(QTextDocument& document) {
    std::vector<std::pair<int, int>> places; // position, figure
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString name = format.isImageFormat() ? format.toImageFormat().name() : QString();
            if (name.startsWith(kFigureName))
                places.emplace_back(it.fragment().position(), name.mid(kFigureName.size()).toInt());
        }
    for (const auto& [position, figure] : places) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat object;
        object.setObjectType(FigureObjects::kType);
        object.setProperty(FigureObjects::kIndex, figure);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }
}

// The chart titles break their lines as HTML; a caption runs on.
QString captionText(QString title) {
    return title.replace(QStringLiteral("<br>"), QStringLiteral("; "));
}

// The figure of the student's own measurements of one kind, drawn over the theory; none when
// the journal has no points for it.
// What the body of the report is made from, worked out once: the journal, its rows by task and
// the points of its figures.
struct Body {
    const session::Session& journal;
    TaskGroups groups;
    detector::analysis::MeasuredFigures figures;
    // The analysis window's figures chosen for the report, by the task their runs belong to.
    std::array<std::vector<ReportFigure>, 5> runFigures;
};

std::size_t taskOfFigure(const session::Session& journal, const ReportFigure& figure) {
    for (const session::Series& run : figure.runs)
        if (const auto task = session::entryTask(journal, {0, {}, run}))
            return static_cast<std::size_t>(*task);
    return 0;
}

// Task 3's false-alarm probability of the session's variant holds the points over q.
Body bodyOf(const session::Session& journal, const std::vector<ReportFigure>& runFigures) {
    std::optional<double> heldFalseAlarm;
    if (journal.variant)
        if (const auto variant = detector::analysis::findVariant(*journal.variant))
            heldFalseAlarm = variant->detectionFalseAlarm;
    Body body{
        journal,
        taskGroups(journal),
        detector::analysis::measuredFigures(session::shownMeasurements(journal), heldFalseAlarm),
        {}};
    for (const ReportFigure& figure : runFigures)
        body.runFigures[taskOfFigure(journal, figure)].push_back(figure);
    return body;
}

std::optional<ReportFigure> measuredFigure(const Body& body, charts::MeasuredKind kind) {
    const detector::analysis::MeasuredFigures& figures = body.figures;
    const std::uint32_t seed = body.journal.seed;
    if (!charts::hasPoints(kind, figures))
        return std::nullopt;
    // The caption says what the figure shows and at which values; the chart keeps no title. The
    // false alarms over H go on a logarithmic axis, as the task asks.
    const auto chart =
        charts::measuredChart(kind, figures, seed, kind == charts::MeasuredKind::FalseAlarm);
    chart->setTitle({});
    return ReportFigure{charts::recordedChart(*chart, kReportFigureLayout),
                        captionText(charts::measuredTitle(kind, figures, seed)) +
                            QStringLiteral(". Точки — измерения журнала, линия — теория"),
                        {},
                        {}};
}

// The figures as objects of the document, each with its caption below it and the commands that
// draw its data again.
QString figuresHtml(FigureObjects& objects, const std::vector<ReportFigure>& figures, int& number) {
    QString html;
    for (const ReportFigure& figure : figures) {
        const int object = objects.add(figure.picture);
        html += QStringLiteral("<p align=\"center\"><img src=\"%1%2\" width=\"1\" "
                               "height=\"1\"></p>")
                    .arg(kFigureName)
                    .arg(object) +
                caption(++number, figure.caption);
        for (const QString& command : figure.commands)
            html += QStringLiteral("<p align=\"center\" style=\"font-size: 7pt\">Повтор: "
                                   "<tt>%1</tt></p>")
                        .arg(escaped(command));
    }
    return html;
}

// The figures of «Мои измерения» that belong to each task's section: task 3's detections are
// drawn over q = 10/K at its Neyman–Pearson thresholds, as the task asks.
std::vector<charts::MeasuredKind> taskFigures(int task) {
    switch (task) {
    case 1:
        return {charts::MeasuredKind::Variance};
    case 2:
        return {charts::MeasuredKind::FalseAlarm};
    case 3:
        return {charts::MeasuredKind::DetectionOverSignalToNoise, charts::MeasuredKind::Detection};
    default:
        return {};
    }
}

// A section per task of the variant that has rows, then the rows of none; without a variant,
// every row is of none.
QString taskSections(FigureObjects& objects, const Body& body, int& number) {
    const TaskGroups& groups = body.groups;
    QString html;
    for (int task = 1; task <= detector::analysis::kTaskCount; ++task) {
        const auto& entries = groups[static_cast<std::size_t>(task)];
        if (entries.empty())
            continue;
        html += heading(QStringLiteral("Задание %1. %2")
                            .arg(task)
                            .arg(QString::fromUtf8(detector::analysis::taskTitle(task)))) +
                taskTables(task, entries);
        for (const charts::MeasuredKind kind : taskFigures(task))
            if (auto figure = measuredFigure(body, kind))
                html += figuresHtml(objects, {std::move(*figure)}, number);
        html += figuresHtml(objects, body.runFigures[static_cast<std::size_t>(task)], number);
    }
    if (!groups[0].empty())
        html += heading(body.journal.variant ? QStringLiteral("Прочие измерения")
                                             : QStringLiteral("Измерения")) +
                taskTables(0, groups[0]);
    if (groups == TaskGroups{})
        html += heading(QStringLiteral("Измерения")) +
                QStringLiteral("<p>В журнале нет измерений.</p>");
    return html;
}

// The figures of «Мои измерения» that no task's section shows: those of a session without a
// variant, or of kinds whose rows belong to no task.
QString otherMeasuredFigures(FigureObjects& objects, const Body& body, int& number) {
    const TaskGroups& groups = body.groups;
    std::vector<ReportFigure> figures;
    for (const charts::MeasuredKind kind : charts::kMeasuredKinds) {
        bool shown = false;
        for (int task = 1; task <= detector::analysis::kTaskCount; ++task) {
            const std::vector<charts::MeasuredKind> kinds = taskFigures(task);
            shown = shown || (std::find(kinds.begin(), kinds.end(), kind) != kinds.end() &&
                              !groups[static_cast<std::size_t>(task)].empty());
        }
        if (!shown)
            if (auto figure = measuredFigure(body, kind))
                figures.push_back(std::move(*figure));
    }
    return figures.empty() ? QString()
                           : heading(QStringLiteral("Мои измерения"), true) +
                                 figuresHtml(objects, figures, number);
}

QString formulas() {
    return QStringLiteral(
        "<h2>Формулы теории</h2>"
        "<p>Отсчёт шума при коэффициенте K имеет среднее μ ≈ 0 и дисперсию σ² ≈ K² мВ². "
        "Выход согласованного фильтра складывает T = 100 отсчётов: его среднее m = T·μ "
        "(с сигналом m + T, T = 100 мВ), стандартное отклонение s = √T·σ ≈ 10·K мВ.</p>"
        "<p><b>Ожидаемое показание регистратора</b> (средний квадрат N = 100 000 выходов): "
        "R̄ = m² + T·σ² ≈ 100·K² мВ². Соседние выходы зависимы, поэтому дисперсия показания "
        "Var R ≈ 2·(T·σ²)²·Σ(1 − |d|/T)² / N; 95 % показаний лежат в центральном диапазоне "
        "распределения показания с этими средним и дисперсией.</p>"
        "<p><b>Вероятность ложной тревоги</b> (выход без сигнала выше порога H): "
        "Pлт = ½·erfc((H − m) / (s·√2)).</p>"
        "<p><b>Вероятность правильного обнаружения</b> (выход с сигналом выше порога H): "
        "Pпо = ½·erfc((H − m − T) / (s·√2)).</p>"
        "<p><b>Интервал вероятности</b>: по счётчику k из n опытов оценка P = k / n; точный "
        "95-процентный интервал [Pн, Pв] (Клоппер — Пирсон): при P = Pн вероятность получить "
        "k и больше равна 2,5 %, при P = Pв вероятность получить k и меньше равна 2,5 % "
        "(Pн = 0 при k = 0, Pв = 1 при k = n).</p>"
        "<p><b>Согласие</b>: для счёта — теория внутри интервала; для дисперсии — показание "
        "внутри диапазона 95 %. При верной установке согласие бывает в среднем в 95 случаях "
        "из 100.</p>");
}

// The answered control questions, each under its question.
QString answers(const std::vector<QString>& given) {
    const auto questions = detector::analysis::controlQuestions();
    QString html;
    for (std::size_t i = 0; i < questions.size() && i < given.size(); ++i)
        if (!given[i].trimmed().isEmpty())
            html += QStringLiteral("<h4>%1. %2</h4><p>%3</p>")
                        .arg(i + 1)
                        .arg(QString::fromUtf8(questions[i]),
                             escaped(given[i].trimmed()).replace(u'\n', QStringLiteral("<br>")));
    return html.isEmpty() ? html : heading(QStringLiteral("Ответы на контрольные вопросы")) + html;
}

// A command as it runs pasted into a shell: a long one goes on over several lines, each ending
// in a backslash, broken only between arguments.
QString shellLines(const QString& command, qsizetype width) {
    QString text;
    QString line;
    for (const QString& word : command.split(u' ')) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            text += line + QStringLiteral(" \\\n");
            line = QStringLiteral("    ");
        }
        line +=
            (line.isEmpty() || line == QStringLiteral("    ") ? QString() : QStringLiteral(" ")) +
            word;
    }
    return text + line;
}

// The appendix that lets a teacher check the report: the seed, the journal's digest and the
// commands that replay every row.
QString checkAppendix(const session::Session& journal) {
    QString commands;
    for (const QString& line :
         QString::fromStdString(session::replayCommands(journal)).split(u'\n', Qt::SkipEmptyParts))
        commands += (line.startsWith(u'#') ? line : shellLines(line, 90)) + u'\n';
    return heading(QStringLiteral("Приложение. Проверка"), true) +
           QStringLiteral("<p>Начальное значение генератора сеанса: %1.</p>"
                          "<p>SHA-256 журнала в файле CSV, как его сохраняет программа "
                          "(«Сохранить…» в окне журнала):<br><tt>%2</tt></p>"
                          "<p>Команды, которые повторяют измерения журнала "
                          "(detector-measure, по одной на строку; «\\» в конце строки продолжает "
                          "команду на следующей):</p><pre style=\"font-size: 7pt\">%3</pre>")
               .arg(journal.seed)
               .arg(journalDigest(journal), escaped(commands));
}

QString conclusions(const QString& text) {
    QString html = QStringLiteral("<h2>Выводы</h2>");
    if (!text.trimmed().isEmpty())
        return html + QStringLiteral("<p>") + escaped(text).replace(u'\n', QStringLiteral("<br>")) +
               QStringLiteral("</p>");
    // Ruled space to write the conclusions by hand.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"10\">");
    for (int i = 0; i < kRuledLines; ++i)
        html +=
            QStringLiteral("<tr><td style=\"border-bottom: 1px solid #808080\">&nbsp;</td></tr>");
    return html + QStringLiteral("</table>");
}

} // namespace

std::unique_ptr<QTextDocument> reportDocument(const ReportContent& content) {
    auto document = std::make_unique<QTextDocument>();
    // Owned by the document, which draws the figures through it until it goes.
    auto* figures = new FigureObjects(document.get());
    document->documentLayout()->registerHandler(FigureObjects::kType, figures);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.0);
    document->setDefaultFont(font);
    // A table's cells hold numbers and short words, which break nowhere: a column is as wide as
    // its widest cell. The headers go onto the lines their titles give them.
    document->setDefaultStyleSheet(QStringLiteral("td, th { white-space: nowrap }"));
    const session::Session& journal = *content.journal;
    int number = 0;
    QString html = titlePage(content) + goal() + schematics(*document, journal, number);
    const Body body = bodyOf(journal, content.analysisFigures);
    html += taskSections(*figures, body, number);
    html += otherMeasuredFigures(*figures, body, number);
    if (!body.runFigures[0].empty())
        html += heading(QStringLiteral("Расчёты окна анализа"), true) +
                figuresHtml(*figures, body.runFigures[0], number);
    html += formulas();
    html += answers(content.answers);
    html += conclusions(content.conclusions);
    html += checkAppendix(journal);
    document->setHtml(html);
    placeFigures(*document);
    return document;
}

void paintReport(const ReportContent& content, QPagedPaintDevice& device) {
    printPages(*reportDocument(content), device);
}

QByteArray reportPdf(const ReportContent& content) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(kReportDpi);
        writer.setTitle(QStringLiteral("Отчёт по лабораторной работе «Исследование обнаружителя "
                                       "сигналов»"));
        writer.setCreator(QString::fromUtf8(lab::kProgramAndVersion));
        paintReport(content, writer);
    }
    const ReportSession& s = content.session;
    const QString number = content.title.labNumber.trimmed();
    QString subject = QStringLiteral("Лабораторная работа") +
                      (number.isEmpty() ? QString() : QStringLiteral(" № ") + number);
    if (!s.group.trimmed().isEmpty())
        subject += QStringLiteral(", группа ") + s.group.trimmed();
    if (s.variant)
        subject += QStringLiteral(", вариант %1").arg(*s.variant);
    return withDocumentInfo(
        bytes, {{"Author", s.student.trimmed()},
                {"Subject", subject},
                {"Keywords", QStringLiteral("начальное значение генератора %1").arg(s.seed)}});
}

QString reportFileName(const ReportContent& content) {
    session::Session who;
    who.student = content.session.student.toStdString();
    who.group = content.session.group.toStdString();
    who.variant = content.session.variant;
    return QString::fromStdString(session::documentName("Отчёт", who)) + QStringLiteral(".pdf");
}

QString journalDigest(const session::Session& journal) {
    return QString::fromStdString(journal::sha256Hex(session::journalCsv(journal)));
}

#include "report_document.moc"

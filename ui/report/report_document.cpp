#include "report_document.h"

#include "analysis/measured_figures.h"
#include "charts/chart_style.h"
#include "charts/measured_chart.h"
#include "program_version.h"
#include "session/journal_format.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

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

QString titleBlock(const ReportContent& c) {
    const auto row = [](const QString& name, const QString& value) {
        return QStringLiteral("<tr><td>%1:</td><td><b>%2</b></td></tr>").arg(name, value);
    };
    QString variant = c.session.variant ? QString::number(*c.session.variant) : QString();
    return QStringLiteral("<h1 align=\"center\">Исследование обнаружителя сигналов</h1>"
                          "<table cellpadding=\"3\">") +
           row(QStringLiteral("Студент"), valueOrBlank(c.session.student)) +
           row(QStringLiteral("Группа"), valueOrBlank(c.session.group)) +
           row(QStringLiteral("Вариант"), valueOrBlank(variant)) +
           row(QStringLiteral("Дата"), c.date.toString(QStringLiteral("dd.MM.yyyy"))) +
           row(QStringLiteral("Версия программы"),
               escaped(QString::fromUtf8(lab::kProgramAndVersion))) +
           row(QStringLiteral("Начальное значение генератора"), QString::number(c.session.seed)) +
           QStringLiteral("</table>");
}

// The journal's columns that the page has room for; the theory, the interval and the agreement
// come from the reading's own columns for a variance row and from the probability's for a count.
QString journalTable(const session::Session& journal) {
    using enum session::Column;
    const auto header = [](session::Column column) {
        return escaped(QString::fromUtf8(session::journalColumns()[column].header))
            .replace(u'\n', QStringLiteral("<br>"));
    };
    QString html =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
                       "style=\"font-size: 7pt; border-collapse: collapse\"><thead><tr>");
    for (const session::Column column :
         {Number, Time, Setup, Gain, Threshold, Recorder, Trials, Counter, Estimate})
        html += QStringLiteral("<th%1>%2</th>")
                    .arg(column == Setup ? QStringLiteral(" width=\"17%\"") : QString(),
                         header(column));
    html += QStringLiteral("<th>Теория</th><th>Интервал<br>(95 %)</th><th>%1</th></tr></thead>")
                .arg(header(Agreement));
    for (const session::Entry& entry : session::shownEntries(journal)) {
        const std::vector<std::string> cells = session::rowCells(journal, entry);
        const auto text = [&](session::Column column) {
            return escaped(QString::fromStdString(cells[column]));
        };
        html += QStringLiteral("<tr>");
        for (const session::Column column : {Number, Time, Setup, Gain, Threshold})
            html += QStringLiteral("<td>%1</td>").arg(text(column));
        const auto* bench = std::get_if<detector::Measurement>(&entry.made);
        if (!bench) {
            // A run of the analysis window: its total and the command that prints its table.
            html += QStringLiteral("<td colspan=\"7\">Итог серии %1; повтор: <tt>%2</tt></td></tr>")
                        .arg(text(SeriesTotal), text(Command));
            continue;
        }
        for (const session::Column column : {Recorder, Trials, Counter, Estimate})
            html += QStringLiteral("<td>%1</td>").arg(text(column));
        const bool variance = bench->setup == detector::Setup::Variance;
        const QString low = text(variance ? ReadingLow : EstimateLow);
        const QString high = text(variance ? ReadingHigh : EstimateHigh);
        const QString interval = low.isEmpty() ? QString() : low + QStringLiteral(" … ") + high;
        html +=
            QStringLiteral("<td>%1</td><td>%2</td><td>%3</td></tr>")
                .arg(text(variance ? ReadingTheory : ProbabilityTheory), interval, text(Agreement));
    }
    return html + QStringLiteral("</table>");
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
    return title.replace(QStringLiteral("<br>"), QStringLiteral(". "));
}

std::vector<ReportFigure> measuredFigures(const session::Session& journal) {
    const detector::analysis::MeasuredFigures figures =
        detector::analysis::measuredFigures(session::shownMeasurements(journal));
    std::vector<ReportFigure> result;
    for (const charts::MeasuredKind kind : charts::kMeasuredKinds)
        if (charts::hasPoints(kind, figures))
            result.push_back(
                {charts::recordedChart(*charts::measuredChart(kind, figures, journal.seed, false),
                                       kReportFigureLayout),
                 captionText(charts::measuredTitle(kind, figures, journal.seed)) +
                     QStringLiteral(". Точки — измерения журнала; их повторяет команда повтора "
                                    "сеанса"),
                 {}});
    return result;
}

QString figuresSection(FigureObjects& objects, const std::vector<ReportFigure>& figures,
                       int& number) {
    QString html;
    for (const ReportFigure& figure : figures) {
        const int object = objects.add(figure.picture);
        html += QStringLiteral("<p align=\"center\"><img src=\"%1%2\" width=\"1\" "
                               "height=\"1\"></p><p align=\"center\"><i>Рисунок %3. %4</i></p>")
                    .arg(kFigureName)
                    .arg(object)
                    .arg(++number)
                    .arg(escaped(figure.caption));
        for (const QString& command : figure.commands)
            html += QStringLiteral("<p align=\"center\" style=\"font-size: 7pt\">Повтор: "
                                   "<tt>%1</tt></p>")
                        .arg(escaped(command));
    }
    return html;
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
    QString html = titleBlock(content);
    html += QStringLiteral("<h2>Журнал измерений</h2>");
    const session::Session& journal = *content.journal;
    if (session::shownEntries(journal).empty())
        html += QStringLiteral("<p>В журнале нет измерений.</p>");
    else
        html += journalTable(journal);
    html += QStringLiteral("<p style=\"font-size: 8pt\">Команда повтора сеанса: <tt>%1</tt></p>")
                .arg(escaped(QString::fromStdString(session::replayCommands(journal))));
    int number = 0;
    const std::vector<ReportFigure> measured = measuredFigures(journal);
    if (!measured.empty())
        html +=
            // On a page of its own, so that the heading does not stay behind under the journal.
            QStringLiteral("<h2 style=\"page-break-before: always\">Мои измерения</h2>") +
            figuresSection(*figures, measured, number);
    if (!content.analysisFigures.empty())
        html += QStringLiteral("<h2>Расчёты окна анализа</h2>") +
                figuresSection(*figures, content.analysisFigures, number);
    html += formulas();
    html += conclusions(content.conclusions);
    document->setHtml(html);
    placeFigures(*document);
    return document;
}

void paintReport(const ReportContent& content, QPagedPaintDevice& device) {
    reportDocument(content)->print(&device);
}

QByteArray reportPdf(const ReportContent& content) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(kReportDpi);
        writer.setTitle(QStringLiteral("Исследование обнаружителя сигналов"));
        writer.setCreator(QString::fromUtf8(lab::kProgramAndVersion));
        paintReport(content, writer);
    }
    return bytes;
}

#include "report_document.moc"

/*
 * Builds and drives an analysis page's chart and the bar beneath it, and turns the shown chart
 * into PNG, SVG, recorded pictures, report figures and clipboard images. A subclass lays out its
 * own fields and calls addChartAndBar, then starts runs from its run() with startRun. The worker's
 * progress signal reaches showProgress, and its finished signal resets the buttons, records the
 * run's speed and calls runFinished. The speed measured on one run sets the estimate shown when
 * the next run starts. A stopped run leaves m_outdated set, showChart marks every chart shown
 * while it stays set, and a complete run clears it.
 */
#include "chart_page.h"

#include "chart_view.h"
#include "charts/chart_style.h"
#include "model/setup.h"
#include "numbers/number_text.h"
#include "platform/application.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/save_dialog.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QSvgGenerator>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// A run longer than this is announced with its estimate.
constexpr double kLongRunSeconds = 10.0;
// The speed is measured over the first half second before the time left is told.
constexpr double kMeasuredSeconds = 0.5;
// Appended under the chart's title by markOutdated, in a dark red span that the chart's rich-text
// title renders.
const QString kOutdatedNote = QStringLiteral("Расчёт остановлен: рисунок от предыдущего расчёта");

// Rounds up to whole seconds and picks the largest unit that fits: 59.2 s gives «1 мин», 90 s
// gives «1 мин 30 с», and 3725.2 s rounds to 3726 and gives «1 ч 2 мин», with the leftover seconds
// dropped once hours are shown.
QString durationText(double seconds) {
    const long whole = std::lround(std::ceil(seconds));
    if (whole < 60)
        return QStringLiteral("%1 с").arg(whole);
    if (whole < 3600) {
        const long rest = whole % 60;
        return rest == 0 ? QStringLiteral("%1 мин").arg(whole / 60)
                         : QStringLiteral("%1 мин %2 с").arg(whole / 60).arg(rest);
    }
    return QStringLiteral("%1 ч %2 мин").arg(whole / 3600).arg(whole % 3600 / 60);
}

} // namespace

ChartPage::ChartPage(QWidget* parent) : QWidget(parent) {}

QString ChartPage::settingText(double value) {
    return QString::fromStdString(numbers::withDecimalComma(numbers::exactText(value)));
}

QChartView* ChartPage::chartView() const {
    return m_view;
}

// Must run once, before any other member that touches m_view or m_bar. On an AtOnce page the
// progress bar, state label and stop button are never created and none of the worker's signals is
// connected, so setRunning, showState and showProgress must not be reached on such a page.
void ChartPage::addChartAndBar(QBoxLayout* layout, const QString& runText, Running running) {
    m_view = new ChartView(this);
    QSizePolicy grows(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grows.setVerticalStretch(1);
    m_view->setSizePolicy(grows);
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_bar.run = addButton(buttons, runText);
    if (running == Running::OnWorker) {
        m_bar.progress = new QProgressBar(this);
        m_bar.progress->setValue(0);
        m_bar.progress->setFormat(QStringLiteral("%p %"));
        buttons->addWidget(m_bar.progress);
        m_bar.state = new QLabel(this);
        buttons->addWidget(m_bar.state);
        m_bar.stop = addButton(buttons, QStringLiteral("Остановить"));
        m_bar.stop->setEnabled(false);
    }
    m_bar.savePicture = addButton(buttons, QStringLiteral("Сохранить рисунок…"));
    // The size of the PNG that «Сохранить рисунок…» writes, beside it.
    m_bar.pictureSize = new QComboBox(this);
    m_bar.pictureSize->addItems({QStringLiteral("PNG как на экране"),
                                 QStringLiteral("PNG 16 см, 150 dpi"),
                                 QStringLiteral("PNG 16 см, 300 dpi")});
    m_bar.pictureSize->setToolTip(
        QStringLiteral("Размер рисунка PNG: как на экране или для печати шириной 16 см"));
    m_bar.pictureSize->setAccessibleName(QStringLiteral("Размер рисунка"));
    buttons->addWidget(m_bar.pictureSize);
    m_bar.saveData = addButton(buttons, QStringLiteral("Сохранить данные…"));
    m_bar.copyPicture = addButton(buttons, QStringLiteral("Копировать рисунок"));
    m_bar.wholeChart = addButton(buttons, QStringLiteral("Весь график"));
    m_bar.wholeChart->setToolTip(QStringLiteral("Отменить увеличение (клавиша 0 на графике)"));
    connect(m_bar.wholeChart, &QPushButton::clicked, m_view, &ChartView::resetZoom);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    connect(m_bar.run, &QPushButton::clicked, this,
            [this] { platform::runHandler([this] { run(); }); });
    connect(m_bar.savePicture, &QPushButton::clicked, this,
            platform::guarded(this, &ChartPage::savePicture));
    connect(m_bar.saveData, &QPushButton::clicked, this,
            platform::guarded(this, &ChartPage::saveData));
    connect(m_bar.copyPicture, &QPushButton::clicked, this,
            platform::guarded(this, &ChartPage::copyPicture));
    if (running == Running::AtOnce)
        return;
    connect(m_bar.stop, &QPushButton::clicked, &m_worker, &RunWorker::stop);
    connect(&m_worker, &RunWorker::progress, this, &ChartPage::showProgress);
    // The order matters. The speed is read from the bar's value before showState changes its
    // format. The old chart is marked only when m_outdated is still false, so a chart that
    // showChart already marked does not get the note twice. m_outdated is set before runFinished,
    // so a chart that the subclass shows from there is marked too.
    connect(&m_worker, &RunWorker::finished, this, [this](bool complete) {
        platform::runHandler([&] {
            setRunning(false);
            // The speed of this run, stopped or not, estimates the next.
            const double seconds = m_runTime.elapsed() / 1000.0;
            // The bar's value is the last done count reported, so 3000 runs over 6 s gives 500
            // runs a second; a run stopped before any progress leaves the old speed in place.
            if (seconds > 0.0 && m_bar.progress->value() > 0)
                m_runsPerSecond = m_bar.progress->value() / seconds;
            if (complete) {
                showState({}, QStringLiteral("%p %"));
            } else {
                showState(QStringLiteral("Остановлено"), QStringLiteral("Остановлено"));
                if (m_view->chart() && !m_outdated)
                    markOutdated(*m_view->chart());
            }
            // True only when the run was stopped and a chart is shown; a complete run or an empty
            // view clears it.
            m_outdated = !complete && m_view->chart();
            runFinished(complete);
        });
    });
}

QPushButton* ChartPage::addButton(QBoxLayout* layout, const QString& text) {
    auto* button = new QPushButton(text, this);
    layout->addWidget(button);
    return button;
}

void ChartPage::useSeedField(QLineEdit* field) {
    m_seedField = field;
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,10}")), field));
}

void ChartPage::setSeed(std::uint32_t seed) {
    if (m_seedField)
        m_seedField->setText(QString::number(seed));
}

// The validator allows up to ten digits, which can go past the 32-bit range, so the value is
// checked against kLargestSeed here; an empty field fails toULongLong and throws the same message.
std::uint32_t ChartPage::seed() const {
    bool ok = false;
    const qulonglong value = m_seedField->text().toULongLong(&ok);
    if (!ok || value > detector::kLargestSeed)
        throw std::runtime_error(
            "Начальное значение генератора должно быть целым числом от 0 до 4294967295.");
    return static_cast<std::uint32_t>(value);
}

// The view's chart on the view itself, where the chart's pieces were laid out.
void ChartPage::showChart(std::unique_ptr<QChart> chart) {
    // Marked before it is shown, so a chart drawn while the fields no longer match the data never
    // appears without the note.
    if (m_outdated)
        markOutdated(*chart);
    // The old chart is deleted only after the view holds the new one, so the view never points at
    // a freed chart.
    QChart* old = m_view->chart();
    m_view->setChart(chart.release());
    delete old;
}

// The worker is started before the timer. The estimate comes from the speed of the page's last
// run: at 100 runs a second, 5000 runs take 50 s, which is above kLongRunSeconds, so the state
// reads «Расчёт займёт около 50 с». A speed of 0 gives no estimate and only the percentage shows.
void ChartPage::startRun(long total, RunWorker::Job job) {
    setRunning(true);
    m_worker.start(total, std::move(job));
    m_runTime.start();
    const double seconds = m_runsPerSecond > 0.0 ? total / m_runsPerSecond : 0.0;
    if (seconds > kLongRunSeconds)
        showState(QStringLiteral("Расчёт займёт около %1").arg(durationText(seconds)),
                  QStringLiteral("≈ %1").arg(durationText(seconds)));
    else
        showState({}, QStringLiteral("%p %"));
}

// Once the speed is known, a long run tells how long is left, on the bar and beside it.
void ChartPage::showProgress(long done, long total) {
    // The range is set again on each report, so the percentage follows whatever total the worker
    // sends.
    m_bar.progress->setRange(0, static_cast<int>(total));
    m_bar.progress->setValue(static_cast<int>(done));
    const double seconds = m_runTime.elapsed() / 1000.0;
    // No estimate is made until half a second has passed and something is done, which avoids both
    // a noisy early speed and a division by zero.
    if (done <= 0 || seconds < kMeasuredSeconds)
        return;
    // The time left scales the elapsed time by the share not yet done. With 100 of 1000 runs done
    // in 2 s, 900 × 2 / 100 = 18 s are left; the whole 20 s is above kLongRunSeconds, so «Осталось
    // около 18 с» shows. With 200 done in 2 s the whole is 10 s and the state stays as it was.
    const double left = (total - done) * seconds / done;
    if (seconds + left > kLongRunSeconds)
        showState(QStringLiteral("Осталось около %1").arg(durationText(left)),
                  QStringLiteral("%p % · осталось %1").arg(durationText(left)));
}

// The label and the accessible description carry the same text, while the bar's format may hold %p
// for Qt to fill with the percentage.
void ChartPage::showState(const QString& text, const QString& barFormat) {
    m_bar.state->setText(text);
    m_bar.progress->setFormat(barFormat);
    m_bar.progress->setAccessibleDescription(text);
}

// Each call appends the note again, so a chart must be marked only once; the m_outdated checks in
// showChart and in the finished handler keep to that.
void ChartPage::markOutdated(QChart& chart) {
    chart.setTitle(
        chart.title() +
        QStringLiteral("<br><span style=\"color:#b00000\">%1</span>").arg(kOutdatedNote));
    chart.setBackgroundBrush(QColor(248, 240, 232));
}

void ChartPage::runFinished(bool) {}

void ChartPage::setRunning(bool running) {
    m_bar.run->setEnabled(!running);
    m_bar.stop->setEnabled(running);
}

QImage ChartPage::picture() const {
    return m_view->grab().toImage();
}

// Renders the view scaled to the given width, keeping its aspect: a 630 × 420 view at width 945
// scales by 1.5 to a 945 × 630 image. The white fill shows wherever the view leaves the image
// transparent.
QImage ChartPage::picture(int width) const {
    const double scale = static_cast<double>(width) / m_view->width();
    QImage image(width, static_cast<int>(std::lround(m_view->height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_view->render(&painter, QRectF(image.rect()), m_view->rect());
    return image;
}

QPicture ChartPage::recordedPicture(QSize layout) const {
    return charts::recordedChart(*m_view->chart(), layout);
}

// The title is cleared only while the chart is recorded and is then restored, so the screen keeps
// it; in the caption its line breaks become «; ».
ReportFigure ChartPage::reportFigure() const {
    QChart& chart = *m_view->chart();
    const QString title = chart.title();
    chart.setTitle({});
    QPicture picture = charts::recordedChart(chart, kReportFigureLayout);
    chart.setTitle(title);
    return {std::move(picture),
            QString(title).replace(QStringLiteral("<br>"), QStringLiteral("; ")),
            replayCommands(),
            {}};
}

// The SVG's size and view box both match the view in pixels, and painter.end() finishes the
// document before the buffer is read.
QByteArray ChartPage::svgPicture() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(m_view->size());
    generator.setViewBox(QRect(QPoint(0, 0), m_view->size()));
    generator.setTitle(window()->windowTitle());
    QPainter painter(&generator);
    m_view->render(&painter);
    painter.end();
    return buffer.data();
}

// The extension of the chosen name decides the format; the picture-size list applies only to PNG.
void ChartPage::savePicture() {
    const std::optional<QString> path = platform::runSaveDialog(
        {QStringLiteral("png"), QStringLiteral("Рисунки PNG (*.png);;Рисунки SVG (*.svg)"),
         fileName() + QStringLiteral(".png")});
    if (!path)
        return;
    if (path->endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return platform::saveFile(*path, svgPicture());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A negative index, which the combo box reports when it has no current item, falls back to the
    // on-screen size.
    const int width = kPictureWidths[std::max(m_bar.pictureSize->currentIndex(), 0)];
    QImage image = width > 0 ? picture(width) : picture();
    if (width > 0) {
        // 16 cm across, so that a word processor places it at that size.
        const int dotsPerMetre = static_cast<int>(std::lround(width / 0.16));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
    }
    // The PNG is encoded into memory and handed to saveFile in one piece.
    image.save(&buffer, "PNG");
    platform::saveFile(*path, bytes);
}

void ChartPage::saveData() {
    // The data is built before the dialog, so a page with nothing to save says so instead of
    // asking for a file.
    const QByteArray csv = dataCsv();
    if (csv.isEmpty()) {
        platform::showMessage(noDataMessage());
        return;
    }
    const std::optional<QString> path =
        platform::runSaveDialog({QStringLiteral("csv"), QStringLiteral("Таблицы CSV (*.csv)"),
                                 fileName() + QStringLiteral(".csv")});
    if (path)
        platform::saveFile(*path, csv);
}

void ChartPage::copyPicture() {
    platform::copyImageToClipboard(picture());
}

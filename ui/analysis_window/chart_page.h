// A page of the analysis window: its own parameters above, laid out by the page's form; its chart
// in the middle; and below, the bar that runs the page, shows the run's progress and stops it,
// saves the chart as a picture and its data as CSV, and copies the picture. The page's title,
// from its form, names its tab and the files it proposes.
#pragma once

#include "analysis/trial_draws.h"
#include "arguments/command_arguments.h"
#include "charts/report_figure.h"
#include "model/measure_path.h"
#include "run_worker.h"
#include "session/session.h"

#include <QChart>
#include <QElapsedTimer>
#include <QPicture>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class ChartView;
class QComboBox;
class QBoxLayout;
class QChartView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class ChartPage : public QWidget {
    Q_OBJECT
public:
    // The bar's widgets; progress, stop and state are null on a page that runs at once. The
    // state says what the bar cannot tell assistive technology: how long a run will take, how
    // long is left, that a run was stopped.
    struct Bar {
        QPushButton* run = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* state = nullptr;
        QPushButton* stop = nullptr;
        QPushButton* wholeChart = nullptr;
        QPushButton* savePicture = nullptr;
        QPushButton* saveData = nullptr;
        QPushButton* copyPicture = nullptr;
        QComboBox* pictureSize = nullptr;
    };

    const Bar& bar() const { return m_bar; }
    QChartView* chartView() const;
    RunWorker& worker() { return m_worker; }

    // Writes the seed into the page's field of the generator's seed, if it has one.
    void setSeed(std::uint32_t seed);
    // Writes K and H into the page's fields, as the main window holds them; a page without
    // them ignores them.
    virtual void setSettings(double /*gain*/, double /*threshold*/) {}
    // The path on which the page's models measure, the main window's.
    void setMeasurePath(detector::MeasurePath path) { m_path = path; }
    detector::MeasurePath measurePath() const { return m_path; }
    // Stops the page's run, if one goes; the page keeps what it showed before it, marked as
    // not matching the fields.
    void stopRun() { m_worker.stop(); }
    // Whether the chart shown is one that a stopped run has left, not matching the fields.
    bool chartOutdated() const { return m_outdated; }

    // The chart as it is drawn on the screen.
    QImage picture() const;
    // The chart as laid out on the screen, drawn afresh at the given width in pixels.
    QImage picture(int width) const;
    // The chart laid out at the given size, whatever the screen shows (a page not yet shown has
    // not been laid out), as painting commands that draw it at any scale.
    QPicture recordedPicture(QSize layout) const;
    // The chart as the report shows it: laid out at the report's size without its title, which
    // becomes the caption, with the commands that draw its data again.
    virtual ReportFigure reportFigure() const;
    // The chart as an SVG document.
    QByteArray svgPicture() const;
    // The page's data as a sheet for a Russian-locale spreadsheet; empty while there is none.
    virtual QByteArray dataCsv() const = 0;
    // What «Сохранить данные…» says while dataCsv() is empty.
    virtual QString noDataMessage() const {
        return QStringLiteral("Данных ещё нет: сначала запустите расчёт.");
    }
    // The name, without its extension, that the saves propose: what the page shows and with
    // which parameters, so that the next run's save does not propose the last one's name.
    virtual QString fileName() const { return windowTitle(); }
    // The commands of the tool that replay what the chart shows; none when no command does.
    virtual QStringList replayCommands() const { return {}; }

    // The widths a PNG picture may have, in the order of the bar's list: as on the screen (0),
    // or 16 cm at 150 and at 300 dpi.
    static constexpr int kPictureWidths[] = {0, 945, 1890};
    // Asks for a file and writes the chart there, as SVG or PNG by the name's extension; a PNG
    // is drawn at the width chosen in the bar's list.
    void savePicture();
    // Asks for a file and writes the data there; says so when there is nothing to write yet.
    void saveData();
    void copyPicture();

signals:
    // A run completed: the series commands that reproduce it, for the journal.
    void runCompleted(const std::vector<session::Series>& series);

protected:
    enum class Running { OnWorker, AtOnce };

    explicit ChartPage(QWidget* parent = nullptr);

    // Adds the chart and the bar to the page's layout after the parameters that its form put
    // there, so that the focus goes through the parameters first. The run button reads runText
    // and calls run(); a page that runs on the worker also gets the progress and the stop button.
    void addChartAndBar(QBoxLayout* layout, const QString& runText, Running running);
    // The field that holds the generator's seed: digits only.
    void useSeedField(QLineEdit* field);
    // The seed in its field; throws a message for the user when it is not one.
    std::uint32_t seed() const;
    // Shows the chart in place of the one shown; the view owns it. While a stopped run has left
    // the fields ahead of the data, the chart says so.
    void showChart(std::unique_ptr<QChart> chart);
    // Runs the job on the page's worker, the run button off and the stop button on until
    // runFinished(complete).
    void startRun(long total, RunWorker::Job job);

    // A setting as a file name shows it: every digit, the decimal comma.
    static QString settingText(double value);

    virtual void run() = 0;
    virtual void runFinished(bool complete);

private:
    QPushButton* addButton(QBoxLayout* layout, const QString& text);
    void setRunning(bool running);
    void showProgress(long done, long total);
    void showState(const QString& text, const QString& barFormat);
    void markOutdated(QChart& chart);

    Bar m_bar;
    ChartView* m_view = nullptr;
    // The speed of this page's last complete run, in runs a second, for the next estimate.
    // Until a run on the page has measured it, the speed of one core for each thread.
    double m_runsPerSecond = arguments::workThreads() / detector::analysis::kSecondsPerRun;
    QElapsedTimer m_runTime;
    bool m_outdated = false;
    QLineEdit* m_seedField = nullptr;
    RunWorker m_worker;
    detector::MeasurePath m_path = detector::bestMeasurePath();
};

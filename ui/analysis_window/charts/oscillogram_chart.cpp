/*
 * Draws and exports one trial. The filter's input samples and the signal pulse go against a left
 * axis, and its output and the threshold against a right axis, all over a shared time axis. The
 * CSV holds the same values per sample as exact number text.
 */
#include "oscillogram_chart.h"

#include "chart_style.h"
#include "number_text.h"
#include "series_table.h"

#include <QLineSeries>

#include <algorithm>
#include <cmath>

namespace charts {

std::unique_ptr<QChart> oscillogramChart(const detector::TrialTrace& trace, bool signalOn,
                                         double threshold) {
    auto chart = newChart(signalOn ? QStringLiteral("Один опыт: сигнал + шум")
                                   : QStringLiteral("Один опыт: только шум"));
    // A sample every millisecond: the axis counts them in time, as the pulse is given.
    QCategoryAxis* x =
        numberAxis(*chart, QStringLiteral("Время, мс (отсчёт через 1 мс)"), Qt::AlignBottom);
    QCategoryAxis* input = numberAxis(*chart, QStringLiteral("Вход фильтра, мВ"), Qt::AlignLeft);
    QCategoryAxis* output = numberAxis(*chart, QStringLiteral("Выход фильтра, мВ"), Qt::AlignRight);
    const auto count = static_cast<int>(trace.inputs.size());
    QList<QPointF> inputs, outputs, pulse;
    // Samples are numbered from 1, so the last sits at count; outputs is read over the inputs'
    // count.
    for (int i = 0; i < count; ++i) {
        inputs.append({i + 1.0, trace.inputs[static_cast<std::size_t>(i)]});
        outputs.append({i + 1.0, trace.outputs[static_cast<std::size_t>(i)]});
    }
    const double level = signalOn ? 1.0 : 0.0;
    // The pulse rests at zero from time 0, rises to level at 1 and falls back at the last sample;
    // it is only attached when the signal is on.
    pulse = {{0.0, 0.0}, {1.0, 0.0}, {1.0, level}, {double(count), level}, {double(count), 0.0}};
    attached(
        *chart,
        line(QStringLiteral("Вход: отсчёты"), inputs, QColor(120, 120, 120), Qt::SolidLine, 1.0), x,
        input);
    if (signalOn)
        attached(*chart, line(QStringLiteral("Импульс сигнала"), pulse, signalColour()), x, input);
    attached(*chart,
             line(QStringLiteral("Выход фильтра"), outputs, noiseColour(), Qt::SolidLine, 2.5), x,
             output);
    attached(*chart,
             line(QStringLiteral("Порог H = %1 мВ").arg(numberText(threshold)),
                  {{0.0, threshold}, {double(count), threshold}}, Qt::black, Qt::DashLine),
             x, output);
    fitAxis(*x, 0.0, count);
    const auto [inLow, inHigh] = std::minmax_element(trace.inputs.begin(), trace.inputs.end());
    // The input axis is symmetric about zero and reaches 10 % beyond the largest of the input
    // magnitudes, the pulse level and 1e-3. For example, inputs from -2 to 1.5 with the pulse on
    // give ±2.2.
    const double inSpan = std::max({std::fabs(*inLow), std::fabs(*inHigh), level, 1e-3}) * 1.1;
    fitAxis(*input, -inSpan, inSpan);
    // The output axis likewise covers the threshold and every output, and the 1e-3 floor still
    // gives an all-zero trace a nonzero range.
    double outSpan = std::fabs(threshold);
    for (const double y : trace.outputs)
        outSpan = std::max(outSpan, std::fabs(y));
    outSpan = std::max(outSpan, 1e-3) * 1.1;
    fitAxis(*output, -outSpan, outSpan);
    return chart;
}

QByteArray oscillogramCsv(const detector::TrialTrace& trace, bool signalOn, double threshold) {
    // Each record ends in CRLF. The pulse column is 1 in every row when the signal is on, matching
    // the flat pulse drawn from sample 1.
    QByteArray text = "sample,input,output,pulse,threshold\r\n";
    for (std::size_t i = 0; i < trace.inputs.size(); ++i)
        text += QByteArray::number(static_cast<qulonglong>(i + 1)) + ',' +
                numbers::exactText(trace.inputs[i]).c_str() + ',' +
                numbers::exactText(trace.outputs[i]).c_str() + ',' + (signalOn ? "1" : "0") + ',' +
                numbers::exactText(threshold).c_str() + "\r\n";
    return text;
}

} // namespace charts

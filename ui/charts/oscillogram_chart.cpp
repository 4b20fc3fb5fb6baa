/*
 * Draws one trial on three axes: a shared sample axis, the filter input on the left and the filter
 * output on the right. The input samples and the signal pulse (only when the signal is on) go on
 * the input axis; the output and the dashed threshold go on the output axis. Each vertical axis is
 * symmetric about zero with a 10 % margin. The CSV writes the same trial, one row per sample.
 */
#include "oscillogram_chart.h"

#include "analysis/series_table.h"
#include "chart_style.h"
#include "numbers/number_text.h"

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
    // The outputs are read at the same indices as the inputs, so the trace must hold at least as
    // many outputs as inputs.
    const auto count = static_cast<int>(trace.inputs.size());
    QList<QPointF> inputs, outputs, pulse;
    for (int i = 0; i < count; ++i) {
        // Samples are numbered from 1, so sample i sits at x = i + 1 and the axis runs from 0 to
        // count.
        inputs.append({i + 1.0, trace.inputs[static_cast<std::size_t>(i)]});
        outputs.append({i + 1.0, trace.outputs[static_cast<std::size_t>(i)]});
    }
    const double level = signalOn ? 1.0 : 0.0;
    // The pulse is a rectangle of height 1 mV. It sits at zero up to the first sample, holds its
    // level from sample 1 to the last, then drops back to zero.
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
    // The half-height covers the largest input magnitude and the pulse, and never falls below 1e-3
    // so a flat trace still gets a range. For example, inputs from −2.3 to 1.8 with the signal on
    // give max(2.3, 1.8, 1, 0.001) × 1.1 = ±2.53 mV.
    const double inSpan = std::max({std::fabs(*inLow), std::fabs(*inHigh), level, 1e-3}) * 1.1;
    fitAxis(*input, -inSpan, inSpan);
    // Starting from the threshold keeps the dashed line inside the axis even when every output
    // stays below it.
    double outSpan = std::fabs(threshold);
    for (const double y : trace.outputs)
        outSpan = std::max(outSpan, std::fabs(y));
    outSpan = std::max(outSpan, 1e-3) * 1.1;
    fitAxis(*output, -outSpan, outSpan);
    return chart;
}

QByteArray oscillogramCsv(const detector::TrialTrace& trace, bool signalOn, double threshold) {
    namespace analysis = detector::analysis;
    std::string text = std::string(analysis::kSheetStart) +
                       analysis::sheetLine({"Отсчёт", "Вход, мВ", "Выход, мВ", "Импульс", "H, мВ"});
    // The pulse flag and H repeat on every row, so each row stands alone in a spreadsheet.
    for (std::size_t i = 0; i < trace.inputs.size(); ++i)
        text += analysis::sheetLine({std::to_string(i + 1), analysis::sheetNumber(trace.inputs[i]),
                                     analysis::sheetNumber(trace.outputs[i]), signalOn ? "1" : "0",
                                     analysis::sheetNumber(threshold)});
    return QByteArray::fromStdString(text);
}

} // namespace charts

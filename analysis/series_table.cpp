#include "series_table.h"

#include "number_text.h"

namespace detector::analysis {

namespace {

std::string wholeText(std::int64_t value) {
    return std::to_string(value);
}

std::string joined(const std::vector<std::string>& cells, std::string_view separator) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? std::string(separator) : std::string()) + cells[i];
    return line;
}

} // namespace

SeriesTable countTable(const std::vector<CountRow>& rows, bool signalOn) {
    SeriesTable table;
    table.keys = {"gain", "threshold", "trials", "count", "estimate", "low", "high", "theory"};
    table.titles = {"K",      "H, мВ", "опытов", signalOn ? "обнаружений" : "ложных тревог",
                    "оценка", "от",    "до",     "теория"};
    table.probability = {false, false, false, false, true, true, true, true};
    for (const auto& r : rows)
        table.rows.push_back({numbers::exactText(r.gain), numbers::exactText(r.threshold),
                              wholeText(r.trials), wholeText(r.count),
                              numbers::exactText(r.estimate), numbers::exactText(r.low),
                              numbers::exactText(r.high), numbers::exactText(r.theory)});
    return table;
}

SeriesTable rocTable(const std::vector<RocRow>& rows) {
    SeriesTable table;
    table.keys = {"gain",    "threshold", "trials",     "false_alarms", "pfa",
                  "pfa_low", "pfa_high",  "pfa_theory", "detections",   "pd",
                  "pd_low",  "pd_high",   "pd_theory"};
    table.titles = {"K",  "H, мВ", "опытов", "ложных тревог", "Pлт",
                    "от", "до",    "теория", "обнаружений",   "Pпо",
                    "от", "до",    "теория"};
    table.probability = {false, false, false, false, true, true, true,
                         true,  false, true,  true,  true, true};
    for (const auto& r : rows)
        table.rows.push_back(
            {numbers::exactText(r.gain), numbers::exactText(r.threshold), wholeText(r.trials),
             wholeText(r.falseAlarms), numbers::exactText(r.pfa), numbers::exactText(r.pfaLow),
             numbers::exactText(r.pfaHigh), numbers::exactText(r.pfaTheory),
             wholeText(r.detections), numbers::exactText(r.pd), numbers::exactText(r.pdLow),
             numbers::exactText(r.pdHigh), numbers::exactText(r.pdTheory)});
    return table;
}

std::string csvText(const SeriesTable& table) {
    std::string text = joined({table.keys.begin(), table.keys.end()}, ",") + "\r\n";
    for (const auto& row : table.rows)
        text += joined(row, ",") + "\r\n";
    return text;
}

} // namespace detector::analysis

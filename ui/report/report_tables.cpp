/*
 * Builds the report's HTML tables for each task group of the session's shown entries. taskGroups
 * files each shown entry under the task that entryTask gives it, with slot 0 for entries of no
 * task. taskTables then joins, for one group, a variance table, a false-alarm and a detection
 * count table, the list of analysis-window runs and, for task 1, 3 or 4, one derived table. Every
 * table goes through table(), which puts its caption and titles in a <thead>. Each builder returns
 * an empty string when no entry fits, so an empty group yields no HTML. The two count-pair tables
 * share countPairs, which keeps one false-alarm and one detection count for each K and H.
 */
#include "report_tables.h"

#include "analysis/theory.h"
#include "analysis/variants.h"
#include "numbers/number_text.h"
#include "session/journal_format.h"
#include "session/row_facts.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace {

namespace analysis = detector::analysis;
using detector::Measurement;
using detector::Setup;

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// A cell: a number or a short word, which the report's style sheet never breaks.
QString cell(const QString& text) {
    // Only cell contents are escaped, so a value holding < or & shows as written. Titles and
    // captions passed to table() go in raw, which is what lets them carry <br>.
    return QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
}

// Settings, meaning the K and H entered at the bench, go through exactText. Derived readings go
// through fixed2, which passes 2 to fixedText.
QString setting(double value) {
    return fromStd(numbers::withDecimalComma(numbers::exactText(value)));
}

QString fixed2(double value) {
    return fromStd(numbers::withDecimalComma(numbers::fixedText(value, 2)));
}

QString probability(double value) {
    return fromStd(numbers::plainProbabilityText(value));
}

// Both bounds use the probability format, joined by a spaced ellipsis.
QString interval(double low, double high) {
    return probability(low) + QStringLiteral(" … ") + probability(high);
}

QString agreement(bool agrees) {
    return agrees ? QStringLiteral("да") : QStringLiteral("нет");
}

// A table with its header rows, which repeat on every page the table runs onto: what it shows,
// when it says so, then the titles, each on the lines its <br> give it with its unit.
QString table(const QStringList& titles, const QString& rows, const QString& what = {}) {
    // A border of 1 with no cell spacing draws a ruled grid. Rows are appended straight after
    // </thead>.
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                                  "style=\"font-size: 8pt; "
                                  "margin-top: 6px\"><thead>");
    // With no caption there is no caption row, as in varianceTable. Otherwise the caption spans
    // every title: ten titles give colspan="10".
    if (!what.isEmpty())
        html += QStringLiteral("<tr><th colspan=\"%1\" align=\"left\">%2</th></tr>")
                    .arg(titles.size())
                    .arg(what);
    html += QStringLiteral("<tr>");
    for (const QString& title : titles)
        html += QStringLiteral("<th>%1</th>").arg(title);
    return html + QStringLiteral("</tr></thead>") + rows + QStringLiteral("</table>");
}

// One row per variance measurement among the entries, in the entries' order. Series entries and
// count setups are skipped. The theory column is computed from K alone, and the 95 % column reads
// theory.range, so benchTheory must give a range for each variance measurement.
QString varianceTable(const std::vector<const session::Entry*>& entries) {
    QString rows;
    for (const session::Entry* entry : entries) {
        const auto* m = std::get_if<Measurement>(&entry->made);
        if (!m || m->setup != Setup::Variance)
            continue;
        const session::BenchTheory theory = session::benchTheory(*m);
        rows +=
            QStringLiteral("<tr>") + cell(QString::number(entry->number)) +
            cell(fromStd(entry->time)) + cell(setting(m->gain)) +
            cell(fromStd(numbers::readingText(m->reading.recorder))) +
            cell(fixed2(analysis::expectedVarianceReading(m->gain))) +
            cell(fixed2(theory.range->low) + QStringLiteral(" … ") + fixed2(theory.range->high)) +
            cell(agreement(theory.agrees)) + QStringLiteral("</tr>");
    }
    // With no variance measurement the group gets no table at all rather than a header with no
    // rows.
    if (rows.isEmpty())
        return {};
    return table({QStringLiteral("№"), QStringLiteral("Время"), QStringLiteral("K"),
                  QStringLiteral("Показание,<br>мВ²"), QStringLiteral("Теория,<br>мВ²"),
                  QStringLiteral("95 % показаний,<br>мВ²"), QStringLiteral("Согласие")},
                 rows);
}

// The counts of one setup: false alarms or detections, each probability in columns of its own.
QString countTable(const std::vector<const session::Entry*>& entries, Setup setup) {
    QString rows;
    for (const session::Entry* entry : entries) {
        const auto* m = std::get_if<Measurement>(&entry->made);
        if (!m || m->setup != setup)
            continue;
        const session::BenchTheory theory = session::benchTheory(*m);
        rows += QStringLiteral("<tr>") + cell(QString::number(entry->number)) +
                cell(fromStd(entry->time)) + cell(setting(m->gain)) + cell(setting(m->threshold)) +
                cell(QString::number(m->reading.trials)) +
                cell(QString::number(m->reading.counter));
        // Without a count from benchTheory, one empty cell spanning four columns replaces
        // estimate, interval, theory and agreement. This keeps every row as wide as the ten titles
        // (six cells plus four).
        if (theory.count)
            rows += cell(probability(theory.count->estimate)) +
                    cell(interval(theory.count->low, theory.count->high)) +
                    cell(probability(theory.count->theory)) + cell(agreement(theory.agrees));
        else
            rows += QStringLiteral("<td colspan=\"4\"></td>");
        rows += QStringLiteral("</tr>");
    }
    if (rows.isEmpty())
        return {};
    // Setup::FalseAlarm gets Pлт and a false-alarm column; any other setup gets Pпо and a
    // detections column. The caption is setupTitle of the setup.
    const bool falseAlarm = setup == Setup::FalseAlarm;
    const QString p = falseAlarm ? QStringLiteral("Pлт") : QStringLiteral("Pпо");
    return table({QStringLiteral("№"), QStringLiteral("Время"), QStringLiteral("K"),
                  QStringLiteral("H, мВ"), QStringLiteral("Опытов"),
                  falseAlarm ? QStringLiteral("Ложных<br>тревог") : QStringLiteral("Обнаружений"),
                  QStringLiteral("Оценка<br>") + p, QStringLiteral("95 % интервал<br>") + p,
                  p + QStringLiteral("<br>по теории"), QStringLiteral("Согласие")},
                 rows, QString::fromUtf8(detector::setupTitle(setup)));
}

// The runs of the analysis window: what each drew, its total and the command that prints its
// table again, each command on a line of its own.
QString runsList(const std::vector<const session::Entry*>& entries) {
    // Paragraphs rather than a table: one per Series entry, and an empty string when the group has
    // none. The second .arg takes two strings at once, filling %2 and %3 in one call.
    QString html;
    for (const session::Entry* entry : entries) {
        const auto* series = std::get_if<session::Series>(&entry->made);
        if (!series)
            continue;
        html +=
            QStringLiteral("<p style=\"font-size: 8pt\">№ %1, %2 — расчёт окна анализа «%3», "
                           "итог серии %4:<br><tt>%5</tt></p>")
                .arg(entry->number)
                .arg(fromStd(entry->time), fromStd(std::string(session::seriesTitle(series->kind))))
                .arg(series->total)
                .arg(fromStd(session::seriesCommand(*series)).toHtmlEscaped());
    }
    return html;
}

// Task 1: the mean reading of each K beside the theory 100·K² and the range of one reading.
QString meanReadings(const std::vector<const session::Entry*>& entries) {
    // The map orders the rows by K ascending and gathers repeated K into one vector. For example,
    // readings 98 and 102 at K = 1 give one row with count 2 and mean 100.
    std::map<double, std::vector<double>> readings; // displayed readings by K
    for (const session::Entry* entry : entries)
        if (const auto* m = std::get_if<Measurement>(&entry->made);
            m && m->setup == Setup::Variance)
            readings[m->gain].push_back(numbers::displayedReading(m->reading.recorder));
    QString rows;
    // Each vector holds at least one value, since a key only appears through push_back, so the
    // mean never divides by zero.
    for (const auto& [gain, values] : readings) {
        double sum = 0.0;
        for (const double value : values)
            sum += value;
        // The range of a single reading at this K, set beside the mean for comparison.
        const analysis::Interval range = analysis::varianceReadingRange(gain);
        rows += QStringLiteral("<tr>") + cell(setting(gain)) +
                cell(QString::number(values.size())) +
                cell(fixed2(sum / static_cast<double>(values.size()))) +
                cell(fixed2(analysis::expectedVarianceReading(gain))) +
                cell(fixed2(range.low) + QStringLiteral(" … ") + fixed2(range.high)) +
                QStringLiteral("</tr>");
    }
    if (rows.isEmpty())
        return {};
    return table({QStringLiteral("K"), QStringLiteral("Измерений"),
                  QStringLiteral("Среднее показание,<br>мВ²"),
                  QStringLiteral("Теория 100·K²,<br>мВ²"),
                  QStringLiteral("95 % одного показания,<br>мВ²")},
                 rows, QStringLiteral("Среднее показание для каждого K"));
}

// The last count of each setup at each K and H: what a derived table shows for the pair.
using PairKey = std::pair<double, double>;
// One pair per K and H. A side stays empty when that setup was never measured there, or when its
// last measurement had no count.
struct CountPair {
    std::optional<analysis::CountRow> falseAlarm;
    std::optional<analysis::CountRow> detection;
};

// Variance measurements are skipped. A later count of the same setup at the same K and H
// overwrites the earlier one, so the last in the entries' order wins, even when its theory gives
// no count. Keys are exact doubles, ordered by K, then H.
std::map<PairKey, CountPair> countPairs(const std::vector<const session::Entry*>& entries) {
    std::map<PairKey, CountPair> pairs;
    for (const session::Entry* entry : entries) {
        const auto* m = std::get_if<Measurement>(&entry->made);
        if (!m || m->setup == Setup::Variance)
            continue;
        const session::BenchTheory theory = session::benchTheory(*m);
        // operator[] makes an empty pair the first time a K and H are met.
        CountPair& pair = pairs[{m->gain, m->threshold}];
        (m->setup == Setup::FalseAlarm ? pair.falseAlarm : pair.detection) = theory.count;
    }
    return pairs;
}

// Estimate, interval and theory of one count, or dashes where the pair lacks it.
QString countCells(const std::optional<analysis::CountRow>& count) {
    // Three dashes keep the row as wide as the titles when only one of the two setups was
    // measured.
    if (!count)
        return cell(QStringLiteral("—")) + cell(QStringLiteral("—")) + cell(QStringLiteral("—"));
    return cell(probability(count->estimate)) + cell(interval(count->low, count->high)) +
           cell(probability(count->theory));
}

// Six titles, detection before false alarm, matching the order in which both derived tables call
// countCells.
const QStringList kPairTitles = {QStringLiteral("Pпо"),
                                 QStringLiteral("95 % интервал<br>Pпо"),
                                 QStringLiteral("Pпо<br>по теории"),
                                 QStringLiteral("Pлт"),
                                 QStringLiteral("95 % интервал<br>Pлт"),
                                 QStringLiteral("Pлт<br>по теории")};

// Task 3: K, q = 10/K, H, and Pпо and Pлт measured at that K and H with their theory.
QString neymanPearsonTable(const std::vector<const session::Entry*>& entries) {
    QString rows;
    for (const auto& [key, pair] : countPairs(entries)) {
        const auto [gain, threshold] = key;
        // q = 10/K with two decimals, so K = 4 gives 2.5 shown as two decimals. A K of zero or
        // less shows a dash instead of dividing.
        rows += QStringLiteral("<tr>") + cell(setting(gain)) +
                cell(gain > 0 ? fixed2(10.0 / gain) : QStringLiteral("—")) +
                cell(setting(threshold)) + countCells(pair.detection) +
                countCells(pair.falseAlarm) + QStringLiteral("</tr>");
    }
    if (rows.isEmpty())
        return {};
    // Nine columns: K, q and H, then six from kPairTitles, matching the 3 + 3 + 3 cells of each
    // row.
    return table(QStringList{QStringLiteral("K"), QStringLiteral("q"), QStringLiteral("H, мВ")} +
                     kPairTitles,
                 rows, QStringLiteral("Вероятности при пороге Неймана — Пирсона, q = 10/K"));
}

// Task 4: the check points, Pлт and Pпо measured at one H for one K.
QString checkPointsTable(const std::vector<const session::Entry*>& entries) {
    QString rows;
    for (const auto& [key, pair] : countPairs(entries)) {
        const auto [gain, threshold] = key;
        // The same pairs as the Neyman–Pearson table but without the q column, which gives eight
        // columns.
        rows += QStringLiteral("<tr>") + cell(setting(gain)) + cell(setting(threshold)) +
                countCells(pair.detection) + countCells(pair.falseAlarm) + QStringLiteral("</tr>");
    }
    if (rows.isEmpty())
        return {};
    return table(QStringList{QStringLiteral("K"), QStringLiteral("H, мВ")} + kPairTitles, rows,
                 QStringLiteral("Проверочные точки характеристик"));
}

} // namespace

// Slot 0 takes entries for which entryTask gives no task. The index is cast without a check, so
// entryTask must give 0 to 4 to stay within the five slots.
TaskGroups taskGroups(const session::Session& session) {
    TaskGroups groups;
    for (const session::Entry& entry : session::shownEntries(session))
        groups[static_cast<std::size_t>(session::entryTask(session, entry).value_or(0))].push_back(
            &entry);
    return groups;
}

// Bench tables and runs come first for every group, then the derived table. Task 2 and group 0 get
// none.
QString taskTables(int task, const std::vector<const session::Entry*>& entries) {
    QString html = varianceTable(entries) + countTable(entries, Setup::FalseAlarm) +
                   countTable(entries, Setup::Detection) + runsList(entries);
    if (task == 1)
        html += meanReadings(entries);
    else if (task == 3)
        html += neymanPearsonTable(entries);
    else if (task == 4)
        html += checkPointsTable(entries);
    return html;
}

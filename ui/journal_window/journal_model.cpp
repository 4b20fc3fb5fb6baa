#include "journal_model.h"

#include "Comfun.h"
#include "number_text.h"
#include "series.h"
#include "theory.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

namespace analysis = detector::analysis;

// A header breaks into two lines where it has a line break; a copied or saved table has a
// space there, so that its header row stays one line.
struct ColumnTitle {
    const char* header;
    const char* toolTip;
};

const ColumnTitle kColumns[JournalModel::ColumnCount] = {
    {"№", "Номер измерения в сеансе"},
    {"Время", "Время измерения"},
    {"Установка", "Лабораторная установка"},
    {"K", "Коэффициент передачи усилителя"},
    {"H, мВ", "Порог принятия решения"},
    {"Регистратор,\nмВ²", "Показание регистратора"},
    {"Количество\nопытов", "Количество опытов"},
    {"Счётчик", "Показание счётчика"},
    {"Оценка\nP", "Оценка вероятности: счётчик / количество опытов"},
    {"P от\n(95 %)", "Нижняя граница точного 95-процентного интервала вероятности"},
    {"P до\n(95 %)", "Верхняя граница точного 95-процентного интервала вероятности"},
    {"P по\nтеории", "Вероятность по теории обнаружителя"},
    {"Теория,\nмВ²", "Ожидаемое показание регистратора по теории"},
    {"От (95 %),\nмВ²", "Нижняя граница диапазона, в который попадают 95 % показаний"},
    {"До (95 %),\nмВ²", "Верхняя граница диапазона, в который попадают 95 % показаний"},
    {"Согласие", "Для счёта: теория внутри интервала; для дисперсии: показание внутри диапазона"},
};

QString probabilityText(double value) {
    return QString::fromStdString(numbers::probabilityText(value));
}

QString exactText(double value) {
    return QString::fromStdString(numbers::exactText(value));
}

// K and H exactly, with the decimal comma.
QString settingText(double value) {
    return QString::fromStdString(numbers::withDecimalComma(numbers::exactText(value)));
}

QString agreementText(bool agrees) {
    return agrees ? QStringLiteral("да") : QStringLiteral("нет");
}

// The reading as the display rounds it: the journal judges the reading the student sees.
double displayedReading(double recorder) {
    return std::strtod(numbers::fixedText(recorder, numbers::kReadingDecimals).c_str(), nullptr);
}

void fillVarianceTheory(QStringList& row, double gain, double recorder) {
    const analysis::Interval range = analysis::varianceReadingRange(gain);
    const double reading = displayedReading(recorder);
    row[JournalModel::ReadingTheory] = DoubleToText(2, analysis::expectedVarianceReading(gain));
    row[JournalModel::ReadingLow] = DoubleToText(2, range.low);
    row[JournalModel::ReadingHigh] = DoubleToText(2, range.high);
    row[JournalModel::Agreement] = agreementText(range.low <= reading && reading <= range.high);
}

void fillCountTheory(QStringList& row, const JournalMeasurement& m) {
    const std::int64_t trials = m.reading.trials;
    const std::int64_t count = m.reading.counter;
    if (trials < 1 || count < 0 || count > trials)
        return;
    const analysis::CountRow theory = analysis::countRow(
        m.gain, m.threshold, m.setup == detector::Setup::Detection, count, trials);
    row[JournalModel::Estimate] = probabilityText(theory.estimate);
    row[JournalModel::EstimateLow] = probabilityText(theory.low);
    row[JournalModel::EstimateHigh] = probabilityText(theory.high);
    row[JournalModel::ProbabilityTheory] = probabilityText(theory.theory);
    row[JournalModel::Agreement] =
        agreementText(theory.low <= theory.theory && theory.theory <= theory.high);
}

// Tabs and line breaks would split a cell of the clipboard's table.
QString tsvField(QString text) {
    text.replace(u'\t', u' ');
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

QString csvField(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

JournalModel::JournalModel(Clock clock, QObject* parent)
    : QAbstractTableModel(parent),
      m_clock(clock ? std::move(clock) : [] { return QTime::currentTime(); }) {}

void JournalModel::add(const JournalMeasurement& m) {
    QStringList row;
    for (int column = 0; column < ColumnCount; ++column)
        row << QString();
    row[Number] = QString::number(m_nextNumber++);
    row[Time] = m_clock().toString(QStringLiteral("HH:mm:ss"));
    row[Setup] = QString::fromUtf8(detector::setupTitle(m.setup));
    row[Gain] = settingText(m.gain);
    row[Threshold] = settingText(m.threshold);
    const ReadingTexts shown = readingTexts(m.setup, m.reading);
    row[Recorder] = shown.recorder;
    row[Trials] = shown.trials;
    row[Counter] = shown.counter;
    if (m.setup == detector::Setup::Variance)
        fillVarianceTheory(row, m.gain, m.reading.recorder);
    else
        fillCountTheory(row, m);

    m_replay << QStringLiteral("%1@%2@%3")
                    .arg(QString::fromUtf8(detector::setupKey(m.setup)), exactText(m.gain),
                         exactText(m.threshold));
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_rows.push_back(row);
    m_measurements.push_back(m);
    endInsertRows();
}

void JournalModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_measurements.clear();
    endResetModel();
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[index.row()][index.column()];
    if (role == Qt::TextAlignmentRole) {
        const bool text = index.column() == Setup || index.column() == Agreement;
        return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    return {};
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kColumns[section].header);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(kColumns[section].toolTip);
    return {};
}

QStringList JournalModel::header() const {
    QStringList titles;
    for (const ColumnTitle& column : kColumns)
        titles << QString::fromUtf8(column.header).replace(u'\n', u' ');
    return titles;
}

QString JournalModel::tsv(std::vector<int> rows) const {
    if (rows.empty())
        for (int row = 0; row < rowCount(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    const auto line = [](const QStringList& cells) {
        QStringList fields;
        std::transform(cells.begin(), cells.end(), std::back_inserter(fields), tsvField);
        return fields.join(u'\t') + u'\n';
    };
    QString text = line(header());
    for (int row : rows)
        if (row >= 0 && row < rowCount())
            text += line(m_rows[row]);
    return text;
}

QByteArray JournalModel::csv() const {
    const auto line = [](const QStringList& cells) {
        QStringList fields;
        std::transform(cells.begin(), cells.end(), std::back_inserter(fields), csvField);
        return fields.join(u';') + QStringLiteral("\r\n");
    };
    QString text = line(header());
    for (const QStringList& row : m_rows)
        text += line(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString JournalModel::replayCommand() const {
    QStringList words{QStringLiteral("detector-measure"), QStringLiteral("--seed"),
                      QString::number(m_seed)};
    return (words + m_replay).join(u' ');
}

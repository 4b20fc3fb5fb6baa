#include "journal_model.h"

#include "Comfun.h"
#include "number_text.h"
#include "series.h"
#include "series_table.h"
#include "sheet_text.h"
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
    {"Начальное\nзначение", "Начальное значение генератора, с которого повторяется строка"},
    {"Положение\nгенератора", "Шагов генератора от начального значения до этого измерения"},
    {"Итог\nсерии", "Сумма всех счётов таблицы, которую печатает команда проверки серии"},
    {"Команда проверки", "Команда detector-measure, которая повторяет эту строку"},
    {"Студент", "Студент"},
    {"Группа", "Учебная группа"},
    {"Вариант", "Вариант задания"},
};

// What a series row's setup cell says and which series of the tool replays it.
struct SeriesName {
    const char* title;
    const char* key;
};

SeriesName seriesName(JournalSeries::Kind kind) {
    switch (kind) {
    case JournalSeries::Kind::FalseAlarmOverThreshold:
        return {"Серия: Pлт(H)", "false-alarm"};
    case JournalSeries::Kind::DetectionOverThreshold:
        return {"Серия: Pпо(H)", "detection"};
    case JournalSeries::Kind::DetectionOverGain:
        return {"Серия: Pпо(K)", "detection"};
    case JournalSeries::Kind::Roc:
        return {"Серия: ROC", "roc"};
    case JournalSeries::Kind::Distribution:
        break;
    }
    return {"Распределение", "roc"};
}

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

QString rangeText(const SweptRange& range) {
    return QStringLiteral("%1:%2:%3")
        .arg(exactText(range.from), exactText(range.to), exactText(range.step));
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

// The series command of the tool that prints the run's table: the swept setting as a range, the
// fixed one as a number; the distributions as an ROC at their one threshold.
QString seriesCommand(const JournalSeries& s) {
    const bool overGain = s.kind == JournalSeries::Kind::DetectionOverGain;
    const bool distribution = s.kind == JournalSeries::Kind::Distribution;
    const QString gain = overGain ? rangeText(s.range) : exactText(s.gain);
    const QString threshold = distribution ? rangeText({s.threshold, s.threshold, 1})
                              : overGain   ? exactText(s.threshold)
                                           : rangeText(s.range);
    return QStringLiteral("detector-measure series --seed %1 --runs %2 --gain %3 --threshold %4 %5")
        .arg(QString::number(s.seed), QString::number(s.runs), gain, threshold,
             QString::fromUtf8(seriesName(s.kind).key));
}

JournalModel::JournalModel(Clock clock, QObject* parent)
    : QAbstractTableModel(parent),
      m_clock(clock ? std::move(clock) : [] { return QTime::currentTime(); }) {}

void JournalModel::setStudent(const QString& student) {
    m_student = student;
    emit dataChanged(index(0, Student), index(rowCount() - 1, Student));
}

void JournalModel::setGroup(const QString& group) {
    m_group = group;
    emit dataChanged(index(0, Group), index(rowCount() - 1, Group));
}

void JournalModel::setVariant(std::optional<int> variant) {
    m_variant = variant;
    emit dataChanged(index(0, Variant), index(rowCount() - 1, Variant));
}

namespace {

QStringList emptyRow() {
    QStringList row;
    for (int column = 0; column < JournalModel::ColumnCount; ++column)
        row << QString();
    return row;
}

} // namespace

void JournalModel::add(const JournalMeasurement& m) {
    QStringList row = emptyRow();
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

    const QString argument = QStringLiteral("%1@%2@%3")
                                 .arg(QString::fromUtf8(detector::setupKey(m.setup)),
                                      exactText(m.gain), exactText(m.threshold));
    row[Seed] = QString::number(m_seed);
    row[Position] = QString::number(m.position);
    row[Command] = QStringLiteral("detector-measure --seed %1 --position %2 %3")
                       .arg(QString::number(m_seed), QString::number(m.position), argument);
    m_replay << argument;
    // Before the row, so that those who hear of the row find its measurement.
    m_measurements.push_back({m.setup, m.gain, m.threshold, m.reading});
    append(row);
}

void JournalModel::add(const JournalSeries& s) {
    QStringList row = emptyRow();
    row[Setup] = QString::fromUtf8(seriesName(s.kind).title);
    if (s.kind != JournalSeries::Kind::DetectionOverGain)
        row[Gain] = settingText(s.gain);
    if (s.kind == JournalSeries::Kind::DetectionOverGain ||
        s.kind == JournalSeries::Kind::Distribution)
        row[Threshold] = settingText(s.threshold);
    row[Seed] = QString::number(s.seed);
    row[SeriesTotal] = QString::number(s.total);
    row[Command] = seriesCommand(s);
    m_seriesCommands << row[Command];
    append(row);
}

void JournalModel::append(const QStringList& cells) {
    QStringList row = cells;
    row[Number] = QString::number(m_nextNumber++);
    row[Time] = m_clock().toString(QStringLiteral("HH:mm:ss"));
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_rows.push_back(row);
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
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        const bool text =
            c == Setup || c == Agreement || c == Command || c == Student || c == Group;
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

// Who and which variant are the session's, as they are now, in every row.
QString JournalModel::cell(int row, int column) const {
    switch (column) {
    case Student:
        return m_student;
    case Group:
        return m_group;
    case Variant:
        return m_variant ? QString::number(*m_variant) : QString();
    default:
        return m_rows[row][column];
    }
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
            text += line(rowCells(row));
    return text;
}

QByteArray JournalModel::csv() const {
    const auto line = [](const QStringList& cells) {
        std::vector<std::string> fields;
        for (const QString& cell : cells)
            fields.push_back(cell.toStdString());
        return analysis::sheetLine(fields);
    };
    std::string text = std::string(analysis::kSheetStart) + line(header());
    for (int row = 0; row < rowCount(); ++row)
        text += line(rowCells(row));
    return QByteArray::fromStdString(text);
}

// The cells as a file or the clipboard's table holds them: what the student typed can never turn
// into a formula there.
QStringList JournalModel::rowCells(int row) const {
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column) {
        const QString text = cell(row, column);
        const bool typed = column == Student || column == Group || column == Variant;
        cells << (typed ? QString::fromStdString(journal::sheetText(text.toStdString())) : text);
    }
    return cells;
}

// A shell comment: the lines run as they are pasted, and the teacher still reads who made them.
QString JournalModel::studentLine() const {
    if (m_student.isEmpty() && m_group.isEmpty() && !m_variant)
        return {};
    QString line =
        QStringLiteral("# Студент: %1; группа: %2; вариант: %3")
            .arg(m_student, m_group, m_variant ? QString::number(*m_variant) : QString());
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return line;
}

QString JournalModel::replayCommand() const {
    QStringList lines;
    if (const QString who = studentLine(); !who.isEmpty())
        lines << who;
    if (!m_replay.isEmpty()) {
        const QStringList words{QStringLiteral("detector-measure"), QStringLiteral("--seed"),
                                QString::number(m_seed)};
        lines << (words + m_replay).join(u' ');
    }
    return (lines + m_seriesCommands).join(u'\n');
}

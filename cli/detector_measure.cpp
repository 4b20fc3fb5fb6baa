// detector-measure: runs the laboratory measurements headless and prints the instruments' readings.
#include "analysis/series_table.h"
#include "analysis/theory.h"
#include "arguments/command_arguments.h"
#include "arguments/setup_argument.h"
#include "model/detector_model.h"
#include "model/generator_position.h"
#include "model/measure_path.h"
#include "model/ordered_pieces.h"
#include "model/setup.h"
#include "numbers/number_text.h"
#include "record_output.h"
#include "series_command.h"
#include "verify_command.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using arguments::gainValue;
using arguments::quotedArgument;
using arguments::SetupArgument;
using arguments::thresholdValue;
using arguments::UsageError;
using arguments::wholeInRange;
using detector::DetectorModel;
using detector::Measurement;
using detector::Reading;
using detector::Setup;
using numbers::exactText;
using numbers::probabilityText;

// Printed whole by --help and handed to the series and verify commands. Of the ranges it states,
// only --runs 1..1000000 is checked in this file; the other limits come from the arguments
// helpers, so a change to a limit there needs the same change here.
constexpr const char* kUsage =
    "Использование: detector-measure [--seed N] [--position P] [--gain K] [--threshold H]\n"
    "                        [--runs N] [--threads N] [--theory] [--json] SETUP...\n"
    "  SETUP         variance, false-alarm или detection; можно несколько. SETUP@K или\n"
    "                SETUP@K@H задают этому измерению свои K и H (например, variance@1@25\n"
    "                detection@5@120); чего нет, берётся из --gain и --threshold\n"
    "  --seed N      начальное значение генератора, 0..4294967295 (по умолчанию — часы)\n"
    "  --position P  начать с генератора, сделавшего P шагов после установки начального\n"
    "                значения, 0..18446744073709551615 (по умолчанию 0)\n"
    "  --gain K      коэффициент передачи усилителя, 0..1000 (по умолчанию 1)\n"
    "  --threshold H порог принятия решения в мВ, 0..5000 (по умолчанию 25)\n"
    "  --runs N      сколько раз повторить список измерений, 1..1000000 (по умолчанию 1)\n"
    "  --threads N   сколько потоков считают измерения или ряд, 1..256 (по умолчанию\n"
    "                DETECTOR_THREADS, а без неё — все ядра процессора); показания от числа\n"
    "                потоков не зависят\n"
    "  --theory      добавить к показанию теорию: к счёту — оценку вероятности, её точный\n"
    "                95-процентный интервал и вероятность по теории; к дисперсии — ожидаемое\n"
    "                показание и диапазон, в который попадают 95 % показаний\n"
    "  --json        по одному объекту JSON на строку\n"
    "  --help        эта справка\n"
    "\n"
    "       detector-measure series [--seed N] [--runs N] [--threads N] [--gain K|FROM:TO:STEP]\n"
    "                [--threshold H|FROM:TO:STEP] [--csv|--sheet|--json]\n"
    "                false-alarm|detection|roc\n"
    "  Ряд счётов: диапазоном FROM:TO:STEP задаётся ровно одно из K и H (для roc — H),\n"
    "  значения FROM, FROM+STEP, ... до TO включительно, не больше 10001.\n"
    "  Порог H здесь может быть и отрицательным: от -5000 до 5000 мВ.\n"
    "  По порогам опыты (--runs N раз по 1000, N до 10000) разыгрываются один раз и\n"
    "  считаются при каждом H; по усилениям каждое K разыгрывает свои опыты по порядку,\n"
    "  и его строка выводится, как только они сыграны; N × число K не больше 100000\n"
    "  (около 5 минут); roc — сначала опыты без сигнала, затем столько же с сигналом.\n"
    "  --csv         таблица CSV (RFC 4180); --json — по объекту JSON на строку;\n"
    "  --sheet       таблица для русской электронной таблицы, как «Сохранить данные…»\n"
    "                окна анализа: заголовки по-русски, «;», десятичная запятая;\n"
    "                без них — выровненная таблица\n"
    "\n"
    "       detector-measure series [--seed N] [--runs N] [--threads N] --gain FROM:TO:STEP\n"
    "                --false-alarm P [--csv|--sheet|--json] detection\n"
    "  Pпо от q = 10/K при заданной вероятности ложной тревоги P (больше 0 и меньше 1):\n"
    "  порог каждого K — порог Неймана — Пирсона для P по теории стенда (точный, не\n"
    "  округлённый); после H выводится q; K больше 0; --threshold с ним не указывается.\n"
    "\n"
    "       detector-measure verify [--threads N] [--budget N] [--rows] [--json]\n"
    "                [--sheet FILE] FILE|DIR...\n"
    "  Проверка журналов (CSV, а также XLSX и ODS — первый лист): каждая строка\n"
    "  повторяется (измерение — с его начального значения и положения генератора,\n"
    "  серия — своей командой) и сравнивается с записанной с точностью до последней\n"
    "  записанной в ячейке цифры, вместе с оценкой, интервалом, теорией, «Согласием»\n"
    "  и командой проверки. Сначала — таблица: по строке на студента (файл) с\n"
    "  вердиктом («подлинный», «изменены строки …», «копия журнала …», «удалены\n"
    "  строки …», «позиции не из одного сеанса …», «не проверяется: …»), заданиями\n"
    "  варианта (сделано/задано), числом показаний вне 95-процентного интервала и\n"
    "  SHA-256 файла; затем по каждому файлу строки, которые не совпали, и итог.\n"
    "  Папка DIR — все её файлы .csv, .xlsx и .ods (без вложенных папок) по порядку имён.\n"
    "  --rows        показывать и совпавшие строки и предупреждения о строках,\n"
    "                которые встречаются в нескольких файлах\n"
    "  --sheet FILE  записать таблицу студентов в FILE: книгой Excel, если имя\n"
    "                кончается на .xlsx, иначе таблицей CSV, как журнал\n"
    "  --json        по объекту JSON на строку, файл и студента\n"
    "  --budget N    наибольшая работа проверки файла в измерениях по 1000 опытов\n"
    "                (по умолчанию 20000, около минуты на одном ядре); файл, которому\n"
    "                нужно больше, не проверяется\n"
    "  Код выхода 0 — все журналы подлинные, 1 — есть другие вердикты (в том числе\n"
    "  непроверяемые строки или файл без строк), 2 — файл не прочитан или не проверяется.\n";

// Filled by parseArguments. Once it returns, threads always holds a value, and setups is non-empty
// unless help is set.
struct Options {
    // Left empty unless --seed is given, in which case run takes a clock seed once and prints it
    // in every line so the call can be repeated.
    std::optional<std::uint32_t> seed;
    // The generator's step count after seeding where the first measurement starts. With several
    // threads, each measurement adds its own offset to it.
    std::uint64_t position = 0;
    // Set by parseArguments whenever it returns, so run can dereference it without a check.
    std::optional<unsigned> threads;
    // Used by each setup given without its own @K.
    double gain = 1.0;
    // Used by each setup given without its own @H.
    double threshold = 25.0;
    // Kept as long and multiplied by the list's size, both when choosing the side-by-side path and
    // when counting its pieces.
    long runs = 1;
    bool json = false;
    bool theory = false;
    bool help = false;
    // Kept in command-line order, which is also the order of the readings and their output lines.
    std::vector<SetupArgument> setups;
};

// Walks the arguments once. Each known option takes the next value through list.value(), and any
// word starting with '-' that is not a lone "-" is rejected. Every other word, a lone "-"
// included, is parsed as a setup. A repeated option keeps its last value.
Options parseArguments(const std::vector<std::string_view>& args) {
    Options options;
    for (arguments::ArgumentList list(args); list.next();) {
        const std::string_view arg = list.name();
        if (list.isFlag("--help"))
            options.help = true;
        else if (list.isFlag("--json"))
            options.json = true;
        else if (list.isFlag("--theory"))
            options.theory = true;
        else if (arg == "--seed")
            options.seed = arguments::seedValue(arg, list.value());
        else if (arg == "--position")
            options.position = arguments::positionValue(arg, list.value());
        else if (arg == "--threads")
            options.threads = arguments::threadsValue(arg, list.value());
        else if (arg == "--gain")
            options.gain = gainValue(arg, list.value());
        else if (arg == "--threshold")
            options.threshold = thresholdValue(arg, list.value());
        else if (arg == "--runs")
            options.runs = static_cast<long>(wholeInRange(arg, list.value(), 1, 1000000));
        else if (arg.starts_with("-") && arg.size() > 1)
            throw UsageError{"неизвестный параметр " + quotedArgument(list.argument())};
        else
            options.setups.push_back(arguments::setupArgument(arg));
    }
    // --help skips this check, so "detector-measure --help" with no setup still prints the usage.
    if (!options.help && options.setups.empty())
        throw UsageError{"не указана ни одна установка; допускаются variance, false-alarm, "
                         "detection"};
    // The thread count comes from --threads if given, else from DETECTOR_THREADS, else from the
    // processor's count.
    if (!options.threads)
        options.threads = arguments::threadsFromEnvironment().value_or(detector::hardwareThreads());
    return options;
}

// The list of measurements in order, each with its own gain and threshold or the call's, the
// model given them before it as the window gives them from its fields; the readings to come.
std::vector<Measurement> measurements(const Options& options) {
    // Each setup's own gain and threshold override the call's. For example, "variance@1@25
    // detection@5" with --threshold 120 gives a variance at K 1, H 25 and a detection at K 5, H
    // 120. Readings stay default until measure fills them.
    std::vector<Measurement> list;
    for (const SetupArgument& s : options.setups) {
        Measurement m;
        m.setup = s.setup;
        m.gain = s.gain.value_or(options.gain);
        m.threshold = s.threshold.value_or(options.threshold);
        list.push_back(m);
    }
    return list;
}

// What the theory of the bench says beside a reading, for the gain and threshold it was taken
// with: for a count, the estimate with its exact 95 % interval and the probability; for the
// variance, the expected reading and the range that holds 95 % of readings.
struct Theory {
    // True for false-alarm and detection. For variance it stays false, estimate stays 0.0, and low
    // and high bound the reading range.
    bool count = false;
    double estimate = 0.0;
    double low = 0.0;
    double high = 0.0;
    // The expected reading for variance, or the theoretical probability for a count.
    double theory = 0.0;
};

// Variance needs only the gain. A count also uses the reading's counter and trials, so this must
// run after m.reading has been filled.
Theory theoryOf(const Measurement& m) {
    namespace analysis = detector::analysis;
    if (m.setup == Setup::Variance) {
        const analysis::Interval range = analysis::varianceReadingRange(m.gain);
        return {false, 0.0, range.low, range.high, analysis::expectedVarianceReading(m.gain)};
    }
    // Any setup that is not Detection is passed as the no-signal case here.
    const analysis::CountRow row = analysis::countRow(
        m.gain, m.threshold, m.setup == Setup::Detection, m.reading.counter, m.reading.trials);
    return {true, row.estimate, row.low, row.high, row.theory};
}

// Each piece starts with a comma so it can be spliced into the reading's object just before its
// closing brace. Variance uses theory_low and theory_high, while counts use low and high beside
// estimate.
std::string theoryJson(const Theory& t) {
    if (!t.count)
        return ",\"theory\":" + exactText(t.theory) + ",\"theory_low\":" + exactText(t.low) +
               ",\"theory_high\":" + exactText(t.high);
    return ",\"estimate\":" + exactText(t.estimate) + ",\"low\":" + exactText(t.low) +
           ",\"high\":" + exactText(t.high) + ",\"theory\":" + exactText(t.theory);
}

// Starts with "; " so it follows the reading's text on the same line, as readingLine appends it.
std::string theoryText(const Theory& t) {
    if (!t.count)
        return "; теория " + numbers::readingText(t.theory) + " (95 % показаний от " +
               numbers::readingText(t.low) + " до " + numbers::readingText(t.high) + ")";
    return "; оценка " + probabilityText(t.estimate) + " (95 % от " + probabilityText(t.low) +
           " до " + probabilityText(t.high) + "); теория " + probabilityText(t.theory);
}

// One reading as one line of output: a JSON object, or the instruments' texts; with --theory,
// the theory follows the reading on the same line.
std::string readingLine(const Options& options, std::uint32_t seed, const Measurement& m) {
    // The theory is computed only when --theory asks for it, and then in the format of the line.
    const Reading& r = m.reading;
    std::string extra;
    if (options.theory)
        extra = options.json ? theoryJson(theoryOf(m)) : theoryText(theoryOf(m));
    if (options.json) {
        // Numbers go out through exactText, or through significantText with numbers::kAllDigits
        // for the recorder, rather than through readingText, which the plain-text line uses.
        return "{\"setup\":\"" + std::string(detector::setupKey(m.setup)) +
               "\",\"seed\":" + std::to_string(seed) + ",\"gain\":" + exactText(m.gain) +
               ",\"threshold\":" + exactText(m.threshold) +
               ",\"recorder\":" + numbers::significantText(r.recorder, numbers::kAllDigits) +
               ",\"trials\":" + std::to_string(r.trials) +
               ",\"counter\":" + std::to_string(r.counter) + extra + "}\n";
    }
    // Human-readable form, one line per reading, with the theory text appended when requested.
    return std::string(detector::setupTitle(m.setup)) + ": регистратор " +
           numbers::readingText(r.recorder) + "; количество опытов " + std::to_string(r.trials) +
           "; счётчик " + std::to_string(r.counter) + extra + '\n';
}

// The measurements of the whole call side by side on several threads, each with a model of its
// own started at the generator position where one model measuring the list in turn would be,
// so that every reading is the one a single thread gives; the lines go out in their order.
void runSideBySide(const Options& options, std::uint32_t seed,
                   const std::vector<Measurement>& list) {
    // Read once and used both for the sizing model and for every worker, so the offsets are
    // counted on the path that will measure.
    const detector::MeasurePath path = detector::measurePathFromEnvironment();
    // For example, a list of variance then detection taking Sv and Sd steps gives offsets 0 and Sv
    // and a pass of Sv + Sd steps.
    std::vector<std::uint64_t> offsets; // of each measurement within one pass of the list
    std::uint64_t passSteps = 0;
    // Only asked how many generator steps each setup takes; it never measures.
    const DetectorModel sizes(seed, path);
    for (const Measurement& m : list) {
        offsets.push_back(passSteps);
        passSteps += detector::measurementSteps(sizes, m.setup);
    }
    // Each worker made here owns a DetectorModel of its own through the captured unique_ptr, so
    // workers share no generator state.
    const auto makeWorker = [&] {
        return [&, model = std::make_unique<DetectorModel>(seed, path)](std::size_t piece) {
            // Pieces are numbered run-major: with 3 measurements, piece 7 is run 2, measurement 1.
            const std::size_t run = piece / list.size();
            const std::size_t index = piece % list.size();
            Measurement m = list[index];
            // Positions wrap at 2^64 as the generator does.
            detector::startAt(*model, seed, options.position + run * passSteps + offsets[index]);
            m.reading = detector::measure(*model, m.setup, {m.gain, m.threshold});
            return readingLine(options, seed, m);
        };
    };
    // runs is at least 1, so the cast is from a positive value. The total pieces are runs times
    // the list's size.
    detector::orderedParallelMap(static_cast<std::size_t>(options.runs) * list.size(),
                                 *options.threads, makeWorker,
                                 [](std::size_t, const std::string& line) {
                                     // writeRecord can throw OutputError, which main turns into
                                     // exit code 1.
                                     cli::writeRecord(STDOUT_FILENO, line);
                                     return true;
                                 });
}

// Each reading goes out as soon as it is taken, a whole line at a time, so that output cut
// short by a failure still ends at a whole record. Before each measurement the model is given
// that measurement's gain and threshold, as the window does from its fields, so that a list
// replays any sequence of measurements made in the window from the same seed.
void run(const Options& options) {
    // Chosen once, so every measurement and every worker starts from the same seed.
    const std::uint32_t seed = options.seed ? *options.seed : detector::clockSeed();
    const std::vector<Measurement> list = measurements(options);
    // Several threads pay off only with more than one measurement; otherwise one model measures
    // everything in turn.
    if (*options.threads > 1 && options.runs * list.size() > 1)
        return runSideBySide(options, seed, list);
    // One model measuring the list in turn advances its generator continuously. These are the
    // positions runSideBySide reproduces with its offsets.
    DetectorModel model(seed, detector::measurePathFromEnvironment());
    detector::startAt(model, seed, options.position);
    for (long run = 0; run < options.runs; ++run)
        for (Measurement m : list) {
            m.reading = detector::measure(model, m.setup, {m.gain, m.threshold});
            // Written at once, so the output stops at a whole line if a later measurement fails.
            cli::writeRecord(STDOUT_FILENO, readingLine(options, seed, m));
        }
}

// A message on standard error; if even that fails there is no one left to tell.
void complain(const std::string& lines) {
    // Swallowing OutputError keeps a failed report from throwing out of main's catch handlers,
    // where it would end the program.
    try {
        cli::writeRecord(STDERR_FILENO, lines);
    } catch (const cli::OutputError&) {
    }
}

} // namespace

// Exit codes: 0 on success, 2 for a usage error, 1 when standard output fails; verify returns its
// own code.
int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        // "series" and "verify" are recognised only as the first argument; anywhere else they are
        // parsed as setups.
        if (!args.empty() && args[0] == "series") {
            cli::runSeriesCommand({args.begin() + 1, args.end()}, kUsage);
            return 0;
        }
        if (!args.empty() && args[0] == "verify")
            return cli::runVerifyCommand({args.begin() + 1, args.end()}, kUsage);
        // The subcommands parse their own arguments, so parseArguments sees only plain measurement
        // calls.
        const Options options = parseArguments(args);
        if (options.help)
            cli::writeRecord(STDOUT_FILENO, kUsage);
        else
            run(options);
        return 0;
    } catch (const UsageError& error) {
        // The hint line points to --help, since usage errors print only the one message.
        complain("detector-measure: " + error.message + "\nСправка: detector-measure --help\n");
        return 2;
    } catch (const cli::OutputError& error) {
        // The failure goes to standard error, which may itself be unwritable; complain ignores
        // that.
        complain("detector-measure: ошибка записи в стандартный вывод: " +
                 cli::outputFailureReason(error.error) + '\n');
        return 1;
    }
}

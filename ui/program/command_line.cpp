/*
 * Turns the program's arguments into StartOptions. readOptions walks them with ArgumentList and
 * checks each value as it is read, then checkFileOptions checks how the journal and report options
 * combine, and then the action is chosen. parseCommandLine turns the first UsageError into an
 * Error action carrying the whole stderr line, so main never sees that exception.
 * finishWithoutWindow prints the help, the version or that line and gives the exit status. Run and
 * Report are left to main.
 */
#include "command_line.h"

#include "analysis/variants.h"
#include "arguments/command_arguments.h"
#include "model/ordered_pieces.h"
#include "model/setup.h"
#include "program_version.h"

#include <QString>

#include <algorithm>
#include <iostream>

namespace lab {
namespace {

constexpr std::string_view kProgram = kProgramName;

// An argument as the program's messages show it. Line breaks are written by their codes, as
// this program has always written every control character.
std::string quoted(std::string_view argument) {
    return arguments::quotedArgument(argument, arguments::LineEscapes::Coded);
}

// A file named on the command line: any name but an empty one.
std::string fileValue(std::string_view option, std::string_view text) {
    // Only an empty name is refused here. Whether the file exists or can be read is left to
    // whatever opens it later.
    if (text.empty())
        throw arguments::UsageError{std::string(option) + ": не указан файл"};
    return std::string(text);
}

// Builds the single stderr line: the program's name, the message, and a pointer to --help. Its
// Error action is what finishWithoutWindow turns into status 2.
StartOptions failure(const std::string& message) {
    StartOptions options;
    options.action = StartOptions::Action::Error;
    options.error =
        std::string(kProgram) + ": " + message + " (справка: " + std::string(kProgram) + " --help)";
    return options;
}

// A journal read from a file brings its session: its seed and who made it are the file's.
void checkFileOptions(const StartOptions& options) {
    // --output and --report are accepted only as a pair. Either one alone is refused before any
    // other file check.
    if (!options.output.empty() && options.report.empty())
        throw arguments::UsageError{"--output: задаётся только вместе с --report"};
    if (!options.report.empty() && options.output.empty())
        throw arguments::UsageError{"--report: не указан --output, файл отчёта"};
    // Names the option that brings a journal, for the message below. When both are given, --report
    // is named, and the pair is refused just after.
    const std::string_view file = !options.report.empty()    ? "--report"
                                  : !options.journal.empty() ? "--journal"
                                                             : "";
    // With no journal file given, a new session starts, and the seed, student, group and variant
    // are all free.
    if (file.empty())
        return;
    if (!options.report.empty() && !options.journal.empty())
        throw arguments::UsageError{"--report и --journal не задаются вместе"};
    // Seed and variant are optionals, so any given value counts, --seed 0 included. Student and
    // group count only when they are non-empty.
    if (options.seed || !options.student.empty() || !options.group.empty() || options.variant)
        throw arguments::UsageError{
            std::string(file) +
            ": начальное значение, студент, группа и вариант берутся из журнала; --seed, "
            "--student, --group и --variant с ним не задаются"};
}

// The options as given; throws arguments::UsageError at the first that cannot be used.
StartOptions readOptions(const std::vector<std::string_view>& args) {
    // A repeated option overwrites its earlier value.
    StartOptions options;
    bool help = false;
    bool version = false;
    // --help and --version are only noted during the loop. Every later argument is still checked,
    // so an unknown or bad argument still turns the start into an Error.
    for (arguments::ArgumentList list(args); list.next();) {
        if (list.isFlag("--help"))
            help = true;
        else if (list.isFlag("--version"))
            version = true;
        else if (list.name() == "--seed")
            options.seed =
                arguments::seedValue(list.name(), list.value(), arguments::LineEscapes::Coded);
        else if (list.name() == "--student")
            options.student = arguments::nameValue(list.name(), list.value());
        else if (list.name() == "--group")
            options.group = arguments::nameValue(list.name(), list.value());
        else if (list.name() == "--variant")
            options.variant = static_cast<int>(arguments::wholeInRange(
                list.name(), list.value(), 1, detector::analysis::kMaxVariantNumber,
                arguments::LineEscapes::Coded));
        else if (list.name() == "--journal")
            options.journal = fileValue(list.name(), list.value());
        else if (list.name() == "--report")
            options.report = fileValue(list.name(), list.value());
        else if (list.name() == "--output")
            options.output = fileValue(list.name(), list.value());
        else if (list.argument().starts_with("-"))
            throw arguments::UsageError{"неизвестный параметр " + quoted(list.argument())};
        else
            throw arguments::UsageError{"лишний аргумент " + quoted(list.argument()) +
                                        "; программа принимает только параметры"};
    }
    // This runs before the action is chosen, so a bad combination of file options is an error even
    // when --help or --version is given.
    checkFileOptions(options);
    // A request for the help or the version is answered whatever else is given with it.
    if (help)
        options.action = StartOptions::Action::Help;
    else if (version)
        options.action = StartOptions::Action::Version;
    else {
        // The windows and the report's replay read it; a bad value is refused as a bad option.
        arguments::threadsFromEnvironment(arguments::LineEscapes::Coded);
        // Report is chosen only when neither help nor version was asked for. A --journal on its
        // own keeps Run, and main then opens that journal in the window.
        if (!options.report.empty())
            options.action = StartOptions::Action::Report;
    }
    return options;
}

} // namespace

// Only UsageError is caught here. Any other exception leaves this function.
StartOptions parseCommandLine(const std::vector<std::string_view>& args) {
    try {
        return readOptions(args);
    } catch (const arguments::UsageError& error) {
        return failure(error.message);
    }
}

std::string helpText() {
    // The limit is taken from detector::kLongestName, so the help states the same maximum length
    // that the name options use.
    const std::string longestName = std::to_string(detector::kLongestName);
    return "Использование: detector-lab [--seed N] [--student ТЕКСТ] [--group ТЕКСТ] "
           "[--variant N]\n"
           "       detector-lab --journal ЖУРНАЛ.csv\n"
           "       detector-lab --report ЖУРНАЛ.csv --output ОТЧЁТ.pdf\n"
           "Исследование обнаружителя сигналов: учебная модель лабораторной установки.\n"
           "  --seed N    начальное значение генератора, 0..4294967295 (по умолчанию — часы);\n"
           "              с одним и тем же N измерения сеанса повторяются в точности\n"
           "  --student ТЕКСТ  студент, --group ТЕКСТ  группа (одна строка, не более " +
           longestName +
           " символов),\n"
           "  --variant N  вариант (1..99): в заголовок журнала, в каждую строку его файла\n"
           "              и в команду проверки\n"
           "  --journal ЖУРНАЛ.csv  продолжить сеанс сохранённого журнала (как «Открыть…»\n"
           "              в окне журнала)\n"
           "  --report ЖУРНАЛ.csv --output ОТЧЁТ.pdf  отчёт по сохранённому журналу в PDF,\n"
           "              без окна; код выхода 0 — отчёт записан, 1 — строки журнала\n"
           "              не повторяются или PDF не записан, 2 — ошибка вызова или журнал\n"
           "              не читается\n"
           "  --version   версия программы\n"
           "  --help      эта справка\n"
           "Сеанс, прерванный сбоем или завершением работы системы, программа предлагает\n"
           "восстановить при следующем запуске.\n";
}

std::string versionText() {
    return std::string(kProgramAndVersion) + "\n";
}

// Returns 0 when the text reached stdout and 1 when the stream failed. A usage error gives 2. Run
// and Report return 0 here, since main handles those two itself.
int finishWithoutWindow(const StartOptions& options) {
    switch (options.action) {
    case StartOptions::Action::Help:
        // The flush comes before the stream is tested, so a failed write shows up in the status.
        std::cout << helpText() << std::flush;
        return std::cout ? 0 : 1;
    case StartOptions::Action::Version:
        std::cout << versionText() << std::flush;
        return std::cout ? 0 : 1;
    case StartOptions::Action::Error:
        std::cerr << options.error << '\n';
        return 2;
    case StartOptions::Action::Run:
    case StartOptions::Action::Report:
        break;
    }
    return 0;
}

} // namespace lab

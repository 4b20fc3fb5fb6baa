#include "command_line.h"

#include "command_arguments.h"

#include <iostream>

namespace lab {
namespace {

constexpr std::string_view kProgram = "detector-lab";

// An argument as the program's messages show it. Line breaks are written by their codes, as
// this program has always written every control character.
std::string quoted(std::string_view argument) {
    return arguments::quotedArgument(argument, arguments::LineEscapes::Coded);
}

StartOptions failure(const std::string& message) {
    StartOptions options;
    options.action = StartOptions::Action::Error;
    options.error =
        std::string(kProgram) + ": " + message + " (справка: " + std::string(kProgram) + " --help)";
    return options;
}

// The options as given; throws arguments::UsageError at the first that cannot be used.
StartOptions readOptions(const std::vector<std::string_view>& args) {
    StartOptions options;
    bool help = false;
    bool version = false;
    for (arguments::ArgumentList list(args); list.next();) {
        if (list.isFlag("--help"))
            help = true;
        else if (list.isFlag("--version"))
            version = true;
        else if (list.name() == "--seed")
            options.seed =
                arguments::seedValue(list.name(), list.value(), arguments::LineEscapes::Coded);
        else if (list.argument().starts_with("-"))
            throw arguments::UsageError{"неизвестный параметр " + quoted(list.argument())};
        else
            throw arguments::UsageError{"лишний аргумент " + quoted(list.argument()) +
                                        "; программа принимает только параметры"};
    }
    // A request for the help or the version is answered whatever else is given with it.
    if (help)
        options.action = StartOptions::Action::Help;
    else if (version)
        options.action = StartOptions::Action::Version;
    else // the analysis window reads it when it draws; a bad value is refused as a bad option
        arguments::threadsFromEnvironment(arguments::LineEscapes::Coded);
    return options;
}

} // namespace

StartOptions parseCommandLine(const std::vector<std::string_view>& args) {
    try {
        return readOptions(args);
    } catch (const arguments::UsageError& error) {
        return failure(error.message);
    }
}

std::string helpText() {
    return "Использование: detector-lab [--seed N]\n"
           "Исследование обнаружителя сигналов: учебная модель лабораторной установки.\n"
           "  --seed N    начальное значение генератора, 0..4294967295 (по умолчанию — часы);\n"
           "              с одним и тем же N измерения сеанса повторяются в точности\n"
           "  --version   версия программы\n"
           "  --help      эта справка\n";
}

std::string versionText() {
    return std::string(kProgram) + " " DETECTOR_LAB_VERSION "\n";
}

int finishWithoutWindow(const StartOptions& options) {
    switch (options.action) {
    case StartOptions::Action::Help:
        std::cout << helpText() << std::flush;
        return std::cout ? 0 : 1;
    case StartOptions::Action::Version:
        std::cout << versionText() << std::flush;
        return std::cout ? 0 : 1;
    case StartOptions::Action::Error:
        std::cerr << options.error << '\n';
        return 2;
    case StartOptions::Action::Run:
        break;
    }
    return 0;
}

} // namespace lab

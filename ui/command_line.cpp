#include "command_line.h"

#include <charconv>
#include <cstdio>
#include <iostream>

namespace lab {
namespace {

constexpr std::string_view kProgram = "detector-lab";
constexpr std::uint64_t kLargestSeed = 4294967295u;

// An argument as a message shows it: in quotes, with control characters written as escapes so
// that the message stays on one line and does nothing to the terminal.
std::string quoted(std::string_view argument) {
    std::string text = "\"";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
            text += escape;
        } else {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
    }
    return text + '"';
}

StartOptions failure(const std::string& message) {
    StartOptions options;
    options.action = StartOptions::Action::Error;
    options.error =
        std::string(kProgram) + ": " + message + " (справка: " + std::string(kProgram) + " --help)";
    return options;
}

// A whole text of decimal digits no larger than the largest seed.
std::optional<std::uint32_t> parseSeed(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > kLargestSeed)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

StartOptions parseCommandLine(const std::vector<std::string_view>& args) {
    StartOptions options;
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--seed" || arg.starts_with("--seed=")) {
            std::string_view text;
            if (arg.size() > 6) {
                text = arg.substr(7);
            } else if (i + 1 < args.size()) {
                text = args[++i];
            } else {
                return failure("--seed: не указано значение");
            }
            options.seed = parseSeed(text);
            if (!options.seed)
                return failure("--seed: недопустимое значение " + quoted(text) +
                               "; допускается целое число от 0 до 4294967295");
        } else if (arg.starts_with("-")) {
            return failure("неизвестный параметр " + quoted(arg));
        } else {
            return failure("лишний аргумент " + quoted(arg) + "; программа принимает только " +
                           "параметры");
        }
    }
    // A request for the help or the version is answered whatever else is given with it.
    if (help)
        options.action = StartOptions::Action::Help;
    else if (version)
        options.action = StartOptions::Action::Version;
    return options;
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

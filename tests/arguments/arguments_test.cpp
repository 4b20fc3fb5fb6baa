// Reading the command line in-process: numbers, seeds, settings and setups, and the messages
// that refuse them, in tables of cases.
#include "arguments/command_arguments.h"
#include "arguments/quoted_argument.h"
#include "arguments/setup_argument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using arguments::UsageError;

// A text of a letter repeated, between a head and a tail.
std::string repeated(std::string_view head, std::size_t count, char letter, std::string_view tail) {
    std::string text(head);
    text.append(count, letter);
    text.append(tail);
    return text;
}

struct Refusal {
    std::function<void()> read; // reads the bad argument
    std::string named;          // what the message must show of it
};

// A refused argument: a short message on one line that names it, with no control character.
void expectRefused(const Refusal& c, std::size_t index) {
    try {
        c.read();
        ADD_FAILURE() << "case " << index << " was accepted";
    } catch (const UsageError& error) {
        const std::string& message = error.message;
        EXPECT_NE(message.find(c.named), std::string::npos) << index << ": " << message;
        EXPECT_EQ(std::count_if(message.begin(), message.end(),
                                [](unsigned char ch) { return ch < 0x20 || ch == 0x7f; }),
                  0)
            << index << ": " << message;
        EXPECT_LT(message.size(), 300u) << index;
    }
}

std::function<void()> gain(std::string text) {
    return [text] { arguments::gainValue("--gain", text); };
}
std::function<void()> threshold(std::string text) {
    return [text] { arguments::thresholdValue("--threshold", text); };
}
std::function<void()> seed(std::string text) {
    return [text] { arguments::seedValue("--seed", text); };
}
std::function<void()> runs(std::string text) {
    return [text] { arguments::wholeInRange("--runs", text, 1, 1000000); };
}
std::function<void()> setup(std::string text) {
    return [text] { arguments::setupArgument(text); };
}

TEST(ArgumentRefusals, NameTheArgumentQuotedOnOneShortLine) {
    const Refusal cases[] = {
        {gain("1001"), "--gain: недопустимое значение \"1001\"; допускается число от 0 до 1000"},
        {gain("-0.5"), "--gain"},
        {gain("1,5x"), "\"1,5x\""},
        {gain("nan"), "\"nan\""},
        {gain("inf"), "\"inf\""},
        {gain(""), "--gain"},
        {gain("1e400"), "\"1e400\""},
        {threshold("5000.5"), "--threshold: недопустимое значение \"5000.5\"; допускается число "
                              "от 0 до 5000"},
        {threshold("abc"), "\"abc\""},
        {seed("4294967296"), "--seed"},
        {seed("-1"), "--seed"},
        {seed("1e3"), "--seed"},
        {seed("\"1\\"), "\"\\\"1\\\\\""},
        {runs("0"), "--runs"},
        {[] {
             const std::vector<std::string_view> args{"variance", "--seed"};
             arguments::ArgumentList list(args);
             while (list.next())
                 if (list.name() == "--seed")
                     list.value();
         },
         "--seed: не указано значение"},
        // Arguments are shown quoted, on one line, harmless to a terminal, cut to 60 characters.
        {setup("a\nb"), "\"a\\nb\""},
        {gain("\t1\r"), "\"\\t1\\r\""},
        {gain("1\x1b[2J\x1b]0;x\x07"), "\"1\\x1b[2J\\x1b]0;x\\x07\""},
        {setup("x\x7f\xc2\x9b"
               "31m"),
         "\"x\\x7f\\u009b31m\""},
        {setup("\xff\x9b\xc0\xaf"), "\"\\xff\\x9b\\xc0\\xaf\""},
        {setup("a\xe2\x80\xae"
               "b\xe2\x80\xa8"),
         "\"a\\u202eb\\u2028\""},
        {setup(repeated("", 100000, 'a', "")), repeated("\"", 60, 'a', "…\"")},
        {runs(repeated("", 100, 'x', "\n")), repeated("\"", 60, 'x', "…\"")},
        {setup(repeated("ж", 59, 'z', "жж")), repeated("\"ж", 59, 'z', "…\"")},
        // A setup's own gain and threshold, read as --gain and --threshold read theirs.
        {setup("variance@"), "variance@K: недопустимое значение \"\";"},
        {setup("variance@@25"), "variance@K: недопустимое значение \"\";"},
        {setup("variance@x@1"), "variance@K: недопустимое значение \"x\";"},
        {setup("detection@-0.5"), "detection@K: недопустимое значение \"-0.5\""},
        {setup("variance@nan"), "\"nan\""},
        {setup("false-alarm@1,5"), "\"1,5\""},
        {setup("variance@1@"), "variance@K@H: недопустимое значение \"\";"},
        {setup("detection@1@5000.5"),
         "detection@K@H: недопустимое значение \"5000.5\"; допускается число от 0 до 5000"},
        {setup("detection@1@1e400"), "\"1e400\""},
        {setup("foo@1@1"), "неизвестная установка \"foo\"; допускаются variance, false-alarm, "
                           "detection"},
        {setup("@1@1"), "неизвестная установка \"\""},
        {setup("Variance@1"), "\"Variance\""},
        {setup("variance@1@1@1"), "лишнее поле в \"variance@1@1@1\""},
        {setup("variance@1@1@"), "\"variance@1@1@\""},
        {setup("detection@1@1@1@1"), "\"detection@1@1@1@1\""},
        {setup("variance@1\n"), "\"1\\n\""},
        {setup("variance@" + repeated("", 100000, '7', "")), repeated("\"", 60, '7', "…\"")},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        expectRefused(cases[i], i);
}

// Text from a file is shown whole with the escapes of the arguments, and written into JSON with
// JSON's own: neither lets a terminal be moved, recoloured or turned.
TEST(ShownText, EscapesWhatATerminalMustNotBeGivenAndNothingElse) {
    const struct {
        std::string text, shown, json;
    } cases[] = {
        {"Иванов \"Ваня\" C:\\x", "Иванов \"Ваня\" C:\\x", "Иванов \\\"Ваня\\\" C:\\\\x"},
        {"\x1b[2J\x1b]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07", "\\u001b[2J\\u001b]0;x\\u0007"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd", "a\\u000ab\\u0009c\\u000dd"},
        {"x\x7f\xc2\x9b"
         "31m",
         "x\\x7f\\u009b31m", "x\\u007f\\u009b31m"},
        {"a\xe2\x80\xae"
         "b",
         "a\\u202eb", "a\\u202eb"},
        {"\xff", "\\xff", "\\\\xff"},
        {std::string(100, 'a'), std::string(100, 'a'), std::string(100, 'a')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arguments::shownText(c.text), c.shown);
        EXPECT_EQ(arguments::jsonText(c.text), c.json);
    }
}

TEST(SetupArgument, CarriesItsOwnSettingsOrNone) {
    const auto plain = arguments::setupArgument("detection");
    EXPECT_EQ(plain.setup, detector::Setup::Detection);
    EXPECT_FALSE(plain.gain || plain.threshold);
    const auto withGain = arguments::setupArgument("false-alarm@2.5");
    EXPECT_EQ(withGain.setup, detector::Setup::FalseAlarm);
    EXPECT_EQ(withGain.gain, 2.5);
    EXPECT_FALSE(withGain.threshold);
    const auto both = arguments::setupArgument("variance@1000@5000");
    EXPECT_EQ(both.gain, detector::kMaxGain);
    EXPECT_EQ(both.threshold, detector::kMaxThreshold);
    EXPECT_EQ(arguments::seedValue("--seed", "4294967295"), detector::kLargestSeed);
}

// Numbers are read as the entry field reads them: a negative zero is zero, and a number too
// small for a double is the nearest one it can hold.
TEST(ParseNumber, ReadsAsTheEntryFieldReads) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"-0", 0},
        {"-0.0e3", 0},
        {"1e-400", 0},
        {"-1e-400", 0},
        {"2e-324", 0},
        {"2.5e-324", 5e-324},
        {"4.9e-324", 5e-324},
        {"1e-310", 1e-310},
        {"+4.5", 4.5},
        {".5", 0.5},
        {"5.", 5},
        {"4.5E+2", 450},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = arguments::parseNumber(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
        EXPECT_FALSE(std::signbit(*value)) << c.text;
    }
}

} // namespace

// Runs the real detector-measure executable and checks its output, errors and exit status.
#include "detector_model.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Result {
    int status = -1; // the exit status; -1 when a signal ended the tool
    int signal = 0;  // the signal that ended the tool; 0 when it exited
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs in the child between fork and exec, after its output files are in place: sends its
// output elsewhere, sets a limit, changes how a signal is handled.
using ChildSetup = std::function<void()>;

void redirect(const char* path, int fd) {
    const int opened = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opened < 0 || dup2(opened, fd) < 0)
        _exit(126);
    close(opened);
}

// In the child: standard output into a pipe whose reading end is closed already.
void outputToPipeWithoutReader() {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0)
        _exit(126);
    close(ends[0]);
    close(ends[1]);
}

// Runs the tool with these arguments as they are (no shell between), standard output and error
// caught in files named after the test, so that tests running side by side keep their own.
Result runTool(const std::vector<std::string>& args, const ChildSetup& setup = {}) {
    const std::string base = testing::TempDir() + "measure-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";
    std::vector<char*> argv{const_cast<char*>(DETECTOR_MEASURE)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        redirect(outPath.c_str(), STDOUT_FILENO);
        redirect(errPath.c_str(), STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL); // as a shell starts a program, whatever the test runner did
        alarm(60); // a tool that never stops dies by SIGALRM instead of hanging the suite
        if (setup)
            setup();
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result r;
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) != child)
        return r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

TEST(DetectorMeasure, SeedZeroJsonReadings) {
    const Result r = runTool({"--seed", "0", "--json", "variance", "false-alarm", "detection"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "{\"setup\":\"variance\",\"seed\":0,\"gain\":1,\"threshold\":25,"
                     "\"recorder\":97.918037704833722,\"trials\":1,\"counter\":0}\n"
                     "{\"setup\":\"false-alarm\",\"seed\":0,\"gain\":1,\"threshold\":25,"
                     "\"recorder\":0,\"trials\":1000,\"counter\":8}\n"
                     "{\"setup\":\"detection\",\"seed\":0,\"gain\":1,\"threshold\":25,"
                     "\"recorder\":0,\"trials\":1000,\"counter\":1000}\n");
}

TEST(DetectorMeasure, TextShowsTheInstrumentsAsTheWindowDoes) {
    const Result r = runTool({"--seed=0", "variance", "false-alarm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Измерение дисперсии: регистратор 97,92; количество опытов 1; счётчик 0\n"
                     "Вероятность ложной тревоги: регистратор 0,00; количество опытов 1000; "
                     "счётчик 8\n");
}

// One generator serves the whole list, repeated: the readings of successive measurements.
TEST(DetectorMeasure, RunsRepeatTheListOnOneGenerator) {
    const Result r = runTool({"--seed", "17", "--gain", "0.37", "--threshold", "4.5", "--runs", "2",
                              "--json", "false-alarm", "variance"});
    ASSERT_EQ(r.status, 0) << r.err;
    detector::DetectorModel model(17);
    model.FGain = 0.37;
    model.FThreshold = 4.5;
    std::string expected;
    for (int run = 0; run < 2; ++run) {
        const int alarms = model.CountFalseAlarms();
        char recorder[40];
        std::snprintf(recorder, sizeof recorder, "%.17g", model.MeasureVariance());
        expected += "{\"setup\":\"false-alarm\",\"seed\":17,\"gain\":0.37,\"threshold\":4.5,"
                    "\"recorder\":0,\"trials\":1000,\"counter\":" +
                    std::to_string(alarms) + "}\n";
        expected += "{\"setup\":\"variance\",\"seed\":17,\"gain\":0.37,\"threshold\":4.5,"
                    "\"recorder\":" +
                    std::string(recorder) + ",\"trials\":1,\"counter\":0}\n";
    }
    EXPECT_EQ(r.out, expected);
}

TEST(DetectorMeasure, HelpPrintsUsage) {
    const Result r = runTool({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("detector-measure [--seed N]"), std::string::npos);
}

// A text of a letter repeated, between a head and a tail.
std::string repeated(std::string_view head, std::size_t count, char letter, std::string_view tail) {
    std::string text(head);
    text.append(count, letter);
    text.append(tail);
    return text;
}

struct BadCall {
    std::vector<std::string> args;
    std::string named; // the bad argument the message must name
};

TEST(DetectorMeasure, BadInputIsRefusedWithoutMeasuring) {
    const BadCall calls[] = {
        {{}, "установка"},
        {{"--json"}, "установка"},
        {{"noise"}, "\"noise\""},
        {{"--verbose", "variance"}, "\"--verbose\""},
        {{"-x", "variance"}, "\"-x\""},
        {{"--gain", "1001", "variance"}, "--gain"},
        {{"--gain", "-0.5", "variance"}, "--gain"},
        {{"--gain", "1,5x", "variance"}, "\"1,5x\""},
        {{"--gain", "nan", "variance"}, "\"nan\""},
        {{"--gain", "inf", "variance"}, "\"inf\""},
        {{"--gain", "", "variance"}, "--gain"},
        {{"--threshold", "5000.5", "detection"}, "--threshold"},
        {{"--threshold", "abc", "detection"}, "\"abc\""},
        {{"--seed", "4294967296", "variance"}, "--seed"},
        {{"--seed", "-1", "variance"}, "--seed"},
        {{"--seed", "1e3", "variance"}, "--seed"},
        {{"--runs", "0", "variance"}, "--runs"},
        {{"variance", "--seed"}, "--seed"},
        {{"--gain", "1e400", "variance"}, "\"1e400\""},
        // Arguments are shown quoted, on one line, harmless to a terminal, cut to 60 characters.
        {{"a\nb"}, "\"a\\nb\""},
        {{"--gain", "\t1\r", "variance"}, "\"\\t1\\r\""},
        {{"--gain", "1\x1b[2J\x1b]0;x\x07", "variance"}, "\"1\\x1b[2J\\x1b]0;x\\x07\""},
        {{"x\x7f\xc2\x9b"
          "31m"},
         "\"x\\x7f\\u009b31m\""},
        {{"\xff\x9b\xc0\xaf"}, "\"\\xff\\x9b\\xc0\\xaf\""},
        {{"a\xe2\x80\xae"
          "b\xe2\x80\xa8"},
         "\"a\\u202eb\\u2028\""},
        {{"--seed", "\"1\\", "variance"}, "\"\\\"1\\\\\""},
        {{"--verbose=\n", "variance"}, "\"--verbose=\\n\""},
        {{repeated("", 100000, 'a', "")}, repeated("\"", 60, 'a', "…\"")},
        {{"--runs", repeated("", 100, 'x', "\n")}, repeated("\"", 60, 'x', "…\"")},
        {{repeated("ж", 59, 'z', "жж")}, repeated("\"ж", 59, 'z', "…\"")},
    };
    for (const auto& call : calls) {
        const Result r = runTool(call.args);
        std::string shown;
        for (const auto& a : call.args)
            shown += "[" + a + "]";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        // The message and the pointer to the help: two lines, no other control character.
        const auto firstLineEnd = r.err.find('\n');
        ASSERT_NE(firstLineEnd, std::string::npos) << shown;
        const std::string message = r.err.substr(0, firstLineEnd);
        EXPECT_NE(message.find(call.named), std::string::npos) << shown << ": " << r.err;
        EXPECT_EQ(r.err.substr(firstLineEnd), "\nСправка: detector-measure --help\n") << shown;
        EXPECT_EQ(std::count_if(message.begin(), message.end(),
                                [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
                  0)
            << shown << ": " << message;
        EXPECT_LT(message.size(), 300u) << shown;
    }
}

TEST(DetectorMeasure, AcceptsTheLimitsOfEachRange) {
    const Result r = runTool(
        {"--seed", "4294967295", "--gain", "1000", "--threshold", "5000", "--json", "false-alarm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"seed\":4294967295,\"gain\":1000,\"threshold\":5000"), std::string::npos)
        << r.out;
}

// Numbers are read as the entry field reads them: a negative zero is zero, and a number too
// small for a double is the nearest one it can hold.
TEST(DetectorMeasure, NumbersReadAsTheEntryFieldReadsThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"-0", "0"},
        {"-0.0e3", "0"},
        {"1e-400", "0"},
        {"-1e-400", "0"},
        {"2e-324", "0"},
        {"2.5e-324", "5e-324"},
        {"4.9e-324", "5e-324"},
        {"1e-310", "1e-310"},
        {"+4.5", "4.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"4.5E+2", "450"},
    };
    for (const auto& [text, shown] : cases) {
        const Result r = runTool({"--seed", "0", "--threshold", text, "--json", "false-alarm"});
        EXPECT_EQ(r.status, 0) << text << ": " << r.err;
        EXPECT_NE(r.out.find(",\"threshold\":" + shown + ","), std::string::npos)
            << text << ": " << r.out;
    }
    const Result r = runTool({"--seed", "0", "--gain", "-0", "--json", "false-alarm"});
    EXPECT_NE(r.out.find(",\"gain\":0,"), std::string::npos) << r.out << r.err;
}

// Where standard output refuses a write, the tool stops at once, names the cause in one line on
// standard error and exits with 1.
struct FailedOutput {
    const char* what;
    std::vector<std::string> args;
    ChildSetup setup;
    std::string reason;
};

TEST(DetectorMeasure, FailedOutputStopsTheToolWithItsReason) {
    // A million runs take hours: a tool that goes on measuring after the failure meets the alarm.
    const std::vector<std::string> endless = {"--seed", "1", "--runs", "1000000", "false-alarm"};
    const FailedOutput cases[] = {
        {"readings onto a full device", endless, [] { redirect("/dev/full", STDOUT_FILENO); },
         "нет места на диске"},
        {"help onto a full device",
         {"--help"},
         [] { redirect("/dev/full", STDOUT_FILENO); },
         "нет места на диске"},
        {"output closed", endless, [] { close(STDOUT_FILENO); }, "вывод закрыт"},
        {"pipe without a reader, SIGPIPE ignored", endless,
         [] {
             outputToPipeWithoutReader();
             signal(SIGPIPE, SIG_IGN);
         },
         "канал"},
    };
    for (const auto& c : cases) {
        const Result r = runTool(c.args, c.setup);
        EXPECT_EQ(r.signal, 0) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(r.err.starts_with("detector-measure: ")) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line: " << r.err;
    }
}

// In a pipe whose reader has gone the tool dies by SIGPIPE, as programs in a pipeline do.
TEST(DetectorMeasure, PipeWithoutReaderEndsTheToolBySigpipe) {
    const Result r =
        runTool({"--seed", "1", "--runs", "1000000", "false-alarm"}, outputToPipeWithoutReader);
    EXPECT_EQ(r.signal, SIGPIPE) << "status " << r.status << ": " << r.err;
    EXPECT_EQ(r.err, "");
}

// A file that cannot grow past a size (as on a full disk) keeps whole records only: the part of
// the record that no longer fitted is taken back.
TEST(DetectorMeasure, OutputCutShortEndsAtAWholeRecord) {
    const std::vector<std::string> args = {"--seed", "0",        "--runs",     "20",
                                           "--json", "variance", "false-alarm"};
    const std::string whole = runTool(args).out;
    constexpr rlim_t kLimit = 1000;
    ASSERT_GT(whole.size(), kLimit);
    ASSERT_NE(whole[kLimit - 1], '\n') << "the limit must fall inside a record";
    const Result r = runTool(args, [] {
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the tool
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, whole.substr(0, whole.rfind('\n', kLimit - 1) + 1));
    EXPECT_NE(r.err.find("размер файла"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

} // namespace

/*
 * Tests the program's start options at three levels: lab::parseCommandLine on argument lists, the
 * main window's seed, and the built executable run as a child process. Table-driven cases pair
 * arguments with the expected action, seed, student fields, file paths and one-line error; a parse
 * error always ends with the help hint, while errors found later while making a report do not. The
 * process tests start DETECTOR_LAB through runProgram with an environment they control. The report
 * test builds a journal through a real TForm1, writes it to a temporary folder, runs the program
 * without a display and reads the resulting PDF back with pdftotext.
 */
#include "main_window/Unit1.h"
#include "model/noise_source.h"
#include "platform/screen.h"
#include "platform/seam.h"
#include "program/command_line.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using lab::StartOptions;
using Action = StartOptions::Action;

// One row of the parse table: the arguments, the action expected, the seed expected when parsing
// succeeds, and the error text without the help hint, empty when there is none.
struct ParseCase {
    std::vector<std::string_view> args;
    Action action;
    std::optional<std::uint32_t> seed;
    std::string error;
};

// The parser appends this to every error it reports. The tables hold errors without it so each
// expected line stays readable, and the process tests add a newline after it because the program
// writes the error to stderr as a whole line.
const std::string kHelpHint = " (справка: detector-lab --help)";

const ParseCase kParseCases[] = {
    {{}, Action::Run, std::nullopt, ""},
    {{"--seed", "0"}, Action::Run, 0u, ""},
    {{"--seed", "4294967295"}, Action::Run, 4294967295u, ""},
    {{"--seed=17"}, Action::Run, 17u, ""},
    {{"--seed", "00042"}, Action::Run, 42u, ""},
    {{"--seed", "1", "--seed", "2"}, Action::Run, 2u, ""},
    {{"--help"}, Action::Help, std::nullopt, ""},
    {{"--version"}, Action::Version, std::nullopt, ""},
    {{"--version", "--help"}, Action::Help, std::nullopt, ""},
    {{"--seed", "5", "--version"}, Action::Version, 5u, ""},
    {{"--seed", "4294967296"},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение \"4294967296\"; допускается целое число от 0 "
     "до 4294967295"},
    {{"--seed", "-1"},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение \"-1\"; допускается целое число от 0 до "
     "4294967295"},
    {{"--seed", "+1"},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение \"+1\"; допускается целое число от 0 до "
     "4294967295"},
    {{"--seed", " 1"},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение \" 1\"; допускается целое число от 0 до "
     "4294967295"},
    {{"--seed="},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение \"\"; допускается целое число от 0 до "
     "4294967295"},
    {{"--seed", "99999999999999999999999"},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение \"99999999999999999999999\"; допускается "
     "целое число от 0 до 4294967295"},
    {{"--seed"}, Action::Error, std::nullopt, "detector-lab: --seed: не указано значение"},
    // An error anywhere wins over a request for the help.
    {{"--help", "--seed", "x"},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение \"x\"; допускается целое число от 0 до "
     "4294967295"},
    // Qt's own options are not the program's.
    {{"-platform", "offscreen"},
     Action::Error,
     std::nullopt,
     "detector-lab: неизвестный параметр \"-platform\""},
    {{"--style=fusion"},
     Action::Error,
     std::nullopt,
     "detector-lab: неизвестный параметр \"--style=fusion\""},
    {{"-seed", "1"}, Action::Error, std::nullopt, "detector-lab: неизвестный параметр \"-seed\""},
    {{"--seeds=1"},
     Action::Error,
     std::nullopt,
     "detector-lab: неизвестный параметр \"--seeds=1\""},
    {{"--help=1"}, Action::Error, std::nullopt, "detector-lab: неизвестный параметр \"--help=1\""},
    {{"--"}, Action::Error, std::nullopt, "detector-lab: неизвестный параметр \"--\""},
    {{"variance"},
     Action::Error,
     std::nullopt,
     "detector-lab: лишний аргумент \"variance\"; программа принимает только параметры"},
    // Whatever an argument holds, the error stays one line that does nothing to a terminal.
    {{"--x\n\x1b[2J\"\\"},
     Action::Error,
     std::nullopt,
     "detector-lab: неизвестный параметр \"--x\\x0a\\x1b[2J\\\"\\\\\""},
    // Nor can it turn the terminal's text around, carry broken UTF-8 or run on without end.
    {{"--x\t\xe2\x80\xae\xc2\x9b\xff"},
     Action::Error,
     std::nullopt,
     "detector-lab: неизвестный параметр \"--x\\x09\\u202e\\u009b\\xff\""},
    {{"--seed", "77777777777777777777777777777777777777777777777777777777777777777"},
     Action::Error,
     std::nullopt,
     "detector-lab: --seed: недопустимое значение "
     "\"777777777777777777777777777777777777777777777777777777777777…\"; допускается целое число "
     "от 0 до 4294967295"},
};

// A failing case shows its arguments, not the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* out) {
    // Prints as [a][b]…, so an empty argument still shows as [] and an empty list prints nothing.
    for (std::string_view arg : c.args)
        *out << '[' << arg << ']';
}

// The fixture has no state of its own; gtest uses its parameter type to run one test per table
// row.
class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, GivesActionSeedAndError) {
    const ParseCase& c = GetParam();
    const StartOptions options = lab::parseCommandLine(c.args);
    EXPECT_EQ(options.action, c.action);
    // The seed is compared only when parsing succeeds, so error rows need not say what seed a
    // failed parse leaves.
    if (c.action != Action::Error) {
        EXPECT_EQ(options.seed, c.seed);
    }
    // An empty expected error must stay empty. Any other gets the hint appended, e.g. {"--seed"}
    // expects "detector-lab: --seed: не указано значение (справка: detector-lab --help)".
    EXPECT_EQ(options.error, c.error.empty() ? c.error : c.error + kHelpHint);
}

// ValuesIn walks the whole kParseCases array, giving one instance, Cases/N, per row.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLine, ::testing::ValuesIn(kParseCases));

TEST(CommandLineTexts, HelpNamesEveryOptionAndVersionTheProject) {
    const std::string help = lab::helpText();
    // starts_with pins the usage line exactly. The loop below only checks that each option appears
    // somewhere, so rewording the descriptions does not break the test.
    EXPECT_TRUE(help.starts_with("Использование: detector-lab [--seed N] [--student ТЕКСТ] "
                                 "[--group ТЕКСТ] [--variant N]\n"));
    for (const char* option :
         {"--seed N", "--student ТЕКСТ", "--group ТЕКСТ", "--variant N", "--journal ЖУРНАЛ.csv",
          "--report ЖУРНАЛ.csv", "--output ОТЧЁТ.pdf", "--version", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // DETECTOR_LAB_VERSION must be a string literal from the build, because it is joined to its
    // neighbours at compile time.
    EXPECT_EQ(lab::versionText(), "detector-lab " DETECTOR_LAB_VERSION "\n");
}

// Concatenates piece the given number of times; zero or fewer gives an empty string. With
// multi-byte pieces the byte count is times × the piece's bytes, e.g. 200 × "ж" is 400 bytes.
std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Who made the session: any one line of text up to 200 characters as the journal's fields count
// them (a character beyond the Basic Multilingual Plane counts twice, whatever its bytes), and a
// variant from 1 to 99.
TEST(CommandLineStudent, NamesAndVariantOrOneLineWhy) {
    // The limit counts characters, not bytes. 200 "ж" take 400 bytes and still pass, while 201
    // fail.
    const std::string longest = repeated("ж", 200);
    const std::string tooLong = repeated("ж", 201);
    const std::string longestGroup = repeated("x", 200);
    const std::string groupTooLong = repeated("x", 201);
    // An emoji counts as two, so 100 of them count 200 and pass, while 101 count 202 and are
    // refused.
    const std::string astral = repeated("😀", 100);
    const std::string astralTooLong = repeated("😀", 101);
    struct Case {
        std::vector<std::string_view> args;
        std::string student, group;
        std::optional<int> variant;
        std::string error;
    };
    // "--student=" gives an empty name without error, unlike "--journal=" in the next test, which
    // is refused. "--variant" again shows that the last value wins (1 then 99 gives 99).
    const Case cases[] = {
        {{}, "", "", std::nullopt, ""},
        {{"--student", "Иванова Анна; «ИУ»", "--group=Р-31", "--variant", "7"},
         "Иванова Анна; «ИУ»",
         "Р-31",
         7,
         ""},
        {{"--variant", "1", "--variant=99", "--student="}, "", "", 99, ""},
        {{"--variant", "0"},
         "",
         "",
         std::nullopt,
         "detector-lab: --variant: недопустимое значение \"0\"; допускается целое число от 1 до "
         "99"},
        {{"--variant", "100"},
         "",
         "",
         std::nullopt,
         "detector-lab: --variant: недопустимое значение \"100\"; допускается целое число от 1 до "
         "99"},
        {{"--variant", "2.5"},
         "",
         "",
         std::nullopt,
         "detector-lab: --variant: недопустимое значение \"2.5\"; допускается целое число от 1 до "
         "99"},
        {{"--student", "two\nlines"},
         "",
         "",
         std::nullopt,
         "detector-lab: --student: недопустимое значение \"two\\x0alines\"; допускается одна "
         "строка текста"},
        {{"--group"}, "", "", std::nullopt, "detector-lab: --group: не указано значение"},
        {{"--student", longest, "--group", longestGroup}, longest, longestGroup, std::nullopt, ""},
        {{"--student", astral}, astral, "", std::nullopt, ""},
        {{"--student", tooLong},
         "",
         "",
         std::nullopt,
         "detector-lab: --student: недопустимое значение \"" + repeated("ж", 60) +
             "…\"; допускается не более 200 символов"},
        {{"--group", groupTooLong},
         "",
         "",
         std::nullopt,
         "detector-lab: --group: недопустимое значение \"" + repeated("x", 60) +
             "…\"; допускается не более 200 символов"},
        {{"--student", astralTooLong},
         "",
         "",
         std::nullopt,
         "detector-lab: --student: недопустимое значение \"" + repeated("😀", 60) +
             "…\"; допускается не более 200 символов"},
    };
    for (const Case& c : cases) {
        const StartOptions options = lab::parseCommandLine(c.args);
        // Error rows check only the action and the text; the other fields left after a failed
        // parse are not compared.
        if (!c.error.empty()) {
            EXPECT_EQ(options.action, Action::Error);
            EXPECT_EQ(options.error, c.error + kHelpHint);
            continue;
        }
        // Streaming the error makes an unexpected failure show the parser's own reason.
        EXPECT_EQ(options.action, Action::Run) << options.error;
        EXPECT_EQ(options.student, c.student);
        EXPECT_EQ(options.group, c.group);
        EXPECT_EQ(options.variant, c.variant);
    }
}

// A saved journal to go on with, or to make the report of: the file's session brings its seed
// and who made it, so those options do not come with it.
TEST(CommandLineFiles, JournalOrReportWithItsOutput) {
    // The shared tail of the error for a journal or report given together with session options.
    // The error names the file option even when a session option comes first, as with --student
    // before --journal.
    const std::string fromFile =
        "начальное значение, студент, группа и вариант берутся из "
        "журнала; --seed, --student, --group и --variant с ним не задаются";
    struct Case {
        std::vector<std::string_view> args;
        Action action;
        std::string journal, report, output;
        std::string error;
    };
    // The order of --report and --output does not matter, and --help outranks a complete report
    // request. Expected errors here omit the "detector-lab: " prefix, which the loop adds together
    // with the hint.
    const Case cases[] = {
        {{"--journal", "Журнал.csv"}, Action::Run, "Журнал.csv", "", "", ""},
        {{"--report=j.csv", "--output", "отчёт.pdf"}, Action::Report, "", "j.csv", "отчёт.pdf", ""},
        {{"--output", "o.pdf", "--report", "j.csv"}, Action::Report, "", "j.csv", "o.pdf", ""},
        {{"--report", "j.csv", "--output", "o.pdf", "--help"}, Action::Help, "", "", "", ""},
        {{"--report", "j.csv"},
         Action::Error,
         "",
         "",
         "",
         "--report: не указан --output, файл отчёта"},
        {{"--output", "o.pdf"},
         Action::Error,
         "",
         "",
         "",
         "--output: задаётся только вместе с --report"},
        {{"--journal"}, Action::Error, "", "", "", "--journal: не указано значение"},
        {{"--journal="}, Action::Error, "", "", "", "--journal: не указан файл"},
        {{"--report", "j.csv", "--output="}, Action::Error, "", "", "", "--output: не указан файл"},
        {{"--journal", "a.csv", "--report", "j.csv", "--output", "o.pdf"},
         Action::Error,
         "",
         "",
         "",
         "--report и --journal не задаются вместе"},
        {{"--journal", "a.csv", "--seed", "1"},
         Action::Error,
         "",
         "",
         "",
         "--journal: " + fromFile},
        {{"--student", "Иванова", "--journal", "a.csv"},
         Action::Error,
         "",
         "",
         "",
         "--journal: " + fromFile},
        {{"--report", "j.csv", "--output", "o.pdf", "--variant", "3"},
         Action::Error,
         "",
         "",
         "",
         "--report: " + fromFile},
    };
    for (const Case& c : cases) {
        const StartOptions options = lab::parseCommandLine(c.args);
        // The first argument labels a failing row; the empty check keeps front() off an empty
        // list.
        const std::string shown = c.args.empty() ? "" : std::string(c.args.front());
        EXPECT_EQ(options.action, c.action) << shown << ": " << options.error;
        EXPECT_EQ(options.error, c.error.empty() ? "" : "detector-lab: " + c.error + kHelpHint)
            << shown;
        // For Help and Error the parser's paths are not checked, so only successful rows compare
        // journal, report and output.
        if (c.action == Action::Error || c.action == Action::Help)
            continue;
        EXPECT_EQ(options.journal, c.journal) << shown;
        EXPECT_EQ(options.report, c.report) << shown;
        EXPECT_EQ(options.output, c.output) << shown;
    }
}

// The seed that the window reports is the one its generator started from.
TEST(MainWindowSeed, GivenSeedOrTheClock) {
    // Replaces the screen size with a fixed 1920×1080 for as long as screen lives. The inner block
    // below destroys both windows while the replacement is still in place.
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    {
        TForm1 given(4294967295u);
        EXPECT_EQ(given.seed(), 4294967295u);
        // The model's generator is compared with one freshly built from the same seed, so the
        // window's generator must have started from the seed it reports.
        EXPECT_EQ(given.model().noise().state(),
                  detector::DetectorModel(4294967295u).noise().state());

        // The clock is read before and after the window is built, so a clock-derived seed must
        // fall between the two readings. The test expects readings taken in order not to decrease.
        const std::uint32_t before = detector::clockSeed();
        TForm1 fromClock;
        const std::uint32_t after = detector::clockSeed();
        EXPECT_GE(fromClock.seed(), before);
        EXPECT_LE(fromClock.seed(), after);
        EXPECT_EQ(fromClock.model().noise().state(),
                  detector::DetectorModel(fromClock.seed()).noise().state());
    }
}

// The program itself, started with arguments as a user would give them.
struct ProgramCase {
    // The expected exit status and the exact bytes on stdout and stderr.
    QStringList args;
    int status;
    std::string out;
    std::string err;
};

struct Finished {
    // -1 stands for a child that timed out or did not exit normally.
    int status = -1;
    std::string out;
    std::string err;
};

// Copies the caller's environment and forces Qt's offscreen platform, so children open no real
// window.
QProcessEnvironment offscreenEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

Finished runProgram(const QStringList& args,
                    const QProcessEnvironment& environment = offscreenEnvironment()) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DETECTOR_LAB), args);
    // After ten seconds the child is killed and an empty Finished is returned. The test then fails
    // on status -1 instead of hanging.
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    // A crashed child is reported as -1 as well, since Qt gives its exit code meaning only after a
    // normal exit.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

TEST(DetectorLabProgram, AnswersOptionsWithoutAWindow) {
    const std::string help = lab::helpText();
    const std::string version = lab::versionText();
    const std::string hint = kHelpHint + "\n";
    // Help and version go to stdout with status 0, even after a valid --seed. Refused options,
    // including Qt's own -platform and -style, go to stderr with status 2 and the hint line.
    const ProgramCase cases[] = {
        {{"--help"}, 0, help, ""},
        {{"--version"}, 0, version, ""},
        {{"--seed", "3", "--version"}, 0, version, ""},
        {{"-platform", "offscreen"},
         2,
         "",
         "detector-lab: неизвестный параметр \"-platform\"" + hint},
        {{"-style", "fusion"}, 2, "", "detector-lab: неизвестный параметр \"-style\"" + hint},
        {{"--seed", "abc"},
         2,
         "",
         "detector-lab: --seed: недопустимое значение \"abc\"; допускается целое число от 0 до "
         "4294967295" +
             hint},
        // A name of 10 000 characters would fill pages of the report.
        {{"--student", QString(10000, u'я')},
         2,
         "",
         "detector-lab: --student: недопустимое значение \"" + repeated("я", 60) +
             "…\"; допускается не более 200 символов" + hint},
    };
    for (const ProgramCase& c : cases) {
        const Finished finished = runProgram(c.args);
        // The label keeps the first 80 characters, because the 10000-character argument would
        // otherwise flood the failure message.
        const std::string shown = c.args.join(' ').left(80).toStdString();
        EXPECT_EQ(finished.status, c.status) << shown;
        EXPECT_EQ(finished.out, c.out) << shown;
        EXPECT_EQ(finished.err, c.err) << shown;
    }
}

// DETECTOR_THREADS, which the analysis window reads, is refused at the start like an option,
// except by --help and --version.
QProcessEnvironment withThreads(const char* threads) {
    // Starts from the offscreen environment so the thread count is the only thing that can make
    // the start fail.
    QProcessEnvironment environment = offscreenEnvironment();
    environment.insert("DETECTOR_THREADS", threads);
    return environment;
}

TEST(DetectorLabProgram, RefusesABadThreadCountInTheEnvironment) {
    const std::string hint = kHelpHint + "\n";
    // The refused values are 0 below the range, 257 above it, a word, and an empty string. Each is
    // quoted back as given.
    for (const char* threads : {"0", "257", "many", ""}) {
        const Finished finished = runProgram({"--seed", "1"}, withThreads(threads));
        EXPECT_EQ(finished.status, 2) << threads;
        EXPECT_EQ(finished.err, "detector-lab: DETECTOR_THREADS: недопустимое значение \"" +
                                    std::string(threads) +
                                    "\"; допускается целое число от 1 до 256" + hint)
            << threads;
    }
    EXPECT_EQ(runProgram({"--version"}, withThreads("0")).status, 0);
}

// Without a display to open the window on: one line that says so and exit status 2, not Qt's
// lines about its plugins and an abort.
TEST(DetectorLabProgram, WithoutADisplaySaysSoInOneLine) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing all four variables leaves Qt no platform or display to find, including the session
    // type.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(name);
    // Both messages below end with this pointer to the tool that measures without a window.
    const std::string tool = "; измерения без окна выполняет detector-measure\n";
    const Finished none = runProgram({"--seed", "1"}, environment);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err,
              "detector-lab: нет дисплея, на котором открыть окно (DISPLAY не задан)" + tool);
    // A DISPLAY naming an X display that the test expects not to exist gives a second message,
    // which quotes the value.
    environment.insert("DISPLAY", ":4711");
    const Finished gone = runProgram({"--seed", "1"}, environment);
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.err, "detector-lab: не удаётся открыть окно на дисплее \":4711\"" + tool);
    EXPECT_EQ(gone.out, "");
}

// With no options or a valid seed the program opens its window and keeps running.
TEST(DetectorLabProgram, StartsTheWindowWithValidOptions) {
    // Runs once with no arguments and once with seed 0; each run gets a fresh environment and
    // state folder.
    for (const QStringList& args : {QStringList(), QStringList({"--seed", "0"})}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Its recovery file and lock go to a folder of the test's, not the user's.
        QTemporaryDir state;
        // QTemporaryDir removes this folder at the end of each iteration, after the child has been
        // killed.
        environment.insert("XDG_DATA_HOME", state.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(DETECTOR_LAB), args);
        ASSERT_TRUE(program.waitForStarted(10000));
        // Success here is the opposite of the other tests: the process must still be running after
        // 1.5 s. If it ended, the message shows its exit code and stderr.
        EXPECT_FALSE(program.waitForFinished(1500))
            << args.join(' ').toStdString() << ": ended with " << program.exitCode() << ", "
            << program.readAllStandardError().toStdString();
        // The child is killed and awaited before the iteration ends, so its state folder is not
        // removed while it still runs.
        program.kill();
        program.waitForFinished(10000);
    }
}

// The report of a saved journal, made without a window and without a display: its rows in the
// PDF's text, or one line and the status that says what went wrong.
TEST(DetectorLabProgram, MakesTheReportOfASavedJournal) {
    QTemporaryDir dir;
    const QString journal = dir.filePath("журнал.csv");
    QByteArray bytes;
    {
        const platform::ScopedService<platform::setScreenSizeSource> screen(
            [] { return QSize(1920, 1080); });
        // A window with seed 0 produces the journal. Each of the three setup actions is triggered
        // and followed by N9, which yields the three rows checked in the PDF below. The window is
        // destroyed before any child process runs.
        TForm1 window(0u);
        window.journal().setStudent("Иванова Анна", "РЭ-21", std::nullopt);
        for (QAction* setup : {window.form().N5, window.form().N6, window.form().N7}) {
            setup->trigger();
            window.form().N9->trigger();
        }
        bytes = window.journal().journal().csv();
    }
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The recorder's reading as the variance row shows it, to the hundredth.
    const QString reading = QString::fromUtf8(bytes).split("\r\n")[1].split(';')[5];
    QFile changed(dir.filePath("changed.csv"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(QByteArray(bytes).replace(";" + reading.toUtf8() + ";", ";1,00;"));
    changed.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The report must be made with no display at all. This test removes only these three
    // variables.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    const QString pdf = dir.filePath("отчёт.pdf");
    const std::string hint = kHelpHint + "\n";
    struct Case {
        QStringList args;
        int status;
        std::string err;
    };
    // Status 0 is success. Status 1 means the journal was read but did not replay or the report
    // could not be saved. Status 2 means the journal could not be read or the options were wrong.
    // Only the options error carries the help hint.
    const Case cases[] = {
        {{"--report", journal, "--output", pdf}, 0, ""},
        {{"--report", dir.filePath("changed.csv"), "--output", dir.filePath("no.pdf")},
         1,
         "detector-lab: --report: журнал \"" + dir.filePath("changed.csv").toStdString() +
             "\" не открыт: строка № 1 (строка 2 файла): не совпадает — регистратор: в журнале "
             "1,00, при повторе " +
             reading.toStdString() + "\n"},
        {{"--report", journal, "--output", dir.filePath("missing/r.pdf")},
         1,
         "detector-lab: --report: не удаётся сохранить отчёт \"" +
             dir.filePath("missing/r.pdf").toStdString() + "\": Такой папки нет.\n"},
        {{"--report", dir.filePath("none.csv"), "--output", dir.filePath("no.pdf")},
         2,
         "detector-lab: --report: не удаётся прочитать журнал \"" +
             dir.filePath("none.csv").toStdString() + "\": нет такого файла\n"},
        {{"--report", journal},
         2,
         "detector-lab: --report: не указан --output, файл отчёта" + hint},
    };
    for (const Case& c : cases) {
        const Finished finished = runProgram(c.args, environment);
        const std::string shown = c.args.join(' ').toStdString();
        EXPECT_EQ(finished.status, c.status) << shown;
        EXPECT_EQ(finished.err, c.err) << shown;
        EXPECT_EQ(finished.out, "") << shown;
    }
    // Both runs aimed at no.pdf failed, and neither may leave a file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no.pdf")));

    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    // The PDF's text is read through the external pdftotext. If it is missing or fails, the rest
    // is skipped, not failed.
    if (!text.waitForFinished(20000) || text.exitCode() != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the report";
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(shown.contains("Иванова Анна")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Начальное значение генератора сеанса: 0")) << shown.toStdString();
    // The tables' rows, each starting with its number and time, and the command that replays them.
    const QRegularExpression row(R"(^ *[123] +\d\d:\d\d:\d\d +(\d|Pлт|Pпо))",
                                 QRegularExpression::MultilineOption);
    EXPECT_EQ(shown.count(row), 3) << shown.toStdString();
    EXPECT_TRUE(shown.contains("detector-measure --seed 0")) << shown.toStdString();
    // The unaltered journal's reading must appear in the report exactly as the CSV wrote it.
    EXPECT_TRUE(shown.contains(reading)) << reading.toStdString();

    // A whole lab saved by an earlier version of the program makes its report too: its three
    // bench rows and five runs of the analysis window.
    const QString earlier = dir.filePath("earlier.pdf");
    // JOURNAL_FIXTURES is a path macro from the build that points at saved journals used as
    // fixtures.
    const Finished made = runProgram(
        {"--report", JOURNAL_FIXTURES "/lab-session-saved.csv", "--output", earlier}, environment);
    EXPECT_EQ(made.status, 0) << made.err;
    text.start("pdftotext", {"-layout", earlier, "-"});
    // This is an ASSERT, not a skip: pdftotext has already worked in this test, so a failure now
    // is real.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(report.contains("Иванова Анна")) << report.toStdString();
    // The fixture's five analysis runs each end in one series summary, and 607,66 is a value that
    // the fixture's session yields in the report.
    EXPECT_EQ(report.count(QStringLiteral("итог серии")), 5) << report.toStdString();
    EXPECT_TRUE(report.contains("607,66")) << report.toStdString();
}

} // namespace

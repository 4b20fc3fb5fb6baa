#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> outputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void redirect(const char* path, int fd) {
    const int opened = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opened < 0 || dup2(opened, fd) < 0)
        _exit(126);
    close(opened);
}

namespace {

// The launcher's words ('|' between them: the emulator and its options), the tool, the arguments.
std::vector<std::string> commandWords(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::istringstream launcher(DETECTOR_MEASURE_LAUNCHER);
    for (std::string word; std::getline(launcher, word, '|');)
        if (!word.empty())
            words.push_back(word);
    words.emplace_back(DETECTOR_MEASURE);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// The words as a null-terminated array of C strings, for exec or node.
std::vector<char*> wordPointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (auto& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// An emulated processor runs the tool up to a few hundred times slower.
unsigned timeLimitSeconds() {
    return std::string(DETECTOR_MEASURE_LAUNCHER).empty() ? 60 : 600;
}

#ifdef __EMSCRIPTEN__

// Starts the program of argv in node's child process, its output and errors into the two files;
// the exit status, or minus the number of the signal that ended it.
// clang-format off
EM_JS(int, runInNode, (char* const* argv, char* const* environment, const char* folder,
                       const char* outPath, const char* errPath, unsigned seconds), {
    const strings = (array) => {
        const list = [];
        for (let i = array >> 2; HEAPU32[i] !== 0; ++i)
            list.push(UTF8ToString(HEAPU32[i]));
        return list;
    };
    const fs = require('fs');
    const words = strings(argv);
    const env = Object.assign({}, process.env);
    for (const setting of strings(environment)) {
        const equals = setting.indexOf('=');
        env[setting.slice(0, equals)] = setting.slice(equals + 1);
    }
    const out = fs.openSync(UTF8ToString(outPath), 'w');
    const err = fs.openSync(UTF8ToString(errPath), 'w');
    const run = require('child_process').spawnSync(words[0], words.slice(1), {
        cwd: UTF8ToString(folder) || undefined, env: env, stdio: ['ignore', out, err],
        timeout: seconds * 1000, killSignal: 'SIGALRM'});
    fs.closeSync(out);
    fs.closeSync(err);
    if (run.signal)
        return -require('os').constants.signals[run.signal];
    return run.status === null ? -1000 : run.status;
});
// clang-format on

int processNumber() {
    return EM_ASM_INT({ return process.pid; });
}

// Node starts the tool; the setup's code for the child has nowhere to run.
Result runOnce(std::vector<std::string> words, const ChildSetup& setup, const std::string& outPath,
               const std::string& errPath) {
    Result r;
    if (setup.inChild) {
        ADD_FAILURE() << "a test that needs fork and exec runs where processes have them";
        return r;
    }
    std::vector<std::string> environment;
    for (const auto& [name, value] : setup.environment)
        environment.push_back(name + "=" + value);
    const int ended =
        runInNode(wordPointers(words).data(), wordPointers(environment).data(),
                  setup.folder.c_str(), outPath.c_str(), errPath.c_str(), timeLimitSeconds());
    r.status = ended >= 0 ? ended : -1;
    r.signal = ended < 0 && ended > -1000 ? -ended : 0;
    return r;
}

#else

int processNumber() {
    return getpid();
}

Result runOnce(std::vector<std::string> words, const ChildSetup& setup, const std::string& outPath,
               const std::string& errPath) {
    const std::vector<char*> argv = wordPointers(words);
    const pid_t child = fork();
    if (child == 0) {
        redirect(outPath.c_str(), STDOUT_FILENO);
        redirect(errPath.c_str(), STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL); // as a shell starts a program, whatever the test runner did
        // A tool that never stops dies by SIGALRM instead of hanging the suite.
        alarm(timeLimitSeconds());
        if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0)
            _exit(126);
        for (const auto& [name, value] : setup.environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (setup.inChild)
            setup.inChild();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Result r;
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) != child)
        return r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    return r;
}

#endif

} // namespace

Result runTool(const std::vector<std::string>& args, const ChildSetup& setup) {
    const std::string base = testing::TempDir() + "measure-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             std::to_string(processNumber());
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";
    Result r = runOnce(commandWords(args), setup, outPath, errPath);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

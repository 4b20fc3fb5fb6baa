#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ranges>
#include <sstream>
#include <string_view>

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

Result runTool(const std::vector<std::string>& args, const ChildSetup& setup) {
    const std::string base = testing::TempDir() + "measure-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             std::to_string(getpid());
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";
    std::vector<std::string> launcher;
    for (const auto word : std::views::split(std::string_view(DETECTOR_MEASURE_LAUNCHER), '|'))
        if (!word.empty())
            launcher.emplace_back(word.begin(), word.end());
    std::vector<char*> argv;
    for (auto& word : launcher)
        argv.push_back(word.data());
    argv.push_back(const_cast<char*>(DETECTOR_MEASURE));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        redirect(outPath.c_str(), STDOUT_FILENO);
        redirect(errPath.c_str(), STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL); // as a shell starts a program, whatever the test runner did
        // A tool that never stops dies by SIGALRM instead of hanging the suite; an emulated
        // processor runs the tool up to a few hundred times slower.
        alarm(launcher.empty() ? 60 : 600);
        if (setup)
            setup();
        execvp(argv[0], argv.data());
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
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

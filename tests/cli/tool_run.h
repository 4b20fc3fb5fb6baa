// Running the real detector-measure executable in a process of its own, its output, errors and
// exit status caught, for the tests of the tool and of its verify command.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Result {
    int status = -1; // the exit status; -1 when a signal ended the tool
    int signal = 0;  // the signal that ended the tool; 0 when it exited
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path);

// The lines of a tool's output, without their line feeds.
std::vector<std::string> outputLines(const std::string& out);

// How the tool starts besides its arguments.
struct ChildSetup {
    std::string folder = {}; // its working folder; empty: this process's
    std::vector<std::pair<std::string, std::string>> environment = {}; // variables set for it
    // Runs in the child between fork and exec, after its output files are in place: sends its
    // output elsewhere, sets a limit, changes how a signal is handled. Only where the tests
    // start the tool by fork and exec, which WebAssembly cannot (a test that needs it fails
    // there).
    std::function<void()> inChild = {};
};

// In the child: the descriptor written into the file at the path.
void redirect(const char* path, int fd);

// Runs the tool with these arguments as they are (no shell between), standard output and error
// caught in files named after the test and this process, so that tests running side by side,
// here or in another build's suite, keep their own. A tool that runs a minute is ended by
// SIGALRM instead of hanging the suite (ten minutes where the tool runs under an emulator).
// A WebAssembly build of the tests starts the tool through node's child processes.
Result runTool(const std::vector<std::string>& args, const ChildSetup& setup = {});

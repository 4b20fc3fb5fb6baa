/*
 * Carries out --report. It reads the handed-in journal file and replays its rows into a session
 * with the work threads and measure path from the environment. From that session it fills a
 * ReportContent with the saved title and today's date, then writes the PDF atomically. Each step
 * that fails returns early through failure, with its own status.
 */
#include "report_command.h"

#include "arguments/command_arguments.h"
#include "arguments/quoted_argument.h"
#include "journal_check/handed_in_file.h"
#include "journal_check/reopen.h"
#include "platform/atomic_file.h"
#include "report/report_document.h"
#include "report/report_title.h"

#include <QFile>

#include <algorithm>
#include <iostream>
#include <variant>

namespace lab {
namespace {

std::string quoted(const std::string& argument) {
    return arguments::quotedArgument(argument, arguments::LineEscapes::Coded);
}

// Line breaks inside a reason become spaces, so each failure stays a single line on stderr with
// the program and option in front.
int failure(int status, std::string line) {
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "detector-lab: --report: " << line << std::endl;
    return status;
}

} // namespace

int writeReport(const StartOptions& options) {
    auto bytes = journal::readHandedInFile(options.report);
    if (const auto* problem = std::get_if<journal::FileProblem>(&bytes))
        return failure(2, "не удаётся прочитать журнал " + quoted(options.report) + ": " +
                              problem->reason);
    auto reopened =
        journal::reopenJournal(std::get<std::string>(bytes),
                               {arguments::workThreads(), detector::measurePathFromEnvironment()});
    if (const auto* problem = std::get_if<journal::ReopenProblem>(&reopened))
        return failure(1, "журнал " + quoted(options.report) + " не открыт: " + problem->reason);
    // session refers into reopened, so content.journal is valid only within this call, which is
    // where reportPdf reads it.
    const session::Session& session = std::get<session::Session>(reopened);

    ReportContent content;
    content.session = {QString::fromStdString(session.student),
                       QString::fromStdString(session.group), session.variant, session.seed};
    content.title = loadReportTitle();
    content.date = QDate::currentDate();
    content.journal = &session;
    try {
        platform::writeFileAtomically(QFile::decodeName(options.output.c_str()),
                                      reportPdf(content));
    } catch (const platform::FileWriteError& error) {
        return failure(1, "не удаётся сохранить отчёт " + quoted(options.output) + ": " +
                              error.reason().toStdString());
    }
    return 0;
}

} // namespace lab

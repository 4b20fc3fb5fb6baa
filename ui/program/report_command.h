// `detector-lab --report JOURNAL --output PDF`: the lab report of a saved journal, made without
// a window.
#pragma once

#include "command_line.h"

namespace lab {

// Reads the journal as «Открыть…» reads it, replaying its rows into its session, and writes that
// session's report as a PDF to the output, atomically. Needs the application object, on any
// platform (the offscreen one will do). Gives the exit status: 0 when the report is written;
// 1 when the journal's rows do not make a session or the PDF cannot be written; 2 when the
// journal's file cannot be read at all. A failure is told in one line on stderr.
int writeReport(const StartOptions& options);

} // namespace lab

// A replayable journal row as the session entry it records: a bench row with the readings its
// replay gave, a series row as its command asks for the run. The check compares the cells the
// journal writes of this entry with the row's; a reopened journal goes on from these entries.
#pragma once

#include "journal_rows.h"
#include "session/session.h"

#include <string>

namespace journal {

// Why a series row's command gives no run, in Russian.
struct EntryProblem {
    std::string reason;
};

// The run a series row's command asks for, and the kind its setup cell names. Throws
// EntryProblem when the command's words are not those of a series.
session::Series seriesOfRow(const JournalRow& row, const SeriesRow& series);

// The row's entry: its number as written (or the fallback when it does not read as one), its
// time, and what it made. Throws EntryProblem as seriesOfRow does; the row must be replayable.
session::Entry entryOfRow(const JournalRow& row, const detector::Reading& reading,
                          int fallbackNumber);

} // namespace journal

// The report's body by task: the session's shown rows grouped by the task of the student's
// variant they belong to, each group as its tables (the rows, then what the task derives from
// them), and the rows of no task as «Прочие измерения». The tables are HTML for the report's
// text document: numbers never break and never take an exponent, units stand in the titles.
#pragma once

#include "session/session.h"

#include <QString>

#include <array>
#include <vector>

// The shown entries of each task, 1 to 4, and at 0 those of none, in the journal's order.
using TaskGroups = std::array<std::vector<const session::Entry*>, 5>;
TaskGroups taskGroups(const session::Session& session);

// The tables of one group: its bench rows (variance rows apart from counts, since they have no
// threshold and a reading in mV² instead of a probability), its runs of the analysis window, and
// for tasks 1, 3 and 4 the derived table. Empty for an empty group.
QString taskTables(int task, const std::vector<const session::Entry*>& entries);

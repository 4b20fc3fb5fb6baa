// A saved journal read back as the session to go on with: the file is read as the check reads a
// handed-in one (as the program saves it, or as a spreadsheet saves it back), and every row must
// replay as it is written, since the session will be trusted to go on from it.
#pragma once

#include "journal_replay.h"
#include "session/session.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace journal {

// Why a journal cannot be reopened, in Russian: the file, or the first row that does not replay.
struct ReopenProblem {
    std::string reason;
};

// The session the journal holds, its bench readings as replayed (every digit), its rows'
// numbers and times as written. Its seed is the bench rows' (they must share one); a journal of
// series rows alone takes the seed before its first run's.
std::variant<session::Session, ReopenProblem> reopenJournal(std::string_view bytes,
                                                            const ReplaySettings& settings);

// Where a session goes on from: the generator's steps after its last bench measurement, and how
// many analysis runs it has made (its last series' seed is the seed of that run).
struct Continuation {
    std::uint64_t position = 0;
    std::uint32_t runsMade = 0;
};
Continuation continuationOf(const session::Session& session);

} // namespace journal

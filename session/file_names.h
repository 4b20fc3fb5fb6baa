// The names the program proposes for a session's files: who made it, in which group and which
// variant, so that a teacher's folder of handed-in files sorts and reads by student.
#pragma once

#include "session.h"

#include <string>
#include <string_view>

namespace session {

// «Отчёт — Петров П. И., Р-32, вариант 12»: the kind of document, then the student's surname
// with the initials of the names after it, the group and the variant, those the session has;
// just the kind when it has none of them. Characters that a file name cannot hold become «-».
std::string documentName(std::string_view kind, const Session& session);

} // namespace session

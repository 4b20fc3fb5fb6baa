// The SHA-256 of a file's bytes, as the check's table and the lab report print it to tie a journal
// to what was graded.
#pragma once

#include <string>
#include <string_view>

namespace journal {

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

} // namespace journal

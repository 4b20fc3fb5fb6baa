// The bytes of a journal kept in the tests' fixtures folder.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(JOURNAL_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

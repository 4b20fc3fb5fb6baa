// A ZIP archive built in memory with its parts stored as they are, for tests and the fuzz target
// to hand workbooks of any XML to the reader.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testzip {

// The value's low bytes, least significant first; a run of zero fields is written as one value.
inline void little(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A ZIP archive of the parts, stored without compression.
inline std::string storedZip(const std::vector<std::pair<std::string, std::string_view>>& parts) {
    std::string zip;
    std::string directory;
    for (const auto& [name, bytes] : parts) {
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const auto size = static_cast<std::uint32_t>(bytes.size());
        const auto nameSize = static_cast<std::uint32_t>(name.size());
        little(zip, 0x04034b50, 4);
        little(zip, 20, 2);
        little(zip, 0, 2 + 2 + 2 + 2); // flags, method, time, date
        little(zip, crc, 4);
        little(zip, size, 4);
        little(zip, size, 4);
        little(zip, nameSize, 2);
        little(zip, 0, 2);
        zip += name;
        zip += bytes;
        little(directory, 0x02014b50, 4);
        little(directory, 20, 2);
        little(directory, 20, 2);
        little(directory, 0, 2 + 2 + 2 + 2);
        little(directory, crc, 4);
        little(directory, size, 4);
        little(directory, size, 4);
        little(directory, nameSize, 2);
        little(directory, 0, 2 + 2 + 2 + 2);
        little(directory, 0, 4);
        little(directory, offset, 4);
        directory += name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    little(zip, 0x06054b50, 4);
    little(zip, 0, 4);
    little(zip, static_cast<std::uint32_t>(parts.size()), 2);
    little(zip, static_cast<std::uint32_t>(parts.size()), 2);
    little(zip, static_cast<std::uint32_t>(directory.size()), 4);
    little(zip, directoryOffset, 4);
    little(zip, 0, 2);
    return zip;
}

} // namespace testzip

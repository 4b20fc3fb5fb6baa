/*
 * Hashes the bytes with nettle's SHA-256 in a single update, then writes each of the 32 digest
 * bytes as two lower-case hexadecimal digits, high half first.
 */
#include "file_digest.h"

#include <nettle/sha2.h>

#include <array>

namespace journal {

std::string sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

} // namespace journal

/*
 * Digest-to-hex formatting shared by both platform SHA-256 builds, and a one-shot hash of a whole
 * buffer.
 */
#include "platform/sha256.h"

namespace dorvane::platform {

std::string HexDigits(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first, so byte 0xA5 becomes "a5".
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Add(bytes);
    return hash.FinishHex();
}

}  // namespace dorvane::platform

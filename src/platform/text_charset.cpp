/*
 * Character-set helpers that need no system converter: the names offered to the user, an ASCII
 * test, a UTF-8 repair pass and a code-point encoder. The ASCII test lets conversions skip 7-bit
 * text, and the repair pass runs on converter output. ValidUtf8 also uses IsAscii as its fast
 * path.
 */
#include "platform/text_charset.h"

namespace dorvane::platform {

std::span<const std::string_view> OfferedCharsets() {
    static constexpr std::string_view kOffered[] = {
        "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
        "windows-1255", "windows-1256", "windows-1257", "windows-1258", "windows-874",
        "shift_jis",    "gbk",          "big5",         "euc-kr"};
    // The array has static storage, so the returned span stays valid for the life of the program.
    return kOffered;
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    std::string valid;
    valid.reserve(text.size());
    std::size_t i = 0;
    // A read past the end yields 0, which is not a continuation byte. A sequence cut off by the
    // end of the text therefore fails its check instead of reading out of range.
    const auto byte = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    const auto continuation = [&](std::size_t at) { return (byte(at) & 0xC0) == 0x80; };
    while (i < text.size()) {
        const unsigned lead = byte(i);
        std::size_t length = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = continuation(i + 1) ? 2 : 0;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
            const unsigned second = byte(i + 1);
            const bool ok = continuation(i + 1) && continuation(i + 2) &&
                            !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second > 0x9F);
            length = ok ? 3 : 0;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // No overlong forms (F0 80..8F) and nothing past U+10FFFF (F4 90..).
            const unsigned second = byte(i + 1);
            const bool ok = continuation(i + 1) && continuation(i + 2) && continuation(i + 3) &&
                            !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second > 0x8F);
            length = ok ? 4 : 0;
        }
        // Length stays 0 for a stray continuation byte (80..BF), the overlong leads C0 and C1,
        // leads F5..FF, and any failed check. One U+FFFD replaces only that byte and scanning
        // resumes at the next one, so "\xC3(" becomes U+FFFD then "(".
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            ++i;
        } else {
            valid.append(text.substr(i, length));
            i += length;
        }
    }
    return valid;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    // For example, U+00E9 gives C3 A9 (0xC0|3, 0x80|0x29), and U+20AC gives E2 82 AC in the
    // three-byte branch.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace dorvane::platform

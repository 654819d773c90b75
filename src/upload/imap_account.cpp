#include "upload/imap_account.h"

#include <algorithm>
#include <charconv>

#include "platform/platform_error.h"

namespace dorvane::upload {

namespace {

// Every parse error leaves through here, so each message reads "imap URL <url>: <reason>"; being
// noreturn lets callers go on without an else.
[[noreturn]] void Refuse(std::string_view url, const std::string& reason) {
    throw platform::UserError("imap URL " + std::string(url) + ": " + reason);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%20" and friends decoded; a stray "%" is an error rather than a silent guess.
std::string PercentDecoded(std::string_view url, std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits are checked against the text's end before they are read: "a%2" gives low -1
        // and is refused, while "a%2Fb" gives 2*16+15 = 47, that is "/", and skips the two digits.
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) Refuse(url, "\"%\" not followed by two hexadecimal digits");
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace

std::uint16_t DefaultPort(Security protection) {
    return protection == Security::Tls ? 993 : 143;
}

// Walks the prefix one "/" at a time and keeps only the non-empty pieces: "/Archive//Old mail/"
// gives "Archive" and "Old mail", and an empty prefix gives no levels.
std::vector<std::string> PrefixLevels(std::string_view prefix) {
    std::vector<std::string> levels;
    while (!prefix.empty()) {
        const std::size_t next = prefix.find('/');
        if (next != 0) levels.emplace_back(prefix.substr(0, next));
        if (next == std::string_view::npos) break;
        prefix.remove_prefix(next + 1);
    }
    return levels;
}

ImapAccount ParseImapUrl(std::string_view url) {
    ImapAccount account;
    std::string_view rest;
    if (url.starts_with("imaps://")) {
        account.Protection = Security::Tls;
        rest = url.substr(8);
    } else if (url.starts_with("imap://")) {
        account.Protection = Security::StartTls;
        rest = url.substr(7);
    } else {
        Refuse(url, "it must begin with imaps:// or imap://");
    }
    account.Port = DefaultPort(account.Protection);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // The last "@" splits the user from the host, so a raw "@" in the user, as in "a@b@host",
    // leaves the user "a@b"; an empty user is refused.
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos || at == 0) Refuse(url, "no user name (USER@HOST)");
    if (authority.substr(0, at).find(':') != std::string_view::npos) {
        Refuse(url,
               "a password does not belong in the URL; give it in DORVANE_IMAP_PASSWORD "
               "or a --password-file");
    }
    account.User = PercentDecoded(url, authority.substr(0, at));
    std::string_view hostPort = authority.substr(at + 1);
    // "[::1]:993": an IPv6 address is bracketed so that its colons are not the port's.
    std::size_t colon = std::string_view::npos;
    if (hostPort.starts_with('[')) {
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos) Refuse(url, "no \"]\" after the IPv6 address");
        account.Host = std::string(hostPort.substr(1, close - 1));
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') Refuse(url, "unexpected text after the address");
            colon = close + 1;
        }
    } else {
        colon = hostPort.find(':');
        account.Host = std::string(hostPort.substr(0, colon));
    }
    if (account.Host.empty()) Refuse(url, "no server name");
    if (colon != std::string_view::npos) {
        const std::string_view port = hostPort.substr(colon + 1);
        unsigned value = 0;
        // from_chars must use up the whole port, so "99x", an empty port after ":", 0 and anything
        // past 65535 are all refused.
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
            value == 0 || value > 65535) {
            Refuse(url, "the port must be a number from 1 to 65535");
        }
        account.Port = static_cast<std::uint16_t>(value);
    }
    if (slash != std::string_view::npos) {
        // Each level decoded on its own, so that "%2F" stays inside its level.
        account.Prefix.clear();
        for (const std::string& level : PrefixLevels(rest.substr(slash + 1))) {
            account.Prefix.push_back(PercentDecoded(url, level));
        }
    }
    return account;
}

// The digits-and-dots test keeps a name such as "127.example" out; names are compared exactly as
// given.
bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8, written as a dotted address.
    if (!host.starts_with("127.")) return false;
    return std::all_of(host.begin(), host.end(),
                       [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

namespace {

// The code points of UTF-8 text; a malformed byte stands for U+FFFD.
std::vector<std::uint32_t> CodePoints(std::string_view utf8) {
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // The lead byte's top bits give the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
        // gives 3, 11110xxx gives 4, and anything else gives 0; its remaining bits start the code
        // point.
        const int length = byte < 0x80       ? 1
                           : byte >> 5 == 6  ? 2
                           : byte >> 4 == 14 ? 3
                           : byte >> 3 == 30 ? 4
                                             : 0;
        std::uint32_t code = length == 1   ? byte
                             : length == 2 ? byte & 0x1f
                             : length == 3 ? byte & 0x0f
                                           : byte & 0x07;
        // A sequence cut short by the end, or a byte not of the form 10xxxxxx, yields U+FFFD and
        // moves on by one byte only, so the following bytes are read afresh; C3 A9 gives 0x03 << 6
        // | 0x29 = 0xE9.
        bool ok = length > 0 && i + length <= utf8.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            ok = next >> 6 == 2;
            code = code << 6 | (next & 0x3f);
        }
        if (!ok) {
            codes.push_back(0xfffd);
            ++i;
            continue;
        }
        codes.push_back(code);
        i += length;
    }
    return codes;
}

}  // namespace

// Printable ASCII ends any pending run and goes out as itself; other code points collect as UTF-16
// units (a surrogate pair above U+FFFF) until the next printable character or the end. "Entwürfe"
// becomes "Entw&APw-rfe": U+00FC's 16 bits give 000000 and 001111, and the last 1100 padded to
// 110000, that is A, P and w.
std::string ModifiedUtf7(std::string_view utf8) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";
    std::string out;
    std::vector<std::uint16_t> pending;  // UTF-16 units waiting for their base64 run
    const auto flush = [&] {
        if (pending.empty()) return;
        out += '&';
        std::uint32_t bits = 0;
        int count = 0;
        for (const std::uint16_t unit : pending) {
            bits = bits << 16 | unit;
            count += 16;
            while (count >= 6) {
                count -= 6;
                out += kAlphabet[(bits >> count) & 0x3f];
            }
        }
        if (count > 0) out += kAlphabet[(bits << (6 - count)) & 0x3f];
        out += '-';
        pending.clear();
    };
    for (const std::uint32_t code : CodePoints(utf8)) {
        if (code >= 0x20 && code <= 0x7e) {
            flush();
            out += static_cast<char>(code);
            // A bare "&" would open a base64 run, so it is written as "&-".
            if (code == '&') out += '-';
        } else if (code >= 0x10000) {
            const std::uint32_t v = code - 0x10000;
            pending.push_back(static_cast<std::uint16_t>(0xd800 | (v >> 10)));
            pending.push_back(static_cast<std::uint16_t>(0xdc00 | (v & 0x3ff)));
        } else {
            pending.push_back(static_cast<std::uint16_t>(code));
        }
    }
    flush();
    return out;
}

std::string Utf8MailboxName(std::string_view utf8) {
    std::string name(utf8);
    for (char& c : name) {
        // The cast keeps bytes 0x80 and above, the parts of UTF-8 characters, out of the test;
        // only C0 controls and DEL become "_".
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    }
    return name;
}

// The levels "Outlook Express" and "A.B" with '.' give "Outlook Express.A_B"; with '\0' nothing is
// replaced, and "/" joins them into "Outlook Express/A.B".
std::string JoinMailboxLevels(const std::vector<std::string>& levels, char delimiter) {
    std::string name;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::string level = levels[i];
        if (delimiter != '\0') std::replace(level.begin(), level.end(), delimiter, '_');
        // A server without hierarchy keeps the whole path in one flat name.
        if (i > 0) name += delimiter != '\0' ? delimiter : '/';
        name += level;
    }
    return name;
}

}  // namespace dorvane::upload

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::upload {

// The mailbox a store goes under unless the user names another.
inline constexpr std::string_view kDefaultPrefix = "Outlook Express";

// How the connection to the server is protected.
enum class Security {
    Tls,       // TLS from the first byte (imaps://, usually port 993)
    StartTls,  // plain at first, then STARTTLS before anything is sent (imap://, port 143)
};

// An IMAP account to upload into, as a URL names it: imaps://USER@HOST[:PORT][/PREFIX] or
// imap://USER@HOST[:PORT][/PREFIX]. The password is never part of it.
struct ImapAccount {
    Security Protection = Security::Tls;
    std::string Host;
    std::uint16_t Port = 993;
    std::string User;
    std::string Password;
    // The mailbox the store's tree goes under, its levels split at "/"; the store's top
    // folder is this mailbox. Empty for the top of the account.
    std::vector<std::string> Prefix = {std::string(kDefaultPrefix)};
    // A certificate (PEM) trusted beside the system's authorities: a server of one's own.
    std::string CaFile;
};

// The port a server listens on for each protection unless it says otherwise: 993, 143.
std::uint16_t DefaultPort(Security protection);

// The mailbox levels of a prefix as typed: "Archive/Old mail" nests the store two levels
// down; empty levels (a leading, doubled or trailing "/") are no mailbox's name.
std::vector<std::string> PrefixLevels(std::string_view prefix);

// The account a URL names, its parts percent-decoded. Throws platform::UserError naming
// what is wrong: "imap URL: ...".
ImapAccount ParseImapUrl(std::string_view url);

// True for an address that never leaves the machine (127.0.0.0/8, ::1, localhost): the
// only place where a password may travel without TLS.
bool IsLoopbackHost(std::string_view host);

// A mailbox name in IMAP's modified UTF-7 (RFC 3501, 5.1.3): printable ASCII as it is, "&"
// as "&-", everything else as UTF-16 in base64 between "&" and "-". The text is UTF-8.
std::string ModifiedUtf7(std::string_view utf8);

// A mailbox name for a server that takes UTF-8 (UTF8=ACCEPT, RFC 6855): the text as it is
// but for control characters, which no mailbox name may hold and which would break the
// command the name goes in; each becomes "_". (Modified UTF-7 encodes them.)
std::string Utf8MailboxName(std::string_view utf8);

// The levels of a mailbox as one name for a server whose hierarchy delimiter is delimiter
// ('\0' for a server without hierarchy): a delimiter inside a level becomes "_", so that
// a folder called "A.B" stays one mailbox rather than two. UTF-8, not yet encoded.
std::string JoinMailboxLevels(const std::vector<std::string>& levels, char delimiter);

}  // namespace dorvane::upload

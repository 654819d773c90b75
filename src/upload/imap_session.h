#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_error.h"
#include "upload/imap_account.h"

struct mailimap;
struct mailimap_set;

namespace dorvane::upload {

// The server could not be reached, would not let us in, or its certificate is not trusted:
// one line that says which ("cannot log in to HOST as USER: ...").
class ImapError : public platform::UserError {
  public:
    using platform::UserError::UserError;
};

// The connection broke in the middle of the run (a network cut, a server restart). What
// the server confirmed is in; a rerun uploads the rest.
class ConnectionLost : public ImapError {
  public:
    using ImapError::ImapError;
};

// One message for APPEND: its bytes, its flags ("\Seen", "$Forwarded"), and its
// INTERNALDATE as seconds since 1970 (UTC), none to leave it to the server.
struct AppendItem {
    std::string_view Bytes;
    std::vector<std::string_view> Flags;
    std::optional<std::int64_t> Date;
};

// What a mailbox already holds, one entry per message: header fields that tell messages
// apart (Message-ID, Date) as the server gives them, and its size in bytes.
struct HeldMessage {
    std::uint32_t Number = 0;  // its message sequence number
    std::string Fields;
    std::uint64_t Size = 0;
};

// A logged-in IMAP connection over libetpan. Mailbox names are passed as the server takes
// them: in UTF-8 where it has enabled UTF8=ACCEPT (RFC 6855), else in modified UTF-7,
// which every server reads.
class ImapSession {
  public:
    // Connects as the account says, checks the server's certificate against the system's
    // authorities and the account's CaFile, and logs in. Throws ImapError.
    explicit ImapSession(const ImapAccount& account);
    ~ImapSession();
    ImapSession(const ImapSession&) = delete;
    ImapSession& operator=(const ImapSession&) = delete;

    // True when mailbox names go in UTF-8: the server announced UTF8=ACCEPT and enabled it
    // when asked. Else they go in modified UTF-7.
    bool Utf8Names() const { return utf8Names_; }
    // The hierarchy delimiter, '\0' when the server has none.
    char Delimiter();
    // The names of every mailbox the account has.
    std::vector<std::string> Mailboxes();
    void Create(const std::string& mailbox);
    void Subscribe(const std::string& mailbox);

    // Opens a mailbox (read-only for a dry run). Keywords tells whether the server keeps
    // keywords such as $Forwarded on its messages.
    struct Opened {
        std::uint32_t Exists = 0;
        bool Keywords = false;
    };
    Opened Select(const std::string& mailbox, bool readOnly);
    // What the selected mailbox holds: the size and the named header fields ("MESSAGE-ID")
    // of its messages numbered first to last (from 1; last 0 for the end), or of those
    // numbered (of all, when they are too scattered to name in one command).
    std::vector<HeldMessage> Held(const std::vector<std::string>& fields, std::uint32_t first = 1,
                                  std::uint32_t last = 0);
    std::vector<HeldMessage> Held(const std::vector<std::string>& fields,
                                  const std::vector<std::uint32_t>& numbers);

    // The largest message the server takes (APPENDLIMIT), when it says.
    std::optional<std::uint64_t> AppendLimit() const { return appendLimit_; }
    // True when several messages can go in one command (MULTIAPPEND, with LITERAL+ so that
    // no literal waits for the server's go-ahead).
    bool Batches() const { return multiAppend_ && literalPlus_; }
    // Appends the messages to mailbox in one command (one message unless Batches()): all
    // or none go in. The server's reason when it refuses them; throws ConnectionLost.
    std::optional<std::string> Append(const std::string& mailbox,
                                      const std::vector<AppendItem>& items);

  private:
    [[noreturn]] void Fail(int code, const std::string& doing);
    void ReadCapabilities();
    void EnableUtf8();
    std::vector<HeldMessage> Held(const std::vector<std::string>& fields, mailimap_set* set);

    ImapAccount account_;
    mailimap* imap_ = nullptr;
    std::optional<std::uint64_t> appendLimit_;
    bool multiAppend_ = false;
    bool literalPlus_ = false;
    bool utf8Accept_ = false;  // announced
    bool utf8Names_ = false;   // enabled
};

// "12-Mar-2003 14:05:09 +0000": an INTERNALDATE for APPEND, in UTC.
std::string ImapDateTime(std::int64_t seconds);

}  // namespace dorvane::upload

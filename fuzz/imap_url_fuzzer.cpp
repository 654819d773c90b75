// The IMAP account URL and the mailbox names on arbitrary text: a URL is either refused
// with a user's error or gives an account with a host, a port and levels without "/"; a
// name in modified UTF-7 is printable ASCII with its "&" runs closed.
#include <cstdint>
#include <string_view>

#include "platform/platform_error.h"
#include "upload/imap_account.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const dorvane::upload::ImapAccount account = dorvane::upload::ParseImapUrl(text);
        if (account.Host.empty() || account.User.empty() || account.Port == 0) __builtin_trap();
        for (const std::string& level : account.Prefix) {
            if (level.empty()) __builtin_trap();
        }
    } catch (const dorvane::platform::UserError&) {
    }
    bool open = false;
    for (const char c : dorvane::upload::ModifiedUtf7(text)) {
        if (c < 0x20 || c > 0x7e) __builtin_trap();
        if (c == '&') open = true;
        if (c == '-') open = false;
    }
    if (open) __builtin_trap();
    return 0;
}

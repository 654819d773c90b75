#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/message_state.h"
#include "store/uoexpress.h"

namespace dorvane {

// A Maildir: a directory holding cur/, new/ and tmp/, each message a file of its own with
// LF line ends, delivered by writing it in tmp/ and renaming it into cur/, so a reader
// never sees half a message. Subfolders are directories inside their parent's Maildir
// (the layout mail servers call "fs").

// Between a message's unique name and its flags. Windows allows no ":" in a file name;
// mail programs there read "!" instead.
#ifdef _WIN32
inline constexpr char kMaildirInfoSeparator = '!';
#else
inline constexpr char kMaildirInfoSeparator = ':';
#endif

// The flags of the file name for a message's state, in ASCII order: D draft, F flagged,
// P passed (forwarded), R replied, S seen.
std::string MaildirFlags(MessageStates states);

// "SECONDS.N_HASH.dorvane:2,FLAGS": when the message arrived (0 when unknown), its place
// in the folder counted from 1, and the first 16 hexadecimal digits of the SHA-256 of its
// bytes, so that a rerun gives the same message the same name.
std::string MaildirFileName(std::int64_t arrivalSeconds, std::size_t sequence,
                            std::string_view hashHex, MessageStates states);

// The message's unique part of a file name of MaildirFileName: its HASH, or empty.
std::string_view MaildirNameHash(std::string_view fileName);

// Creates directory with cur/, new/ and tmp/ in it; false when it cannot.
bool MakeMaildir(const std::string& directory);

}  // namespace dorvane

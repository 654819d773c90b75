#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/uoexpress.h"

namespace dorvane {

// The next line of text from at, without its break (CR LF, CR or LF); at moves past it.
std::string_view NextLine(std::string_view text, std::size_t& at);

// The value of the first header field called name (any case) in a message's text, its
// continuation lines joined and the blanks around it trimmed; nothing when the header part
// has no such field. Line breaks may be CR LF, CR or LF.
std::optional<std::string> HeaderValue(std::string_view text, std::string_view name);

// Seconds since 1970 (UTC) of a Date header's value, its numeric zone ("+0100") applied;
// nothing when it holds no valid date.
std::optional<std::int64_t> MailDateSeconds(std::string_view value);

// Seconds since 1970 (UTC) of a stored time the message list would show as a date;
// nothing for no time or a garbage one.
std::optional<std::int64_t> StoredTimeSeconds(FileTime time);

// When the message arrived, as far as it can be told: its stored received time, else the
// time its Date header gives.
std::optional<std::int64_t> ArrivalSeconds(FileTime received, std::string_view text);

}  // namespace dorvane

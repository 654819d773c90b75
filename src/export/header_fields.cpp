/*
 * Reads header fields and arrival times from a message's raw text. NextLine steps through lines
 * ending in CR, LF or CR LF. HeaderValue uses it to find the first field of a name in the header
 * block and join its folded lines. MailDateSeconds turns a Date value into Unix seconds in UTC,
 * and ArrivalSeconds prefers the stored received time, falling back to the Date field.
 */
#include "export/header_fields.h"

#include <cctype>

#include "recovery/mail_date.h"

namespace dorvane {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsFieldNamed(std::string_view line, std::string_view name) {
    // The colon must follow the name directly, so "Date :" does not match, and a line no longer
    // than the name cannot.
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) !=
            std::tolower(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string_view NextLine(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    // A plain loop: find_first_of("\r\n") calls memchr once for every byte it passes.
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    at = end;
    if (at < text.size()) {
        ++at;
        // A CR LF pair counts as one break: "a\r\nb" gives "a" and leaves at at 3.
        if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    }
    return text.substr(start, end - start);
}

std::optional<std::string> HeaderValue(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::string_view line = NextLine(text, at);
        // Stopping at the first empty line means a field in the body is never found.
        if (line.empty()) break;  // the end of the headers
        if (!IsFieldNamed(line, name)) continue;
        std::string value(line.substr(name.size() + 1));
        while (at < text.size()) {
            std::size_t next = at;
            const std::string_view more = NextLine(text, next);
            if (more.empty() || !IsBlank(more.front())) break;
            // A continuation line keeps its leading blank; Trimmed removes only the outer blanks.
            value += more;
            at = next;
        }
        return Trimmed(std::move(value));
    }
    return std::nullopt;
}

std::optional<std::int64_t> MailDateSeconds(std::string_view value) {
    const std::optional<MailDateTime> date = ParseMailDate(value);
    if (!date) return std::nullopt;
    const std::uint64_t ticks = MailDateToFileTime(*date);
    if (ticks == 0) return std::nullopt;
    constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    // FILETIME ticks are 100 ns since 1601, so dividing by ten million and subtracting the span to
    // 1970 gives Unix seconds.
    std::int64_t seconds = static_cast<std::int64_t>(ticks / 10'000'000) - kSecondsFrom1601To1970;
    // The zone is the first "+hhmm" or "-hhmm" word after the time; a date without one
    // (or with a zone name) is taken as UTC.
    for (std::size_t at = value.find_first_of("+-"); at != std::string_view::npos;
         at = value.find_first_of("+-", at + 1)) {
        // The sign must follow a blank and have four characters after it.
        if (at == 0 || !IsBlank(value[at - 1]) || at + 5 > value.size()) continue;
        const std::string_view digits = value.substr(at + 1, 4);
        bool numeric = true;
        for (const char c : digits)
            numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
        if (!numeric) continue;
        const int hours = (digits[0] - '0') * 10 + (digits[1] - '0');
        const int minutes = (digits[2] - '0') * 10 + (digits[3] - '0');
        const std::int64_t offset = (hours * 60 + minutes) * 60;
        // The clock time is local to the zone, so UTC is local minus the offset: "-0500" adds
        // 18000 seconds.
        seconds += value[at] == '+' ? -offset : offset;
        break;
    }
    return seconds;
}

std::optional<std::int64_t> StoredTimeSeconds(FileTime time) {
    if (!StoredTimeToLocal(time)) return std::nullopt;
    return UnixSeconds(time);
}

std::optional<std::int64_t> ArrivalSeconds(FileTime received, std::string_view text) {
    if (const auto stored = StoredTimeSeconds(received)) return stored;
    // A Date field that does not parse gives nothing; no further source is tried.
    if (const auto date = HeaderValue(text, "Date")) return MailDateSeconds(*date);
    return std::nullopt;
}

}  // namespace dorvane

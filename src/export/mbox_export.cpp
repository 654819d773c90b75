/*
 * Writes messages in mbox form: a separator line from the From header's address and a UTC asctime
 * date, then the text with LF breaks and separator-like lines quoted. AppendMboxMessage and
 * AppendThunderbirdMessage share AppendQuotedLines for the text. The Thunderbird form differs in
 * its "From - " separator, its date source (ArrivalSeconds rather than the stored time alone) and
 * the X-Mozilla-Status lines it puts before the text.
 */
#include "export/mbox_export.h"

#include <array>
#include <cstdio>

#include "export/header_fields.h"
#include "platform/local_time.h"

namespace dorvane {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The address becomes one word of the separator line, so an empty one, or one holding a space, a
// control character or a non-ASCII byte, would break the line's fields.
bool FitsSeparator(std::string_view address) {
    if (address.empty()) return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

}  // namespace

std::string MboxSender(std::string_view text) {
    const std::string value = HeaderValue(text, "From").value_or("");
    std::string_view address;
    const auto open = value.find('<');
    // A "<" with no later ">" falls through to the bare-word search.
    const auto close = open == std::string::npos ? open : value.find('>', open);
    if (close != std::string::npos) {
        address = std::string_view(value).substr(open + 1, close - open - 1);
    } else {
        // A bare address: the first word holding an "@".
        std::size_t at = 0;
        while (at < value.size()) {
            while (at < value.size() && (IsBlank(value[at]) || value[at] == ',')) ++at;
            std::size_t end = at;
            while (end < value.size() && !IsBlank(value[end]) && value[end] != ',') ++end;
            const std::string_view word = std::string_view(value).substr(at, end - at);
            if (word.find('@') != std::string_view::npos) {
                address = word;
                break;
            }
            at = end;
        }
    }
    return FitsSeparator(address) ? std::string(address) : "MAILER-DAEMON";
}

std::string AsctimeUtc(std::int64_t unixSeconds) {
    static constexpr std::array<const char*, 7> kDays = {"Thu", "Fri", "Sat", "Sun",
                                                         "Mon", "Tue", "Wed"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    constexpr std::int64_t kSecondsPerDay = 86'400;
    if (unixSeconds < 0) unixSeconds = 0;
    const LocalDateTime utc = platform::DateTimeFromMilliseconds(unixSeconds * 1000);
    // 1970-01-01 was a Thursday.
    const std::int64_t days = unixSeconds / kSecondsPerDay;
    std::array<char, 40> text{};
    // %2d pads a one-digit day with a space, as asctime does ("Jan  6").
    std::snprintf(text.data(), text.size(), "%s %s %2d %02d:%02d:%02d %d",
                  kDays[static_cast<std::size_t>(days % 7)],
                  kMonths[static_cast<std::size_t>(utc.Month - 1)], utc.Day, utc.Hour, utc.Minute,
                  utc.Second, utc.Year);
    return text.data();
}

std::string MboxDate(FileTime received) {
    return AsctimeUtc(StoredTimeSeconds(received).value_or(0));
}

namespace {

// The message's lines with LF breaks, those that would read as a separator quoted, then the
// blank line that ends the message.
void AppendQuotedLines(std::string& out, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::string_view line = NextLine(text, at);
        std::size_t quotes = 0;
        while (quotes < line.size() && line[quotes] == '>') ++quotes;
        // A line of any number of ">" followed by "From " gets one more, so a reader removing one
        // level restores it exactly: ">From x" is written ">>From x".
        if (line.substr(quotes, 5) == "From ") out += '>';
        out += line;
        out += '\n';
    }
    out += '\n';
}

}  // namespace

void AppendMboxMessage(std::string& out, std::string_view text, FileTime received) {
    out += "From ";
    out += MboxSender(text);
    out += ' ';
    out += MboxDate(received);
    out += '\n';
    AppendQuotedLines(out, text);
}

std::uint16_t ThunderbirdStatus(MessageStates states) {
    std::uint16_t flags = 0;
    if (states.Has(MessageState::Read)) flags |= 0x0001;
    if (states.Has(MessageState::Answered)) flags |= 0x0002;
    if (states.Has(MessageState::Marked)) flags |= 0x0004;
    if (states.Has(MessageState::Forwarded)) flags |= 0x1000;
    return flags;
}

void AppendThunderbirdMessage(std::string& out, std::string_view text, FileTime received,
                              MessageStates states) {
    out += "From - ";
    // Unlike MboxDate this falls back to the Date header; with neither time the date is the start
    // of 1970.
    out += AsctimeUtc(ArrivalSeconds(received, text).value_or(0));
    out += '\n';
    std::array<char, 48> status{};
    std::snprintf(status.data(), status.size(), "X-Mozilla-Status: %04x\n",
                  static_cast<unsigned>(ThunderbirdStatus(states)));
    out += status.data();
    out += "X-Mozilla-Status2: 00000000\n";
    AppendQuotedLines(out, text);
}

}  // namespace dorvane

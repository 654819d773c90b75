/*
 * Turns stored FILETIME values (100-nanosecond ticks from 1601) into local dates for display, and
 * into UTC seconds and ISO text. StoredTimeToLocal does the checks the display paths share: a
 * zero, huge, negative or out-of-range time gives no date, and the MessageTimeToDateTime overloads
 * then show the current time instead. UnixSeconds and IsoUtcText read the time as UTC without
 * those checks.
 */
#include <array>
#include <cstdio>

#include "platform/civil_date.h"
#include "store/uoexpress.h"

namespace dorvane {

namespace {
constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Days from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr std::int64_t kDaysFrom1601To1970 = 134'774;
// Outside these years a stored time is taken for garbage and the message shows as "now".
constexpr int kFirstYearShown = 1991;
constexpr int kLastYearShown = 2049;
}  // namespace

std::optional<LocalDateTime> StoredTimeToLocal(FileTime time) {
    if (time.IsZero()) return std::nullopt;
    const std::uint64_t ticks = time.Ticks();
    // Times this large are no dates at all, and adding the offset must not overflow.
    if (ticks > static_cast<std::uint64_t>(INT64_MAX / 2)) return std::nullopt;
    // The offset is today's, not the one in force at the stored time, and it is added before the
    // shift to 1970.
    const std::int64_t localMs = static_cast<std::int64_t>(ticks) / kTicksPerMillisecond +
                                 platform::CurrentUtcOffsetSeconds() * 1000;
    if (localMs < 0) return std::nullopt;
    const LocalDateTime local =
        platform::DateTimeFromMilliseconds(localMs - kDaysFrom1601To1970 * kMillisecondsPerDay);
    if (local.Year < kFirstYearShown || local.Year > kLastYearShown) return std::nullopt;
    return local;
}

// Falls back to the caller's now, so one moment can serve a whole list; the overload below asks
// the platform each time.
LocalDateTime MessageTimeToDateTime(FileTime time, const LocalDateTime& now) {
    return StoredTimeToLocal(time).value_or(now);
}

LocalDateTime MessageTimeToDateTime(FileTime time) {
    if (auto local = StoredTimeToLocal(time)) return *local;
    return platform::LocalNow();
}

std::string ReceivedText(const Toe5_MessageInfo& message) {
    return platform::FormatListDateTime(MessageTimeToDateTime(message.ReceivedTime));
}

std::int64_t UnixSeconds(FileTime time) {
    // Subtracts 11,644,473,600 seconds; ticks before 1970 give a negative result.
    return static_cast<std::int64_t>(time.Ticks() / (kTicksPerMillisecond * 1000)) -
           kDaysFrom1601To1970 * 86'400;
}

std::string IsoUtcText(FileTime time) {
    const std::int64_t seconds = UnixSeconds(time);
    // Rounds down rather than toward zero: seconds -1 gives days -1 and secondOfDay 86,399, that
    // is 1969-12-31T23:59:59Z.
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86'399) / 86'400;
    const platform::CivilDate date = platform::CivilFromDays(days);
    const auto secondOfDay = static_cast<unsigned>(seconds - days * 86'400);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04lld-%02u-%02uT%02u:%02u:%02uZ",
                  static_cast<long long>(date.Year), date.Month, date.Day, secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
    return text.data();
}

}  // namespace dorvane

#pragma once

// The message list's columns and the texts of its cells, without any window: the list
// view, the command line and the benchmarks all go through these. The order of a column
// sort is listing/message_sort.h's.

#include <array>
#include <string>
#include <string_view>

#include "listing/message_sort.h"
#include "store/uoexpress.h"

namespace dorvane {

inline constexpr int kMessageColumnCount = 7;
inline constexpr int kPositionColumn = static_cast<int>(MessageColumn::Position);
inline constexpr int kSizeColumn = static_cast<int>(MessageColumn::Size);
// Received is the last of the columns that share the width.
inline constexpr int kLastSharedColumn = static_cast<int>(MessageColumn::Received);

inline constexpr std::array<std::string_view, kMessageColumnCount> kMessageColumnCaptions = {
    "From", "Reply to", "To", "Subject", "Received", "Position", "Size"};

// The text of one cell: texts as stored, numbers in decimal, the received time as the
// locale's short date and long time (the time left out at midnight).
std::string MessageRowText(const Toe5_MessageInfo& message, int column);

}  // namespace dorvane

#pragma once

// What the progress dialog shows during an extract run, the same in both windows.

#include <cstddef>
#include <cstdint>

namespace dorvane::ui {

struct ExtractProgressPoint {
    int Bar = 0;             // 0 to 100
    std::int64_t Shown = 0;  // the label's count, before "/"
    std::int64_t Total = 0;  // after it
};

// After `done` of the run's `total` messages: Extract All shows the 0-based index of the
// message just written (0/N after the first), Extract Selected how many are done (1/S
// after the first); the bar is that count's share of the total, rounded down.
inline ExtractProgressPoint ExtractProgress(std::size_t done, std::size_t total,
                                            bool selectedOnly) {
    ExtractProgressPoint point;
    point.Shown = static_cast<std::int64_t>(selectedOnly ? done : done - 1);
    point.Total = static_cast<std::int64_t>(total);
    point.Bar = total == 0 ? 0 : static_cast<int>(point.Shown * 100 / point.Total);
    return point;
}

}  // namespace dorvane::ui

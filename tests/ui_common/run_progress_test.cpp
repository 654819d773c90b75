// The extract run's progress as both windows show it.

#include <gtest/gtest.h>

#include "ui/common/run_progress.h"

namespace dorvane::ui {
namespace {

TEST(RunProgress, ExtractAllShowsTheIndexExtractSelectedTheCount) {
    const struct {
        std::size_t Done, Total;
        bool SelectedOnly;
        int Bar;
        std::int64_t Shown;
    } cases[] = {
        {1, 1, false, 0, 0},                           // one row: 0/1 with the bar at 0 after it
        {1, 10, false, 0, 0}, {10, 10, false, 90, 9},  // the last of ten reads 9/10
        {1, 3, true, 33, 1},                           // three selected rows: 1/3, 2/3, 3/3
        {2, 3, true, 66, 2},  {3, 3, true, 100, 3},
    };
    for (const auto& c : cases) {
        const ExtractProgressPoint point = ExtractProgress(c.Done, c.Total, c.SelectedOnly);
        EXPECT_EQ(point.Bar, c.Bar) << c.Done << '/' << c.Total;
        EXPECT_EQ(point.Shown, c.Shown) << c.Done << '/' << c.Total;
        EXPECT_EQ(point.Total, static_cast<std::int64_t>(c.Total));
    }
}

}  // namespace
}  // namespace dorvane::ui

// The error box's text and the application's caption.

#include <gtest/gtest.h>

#include "store/store_paths.h"
#include "ui/common/error_box_text.h"

namespace dorvane::ui {
namespace {

// One delimiter of the platform, so the program paths below are written as that platform gives
// them.
const std::string D(1, kPathDelimiter);

TEST(ErrorBox, FullStopAndCaption) {
    // A full stop is added unless the text ends in a full stop, blank, comma, closing bracket or
    // quote; a slash still gets one, and empty text becomes a lone full stop.
    const std::pair<std::string, std::string> texts[] = {
        {"Cannot open file C:\\folders.dbx", "Cannot open file C:\\folders.dbx."},
        {"Already ends.", "Already ends."},
        {"Ends in a blank ", "Ends in a blank "},
        {"Ends in a comma,", "Ends in a comma,"},
        {"Ends in a bracket (x)", "Ends in a bracket (x)"},
        {"Ends in a slash /", "Ends in a slash /."},
        // A closing quote sorts before the full stop too.
        {"Invalid data type for 'Store Root'", "Invalid data type for 'Store Root'"},
        {"", "."},
    };
    for (const auto& [text, shown] : texts) EXPECT_EQ(ErrorBoxText(text), shown) << text;

    // Only the directory and a final .exe are dropped: dorvane.1.2.exe keeps its inner dots, and a
    // bare name stays as given.
    const std::pair<std::string, std::string> programs[] = {
        {D + "usr" + D + "bin" + D + "dorvane", "dorvane"},
        {"dorvane.exe", "dorvane"},
        {D + "opt" + D + "dorvane.1.2.exe", "dorvane.1.2"},
    };
    for (const auto& [path, title] : programs) EXPECT_EQ(ApplicationTitle(path), title) << path;
}

}  // namespace
}  // namespace dorvane::ui

// Where Help looks for the help file, and the box that names the places when it is in none.

#include <gtest/gtest.h>

#include "store/store_paths.h"
#include "ui/common/help_file.h"

namespace dorvane::ui {
namespace {

// A path written with slashes, in the platform's delimiter.
std::string Native(std::string path) {
    for (char& c : path) {
        if (c == '/') c = kPathDelimiter;
    }
    return path;
}

TEST(HelpFile, PlacesBesideTheProgramThenInstalledData) {
    const std::vector<std::string> expected = {Native("/opt/x/bin/help.chm"),
                                               Native("/opt/x/bin/../share/dorvane/help.chm")};
    // The program's directory as the windows get it: with or without its last delimiter.
    for (const std::string& directory : {Native("/opt/x/bin"), Native("/opt/x/bin/")}) {
        EXPECT_EQ(HelpFilePlaces(directory), expected) << directory;
    }
}

TEST(HelpFile, MissingNoticeNamesEveryPlace) {
    EXPECT_EQ(MissingHelpFileNotice({"/a/help.chm", "/b/help.chm"}),
              "The help file is missing: it is not at /a/help.chm nor at /b/help.chm.");
}

}  // namespace
}  // namespace dorvane::ui

#pragma once

// Where the windows' Help finds the help file (help.chm), and what it says when the file is
// nowhere to be found.

#include <string>
#include <vector>

namespace dorvane::ui {

// The places the help file may lie, in the order Help tries them: beside the program,
// where the Windows zip and a build tree have it, then ../share/dorvane/ from there, where
// an installed package puts it (programs in bin/, their data in share/). The directory
// may end in a delimiter or not.
std::vector<std::string> HelpFilePlaces(const std::string& programDirectory);

// The box when none of the places holds the help file: handed to the shell, a missing
// file would fail out of sight, or in a viewer's words that do not say where it looked.
std::string MissingHelpFileNotice(const std::vector<std::string>& places);

}  // namespace dorvane::ui

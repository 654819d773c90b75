/*
 * Lists where the help file may be and words the notice shown when none of those places holds it.
 */
#include "ui/common/help_file.h"

#include "store/store_paths.h"
#include "ui/common/window_texts.h"

namespace dorvane::ui {

std::vector<std::string> HelpFilePlaces(const std::string& programDirectory) {
    const std::string beside = WithTrailingDelimiter(programDirectory);
    const std::string delimiter(1, kPathDelimiter);
    // On Windows, "C:\App" gives the name under "C:\App\" first, then under
    // "C:\App\..\share\dorvane\".
    return {beside + std::string(kHelpFileName), beside + ".." + delimiter + "share" + delimiter +
                                                     "dorvane" + delimiter +
                                                     std::string(kHelpFileName)};
}

std::string MissingHelpFileNotice(const std::vector<std::string>& places) {
    std::string notice = "The help file is missing: it is not at ";
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Places are joined by commas, with " nor at " before the last: three places read "a, b
        // nor at c".
        if (i > 0) notice += i + 1 == places.size() ? " nor at " : ", ";
        notice += places[i];
    }
    return notice + '.';
}

}  // namespace dorvane::ui

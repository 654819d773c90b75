#pragma once

// One command from an old disk to folders a mail program takes: every store that finding
// turns up is exported under a directory named after whose it is, every loose folder file
// under "Loose files", all into one output directory with one manifest.

#include <functional>
#include <string>
#include <vector>

#include "discovery/find_stores.h"
#include "export/store_export.h"

namespace dorvane {

// Where one store or loose file of a rescue goes.
struct RescueItem {
    std::string Source;       // the catalogue, or the loose folder file
    std::string Destination;  // the directory its export goes into
    bool Store = true;
};

// The destinations of everything found, under out: a store in "USER/IDENTITY" (the
// identity's name, else its id), "USER" when it has no identity, "Other stores/DIRNAME"
// when it has no user; a loose file in "Loose files/FILENAME". Every name made safe as
// export names are, and unique (" (2)", ...), so two stores never share a directory.
std::vector<RescueItem> PlanRescue(const discovery::FindResult& found, const std::string& out);

// Exports each item with settings (a store as export-store does, salvaging damaged folders;
// a loose file as a folder), telling done after each with its tally. The observer, when
// there is one, is told of every folder and message; once it cancels, the message in hand
// is finished and no further item is begun.
ExportTally RunRescue(const std::vector<RescueItem>& items, const ExportSettings& settings,
                      const std::function<void(const RescueItem&, const ExportTally&)>& done,
                      ExportObserver* observer = nullptr);

}  // namespace dorvane

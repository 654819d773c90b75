/*
 * Checks that PlanRescue turns a discovery result into destinations under one output root: stores
 * grouped by owner and identity, a store's unlisted files beneath it, ownerless stores and loose
 * files in shared folders, repeated names numbered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rescue/rescue.h"

namespace dorvane {
namespace {

// The owner's three fields read as user, identity id and identity name, as the expected
// destinations show.
discovery::FoundStore Store(const std::string& path, discovery::StoreOwner owner) {
    discovery::FoundStore store;
    store.Path = path;
    store.Catalogue = path + "/folders.dbx";
    store.Owner = std::move(owner);
    return store;
}

TEST(PlanRescue, EachStoreUnderItsOwnersNamesEachLooseFileApart) {
    discovery::FindResult found;
    found.Stores = {
        Store("/d/a/{1}", {"alice", "{1}", "Main Identity"}),
        Store("/d/a/{2}", {"alice", "{2}", ""}),               // no name: its id
        Store("/d/a/{3}", {"alice", "{3}", "Main Identity"}),  // the same name again
        Store("/d/b", {"bob", "", ""}),                        // no identity
        Store("/d/Mail/old", {"", "", ""}),                    // nobody's
        Store("/d/x", {"eve", "{4}", "Work: \"2004\"/CON"}),   // unsafe on Windows
    };
    found.Stores[0].Unlisted = {"/d/a/{1}/Old.dbx"};
    for (const char* path : {"/d/Stick/Inbox.dbx", "/d/Other/Inbox.dbx"}) {
        discovery::FoundFile file;
        file.Path = path;
        found.Files.push_back(file);
    }
    std::vector<std::string> destinations;
    for (const RescueItem& item : PlanRescue(found, "/out")) {
        std::string destination = item.Destination;
        // Written with the system's delimiter; compared with "/".
        std::replace(destination.begin(), destination.end(), '\\', '/');
        destinations.push_back(destination);
    }
    // The order is the stores as given, each followed by its unlisted files, then loose files; the
    // colon, quotes and slash each become a hyphen.
    const std::vector<std::string> expected = {
        "/out/alice/Main Identity",
        "/out/alice/Main Identity/Files the catalogue does not list/Old.dbx",
        "/out/alice/{2}",
        "/out/alice/Main Identity (2)",
        "/out/bob",
        "/out/Other stores/old",
        "/out/eve/Work- -2004--CON",
        "/out/Loose files/Inbox.dbx",
        "/out/Loose files/Inbox.dbx (2)",
    };
    EXPECT_EQ(destinations, expected);
}

}  // namespace
}  // namespace dorvane

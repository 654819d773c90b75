#include "discovery/store_owners.h"

#include <gtest/gtest.h>

namespace dorvane::discovery {
namespace {

TEST(MapStoreRoot, MapsWhatThisDiskHoldsAndNothingElse) {
    struct Case {
        const char* Recorded;
        std::optional<std::string> Expected;
    };
    const std::string profile = "documents and settings/alice";
    const Case cases[] = {
        // The profile's own directory, the variable in any case, trailing delimiters dropped.
        {"%UserProfile%\\Local Settings\\Mail", "documents and settings/alice/local settings/mail"},
        {"%USERPROFILE%\\Mail\\", "documents and settings/alice/mail"},
        {"%userprofile%", "documents and settings/alice"},
        // Drive C: is the disk itself.
        {"C:\\Mail\\Bob", "mail/bob"},
        {"c:\\\\Mail\\.\\bob\\", "mail/bob"},
        // Another drive, a network share or another variable: not on this disk.
        {"D:\\Mail\\alice", std::nullopt},
        {"\\\\server\\mail", std::nullopt},
        {"%APPDATA%\\Mail", std::nullopt},
        {"Mail", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapStoreRoot(c.Recorded, profile), c.Expected) << c.Recorded;
    }
}

TEST(OwnerFromPath, TakesUserAndIdentityFromThePathAndTheNameFromTheHive) {
    ProfileRegistry alice;
    alice.ProfileKey = "documents and settings/alice";
    alice.User = "alice";
    alice.IdentityNames["{abc}"] = "Main Identity";
    const std::vector<ProfileRegistry> profiles{alice};

    struct Case {
        const char* Path;
        StoreOwner Expected;
    };
    const Case cases[] = {
        {"Documents and Settings/alice/Local Settings/Application Data/Identities/{ABC}/"
         "Microsoft/Outlook Express",
         {"alice", "{ABC}", "Main Identity"}},
        // An identity the hive does not list, and a profile without a hive.
        {"DOCUMENTS AND SETTINGS/alice/Identities/{def}/Outlook Express", {"alice", "{def}", ""}},
        {"Users/carol/AppData/Local/Identities/{abc}/Microsoft/Outlook Express",
         {"carol", "{abc}", ""}},
        // No identity in the path; no profile; "Identities" followed by no {GUID}.
        {"Users/dave/Mail", {"dave", "", ""}},
        {"Backup/Identities/{abc}/Outlook Express", {"", "{abc}", ""}},
        {"Mail/Identities/Outlook Express", {"", "", ""}},
        // "Users" as the store's own directory names no profile.
        {"Users", {"", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OwnerFromPath(PathParts(c.Path), profiles), c.Expected) << c.Path;
    }
}

}  // namespace
}  // namespace dorvane::discovery

/*
 * Tests reading a registry hive file built by fixture::SaveHive through OpenRegistryHive. It
 * covers subkey listing, key existence and value reads, with key paths and value names matched
 * without regard to case. It checks how each value type comes back, that a missing value differs
 * from an empty one, and that a bad or missing file raises a PlatformError naming it.
 */
#include "platform/registry_hive.h"

#include <gtest/gtest.h>

#include "../temp_dir.h"
#include "hive_writer.h"
#include "platform/platform_error.h"

namespace dorvane::platform {
namespace {

using fixture::HiveValue;

TEST(RegistryHive, ReadsKeysAndValuesWithoutRegardToCase) {
    const testing::TempDir dir;
    const std::string path = dir.File("NTUSER.DAT");
    // Each key is given with its values; {B} has none but still exists as a subkey.
    fixture::SaveHive(path, {
                                {"Identities", {HiveValue::Text("Default User ID", "{A}")}},
                                {"Identities\\{A}",
                                 {HiveValue::Text("Username", "Jürgen"),
                                  HiveValue::ExpandText("Path", "%UserProfile%\\x"),
                                  HiveValue::Dword("Flags", 3), HiveValue::Text("Empty", "")}},
                                {"Identities\\{B}", {}},
                            });
    const auto hive = OpenRegistryHive(path);
    ASSERT_TRUE(hive);

    // Key paths start at the root with a backslash, and a key that does not exist yields an empty
    // list rather than an error.
    EXPECT_EQ(hive->SubkeyNames("\\Identities"), (std::vector<std::string>{"{A}", "{B}"}));
    EXPECT_TRUE(hive->SubkeyNames("\\Nowhere").empty());
    // Both path parts differ in case from how they were saved.
    EXPECT_TRUE(hive->KeyExists("\\IDENTITIES\\{a}"));
    EXPECT_FALSE(hive->KeyExists("\\Identities\\{C}"));

    struct Case {
        const char* Name;
        std::optional<RegistryValueType> Type;
        std::string Text;
    };
    // A DWORD reads back as Other with empty Text, an empty string stays a Text value, and only an
    // absent name gives no value.
    const Case cases[] = {
        {"username", RegistryValueType::Text, "Jürgen"},
        {"Path", RegistryValueType::ExpandText, "%UserProfile%\\x"},
        {"Flags", RegistryValueType::Other, ""},
        {"Empty", RegistryValueType::Text, ""},
        {"Missing", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto value = hive->ReadValue("\\Identities\\{A}", c.Name);
        // Presence is asserted before c.Type is dereferenced, so the dereference below only runs
        // when a type is expected.
        ASSERT_EQ(value.has_value(), c.Type.has_value()) << c.Name;
        if (!value) continue;
        EXPECT_EQ(value->Type, *c.Type) << c.Name;
        EXPECT_EQ(value->Text, c.Text) << c.Name;
    }
    // The hive's user's environment is not this process's: the text stays as recorded.
    EXPECT_EQ(hive->ExpandEnvironmentStrings("%UserProfile%"), std::nullopt);
}

TEST(RegistryHive, AFileThatIsNoHiveIsAnErrorNamingIt) {
    const testing::TempDir dir;
    const std::string path =
        dir.Write("NTUSER.DAT", {'n', 'o', 't', ' ', 'a', ' ', 'h', 'i', 'v', 'e'});
    // A file that is not a hive and a path with no file both throw, and the message names the path
    // and then the reason after ": ".
    for (const std::string& file : {path, dir.File("missing")}) {
        try {
            OpenRegistryHive(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find("Cannot read registry hive " + file + ": "),
                      std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace dorvane::platform

/*
 * Tests FindMailStores on directory trees built in a temporary directory. A store is found by its
 * catalogue, folders.dbx; each .dbx file beside it counts as one of its folder files whether the
 * catalogue names it or not. Message files outside a store are reported separately in Files. The
 * tests check message counts, warnings for a named file that is missing or has a damaged header,
 * and which files a plain or a deep walk opens.
 */
#include "discovery/find_stores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../temp_dir.h"
#include "mail_store_builder.h"
#include "store/store_paths.h"

namespace dorvane::discovery {
namespace {

namespace fs = std::filesystem;
using fixture::BuildCatalogue;
using fixture::BuildMessageFile;
using fixture::MessageSpec;

// Every message gets the same minimal text, since the tests only look at how many there are.
std::vector<MessageSpec> Messages(int count) {
    std::vector<MessageSpec> messages(static_cast<std::size_t>(count));
    for (auto& message : messages) message.Text = "Subject: x\r\n\r\nbody\r\n";
    return messages;
}

// Keeps only file names, sorted, so the checks depend neither on the walk's order nor on the
// temporary root.
std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    names.reserve(paths.size());
    for (const auto& path : paths) names.push_back(fs::path(path).filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A store whose catalogue and directory disagree: a folder file it does not name, one it
// names whose header is damaged, one it names that is gone.
TEST(FindMailStores, ReadsEveryFolderFileBesideTheCatalogueAndTellsWhatIsMissing) {
    const testing::TempDir disk;
    const fs::path store = disk.Path() / "Store";
    fs::create_directories(store);
    BuildCatalogue(
        {{"Inbox", 2, 1, "Inbox.dbx"}, {"Broken", 3, 1, "Broken.dbx"}, {"Gone", 4, 1, "Gone.dbx"}})
        .Save((store / "folders.dbx").string());
    BuildMessageFile(Messages(3)).Save((store / "Inbox.dbx").string());
    BuildMessageFile(Messages(2)).Save((store / "Extra.dbx").string());
    auto broken = BuildMessageFile(Messages(1));
    // Zeroing the first five bytes breaks the signature. The file still counts as a folder file,
    // and its one message is still in the total of 3 + 2 + 1.
    std::fill_n(broken.Bytes().begin(), 5, 0);
    broken.Save((store / "Broken.dbx").string());

    const FindResult found = FindMailStores(disk.Path().string());
    ASSERT_EQ(found.Stores.size(), 1U);
    const FoundStore& only = found.Stores[0];
    EXPECT_EQ(Names(only.FolderFiles),
              (std::vector<std::string>{"Broken.dbx", "Extra.dbx", "Inbox.dbx"}));
    // Extra.dbx sits beside the catalogue without being named in it, so it belongs to the store
    // but is listed as unlisted.
    EXPECT_EQ(Names(only.Unlisted), std::vector<std::string>{"Extra.dbx"});
    EXPECT_EQ(only.Messages, 3 + 2 + 1);
    // Two warnings: one for Gone.dbx, named but absent, and one for Broken.dbx's signature.
    EXPECT_EQ(only.Warnings, 2U);
    // Every .dbx here belongs to the store, so no loose message file is reported.
    EXPECT_TRUE(found.Files.empty());
    std::vector<std::string> texts;
    for (const auto& warning : found.Warnings) texts.push_back(warning.Warning.Text);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "the catalogue names the folder file Gone.dbx, which is not in its "
                        "directory"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "does not begin with the DBX signature"),
              texts.end());
}

// Which files the walk opens, and what it takes them for.
TEST(FindMailStores, OpensFilesByNameOrWithDeepBySizeAndFollowsNoLinks) {
    const testing::TempDir disk;
    const fs::path root = disk.Path();
    fs::create_directories(root / "Store" / "Sub");
    fs::create_directories(root / "Other");
    BuildCatalogue({{"Inbox", 2, 1, "Inbox.dbx"}}).Save((root / "Store" / "folders.dbx").string());
    BuildMessageFile(Messages(1)).Save((root / "Store" / "Inbox.dbx").string());
    // Below a store's directory is outside it.
    BuildMessageFile(Messages(1)).Save((root / "Store" / "Sub" / "copy.DBX").string());
    // A catalogue under another name is no store; a file too short for a header is never
    // opened by --deep unless its name asks for it.
    BuildCatalogue({}).Save((root / "Other" / "catalogue.dbx").string());
    // "short copy" has the fixture's default header, too short for a real one; "renamed" gets a
    // real-sized header, so only a deep walk, which goes by size, opens it.
    BuildMessageFile(Messages(1)).Save((root / "Other" / "short copy").string());
    fixture::LayoutOptions real;
    real.HeaderSize = fixture::DbxWriter::kRealHeaderSize;
    BuildMessageFile(Messages(1), real).Save((root / "Other" / "renamed").string());
#ifndef _WIN32
    // Neither link is followed: the linked directory would give a second store and link.dbx a file
    // found by name, and the cases expect neither.
    fs::create_directory_symlink(root / "Store", root / "Linked store");
    fs::create_symlink(root / "Other" / "renamed", root / "Other" / "link.dbx");
#endif

    struct Case {
        bool Deep;
        std::vector<std::string> Files;
    };
    // A plain walk finds only copy.DBX, by its extension in any case, and not Other/catalogue.dbx.
    // A deep walk also takes the renamed file.
    const Case cases[] = {
        {false, {"copy.DBX"}},
        {true, {"copy.DBX", "renamed"}},
    };
    for (const Case& c : cases) {
        // A trailing delimiter changes nothing.
        const FindResult found = FindMailStores(root.string() + kPathDelimiter, {c.Deep});
        ASSERT_EQ(found.Stores.size(), 1U) << c.Deep;
        EXPECT_EQ(found.Stores[0].Path, (root / "Store").string());
        std::vector<std::string> files;
        for (const auto& file : found.Files) files.push_back(file.Path);
        EXPECT_EQ(Names(files), c.Files) << c.Deep;
        EXPECT_TRUE(found.Warnings.empty()) << c.Deep;
    }
}

}  // namespace
}  // namespace dorvane::discovery

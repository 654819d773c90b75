/*
 * Checks the manifest round trip: ManifestWriter records one line per message outcome with its
 * output path, its position and the SHA-256 of the bytes expected there, and VerifyManifest later
 * reads those files again and sorts each entry into verified, missing or changed. It also checks
 * that a writer destroyed without Finish leaves no file behind, and that a line that cannot be
 * read raises a UserError naming its line number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../temp_dir.h"
#include "manifest/manifest.h"
#include "platform/platform_error.h"
#include "platform/sha256.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" exactly as given; the temporary stream is flushed and closed at the end
// of the statement.
void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The recorded hash is taken from bytes, not from the file on disk, so a test can record bytes
// that differ from what was written and so produce a changed entry.
MessageOutcome Written(const std::string& output, const std::string& bytes,
                       std::size_t position = 0) {
    MessageOutcome outcome;
    outcome.Source = "Inbox.dbx";
    outcome.Output = output;
    outcome.Position = position;
    outcome.OutputSha256 = platform::Sha256Hex(bytes);
    return outcome;
}

TEST(Manifest, VerifyTellsVerifiedMissingAndChangedApart) {
    testing::TempDir dir;
    const fs::path kept = dir.Path() / "1.eml", gone = dir.Path() / "2.eml",
                   edited = dir.Path() / "3.eml", mbox = dir.Path() / "Inbox.mbox";
    Write(kept, "one\r\n");
    Write(edited, "three, edited\r\n");
    // Two messages in one mbox; the manifest records the hash of second exactly as stored,
    // including its ">From" line.
    const std::string first = "From a Thu Jan  1 00:00:00 1970\nx\n\n";
    const std::string second = "From b Thu Jan  1 00:00:00 1970\n>From y\n\n";
    Write(mbox, first + second);
    const fs::path path = dir.Path() / "manifest.jsonl";
    const platform::Charset charset(platform::kDefaultCharset);
    {
        ManifestWriter manifest(path.string(), charset);
        manifest.Add(Written(kept.string(), "one\r\n"));
        manifest.Add(Written(gone.string(), "two\r\n"));
        manifest.Add(Written(edited.string(), "three\r\n"));
        // Positions here count messages from 1: position 2 is second, and position 3 lies past the
        // mbox's two messages.
        manifest.Add(Written(mbox.string(), second, 2));
        manifest.Add(Written(mbox.string(), "From c\n\n", 3));  // past the mbox's end
        MessageOutcome failed = Written((dir.Path() / "4.eml").string(), "");
        failed.What = MessageOutcome::Status::Failed;
        manifest.Add(failed);  // never written: not checked
        manifest.Finish();
    }
    // Expected split: kept and mbox message 2 are verified, gone and mbox message 3 are missing,
    // and edited is changed.
    const VerifyResult result = VerifyManifest(path.string());
    EXPECT_EQ(result.Verified, 2u);
    EXPECT_EQ(result.Missing,
              (std::vector<std::string>{gone.string(), mbox.string() + " (message 3)"}));
    EXPECT_EQ(result.Changed, std::vector<std::string>{edited.string()});
    EXPECT_EQ(VerifySummary(result), "2 verified, 2 missing, 1 changed.");
}

// Without Finish, the writer's destructor leaves the directory empty, with neither the manifest
// nor any other file.
TEST(Manifest, ARunThatEndsEarlyLeavesNoManifest) {
    testing::TempDir dir;
    const fs::path path = dir.Path() / "manifest.jsonl";
    const platform::Charset charset(platform::kDefaultCharset);
    {
        ManifestWriter manifest(path.string(), charset);
        manifest.Add(Written("x.eml", "x"));
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(Manifest, ALineThatIsNotJsonIsNamed) {
    testing::TempDir dir;
    const fs::path path = dir.Path() / "manifest.jsonl";
    Write(path, "{\"Summary\": {}}\nnot json\n");
    try {
        VerifyManifest(path.string());
        FAIL() << "no error";
    } catch (const platform::UserError& error) {
        EXPECT_EQ(std::string(error.what()), path.string() + ": line 2 is not a manifest line");
    }
}

}  // namespace
}  // namespace dorvane

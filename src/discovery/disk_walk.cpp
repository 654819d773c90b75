/*
 * Walks a directory tree iteratively to collect candidate DBX files, classified by their header's
 * type byte, and the NTUSER.DAT hives that sit directly in user profiles. WalkDisk keeps an
 * explicit stack of PendingDirectory entries, and Walk::Directory lists each one, pushing its
 * subdirectories and examining its files. Whether a directory is a profile is passed down from its
 * parent: a child of a profiles directory is a profile. Unreadable directories and files are
 * recorded as warnings in the shared DiskContents rather than stopping the walk.
 */
#include "discovery/disk_walk.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/directory_listing.h"
#include "store/store_paths.h"

namespace dorvane::discovery {

namespace {

// A DBX header is this long, so a shorter file holds no folder; --deep opens no smaller
// file.
constexpr std::uintmax_t kDbxHeaderSize = 0x24BC;
// The byte after the signature that tells a folder file from a catalogue.
constexpr std::uint8_t kFolderFileType = 0xC5;
// The type byte of a catalogue; it is accepted only in a file named folders.dbx.
constexpr std::uint8_t kCatalogueType = 0xC6;

// A directory waiting on the walk's stack, carrying what its name and its parent's name tell about
// it.
struct PendingDirectory {
    std::string Path;
    bool IsProfiles = false;  // its subdirectories are profiles
    // Set when the parent is a profiles directory; only in such a directory is NTUSER.DAT taken as
    // a hive.
    bool IsProfile = false;
};

class Walk {
  public:
    Walk(bool deep, DiskContents& contents) : deep_(deep), contents_(contents) {}

    // Entries that are neither directories nor regular files are ignored. A directory is listed
    // only once, and its subdirectories are left on the stack for later calls.
    void Directory(const PendingDirectory& directory, std::vector<PendingDirectory>& pending) {
        platform::DirectoryListing listing(directory.Path);
        const std::string prefix = WithTrailingDelimiter(directory.Path);
        platform::DirectoryEntry entry;
        while (listing.Next(entry)) {
            if (entry.What == platform::DirectoryEntry::Kind::Directory) {
                pending.push_back(
                    {prefix + entry.Name, IsProfilesDirectory(entry.Name), directory.IsProfiles});
            } else if (entry.What == platform::DirectoryEntry::Kind::File) {
                File(listing, entry.Name, prefix, directory.IsProfile);
            }
        }
        // A listing that fails partway keeps the entries it had already returned, and the failure
        // adds a warning.
        if (!listing.Failure().empty()) {
            contents_.Warnings.push_back(
                {directory.Path,
                 {"the directory cannot be read (" + listing.Failure() + "); skipped"}});
        }
    }

  private:
    void File(const platform::DirectoryListing& listing, const std::string& name,
              const std::string& prefix, bool inProfile) {
        const std::string lowered = AsciiLowered(name);
        if (inProfile && lowered == "ntuser.dat") {
            contents_.Hives.push_back(prefix + name);
            return;
        }
        // Any name containing ".dbx", not only as its ending, is opened. Other files are opened
        // only with --deep and a known size of at least a DBX header; an unknown size counts as 0
        // and is skipped.
        if (lowered.find(".dbx") == std::string::npos) {
            if (!deep_ || listing.FileSize(name).value_or(0) < kDbxHeaderSize) return;
        }
        // Room for the signature plus the one type byte that follows it.
        std::array<std::uint8_t, sizeof kDbxSignature + 1> header{};
        const auto got = listing.ReadStart(name, header);
        if (!got) {
            contents_.Warnings.push_back({prefix + name, {"the file cannot be opened; skipped"}});
            return;
        }
        // A short file or a different signature is not a DBX file and is passed over silently,
        // without a warning.
        if (*got != header.size() ||
            !std::equal(std::begin(kDbxSignature), std::end(kDbxSignature), header.begin())) {
            return;
        }
        if (header.back() == kFolderFileType) {
            contents_.DbxFiles.push_back({prefix + name, DbxFileFound::Kind::Folder});
        } else if (header.back() == kCatalogueType && lowered == "folders.dbx") {
            contents_.DbxFiles.push_back({prefix + name, DbxFileFound::Kind::Catalogue});
        }
    }

    bool deep_;
    DiskContents& contents_;
};

}  // namespace

bool IsProfilesDirectory(const std::string& name) {
    const std::string lowered = AsciiLowered(name);
    return lowered == "documents and settings" || lowered == "users";
}

DiskContents WalkDisk(const std::string& directory, bool deep) {
    DiskContents contents;
    Walk walk(deep, contents);
    // A stack of its own rather than recursion: a disk may nest directories deeper than
    // the program's stack would go.
    std::vector<PendingDirectory> pending{{directory, false, false}};
    while (!pending.empty()) {
        // Taken from the back, so the walk is depth-first; the order of results follows the
        // listings, and callers sort them.
        const PendingDirectory next = std::move(pending.back());
        pending.pop_back();
        walk.Directory(next, pending);
    }
    return contents;
}

}  // namespace dorvane::discovery

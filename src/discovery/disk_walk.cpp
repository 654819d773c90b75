#include "discovery/disk_walk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/platform_error.h"
#include "platform/read_only_file.h"
#include "store/store_paths.h"

namespace dorvane::discovery {

namespace {

namespace fs = std::filesystem;

// A DBX header is this long, so a shorter file holds no folder; --deep opens no smaller
// file.
constexpr std::uintmax_t kDbxHeaderSize = 0x24BC;
// The byte after the signature that tells a folder file from a catalogue.
constexpr std::uint8_t kFolderFileType = 0xC5;
constexpr std::uint8_t kCatalogueType = 0xC6;

struct PendingDirectory {
    std::string Path;
    bool IsProfiles = false;  // its subdirectories are profiles
    bool IsProfile = false;
};

class Walk {
  public:
    Walk(bool deep, DiskContents& contents) : deep_(deep), contents_(contents) {}

    void Directory(const PendingDirectory& directory, std::vector<PendingDirectory>& pending) {
        std::error_code error;
        fs::directory_iterator entries(directory.Path, error);
        const std::string prefix = WithTrailingDelimiter(directory.Path);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            // The kinds come from the directory listing itself, so most entries cost no
            // further call to the system; a link is not followed.
            std::error_code kindError;
            if (entry.is_symlink(kindError)) continue;
            const std::string name = entry.path().filename().string();
            if (entry.is_directory(kindError)) {
                pending.push_back({prefix + name, IsProfilesDirectory(name), directory.IsProfiles});
            } else if (entry.is_regular_file(kindError)) {
                File(entry, prefix + name, Lowered(name), directory.IsProfile);
            }
        }
        if (error) {
            contents_.Warnings.push_back(
                {directory.Path,
                 {"the directory cannot be read (" + error.message() + "); skipped"}});
        }
    }

  private:
    void File(const fs::directory_entry& entry, std::string path, const std::string& lowered,
              bool inProfile) {
        if (inProfile && lowered == "ntuser.dat") {
            contents_.Hives.push_back(std::move(path));
            return;
        }
        if (lowered.find(".dbx") == std::string::npos) {
            std::error_code error;
            if (!deep_ || entry.file_size(error) < kDbxHeaderSize || error) return;
        }
        std::array<std::uint8_t, sizeof kDbxSignature + 1> header{};
        try {
            const platform::ReadOnlyFile file(path, platform::ShareMode::ReadWrite);
            if (file.ReadAt(0, header) != header.size()) return;
        } catch (const platform::PlatformError&) {
            contents_.Warnings.push_back({path, {"the file cannot be opened; skipped"}});
            return;
        }
        if (!std::equal(std::begin(kDbxSignature), std::end(kDbxSignature), header.begin())) return;
        if (header.back() == kFolderFileType) {
            contents_.DbxFiles.push_back({std::move(path), DbxFileFound::Kind::Folder});
        } else if (header.back() == kCatalogueType && lowered == "folders.dbx") {
            contents_.DbxFiles.push_back({std::move(path), DbxFileFound::Kind::Catalogue});
        }
    }

    bool deep_;
    DiskContents& contents_;
};

}  // namespace

std::string Lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool IsProfilesDirectory(const std::string& name) {
    const std::string lowered = Lowered(name);
    return lowered == "documents and settings" || lowered == "users";
}

DiskContents WalkDisk(const std::string& directory, bool deep) {
    DiskContents contents;
    Walk walk(deep, contents);
    // A stack of its own rather than recursion: a disk may nest directories deeper than
    // the program's stack would go.
    std::vector<PendingDirectory> pending{{directory, false, false}};
    while (!pending.empty()) {
        const PendingDirectory next = std::move(pending.back());
        pending.pop_back();
        walk.Directory(next, pending);
    }
    return contents;
}

}  // namespace dorvane::discovery

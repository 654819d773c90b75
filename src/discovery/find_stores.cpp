/*
 * Turns a disk walk into the stores and loose folder files found under a directory. FindMailStores
 * makes one store for each directory holding a catalogue and gives it the folder files beside it.
 * Every other folder file is a loose file. Each store's catalogue is read to reconcile the folders
 * it names with the files present, and each folder file's index is streamed for its count, newest
 * time and size. Owners come first from the profile hives that record a store and otherwise from
 * the store's path. Stores, files and warnings are sorted by path so the result does not depend on
 * listing order.
 */
#include "discovery/find_stores.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "discovery/disk_walk.h"
#include "discovery/store_owners.h"
#include "platform/platform_error.h"
#include "store/store_paths.h"

namespace dorvane::discovery {

namespace {

std::string WithoutTrailingDelimiter(std::string directory) {
    while (directory.size() > 1 && directory.back() == kPathDelimiter) directory.pop_back();
    return directory;
}

// What a folder file's index holds: its count and newest received time, and what reading
// it met.
struct FolderSummary {
    std::int64_t Messages = 0;
    std::optional<FileTime> Newest;
    // The file's size, left at 0 when it cannot be read.
    std::uint64_t Bytes = 0;
    std::size_t Warnings = 0;
};

// A file that cannot be opened yields zero counts and exactly one warning, which is counted.
FolderSummary SummariseFolder(const std::string& path, std::vector<FoundWarning>& warnings) {
    FolderSummary summary;
    ReaderState reader;
    try {
        // Streamed: a folder of hundreds of thousands of messages is counted, not held.
        ForEachIndexRecord(reader, path, nullptr, [&summary](const Toe5_MessageInfo& message) {
            ++summary.Messages;
            const FileTime received = message.ReceivedTime;
            // A zero received time never counts, so a message without one cannot become the
            // newest.
            if (!received.IsZero() &&
                (!summary.Newest || received.Ticks() > summary.Newest->Ticks())) {
                summary.Newest = received;
            }
        });
    } catch (const platform::UserError&) {
        warnings.push_back({path, {"the file cannot be opened; skipped"}});
        summary.Warnings = 1;
        return summary;
    }
    for (ReadWarning& warning : reader.Warnings) warnings.push_back({path, std::move(warning)});
    // Moving the warnings out leaves the vector's size unchanged, so the count is still right.
    summary.Warnings = reader.Warnings.size();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error) summary.Bytes = size;
    return summary;
}

// Sums counts, bytes and warnings, and keeps the later of the two newest times.
void AddSummary(FoundStore& store, const FolderSummary& folder) {
    store.Messages += folder.Messages;
    store.Bytes += folder.Bytes;
    store.Warnings += folder.Warnings;
    if (folder.Newest && (!store.Newest || folder.Newest->Ticks() > store.Newest->Ticks())) {
        store.Newest = folder.Newest;
    }
}

// The folder files the catalogue names (plain names in the store's directory: a name with
// a path in it would reach outside), as written, by their lower-cased names; the
// catalogue's own damage is the store's.
std::map<std::string, std::string> ReadFolderNames(FoundStore& store,
                                                   std::vector<FoundWarning>& warnings) {
    std::map<std::string, std::string> names;
    ReaderState reader;
    FolderList folders;
    try {
        ReadCatalogue(reader, store.Catalogue, folders);
    } catch (const platform::UserError&) {
        warnings.push_back({store.Catalogue, {"the file cannot be opened; skipped"}});
        ++store.Warnings;
        return names;
    }
    for (ReadWarning& warning : reader.Warnings)
        warnings.push_back({store.Catalogue, std::move(warning)});
    store.Warnings += reader.Warnings.size();
    std::error_code error;
    const auto size = std::filesystem::file_size(store.Catalogue, error);
    if (!error) store.Bytes += size;
    for (const auto& folder : folders) {
        const std::string& name = folder->FileName;
        // Skips names that are empty, hold '/', '\' or ':', or are "..".
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "..")
            continue;
        // With two names differing only in case, emplace keeps the first.
        names.emplace(AsciiLowered(name), name);
    }
    return names;
}

// Fills in a store's folder files: those found beside its catalogue, and any file the
// catalogue names that the walk did not take for one (its header damaged), read all the
// same so that its damage is told.
void ReadStore(FoundStore& store, const std::vector<std::string>& besideCatalogue,
               std::vector<FoundWarning>& warnings) {
    std::map<std::string, std::string> named = ReadFolderNames(store, warnings);
    for (const std::string& path : besideCatalogue) {
        store.FolderFiles.push_back(path);
        // A file beside the catalogue that it does not name is recorded as Unlisted. Erasing the
        // matches leaves only named files the walk did not find. E.g. the catalogue names
        // Inbox.dbx and Sent.dbx and the walk found inbox.dbx and Extra.dbx: inbox.dbx matches,
        // Extra.dbx is unlisted and Sent.dbx is looked for next.
        if (named.erase(AsciiLowered(FileNamePart(path))) == 0) store.Unlisted.push_back(path);
    }
    for (const auto& [lowered, name] : named) {
        const std::string path = WithTrailingDelimiter(store.Path) + name;
        std::error_code error;
        // A named file that is absent or not a regular file is reported against the catalogue.
        if (std::filesystem::is_regular_file(path, error)) {
            store.FolderFiles.push_back(path);
        } else {
            warnings.push_back({store.Catalogue,
                                {"the catalogue names the folder file " + name +
                                 ", which is not in its directory"}});
            ++store.Warnings;
        }
    }
    for (const std::string& path : store.FolderFiles) {
        AddSummary(store, SummariseFolder(path, warnings));
    }
}

// Gives each store the owner its profile's hive records for it, and returns the stores the
// hives record that are not on the disk.
std::vector<MissingStore> MatchRecordedStores(const std::string& disk,
                                              const std::vector<ProfileRegistry>& profiles,
                                              std::vector<FoundStore>& stores,
                                              std::vector<bool>& owned) {
    // Stores are keyed as hive records are mapped: the PathKey of the store's path relative to the
    // disk.
    std::map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        byKey.emplace(PathKey(RelativeTo(disk, stores[i].Path)), i);
    }
    std::vector<MissingStore> missing;
    for (const ProfileRegistry& profile : profiles) {
        for (const RecordedStore& recorded : profile.Stores) {
            const StoreOwner owner{profile.User, recorded.IdentityId, recorded.IdentityName};
            // A recorded root that MapStoreRoot cannot map counts as missing, just like one that
            // maps to no store found.
            const auto key = MapStoreRoot(recorded.StoreRoot, profile.ProfileKey);
            const auto found = key ? byKey.find(*key) : byKey.end();
            if (found == byKey.end()) {
                missing.push_back({recorded.StoreRoot, owner, profile.Hive});
            } else if (!owned[found->second]) {
                stores[found->second].Owner = owner;
                owned[found->second] = true;
            }
        }
    }
    return missing;
}

}  // namespace

FindResult FindMailStores(const std::string& directory, const FindOptions& options) {
    const std::string disk = WithoutTrailingDelimiter(directory);
    DiskContents contents = WalkDisk(disk, options.Deep);
    FindResult result;
    result.Warnings = std::move(contents.Warnings);

    // Stores by their directory, then every folder file either beside a catalogue or loose.
    std::map<std::string, std::size_t> storeAt;
    for (const DbxFileFound& file : contents.DbxFiles) {
        if (file.What != DbxFileFound::Kind::Catalogue) continue;
        const std::string path = WithoutTrailingDelimiter(DirectoryPart(file.Path));
        // A second catalogue in the same directory adds no second store.
        if (!storeAt.emplace(path, result.Stores.size()).second) continue;
        FoundStore store;
        store.Path = path;
        store.Catalogue = file.Path;
        result.Stores.push_back(std::move(store));
    }
    // Indexed like result.Stores, one list of beside-catalogue files per store.
    std::vector<std::vector<std::string>> besideCatalogue(result.Stores.size());
    for (const DbxFileFound& file : contents.DbxFiles) {
        if (file.What != DbxFileFound::Kind::Folder) continue;
        const auto store = storeAt.find(WithoutTrailingDelimiter(DirectoryPart(file.Path)));
        if (store != storeAt.end()) {
            besideCatalogue[store->second].push_back(file.Path);
            continue;
        }
        // Loose files are summarised at once; files beside a catalogue wait for their store.
        const FolderSummary summary = SummariseFolder(file.Path, result.Warnings);
        result.Files.push_back(
            {file.Path, summary.Messages, summary.Newest, summary.Bytes, summary.Warnings});
    }
    for (std::size_t i = 0; i < result.Stores.size(); ++i) {
        // Sorted so a store's folder files are read and listed in a fixed order.
        std::sort(besideCatalogue[i].begin(), besideCatalogue[i].end());
        ReadStore(result.Stores[i], besideCatalogue[i], result.Warnings);
    }

    // Sorted so which profile claims a store first, and so owns it, does not depend on listing
    // order.
    std::sort(contents.Hives.begin(), contents.Hives.end());
    const std::vector<ProfileRegistry> profiles =
        ReadProfileRegistries(disk, contents.Hives, result.Warnings);
    std::vector<bool> owned(result.Stores.size(), false);
    result.Missing = MatchRecordedStores(disk, profiles, result.Stores, owned);
    for (std::size_t i = 0; i < result.Stores.size(); ++i) {
        if (owned[i]) continue;
        // Stores no hive recorded get an owner guessed from where they lie relative to the disk
        // and the profiles.
        result.Stores[i].Owner =
            OwnerFromPath(PathParts(RelativeTo(disk, result.Stores[i].Path)), profiles);
    }

    const auto byPath = [](const auto& a, const auto& b) { return a.Path < b.Path; };
    std::sort(result.Stores.begin(), result.Stores.end(), byPath);
    std::sort(result.Files.begin(), result.Files.end(), byPath);
    // Stable, so each file's warnings stay in the order they were met.
    std::stable_sort(result.Warnings.begin(), result.Warnings.end(),
                     [](const FoundWarning& a, const FoundWarning& b) { return a.File < b.File; });
    return result;
}

}  // namespace dorvane::discovery

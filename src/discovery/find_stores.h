#pragma once

// Finding mail on a disk from an old computer (a mounted disk, an image's mount point, a
// copied folder): every store on it with its owner and counts, every loose folder file, and
// every store that a profile's registry names but that is not on the disk.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/uoexpress.h"

namespace dorvane::discovery {

// Whose a store is: the Windows user (the profile directory's name) and the identity of
// the mail client, each empty where nothing tells.
struct StoreOwner {
    std::string User;
    std::string IdentityId;  // "{GUID}", as the registry and the store's path write it
    std::string IdentityName;

    bool operator==(const StoreOwner&) const = default;
};

// A directory holding a catalogue: a file named folders.dbx in any case whose header says
// it is one.
struct FoundStore {
    std::string Path;  // the directory
    std::string Catalogue;
    StoreOwner Owner;
    // The folder files beside the catalogue, and of these the ones the catalogue does not
    // name (a store export reads only those it names).
    std::vector<std::string> FolderFiles;
    std::vector<std::string> Unlisted;
    std::int64_t Messages = 0;       // the folder files' index counts together
    std::uint64_t Bytes = 0;         // the catalogue's and folder files' sizes together
    std::optional<FileTime> Newest;  // the newest received time, when a message has one
    std::size_t Warnings = 0;        // over the catalogue and its folder files
};

// A folder file outside every store found.
struct FoundFile {
    std::string Path;
    std::int64_t Messages = 0;
    std::optional<FileTime> Newest;
    std::uint64_t Bytes = 0;
    std::size_t Warnings = 0;
};

// A store a profile's registry records that names no catalogue on the disk: it lived on
// another drive, or is gone.
struct MissingStore {
    std::string Path;  // the registry's text, as recorded
    StoreOwner Owner;
    std::string Hive;  // the NTUSER.DAT that records it
};

// Damage or a failure met on the way, naming its file or directory.
struct FoundWarning {
    std::string File;
    ReadWarning Warning;
};

struct FindOptions {
    // Open every regular file of at least a DBX header's size, whatever its name, to find
    // renamed copies; otherwise only files whose name contains ".dbx".
    bool Deep = false;
};

// Each list in the order of its paths; the warnings in the order of their files.
struct FindResult {
    std::vector<FoundStore> Stores;
    std::vector<FoundFile> Files;
    std::vector<MissingStore> Missing;
    std::vector<FoundWarning> Warnings;
};

// Walks directory without following symbolic links. A directory or file that cannot be
// read is a warning, never the end of the walk.
FindResult FindMailStores(const std::string& directory, const FindOptions& options = {});

}  // namespace dorvane::discovery

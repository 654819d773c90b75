#pragma once

#include <string>
#include <vector>

#include "discovery/find_stores.h"

namespace dorvane::discovery {

// A DBX file the walk met, by what its header says it is.
struct DbxFileFound {
    enum class Kind { Catalogue, Folder };
    std::string Path;
    Kind What = Kind::Folder;
};

struct DiskContents {
    std::vector<DbxFileFound> DbxFiles;
    // Each NTUSER.DAT (in any case) directly in a profile directory.
    std::vector<std::string> Hives;
    std::vector<FoundWarning> Warnings;
};

// Walks directory and all below it, without following symbolic links, opening the files
// FindOptions asks for.
DiskContents WalkDisk(const std::string& directory, bool deep);

// True for the directory of a user's profile: one directly in "Documents and Settings" or
// "Users" (any case).
bool IsProfilesDirectory(const std::string& name);

}  // namespace dorvane::discovery

#pragma once

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace dorvane::fuzzing {

// The private directory of this process's input files. It goes when the process exits
// normally, links and all; a process killed by a crash leaves it, so the fuzz script and
// the replay tests point TMPDIR into their own directories.
inline const std::filesystem::path& InputDirectory() {
    struct Directory {
        std::filesystem::path path;
        Directory() {
            std::random_device seed;
            path = std::filesystem::temp_directory_path() /
                   ("dorvane-fuzz-" + std::to_string(seed()) + std::to_string(seed()));
            std::filesystem::create_directories(path);
        }
        ~Directory() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Directory directory;
    return directory.path;
}

// The reader takes paths, so each input becomes a file first. On Linux the file lives in
// memory (memfd) and is reached through a link of the wanted name (folders.dbx selects
// catalogue mode), which keeps a run at tens of thousands of inputs a second; elsewhere
// it is an ordinary file in the private directory.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& dir = InputDirectory();
    const std::string path = (dir / name).string();
#ifdef __linux__
    static std::map<std::string, int> files;
    auto [entry, isNew] = files.try_emplace(name, -1);
    if (isNew) {
        entry->second = ::memfd_create(name.c_str(), MFD_CLOEXEC);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::create_symlink(
            "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(entry->second), path);
    }
    if (entry->second >= 0 && ::ftruncate(entry->second, 0) == 0 &&
        ::pwrite(entry->second, data, size, 0) == static_cast<ssize_t>(size)) {
        return path;
    }
#endif
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace dorvane::fuzzing

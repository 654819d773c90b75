/*
 * Creates a file whole where O_TMPFILE exists: an unnamed file is opened in the target's
 * directory, written, dated, then linked under its name through /proc/self/fd. On any failing step
 * the function returns false, and Descriptor closes the unnamed file, which vanishes because
 * nothing names it. Without O_TMPFILE it returns false.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/new_file.h"

namespace dorvane::platform {

namespace {
// Closes the descriptor however the creation ends; an unnamed file goes with it.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// write may take only part of the bytes, so the loop goes on; EINTR is retried, and a write of 0
// counts as failure so the loop cannot spin.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
}  // namespace

bool CreateFileWhole(const std::string& path, std::string_view bytes,
                     std::optional<std::filesystem::file_time_type> modified) {
#ifdef O_TMPFILE
    const std::string::size_type slash = path.rfind('/');
    // The unnamed file must live in the target's directory for the link to succeed: "out/a.eml"
    // gives "out/", a bare "a.eml" gives ".".
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const Descriptor file(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.Get() < 0 || !WriteAll(file.Get(), bytes)) return false;
    if (modified) {
        using namespace std::chrono;
        const auto since =
            std::filesystem::file_time_type::clock::to_sys(*modified).time_since_epoch();
        // floor keeps the nanoseconds non-negative: 1.25 s gives 1 s and 250000000 ns, -0.25 s
        // gives -1 s and 750000000 ns.
        const auto wholeSeconds = floor<seconds>(since);
        // UTIME_OMIT leaves the access time alone; only the modification time is set.
        const timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(wholeSeconds.count()),
             static_cast<long>(duration_cast<nanoseconds>(since - wholeSeconds).count())}};
        if (::futimens(file.Get(), times) != 0) return false;
    }
    // Naming the file through /proc needs no privilege, unlike naming it by its descriptor.
    // The name is never taken from a file already there.
    const std::string unnamed = "/proc/self/fd/" + std::to_string(file.Get());
    return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
#else
    (void)path;
    (void)bytes;
    (void)modified;
    return false;
#endif
}

}  // namespace dorvane::platform

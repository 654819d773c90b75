#include "export/message_export.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "platform/new_file.h"
#include "store/string_sink.h"

namespace dorvane {

void WriteWithCrLf(std::string_view text, std::ostream& out) {
    const std::string bytes = WithCrLf(text);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string WithCrLf(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 32);
    // A plain loop: find_first_of("\r\n") calls memchr once for every byte it passes, a
    // quarter of an upload rerun's time.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        bytes.append(text.data() + from, i - from);
        bytes += "\r\n";
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        from = i + 1;
    }
    bytes.append(text.data() + from, text.size() - from);
    return bytes;
}

std::string WithLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ReadListedMessage(ReaderState& reader, const std::string& mailFile, std::int64_t offset,
                              bool recoveredMode) {
    std::string text;
    ReadListedMessage(reader, mailFile, offset, recoveredMode, text);
    return text;
}

void ReadListedMessage(ReaderState& reader, const std::string& mailFile, std::int64_t offset,
                       bool recoveredMode, std::string& text) {
    text.clear();
    StringSink sink(text);
    std::ostream out(&sink);
    if (recoveredMode) {
        ReadRecoveredText(reader, mailFile, offset, out);
    } else {
        ReadMessageText(reader, mailFile, offset, out);
    }
}

namespace {

// Fills a temporary file beside path and puts it in place once complete; replace says
// whether a file already at path may go.
bool WriteWholeAndPlace(const std::string& path, const std::function<void(std::ostream&)>& write,
                        bool replace) {
    // Written beside its place and renamed into it only once complete, so a full disk or a
    // cancelled run never leaves a short file under a message's name for a later --update
    // run to take as that message.
    const std::string partial = path + ".partial";
    std::error_code error;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) {
            write(out);
            out.flush();
            out.close();
        }
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    if (replace) {
        std::filesystem::rename(partial, path, error);
        if (!error) return true;
    } else {
        // A hard link fails rather than replace what is there; file systems without links
        // (FAT on a memory stick) get the check and the rename.
        std::filesystem::create_hard_link(partial, path, error);
        if (!error) {
            std::filesystem::remove(partial, error);
            return true;
        }
        if (error != std::errc::file_exists && !std::filesystem::exists(path)) {
            std::filesystem::rename(partial, path, error);
            if (!error) return true;
        }
    }
    std::filesystem::remove(partial, error);
    return false;
}

}  // namespace

bool WriteFileWhole(const std::string& path, const std::function<void(std::ostream&)>& write) {
    return WriteWholeAndPlace(path, write, true);
}

bool WriteNewFileWhole(const std::string& path, const std::function<void(std::ostream&)>& write) {
    return WriteWholeAndPlace(path, write, false);
}

bool WriteBytesFile(const std::string& path, std::string_view bytes) {
    return WriteFileWhole(path, [&](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}

std::optional<std::filesystem::file_time_type> ReceivedFileTime(FileTime received) {
    if (!StoredTimeToLocal(received)) return std::nullopt;
    // FILETIME counts 100 ns ticks from 1601-01-01 UTC; the system clock from 1970.
    constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    const auto sinceUnix =
        std::chrono::microseconds(static_cast<std::int64_t>(received.Ticks() / 10)) -
        std::chrono::seconds(kSecondsFrom1601To1970);
    const std::chrono::sys_time<std::chrono::microseconds> system{sinceUnix};
    return std::chrono::file_clock::from_sys(system);
}

bool KeepReceivedTime(const std::string& path, FileTime received) {
    const auto time = ReceivedFileTime(received);
    if (!time) return true;
    std::error_code error;
    std::filesystem::last_write_time(path, *time, error);
    return !error;
}

bool WriteExportedFile(const std::string& path, std::string_view bytes, FileTime received) {
    // Written unnamed and named once complete where the system can: one change to the
    // directory instead of a temporary name's three. Extract of the 100,000-message bench
    // folder (bench/run_extract_bench.sh) takes 3.4-4.1 s this way against 4.0-5.0 s with a
    // temporary name and a rename (same-run A/B, four pairs: -15%).
    if (platform::CreateFileWhole(path, bytes, ReceivedFileTime(received))) return true;
    if (!WriteBytesFile(path, bytes)) return false;
    KeepReceivedTime(path, received);
    return true;
}

bool WriteMessageFile(const std::string& path, std::string_view text) {
    return WriteFileWhole(path, [&](std::ostream& out) { WriteWithCrLf(text, out); });
}

}  // namespace dorvane

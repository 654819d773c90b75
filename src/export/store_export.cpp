#include "export/store_export.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "export/existing_exports.h"
#include "export/export_naming.h"
#include "export/mbox_export.h"
#include "export/message_export.h"
#include "platform/platform_error.h"
#include "recovery/mail_date.h"
#include "recovery/recovery_scan.h"
#include "store/folder_tree.h"
#include "store/store_paths.h"

namespace dorvane {

void ExportTally::Add(const ExportTally& other) {
    Written += other.Written;
    if (WriteFailures == 0) FirstFailedPath = other.FirstFailedPath;
    WriteFailures += other.WriteFailures;
    Files += other.Files;
    ReadFailures += other.ReadFailures;
    Recovered += other.Recovered;
    Unchanged += other.Unchanged;
    Folders += other.Folders;
    BesideFailures += other.BesideFailures;
    Failures.insert(Failures.end(), other.Failures.begin(), other.Failures.end());
    Warnings.insert(Warnings.end(), other.Warnings.begin(), other.Warnings.end());
}

bool IsSameFile(const std::string& input, const std::string& output) {
    std::error_code error;
    if (std::filesystem::equivalent(input, output, error)) return true;
    const auto resolved = [](const std::string& path) {
        std::error_code ignored;
        const auto absolute = std::filesystem::absolute(path, ignored);
        return std::filesystem::weakly_canonical(absolute, ignored).lexically_normal();
    };
    return resolved(input) == resolved(output);
}

void RefuseInputAsOutput(const std::string& input, const std::string& output) {
    if (IsSameFile(input, output))
        throw RefusedOutput(output + " is an input file; nothing written");
}

namespace {

void CountFailure(ExportTally& tally, const std::string& path, std::size_t messages = 1) {
    if (tally.WriteFailures == 0) tally.FirstFailedPath = path;
    tally.WriteFailures += messages;
}

}  // namespace

namespace {

// Threads that write files handed to them in order, while the caller goes on reading the
// next messages. Creating a file costs the system far more than reading a message, and
// two writers get through more of it than one: bench/run_extract_bench.sh's 100,000
// messages take 5.0 s with two writers against 7.0 s with one (same-run A/B on 2 cores,
// medians of 5: -28%). Each file's outcome is kept by its index, so the tally reads the
// same as a run that wrote them one by one.
class FileWriters {
  public:
    explicit FileWriters(std::size_t count) {
        try {
            for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
        } catch (...) {
            // The writers started are ended before the error goes on to the caller.
            Finish();
            throw;
        }
    }
    ~FileWriters() { Finish(); }
    FileWriters(const FileWriters&) = delete;
    FileWriters& operator=(const FileWriters&) = delete;

    void Add(std::string path, std::string bytes, FileTime received) {
        std::unique_lock lock(mutex_);
        // A few files ahead of the writers at most, so memory stays small.
        roomLeft_.wait(lock, [this] { return queue_.size() < kQueueLimit; });
        const std::size_t index = outcomes_.size();
        outcomes_.push_back({std::move(path), false});
        queue_.push_back({index, std::move(bytes), received});
        ready_.notify_one();
    }

    // Waits for every file and adds the outcomes, in the order they were added.
    void Finish(ExportTally* tally = nullptr) {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_all();
        for (auto& thread : threads_) thread.join();
        threads_.clear();
        if (tally == nullptr) return;
        for (const Outcome& outcome : outcomes_) {
            if (outcome.Written) {
                ++tally->Written;
            } else {
                CountFailure(*tally, outcome.Path);
            }
        }
    }

  private:
    static constexpr std::size_t kQueueLimit = 64;
    struct Job {
        std::size_t Index = 0;
        std::string Bytes;
        FileTime Received;
    };
    struct Outcome {
        std::string Path;
        bool Written = false;
    };

    void Work() {
        for (;;) {
            Job job;
            std::string path;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
                path = outcomes_[job.Index].Path;
            }
            roomLeft_.notify_one();
            const bool written = WriteExportedFile(path, job.Bytes, job.Received);
            const std::lock_guard lock(mutex_);
            outcomes_[job.Index].Written = written;
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_, roomLeft_;
    std::deque<Job> queue_;
    std::deque<Outcome> outcomes_;  // a deque: writers hold no reference across a push
    bool done_ = false;
    std::vector<std::thread> threads_;
};

std::size_t WriterCount(const ExportSettings& settings) {
    if (settings.Writers != 0) return settings.Writers;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

}  // namespace

namespace {

// The Received part of an exported file's name. With stable names, a message without a
// stored time takes the date its Date header gives, else "undated", never the time of the
// run, so that a rerun finds the files it wrote.
std::string ReceivedNamePart(const Toe5_MessageInfo& message, std::string_view text,
                             const ExportSettings& settings) {
    if (!settings.StableNames || StoredTimeToLocal(message.ReceivedTime)) {
        return ReceivedText(message);
    }
    const std::string_view headers = text.substr(0, text.find("\r\n\r\n"));
    for (std::size_t line = 0; line < headers.size();) {
        const std::size_t end = std::min(headers.find("\r\n", line), headers.size());
        const std::string_view field = headers.substr(line, end - line);
        if (field.size() >= 5 && std::tolower(static_cast<unsigned char>(field[0])) == 'd' &&
            std::tolower(static_cast<unsigned char>(field[1])) == 'a' &&
            std::tolower(static_cast<unsigned char>(field[2])) == 't' &&
            std::tolower(static_cast<unsigned char>(field[3])) == 'e' && field[4] == ':') {
            if (const auto date = ParseMailDate(field.substr(5))) {
                return platform::FormatListDateTime(LocalDateTime{
                    date->Year, date->Month, date->Day, date->Hour, date->Minute, date->Second, 0});
            }
            break;
        }
        line = end + 2;
    }
    return "undated";
}

void CollectWarnings(ExportTally& tally, const std::string& file, ReaderState& reader) {
    for (ReadWarning& warning : reader.Warnings)
        tally.Warnings.push_back({file, std::move(warning)});
    reader.Warnings.clear();
}

}  // namespace

ExportTally ExtractMessages(ReaderState& reader, const std::string& mailFile, bool recoveredMode,
                            const MessageList& list, const std::vector<std::size_t>& rows,
                            const std::string& directory, ExportObserver* observer,
                            const ExportSettings& settings) {
    RefuseInputAsOutput(mailFile, directory);
    ExportTally tally;
    std::optional<ExistingExports> existing;
    if (settings.Update) existing.emplace(directory);
    // The writers finish every file handed to them before the loop returns, so a Cancel
    // still leaves exactly the files reported; an update run decides on names as it goes,
    // and writes them itself.
    std::optional<FileWriters> writers;
    const std::size_t writerCount = WriterCount(settings);
    if (!existing && writerCount > 1 && rows.size() > 1 && !settings.WriteBeside) {
        writers.emplace(writerCount);
    }
    std::size_t sequence = 0;
    for (const std::size_t row : rows) {
        if (row >= list.size()) continue;
        if (observer != nullptr && observer->Cancelled()) break;
        const Toe5_MessageInfo& message = *list[row];
        const std::string text =
            ReadListedMessage(reader, mailFile, message.DataOffset, recoveredMode);
        std::string bytes = WithCrLf(text);
        CollectWarnings(tally, mailFile, reader);
        if (bytes.empty()) {
            tally.Warnings.push_back({mailFile,
                                      {"message at offset " + std::to_string(message.DataOffset) +
                                       " has no text there; its file is written empty"}});
        }
        std::string path =
            ExportFilePath(directory, ++sequence,
                           BuildExportFileName(message.FromName, message.Subject,
                                               ReceivedNamePart(message, bytes, settings)));
        if (writers) {
            writers->Add(std::move(path), std::move(bytes), message.ReceivedTime);
        } else if (existing && existing->Claim(bytes)) {
            ++tally.Unchanged;
        } else {
            if (existing) path = ExistingExports::FreePath(path);
            if (WriteExportedFile(path, bytes, message.ReceivedTime)) {
                ++tally.Written;
                if (settings.WriteBeside) {
                    for (std::string& failure : settings.WriteBeside(path, text)) {
                        tally.Failures.push_back(std::move(failure));
                        ++tally.BesideFailures;
                    }
                }
            } else {
                CountFailure(tally, path);
            }
        }
        if (observer != nullptr) observer->Exported(sequence, rows.size(), text);
    }
    if (writers) writers->Finish(&tally);
    return tally;
}

namespace {

// The bytes of the file at path; nothing when there is no file there. Anything there that
// is not a plain file (a device, a pipe) is refused rather than read without end.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return std::nullopt;
    if (!std::filesystem::is_regular_file(status)) {
        throw RefusedOutput(path + " is not an mbox file; nothing written");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The messages of an mbox, each from its "From " line up to the next.
std::vector<std::string_view> MboxMessages(std::string_view mbox) {
    std::vector<std::string_view> messages;
    std::size_t start = 0;
    for (std::size_t at = mbox.find("\nFrom "); at != std::string_view::npos;
         at = mbox.find("\nFrom ", at + 1)) {
        messages.push_back(mbox.substr(start, at + 1 - start));
        start = at + 1;
    }
    if (start < mbox.size()) messages.push_back(mbox.substr(start));
    return messages;
}

}  // namespace

ExportTally ExportMboxFile(ReaderState& reader, const std::string& mailFile, bool recoveredMode,
                           const MessageList& list, const std::vector<std::size_t>& rows,
                           const std::string& path, const ExportSettings& settings) {
    RefuseInputAsOutput(mailFile, path);
    // An existing mailbox is replaced or added to; any other file is somebody's data.
    const std::optional<std::string> existing = ReadWholeFile(path);
    if (existing && !existing->empty() && !existing->starts_with("From ")) {
        throw RefusedOutput(path + " is not an mbox file; nothing written");
    }
    ExportTally tally;
    std::string mbox;
    std::multiset<std::string_view> held;
    if (settings.Update && existing) {
        mbox = *existing;
        for (const std::string_view message : MboxMessages(*existing)) held.insert(message);
    }
    std::size_t count = 0;
    std::string chunk;
    for (const std::size_t row : rows) {
        if (row >= list.size()) continue;
        const Toe5_MessageInfo& message = *list[row];
        chunk.clear();
        AppendMboxMessage(chunk,
                          ReadListedMessage(reader, mailFile, message.DataOffset, recoveredMode),
                          message.ReceivedTime);
        CollectWarnings(tally, mailFile, reader);
        // Each message the mailbox holds accounts for one message of the run, so a folder
        // holding two equal messages gets both.
        if (const auto found = held.find(chunk); found != held.end()) {
            held.erase(found);
            ++tally.Unchanged;
            continue;
        }
        mbox += chunk;
        ++count;
    }
    if (settings.Update && existing && count == 0) return tally;
    if (WriteBytesFile(path, mbox)) {
        tally.Written = count;
    } else {
        CountFailure(tally, path, count);
    }
    return tally;
}

std::string WriteFailureNotice(const ExportTally& tally) {
    if (tally.WriteFailures == 0) return {};
    const std::string count = tally.WriteFailures == 1 ? "1 message could not be written."
                                                       : std::to_string(tally.WriteFailures) +
                                                             " messages could not be written.";
    return count + "\n" + tally.FirstFailedPath;
}

namespace {

// Why a mail file could not be opened, in the words of the system.
std::string UnreadableReason(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return error.message();
    if (std::filesystem::is_directory(status)) return "is a directory";
    if (!std::ifstream(path, std::ios::binary)) {
        return std::error_code(errno, std::generic_category()).message();
    }
    return "cannot be opened";
}

std::vector<std::size_t> AllRows(std::size_t count) {
    std::vector<std::size_t> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// One folder file into one directory (or one mbox file there named after mboxName),
// salvaging when its index gives nothing or cannot reach the whole file.
ExportTally ExportFolderFile(ReaderState& reader, const std::string& file,
                             const std::string& directory, const ExportSettings& settings,
                             const std::string& mboxName) {
    ExportTally tally;
    const auto failed = [&](const std::string& path, const std::string& reason) {
        tally.ReadFailures = 1;
        tally.Failures.push_back(path + ": " + reason);
    };
    try {
        RefuseInputAsOutput(file, directory);
        MessageList messages;
        ReadDbxIndex(reader, file, nullptr, &messages);
        std::vector<ReadWarning> indexWarnings = std::move(reader.Warnings);
        bool recovered = false;
        // A folder past 2 GiB is salvaged whole: its index reaches only the first part.
        const bool pastReach =
            std::any_of(indexWarnings.begin(), indexWarnings.end(), [](const ReadWarning& w) {
                return w.What == ReadWarning::Kind::PastIndexReach;
            });
        if (messages.empty() || pastReach) {
            messages.clear();
            ScanObserver silent;
            ScanForMessages(reader, file, kScanStart, messages, silent);
            recovered = true;
        }
        const bool signed_ =
            std::none_of(indexWarnings.begin(), indexWarnings.end(),
                         [](const ReadWarning& w) { return w.What == ReadWarning::Kind::NotDbx; });
        if (messages.empty() && !signed_ && settings.RefuseForeignFiles) {
            failed(file, "not a DBX file (it does not begin with the DBX signature)");
            return tally;
        }
        for (ReadWarning& warning : indexWarnings) {
            // The run has already salvaged what the scan finds; no need to suggest it.
            if (recovered) warning.SalvageHelps = false;
            tally.Warnings.push_back({file, std::move(warning)});
        }
        std::filesystem::create_directories(directory);
        const std::vector<std::size_t> rows = AllRows(messages.size());
        const std::string target =
            settings.Mbox ? WithTrailingDelimiter(directory) + mboxName + ".mbox" : directory;
        ExportTally written =
            settings.Mbox
                ? ExportMboxFile(reader, file, recovered, messages, rows, target, settings)
                : ExtractMessages(reader, file, recovered, messages, rows, directory, {}, settings);
        if (written.WriteFailures > 0) {
            written.Failures.push_back(target + ": " + std::to_string(written.WriteFailures) +
                                       (written.WriteFailures == 1 ? " message" : " messages") +
                                       " could not be written, the first as " +
                                       written.FirstFailedPath);
        }
        tally.Add(written);
        if (recovered) tally.Recovered = tally.Written;
        tally.Files = 1;
    } catch (const RefusedOutput& error) {
        tally.ReadFailures = 1;
        tally.Failures.emplace_back(error.what());
    } catch (const platform::PlatformError&) {
        failed(file, UnreadableReason(file));
    } catch (const std::filesystem::filesystem_error& error) {
        failed(directory, error.code().message());
    }
    return tally;
}

// A directory name no earlier sibling has taken, compared without case as Windows does.
std::string UnusedName(const std::string& name, std::set<std::string>& taken) {
    const auto folded = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::string candidate = name;
    for (std::size_t k = 2; !taken.insert(folded(candidate)).second; ++k) {
        candidate = name + " (" + std::to_string(k) + ")";
    }
    return candidate;
}

}  // namespace

ExportTally ExportStore(ReaderState& reader, const std::string& catalogue,
                        const std::string& directory, const ExportSettings& settings) {
    RefuseInputAsOutput(catalogue, directory);
    FolderList folders;
    ReadDbxIndex(reader, catalogue, &folders, nullptr);
    const FolderTree tree = BuildFolderTree(folders);
    ExportTally tally;
    CollectWarnings(tally, catalogue, reader);
    // Each node's directory, and the names its children have taken; parents come before
    // their children in the tree's node order.
    std::vector<std::string> paths(tree.Nodes.size());
    std::vector<std::set<std::string>> childNames(tree.Nodes.size());
    std::set<std::string> topNames;
    struct FolderJob {
        std::string File, Directory, Name;
    };
    std::vector<FolderJob> jobs;
    for (std::size_t i = 0; i < tree.Nodes.size(); ++i) {
        const FolderTreeNode& node = tree.Nodes[i];
        const bool top = node.Parent == i;
        const std::string name = UnusedName(SafeDirectoryName(node.Folder->FolderName),
                                            top ? topNames : childNames[node.Parent]);
        paths[i] = WithTrailingDelimiter(top ? directory : paths[node.Parent]) + name;
        ++tally.Folders;
        // Every folder gets its directory, even one without a file or whose file is gone,
        // so the tree on disk is the tree the window shows.
        std::error_code error;
        std::filesystem::create_directories(paths[i], error);
        if (node.Folder->FileName.empty()) {
            // Its subfolders will fail too and be counted; this one holds no message.
            if (error) {
                ++tally.ReadFailures;
                tally.Failures.push_back(paths[i] + ": " + error.message());
            }
            continue;
        }
        jobs.push_back({DirectoryPart(catalogue) + node.Folder->FileName, paths[i], name});
    }

    // One folder after another, each written by the folder's own writers: writing two
    // folders side by side gained 9% (export-store of the 8-folder store of
    // bench/run_export_store_bench.sh, same-run A/B), short of what a thread must earn.
    // A reader of their own, so that the catalogue's state stays as the caller read it.
    ReaderState folderReader;
    for (const FolderJob& job : jobs) {
        tally.Add(ExportFolderFile(folderReader, job.File, job.Directory, settings, job.Name));
    }
    return tally;
}

std::string StoreExportSummary(const ExportTally& tally) {
    return std::to_string(tally.Folders) + " folders, " + std::to_string(tally.Written) +
           " messages written, " + std::to_string(tally.Recovered) + " messages recovered, " +
           std::to_string(tally.Unchanged) + " unchanged, " +
           std::to_string(tally.WriteFailures + tally.ReadFailures) + " failures.";
}

ExportTally ExportBatchRow(ReaderState& reader, const std::string& source,
                           const std::string& saveTo, const ExportSettings& settings) {
    if (!IsCatalogueFile(source)) {
        return ExportFolderFile(reader, source, saveTo, settings, "messages");
    }
    ExportTally tally;
    try {
        return ExportStore(reader, source, saveTo, settings);
    } catch (const RefusedOutput& error) {
        tally.Failures.emplace_back(error.what());
    } catch (const platform::PlatformError&) {
        tally.Failures.push_back(source + ": " + UnreadableReason(source));
    }
    tally.ReadFailures = 1;
    return tally;
}

std::string BatchNotice(const ExportTally& tally) {
    std::string notice = std::to_string(tally.Written) + " messages written from " +
                         std::to_string(tally.Files) + " files.";
    const std::size_t failed = tally.WriteFailures + tally.ReadFailures;
    if (failed > 0) notice += " " + std::to_string(failed) + " could not be written or read.";
    return notice;
}

}  // namespace dorvane

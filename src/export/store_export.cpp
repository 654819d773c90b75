#include "export/store_export.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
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
#include "export/header_fields.h"
#include "export/maildir_export.h"
#include "export/mbox_export.h"
#include "export/message_export.h"
#include "platform/platform_error.h"
#include "platform/sha256.h"
#include "recovery/deleted_messages.h"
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

// One message's file: its bytes written at Path, dated as the message arrived, and moved
// to MoveTo when that is given (a Maildir message goes through tmp/ into cur/).
struct OneFile {
    std::string Path;
    std::string Bytes;
    FileTime Received;
    std::string MoveTo;

    bool Write() const {
        if (!WriteExportedFile(Path, Bytes, Received)) return false;
        if (MoveTo.empty()) return true;
        std::error_code error;
        std::filesystem::rename(Path, MoveTo, error);
        if (!error) return true;
        std::filesystem::remove(Path, error);
        return false;
    }
    // Where the message ends up.
    const std::string& Final() const { return MoveTo.empty() ? Path : MoveTo; }
};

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

    void Add(OneFile file) {
        std::unique_lock lock(mutex_);
        // A few files ahead of the writers at most, so memory stays small.
        roomLeft_.wait(lock, [this] { return queue_.size() < kQueueLimit; });
        const std::size_t index = outcomes_.size();
        outcomes_.push_back({file.Final(), false});
        queue_.push_back({index, std::move(file)});
        ready_.notify_one();
    }

    // Whether the file added as the index-th was written; valid once finished.
    bool Written(std::size_t index) const { return outcomes_[index].Written; }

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
        OneFile File;
    };
    struct Outcome {
        std::string Path;
        bool Written = false;
    };

    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            roomLeft_.notify_one();
            const bool written = job.File.Write();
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
    if (const auto value = HeaderValue(text, "Date")) {
        if (const auto date = ParseMailDate(*value)) {
            return platform::FormatListDateTime(LocalDateTime{
                date->Year, date->Month, date->Day, date->Hour, date->Minute, date->Second, 0});
        }
    }
    return "undated";
}

void CollectWarnings(ExportTally& tally, const std::string& file, ReaderState& reader) {
    for (ReadWarning& warning : reader.Warnings)
        tally.Warnings.push_back({file, std::move(warning)});
    reader.Warnings.clear();
}

}  // namespace

namespace {

// What a run tells of each message it considers, when its settings ask for the outcomes.
class OutcomeReport {
  public:
    OutcomeReport(const ExportSettings& settings, const std::string& mailFile, bool recoveredMode)
        : settings_(settings), source_(mailFile) {
        if (recoveredMode) {
            listed_ = settings.ReadingDeleted ? MessageOutcome::Status::Deleted
                                              : MessageOutcome::Status::Recovered;
        }
    }

    bool Wanted() const { return static_cast<bool>(settings_.Outcomes); }

    // The outcome of the message at row, as far as its text tells, for a message written.
    MessageOutcome Start(std::size_t row, const Toe5_MessageInfo& message,
                         std::string_view text) const {
        MessageOutcome outcome;
        outcome.Source = source_;
        outcome.Folder = settings_.Folder;
        outcome.Row = row;
        outcome.DataOffset = message.DataOffset;
        outcome.MsgSize = message.MsgSize;
        outcome.Received = message.ReceivedTime;
        outcome.Value01 = message.Value01;
        outcome.MessageId = HeaderValue(text, "Message-ID");
        outcome.What = listed_;
        outcome.Sha256 = platform::Sha256Hex(text);
        return outcome;
    }

    void Tell(MessageOutcome& outcome, bool written) const {
        if (!written) {
            outcome.What = MessageOutcome::Status::Failed;
            outcome.Reason = "the file could not be written";
        }
        settings_.Outcomes(outcome);
    }

  private:
    const ExportSettings& settings_;
    const std::string& source_;
    MessageOutcome::Status listed_ = MessageOutcome::Status::Written;
};

// The text a format writes for a message: its header fields re-encoded when the settings
// say so. encoded tells whether any was.
std::string TextToWrite(const ExportSettings& settings, const std::string& text, bool& encoded) {
    encoded = false;
    if (!settings.EncodeHeaders) return text;
    std::optional<std::string> rewritten = settings.EncodeHeaders(text);
    if (!rewritten) return text;
    encoded = true;
    return std::move(*rewritten);
}

// A FileTime for seconds since 1970.
FileTime FileTimeOfSeconds(std::int64_t seconds) {
    constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    return FileTime::FromTicks(static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) *
                               10'000'000);
}

// The messages a Maildir's cur/ already holds, by the hash their file names carry.
std::multimap<std::string, std::string> MaildirHashes(const std::string& directory) {
    std::multimap<std::string, std::string> hashes;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(directory) / "cur", error)) {
        const std::string name = entry.path().filename().string();
        const std::string_view hash = MaildirNameHash(name);
        if (!hash.empty()) hashes.emplace(std::string(hash), entry.path().string());
    }
    return hashes;
}

}  // namespace

ExportTally ExtractMessages(ReaderState& reader, const std::string& mailFile, bool recoveredMode,
                            const MessageList& list, const std::vector<std::size_t>& rows,
                            const std::string& directory, ExportObserver* observer,
                            const ExportSettings& settings) {
    RefuseInputAsOutput(mailFile, directory);
    const bool maildir = settings.Format == ExportFormat::Maildir;
    ExportTally tally;
    std::optional<ExistingExports> existing;
    std::multimap<std::string, std::string> maildirHeld;
    if (settings.Update) {
        if (maildir) {
            maildirHeld = MaildirHashes(directory);
        } else {
            existing.emplace(directory);
        }
    }
    const OutcomeReport report(settings, mailFile, recoveredMode);
    // The outcomes of the files handed to the writers wait until the writers are done.
    std::vector<std::pair<std::size_t, MessageOutcome>> pending;
    // The writers finish every file handed to them before the loop returns, so a Cancel
    // still leaves exactly the files reported; an update run decides on names as it goes,
    // and writes them itself.
    std::optional<FileWriters> writers;
    const std::size_t writerCount = WriterCount(settings);
    if (!settings.Update && writerCount > 1 && rows.size() > 1 && !settings.WriteBeside) {
        writers.emplace(writerCount);
    }
    std::size_t handed = 0;
    std::size_t sequence = 0;
    for (const std::size_t row : rows) {
        if (row >= list.size()) continue;
        if (observer != nullptr && observer->Cancelled()) break;
        const Toe5_MessageInfo& message = *list[row];
        const std::string text =
            ReadListedMessage(reader, mailFile, message.DataOffset, recoveredMode);
        bool encoded = false;
        const std::string written = TextToWrite(settings, text, encoded);
        OneFile file;
        file.Bytes = maildir ? WithLf(written) : WithCrLf(written);
        file.Received = message.ReceivedTime;
        CollectWarnings(tally, mailFile, reader);
        if (file.Bytes.empty()) {
            tally.Warnings.push_back({mailFile,
                                      {"message at offset " + std::to_string(message.DataOffset) +
                                       " has no text there; its file is written empty"}});
        }
        ++sequence;
        std::string hash;
        if (maildir) {
            hash = platform::Sha256Hex(file.Bytes);
            const std::optional<std::int64_t> arrival = ArrivalSeconds(message.ReceivedTime, text);
            if (arrival && !StoredTimeSeconds(message.ReceivedTime)) {
                file.Received = FileTimeOfSeconds(*arrival);
            }
            const std::string name =
                MaildirFileName(arrival.value_or(0), sequence, hash,
                                MessageStates::FromValue01(recoveredMode ? 0 : message.Value01));
            const std::string base = WithTrailingDelimiter(directory);
            file.Path = base + "tmp" + kPathDelimiter + name;
            file.MoveTo = base + "cur" + kPathDelimiter + name;
        } else {
            file.Path = ExportFilePath(
                directory, sequence,
                BuildExportFileName(message.FromName, message.Subject,
                                    ReceivedNamePart(message, file.Bytes, settings)));
        }
        std::optional<MessageOutcome> outcome;
        if (report.Wanted()) {
            outcome = report.Start(row, message, text);
            outcome->HeadersEncoded = encoded;
            // A message stored with CR LF throughout is written as it is: one hash serves.
            outcome->OutputSha256 = maildir              ? hash
                                    : file.Bytes == text ? outcome->Sha256
                                                         : platform::Sha256Hex(file.Bytes);
        }
        const auto held = maildir ? maildirHeld.find(hash.substr(0, 16)) : maildirHeld.end();
        const std::string* claimed = writers || held != maildirHeld.end() || !existing
                                         ? nullptr
                                         : existing->Claim(file.Bytes);
        if (writers) {
            if (outcome) {
                outcome->Output = file.Final();
                pending.emplace_back(handed, std::move(*outcome));
            }
            ++handed;
            writers->Add(std::move(file));
        } else if (held != maildirHeld.end() || claimed != nullptr) {
            // Already there from an earlier run: the Maildir holds a message with the same
            // bytes, or the directory an .eml file with them.
            std::string path = claimed != nullptr ? *claimed : held->second;
            if (held != maildirHeld.end()) maildirHeld.erase(held);
            ++tally.Unchanged;
            if (outcome) {
                outcome->What = MessageOutcome::Status::Unchanged;
                outcome->Output = std::move(path);
                report.Tell(*outcome, true);
            }
        } else {
            if (existing) file.Path = ExistingExports::FreePath(file.Path);
            const bool ok = file.Write();
            if (ok) {
                ++tally.Written;
                if (settings.WriteBeside) {
                    for (std::string& failure : settings.WriteBeside(file.Final(), text)) {
                        tally.Failures.push_back(std::move(failure));
                        ++tally.BesideFailures;
                    }
                }
            } else {
                CountFailure(tally, file.Final());
            }
            if (outcome) {
                outcome->Output = file.Final();
                report.Tell(*outcome, ok);
            }
        }
        if (observer != nullptr) observer->Exported(sequence, rows.size(), text);
    }
    if (writers) {
        writers->Finish(&tally);
        for (auto& [index, outcome] : pending) report.Tell(outcome, writers->Written(index));
    }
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
                           const std::string& path, const ExportSettings& settings,
                           ExportObserver* observer) {
    RefuseInputAsOutput(mailFile, path);
    // An existing mailbox is replaced or added to; any other file is somebody's data.
    const std::optional<std::string> existing = ReadWholeFile(path);
    if (existing && !existing->empty() && !existing->starts_with("From ")) {
        throw RefusedOutput(path + " is not an mbox file; nothing written");
    }
    const bool thunderbird = settings.Format == ExportFormat::Thunderbird;
    const OutcomeReport report(settings, mailFile, recoveredMode);
    std::vector<MessageOutcome> outcomes;
    ExportTally tally;
    std::string mbox;
    // The messages the mailbox holds, with their places in it from 1.
    std::multimap<std::string_view, std::size_t> held;
    std::size_t places = 0;
    if (settings.Update && existing) {
        mbox = *existing;
        for (const std::string_view message : MboxMessages(*existing)) {
            held.emplace(message, ++places);
        }
    }
    std::size_t count = 0;
    std::size_t handled = 0;
    std::string chunk;
    for (const std::size_t row : rows) {
        if (row >= list.size()) continue;
        if (observer != nullptr && observer->Cancelled()) break;
        const Toe5_MessageInfo& message = *list[row];
        const std::string text =
            ReadListedMessage(reader, mailFile, message.DataOffset, recoveredMode);
        bool encoded = false;
        const std::string written = TextToWrite(settings, text, encoded);
        chunk.clear();
        if (thunderbird) {
            AppendThunderbirdMessage(
                chunk, written, message.ReceivedTime,
                MessageStates::FromValue01(recoveredMode ? 0 : message.Value01));
        } else {
            AppendMboxMessage(chunk, written, message.ReceivedTime);
        }
        CollectWarnings(tally, mailFile, reader);
        if (observer != nullptr) observer->Exported(++handled, rows.size(), text);
        std::optional<MessageOutcome> outcome;
        if (report.Wanted()) {
            outcome = report.Start(row, message, text);
            outcome->HeadersEncoded = encoded;
            outcome->Output = path;
            outcome->OutputSha256 = platform::Sha256Hex(chunk);
        }
        // Each message the mailbox holds accounts for one message of the run, so a folder
        // holding two equal messages gets both.
        if (const auto found = held.find(chunk); found != held.end()) {
            if (outcome) {
                outcome->What = MessageOutcome::Status::Unchanged;
                outcome->Position = found->second;
                outcomes.push_back(std::move(*outcome));
            }
            held.erase(found);
            ++tally.Unchanged;
            continue;
        }
        mbox += chunk;
        ++count;
        if (outcome) {
            outcome->Position = ++places;
            outcomes.push_back(std::move(*outcome));
        }
    }
    bool ok = true;
    if (!(settings.Update && existing && count == 0)) {
        ok = WriteBytesFile(path, mbox);
        if (ok) {
            tally.Written = count;
        } else {
            CountFailure(tally, path, count);
        }
    }
    for (MessageOutcome& outcome : outcomes) {
        report.Tell(outcome, ok || outcome.What == MessageOutcome::Status::Unchanged);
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

FolderMessages ReadFolderMessages(ReaderState& reader, const std::string& file) {
    FolderMessages read;
    ReadDbxIndex(reader, file, nullptr, &read.Messages);
    read.Warnings = std::move(reader.Warnings);
    // A folder past 2 GiB is salvaged whole: its index reaches only the first part.
    const bool pastReach = std::any_of(
        read.Warnings.begin(), read.Warnings.end(),
        [](const ReadWarning& w) { return w.What == ReadWarning::Kind::PastIndexReach; });
    if (read.Messages.empty() || pastReach) {
        read.Messages.clear();
        ScanObserver silent;
        ScanForMessages(reader, file, kScanStart, read.Messages, silent);
        read.Salvaged = true;
        // The run has already salvaged what the scan finds; no need to suggest it.
        for (ReadWarning& warning : read.Warnings) warning.SalvageHelps = false;
    }
    read.Signed =
        std::none_of(read.Warnings.begin(), read.Warnings.end(),
                     [](const ReadWarning& w) { return w.What == ReadWarning::Kind::NotDbx; });
    return read;
}

namespace {

std::vector<std::size_t> AllRows(std::size_t count) {
    std::vector<std::size_t> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// Where one folder's messages go, in the run's format: for .eml files and a Maildir the
// folder's directory, for mbox a file in it named after the folder, for Thunderbird the
// folder's own mbox file.
std::string FolderTarget(const std::string& place, const std::string& name,
                         const ExportSettings& settings) {
    if (settings.Format == ExportFormat::Mbox) {
        return WithTrailingDelimiter(place) + name + ".mbox";
    }
    return place;
}

// Makes what the format needs at a folder's place before its messages are written: its
// directory (with cur/, new/ and tmp/ for a Maildir), or for Thunderbird the directory
// holding its mbox file.
void PrepareFolderPlace(const std::string& place, const ExportSettings& settings) {
    if (settings.Format == ExportFormat::Thunderbird) {
        const std::string parent = DirectoryPart(place);
        if (!parent.empty()) std::filesystem::create_directories(parent);
        return;
    }
    std::filesystem::create_directories(place);
    if (settings.Format == ExportFormat::Maildir && !MakeMaildir(place)) {
        throw std::filesystem::filesystem_error("cannot make a Maildir", place,
                                                std::make_error_code(std::errc::io_error));
    }
}

// The messages at rows of one list into one folder place.
ExportTally WriteFolderMessages(ReaderState& reader, const std::string& file, bool salvaged,
                                const MessageList& messages, const std::string& place,
                                const std::string& name, const ExportSettings& settings,
                                ExportObserver* observer) {
    PrepareFolderPlace(place, settings);
    const std::vector<std::size_t> rows = AllRows(messages.size());
    const std::string target = FolderTarget(place, name, settings);
    const bool mailbox =
        settings.Format == ExportFormat::Mbox || settings.Format == ExportFormat::Thunderbird;
    ExportTally written =
        mailbox
            ? ExportMboxFile(reader, file, salvaged, messages, rows, target, settings, observer)
            : ExtractMessages(reader, file, salvaged, messages, rows, place, observer, settings);
    if (written.WriteFailures > 0) {
        written.Failures.push_back(target + ": " + std::to_string(written.WriteFailures) +
                                   (written.WriteFailures == 1 ? " message" : " messages") +
                                   " could not be written, the first as " +
                                   written.FirstFailedPath);
    }
    return written;
}

// Where a folder of a run goes: its place (see FolderTarget), the name its mbox file takes,
// and its place in the store's tree for the outcomes. Deleted is the place of its sibling
// "NAME (deleted)".
struct FolderPlace {
    std::string Place;
    std::string Name;
    std::string TreePath;
    std::string DeletedPlace;
    std::string DeletedName;
};

// One folder file into its place, salvaging when its index gives nothing or cannot reach
// the whole file; with IncludeDeleted its deleted messages go to the sibling place. The
// observer, when there is one, is told that the deleted messages begin as folder number.
ExportTally ExportFolderFile(ReaderState& reader, const std::string& file,
                             const FolderPlace& folder, const ExportSettings& settings,
                             ExportObserver* observer = nullptr, std::size_t number = 0,
                             std::size_t folders = 0) {
    ExportTally tally;
    const auto failed = [&](const std::string& path, const std::string& reason) {
        tally.ReadFailures = 1;
        tally.Failures.push_back(path + ": " + reason);
    };
    std::string writing = folder.Place;
    try {
        RefuseInputAsOutput(file, folder.Place);
        FolderMessages read = ReadFolderMessages(reader, file);
        MessageList& messages = read.Messages;
        const bool recovered = read.Salvaged;
        if (messages.empty() && !read.Signed && settings.RefuseForeignFiles) {
            failed(file, "not a DBX file (it does not begin with the DBX signature)");
            return tally;
        }
        for (ReadWarning& warning : read.Warnings) {
            tally.Warnings.push_back({file, std::move(warning)});
        }
        ExportSettings folderSettings = settings;
        folderSettings.Folder = folder.TreePath;
        tally.Add(WriteFolderMessages(reader, file, recovered, messages, folder.Place, folder.Name,
                                      folderSettings, observer));
        if (recovered) tally.Recovered = tally.Written;
        tally.Files = 1;
        // A salvaged folder's scan has already given every message the file holds.
        const bool cancelled = observer != nullptr && observer->Cancelled();
        if (settings.IncludeDeleted && !recovered && !cancelled) {
            MessageList deleted;
            ScanObserver silent;
            FindDeletedMessages(reader, file, deleted, silent);
            CollectWarnings(tally, file, reader);
            if (!deleted.empty()) {
                writing = folder.DeletedPlace;
                RefuseInputAsOutput(file, folder.DeletedPlace);
                folderSettings.Folder = folder.TreePath + " (deleted)";
                folderSettings.ReadingDeleted = true;
                if (observer != nullptr)
                    observer->FolderStarted(folderSettings.Folder, number, folders);
                tally.Add(WriteFolderMessages(reader, file, true, deleted, folder.DeletedPlace,
                                              folder.DeletedName, folderSettings, observer));
            }
        }
    } catch (const RefusedOutput& error) {
        tally.ReadFailures = 1;
        tally.Failures.emplace_back(error.what());
    } catch (const platform::PlatformError&) {
        failed(file, UnreadableReason(file));
    } catch (const std::filesystem::filesystem_error& error) {
        failed(writing, error.code().message());
    }
    return tally;
}

}  // namespace

std::string FolderFilePath(const std::string& catalogue, const std::string& fileName) {
    const std::string path = DirectoryPart(catalogue) + fileName;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
    const std::string wanted = AsciiLowered(fileName);
    const std::string directory = DirectoryPart(catalogue);
    for (const auto& entry : std::filesystem::directory_iterator(
             directory.empty() ? std::string(".") : directory, error)) {
        const std::string name = entry.path().filename().string();
        if (AsciiLowered(name) == wanted) return DirectoryPart(catalogue) + name;
    }
    return path;
}

namespace {

// A Thunderbird folder without messages of its own still needs its mbox file to be shown.
bool EnsureEmptyMailbox(const std::string& path) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) return true;
    return WriteBytesFile(path, "");
}

}  // namespace

void ForStoreRuns(ExportSettings& settings) {
    settings.StableNames = true;
    settings.RefuseForeignFiles = true;
}

std::string_view OutcomeStatusName(MessageOutcome::Status status) {
    switch (status) {
        case MessageOutcome::Status::Written:
            return "written";
        case MessageOutcome::Status::Unchanged:
            return "unchanged";
        case MessageOutcome::Status::Recovered:
            return "recovered";
        case MessageOutcome::Status::Deleted:
            return "deleted";
        case MessageOutcome::Status::Failed:
            return "failed";
        case MessageOutcome::Status::Uploaded:
            return "uploaded";
        case MessageOutcome::Status::AlreadyThere:
            return "already there";
    }
    return "failed";
}

ExportTally ExportStore(ReaderState& reader, const std::string& catalogue,
                        const std::string& directory, const ExportSettings& settings,
                        ExportObserver* observer) {
    RefuseInputAsOutput(catalogue, directory);
    FolderList folders;
    // The caller has found it to be a catalogue, whatever the letter case of its name.
    ReadCatalogue(reader, catalogue, folders);
    const FolderTree tree = BuildFolderTree(folders);
    ExportTally tally;
    CollectWarnings(tally, catalogue, reader);
    const bool thunderbird = settings.Format == ExportFormat::Thunderbird;
    // Each node's place and tree path, and the names its children have taken; parents come
    // before their children in the tree's node order.
    std::vector<std::string> places(tree.Nodes.size());
    std::vector<std::string> treePaths(tree.Nodes.size());
    std::vector<std::set<std::string>> childNames(tree.Nodes.size());
    std::set<std::string> topNames;
    struct FolderJob {
        std::string File;
        FolderPlace Folder;
    };
    std::vector<FolderJob> jobs;
    for (std::size_t i = 0; i < tree.Nodes.size(); ++i) {
        const FolderTreeNode& node = tree.Nodes[i];
        const bool top = node.Parent == i;
        std::set<std::string>& siblings = top ? topNames : childNames[node.Parent];
        const std::string name = UnusedName(SafeDirectoryName(node.Folder->FolderName), siblings);
        // Thunderbird keeps a folder's subfolders in "NAME.sbd" beside its mbox file.
        const std::string container =
            top ? directory : places[node.Parent] + (thunderbird ? ".sbd" : "");
        places[i] = WithTrailingDelimiter(container) + name;
        // A Maildir's own cur/, new/ and tmp/ are never a subfolder's name.
        if (settings.Format == ExportFormat::Maildir) childNames[i] = {"cur", "new", "tmp"};
        treePaths[i] =
            top ? node.Folder->FolderName : treePaths[node.Parent] + "/" + node.Folder->FolderName;
        ++tally.Folders;
        // Every folder gets its place, even one without a file or whose file is gone, so
        // the tree on disk is the tree the window shows.
        std::error_code error;
        std::filesystem::create_directories(thunderbird ? container : places[i], error);
        if (!error && thunderbird && !EnsureEmptyMailbox(places[i])) {
            error = std::make_error_code(std::errc::io_error);
        }
        if (!error && settings.Format == ExportFormat::Maildir && !MakeMaildir(places[i])) {
            error = std::make_error_code(std::errc::io_error);
        }
        if (node.Folder->FileName.empty()) {
            // Its subfolders will fail too and be counted; this one holds no message.
            if (error) {
                ++tally.ReadFailures;
                tally.Failures.push_back(places[i] + ": " + error.message());
            }
            continue;
        }
        FolderPlace folder{places[i], name, treePaths[i], {}, {}};
        if (settings.IncludeDeleted) {
            folder.DeletedName = UnusedName(name + " (deleted)", siblings);
            folder.DeletedPlace = WithTrailingDelimiter(container) + folder.DeletedName;
        }
        jobs.push_back({FolderFilePath(catalogue, node.Folder->FileName), std::move(folder)});
    }

    // One folder after another, each written by the folder's own writers: writing two
    // folders side by side gained 9% (export-store of the 8-folder store of
    // bench/run_export_store_bench.sh, same-run A/B), short of what a thread must earn.
    // A reader of their own, so that the catalogue's state stays as the caller read it.
    ReaderState folderReader;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (observer != nullptr) {
            if (observer->Cancelled()) break;
            observer->FolderStarted(jobs[i].Folder.TreePath, i + 1, jobs.size());
        }
        tally.Add(ExportFolderFile(folderReader, jobs[i].File, jobs[i].Folder, settings, observer,
                                   i + 1, jobs.size()));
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
                           const std::string& saveTo, const ExportSettings& settings,
                           ExportObserver* observer) {
    if (!IsCatalogueFile(source)) {
        // A lone folder file: its messages go into saveTo itself (for Thunderbird, into an
        // mbox file there named after the file), its deleted ones beside it.
        FolderPlace folder{saveTo, "messages", {}, saveTo + " (deleted)", "messages"};
        if (settings.Format == ExportFormat::Thunderbird) {
            const std::string stem = std::filesystem::path(source).stem().string();
            folder.Name = SafeDirectoryName(stem);
            folder.Place = WithTrailingDelimiter(saveTo) + folder.Name;
            folder.DeletedName = folder.Name + " (deleted)";
            folder.DeletedPlace = WithTrailingDelimiter(saveTo) + folder.DeletedName;
        }
        if (observer != nullptr) {
            observer->FolderStarted(std::filesystem::path(source).filename().string(), 1, 1);
        }
        return ExportFolderFile(reader, source, folder, settings, observer, 1, 1);
    }
    ExportTally tally;
    try {
        return ExportStore(reader, source, saveTo, settings, observer);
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

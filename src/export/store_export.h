#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_format.h"
#include "platform/platform_error.h"
#include "store/uoexpress.h"

namespace dorvane {

// A warning met while reading one mail file of a run.
struct FileWarning {
    std::string File;
    ReadWarning Warning;
};

// An output the run refuses to write, and why; nothing of it has been written. Its text
// names the output: "OUT is an input file; nothing written".
class RefusedOutput : public platform::UserError {
  public:
    using platform::UserError::UserError;
};

// True when output names the same file as input: the same device and inode, or the same
// path once resolved.
bool IsSameFile(const std::string& input, const std::string& output);

// Throws RefusedOutput when output is input: an export never writes over what it reads.
void RefuseInputAsOutput(const std::string& input, const std::string& output);

// How an export run went. A message whose file cannot be written is skipped without
// stopping the run or shifting later numbers, but it is counted, so the run can say so.
struct ExportTally {
    std::size_t Written = 0;
    std::size_t WriteFailures = 0;
    std::string FirstFailedPath;
    std::size_t Files = 0;         // mail files read (batch)
    std::size_t ReadFailures = 0;  // mail files that could not be read (batch)
    std::size_t Recovered = 0;     // of Written: salvaged from files whose index gave none
    std::size_t Unchanged = 0;     // already written by an earlier run, left alone (update)
    std::size_t Folders = 0;       // folders of a catalogue exported

    // Files beside the messages (attachments) that could not be written.
    std::size_t BesideFailures = 0;
    // Each source or folder that could not be read or written: "PATH: reason".
    std::vector<std::string> Failures;
    // The damage met in the mail files read, in the order read.
    std::vector<FileWarning> Warnings;

    void Add(const ExportTally& other);
};

// One message a run considered and what became of it: a line of the manifest.
struct MessageOutcome {
    enum class Status { Written, Unchanged, Recovered, Deleted, Failed, Uploaded, AlreadyThere };
    std::string Source;   // the mail file it was read from
    std::string Folder;   // its folder's place in the store's tree, "/"-joined; empty for a file
    std::size_t Row = 0;  // its row in the list the run wrote, from 0
    std::int64_t DataOffset = 0;
    std::int32_t MsgSize = 0;
    FileTime Received;
    std::int32_t Value01 = 0;
    std::optional<std::string> MessageId;  // the Message-ID header's value
    Status What = Status::Written;
    std::string Reason;           // why it failed
    bool HeadersEncoded = false;  // its 8-bit header fields were re-encoded
    std::string Output;           // the file written, or the mbox holding it
    std::size_t Position = 0;     // its place in that mbox from 1; 0 for a file of its own
    std::string Sha256;           // of the text as read from the mail file (hex)
    std::string OutputSha256;     // of the bytes written for it (hex)
};

// "written", "unchanged", "recovered", "deleted", "failed"; of an upload "uploaded",
// "already there".
std::string_view OutcomeStatusName(MessageOutcome::Status status);

struct ExportSettings {
    // Leave alone what an earlier run wrote: a message whose bytes some .eml file of the
    // directory already holds is not written again, and a new message whose name is taken
    // gets a free one instead of replacing that file. An mbox file already holding exactly
    // the bytes is not rewritten.
    bool Update = false;
    // How the messages are laid out; ExtractMessages writes files of their own (Eml, Maildir),
    // ExportMboxFile one mailbox (Mbox, Thunderbird).
    ExportFormat Format = ExportFormat::Eml;
    // Each folder's deleted messages, those its file still holds outside its index, are
    // written too, into a sibling folder "NAME (deleted)".
    bool IncludeDeleted = false;
    // Rewrites a message's header fields before it is written (the 8-bit ones re-encoded);
    // nothing when it changes none.
    std::function<std::optional<std::string>(std::string_view text)> EncodeHeaders = {};
    // Told of each message considered, in the order handled, once its fate is known.
    std::function<void(const MessageOutcome&)> Outcomes = {};
    // What the outcomes say of where the messages come from: the folder's place in the tree,
    // and whether they are deleted ones. Set by the store export for each folder.
    std::string Folder;
    bool ReadingDeleted = false;
    // Threads writing the files of a run; 0 for as many as
    // the machine has cores, up to 4.
    std::size_t Writers = 0;
    // Names that do not change from run to run: a message without a stored time is named
    // by the date of its Date header, else "undated", rather than by the time of the run.
    bool StableNames = false;
    // A mail file without the DBX signature that gives no message is a failure rather than
    // an empty folder, so that a wrong path given as a source does not pass as read.
    bool RefuseForeignFiles = false;
    // What a run writes beside each .eml file it writes (the attachments of
    // --attachments), given the file's path and the message's stored text; returns
    // "PATH: reason" for each file it could not write. With it the messages are written
    // one after another, without writer threads.
    std::function<std::vector<std::string>(const std::string& emlPath, std::string_view text)>
        WriteBeside = {};
};

// Sets what every run over whole stores and lists of sources (export-store, Batch Mode,
// rescue, the window's Export Store) asks beyond the user's choices: names that stay the
// same from run to run, so that a rerun (--update) finds what an earlier one wrote, and a
// source that is no DBX file at all counted as a failure rather than an empty folder.
void ForStoreRuns(ExportSettings& settings);

// Watches an extract run, for a progress display with a Cancel button.
class ExportObserver {
  public:
    virtual ~ExportObserver() = default;
    // Asked before each message; true ends the run there (Cancel). The message being
    // written when Cancel is clicked is always completed.
    virtual bool Cancelled() { return false; }
    // After each message: how many of the run's messages are done, and the text read. In a
    // store export the count starts again with each folder.
    virtual void Exported(std::size_t done, std::size_t total, std::string_view text) {
        (void)done, (void)total, (void)text;
    }
    // A store export is about to write the messages of a folder: its place in the store's
    // tree ("/"-joined, " (deleted)" after it for its deleted messages), which of the
    // folders with a file it is, from 1, and how many there are.
    virtual void FolderStarted(const std::string& folder, std::size_t number, std::size_t folders) {
        (void)folder, (void)number, (void)folders;
    }
};

// Writes the messages at the given rows of list, in that order, into directory as
// "<n>_<name>.eml" with n counting from 1, reading their text from mailFile as listed or
// as salvaged. Each file gets its message's received time as its modification time. Read
// errors (the mail file cannot be opened) end the run by exception.
ExportTally ExtractMessages(ReaderState& reader, const std::string& mailFile, bool recoveredMode,
                            const MessageList& list, const std::vector<std::size_t>& rows,
                            const std::string& directory, ExportObserver* observer = nullptr,
                            const ExportSettings& settings = {});

// The same messages, in the same order, as one mbox file at path (in the Thunderbird format's
// variant when settings say so), written whole to a
// temporary file beside it first so a failed run never leaves half a mailbox in its place.
// With Update, the messages the mbox already holds stay as they are and only the others
// are appended; nothing new leaves the file untouched. Throws RefusedOutput when path is
// the mail file or an existing file that is not an mbox. A run the observer cancels
// writes the mailbox with the messages taken until then.
ExportTally ExportMboxFile(ReaderState& reader, const std::string& mailFile, bool recoveredMode,
                           const MessageList& list, const std::vector<std::size_t>& rows,
                           const std::string& path, const ExportSettings& settings = {},
                           ExportObserver* observer = nullptr);

// "1 message could not be written." or "N messages could not be written.", then the first
// path that failed on a line of its own; empty when every file was written.
std::string WriteFailureNotice(const ExportTally& tally);

// A whole store: the catalogue's folder tree becomes a directory tree under directory, one
// directory per folder named by the export name rules and nested as in the window's tree
// (siblings whose names come out equal get " (2)", " (3)", ...). Each folder's file, read
// from the catalogue's directory, goes into its folder's directory as numbered .eml files
// or as "<folder>.mbox". A folder file whose index yields no message is scanned as Recover
// does; a folder file that cannot be read is counted and the run goes on. Throws when the
// catalogue itself cannot be opened. The observer is told of each folder and each message;
// when it cancels, the message in hand is finished and no further folder is begun.
ExportTally ExportStore(ReaderState& reader, const std::string& catalogue,
                        const std::string& directory, const ExportSettings& settings = {},
                        ExportObserver* observer = nullptr);

// One folder file's messages as a run over a store takes them: as its index lists them, or
// salvaged as Recover does when the index gives none or cannot reach the whole file (one
// past 2 GiB). Throws platform::PlatformError when the file cannot be read.
struct FolderMessages {
    MessageList Messages;
    bool Salvaged = false;
    bool Signed = true;  // the file begins with the DBX signature
    std::vector<ReadWarning> Warnings;
};
FolderMessages ReadFolderMessages(ReaderState& reader, const std::string& file);

// Why a mail file could not be opened, in the words of the system.
std::string UnreadableReason(const std::string& path);

// The folder file the catalogue names, beside it. A store copied from Windows onto a file
// system that keeps letter case may hold "INBOX.DBX" where the catalogue says "Inbox.dbx",
// and Windows, which ignores the case, found it all the same.
std::string FolderFilePath(const std::string& catalogue, const std::string& fileName);

// "F folders, W messages written, R messages recovered, U unchanged, X failures."
std::string StoreExportSummary(const ExportTally& tally);

// Batch Mode's Start for one row: a catalogue is exported as a whole store under saveTo;
// any other file exports its messages into saveTo. A file whose index yields no message is
// scanned as Recover does and its salvaged messages are exported. A file that cannot be
// opened is counted, and the run goes on. The observer, when there is one, is told of the
// lone file as of a store's only folder, and of each message.
ExportTally ExportBatchRow(ReaderState& reader, const std::string& source,
                           const std::string& saveTo, const ExportSettings& settings = {},
                           ExportObserver* observer = nullptr);

// The notice at the end of a batch run.
std::string BatchNotice(const ExportTally& tally);

}  // namespace dorvane

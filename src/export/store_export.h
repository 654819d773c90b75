#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

struct ExportSettings {
    // Leave alone what an earlier run wrote: a message whose bytes some .eml file of the
    // directory already holds is not written again, and a new message whose name is taken
    // gets a free one instead of replacing that file. An mbox file already holding exactly
    // the bytes is not rewritten.
    bool Update = false;
    // One mbox file instead of numbered .eml files.
    bool Mbox = false;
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

// Watches an extract run, for a progress display with a Cancel button.
class ExportObserver {
  public:
    virtual ~ExportObserver() = default;
    // Asked before each message; true ends the run there (Cancel). The message being
    // written when Cancel is clicked is always completed.
    virtual bool Cancelled() { return false; }
    // After each message: how many of the run's messages are done, and the text read.
    virtual void Exported(std::size_t done, std::size_t total, std::string_view text) {
        (void)done, (void)total, (void)text;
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

// The same messages, in the same order, as one mbox file at path, written whole to a
// temporary file beside it first so a failed run never leaves half a mailbox in its place.
// With Update, the messages the mbox already holds stay as they are and only the others
// are appended; nothing new leaves the file untouched. Throws RefusedOutput when path is
// the mail file or an existing file that is not an mbox.
ExportTally ExportMboxFile(ReaderState& reader, const std::string& mailFile, bool recoveredMode,
                           const MessageList& list, const std::vector<std::size_t>& rows,
                           const std::string& path, const ExportSettings& settings = {});

// "1 message could not be written." or "N messages could not be written.", then the first
// path that failed on a line of its own; empty when every file was written.
std::string WriteFailureNotice(const ExportTally& tally);

// A whole store: the catalogue's folder tree becomes a directory tree under directory, one
// directory per folder named by the export name rules and nested as in the window's tree
// (siblings whose names come out equal get " (2)", " (3)", ...). Each folder's file, read
// from the catalogue's directory, goes into its folder's directory as numbered .eml files
// or as "<folder>.mbox". A folder file whose index yields no message is scanned as Recover
// does; a folder file that cannot be read is counted and the run goes on. Throws when the
// catalogue itself cannot be opened.
ExportTally ExportStore(ReaderState& reader, const std::string& catalogue,
                        const std::string& directory, const ExportSettings& settings = {});

// "F folders, W messages written, R messages recovered, U unchanged, X failures."
std::string StoreExportSummary(const ExportTally& tally);

// Batch Mode's Start for one row: a catalogue is exported as a whole store under saveTo;
// any other file exports its messages into saveTo. A file whose index yields no message is
// scanned as Recover does and its salvaged messages are exported. A file that cannot be
// opened is counted, and the run goes on.
ExportTally ExportBatchRow(ReaderState& reader, const std::string& source,
                           const std::string& saveTo, const ExportSettings& settings = {});

// The notice at the end of a batch run.
std::string BatchNotice(const ExportTally& tally);

}  // namespace dorvane

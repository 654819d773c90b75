#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "export/store_export.h"
#include "platform/text_charset.h"
#include "upload/imap_account.h"

namespace dorvane::upload {

struct UploadSettings {
    // Each folder's deleted messages go to a sibling mailbox "NAME (deleted)".
    bool IncludeDeleted = false;
    // Connect, read and compare, but create, subscribe and append nothing.
    bool DryRun = false;
    // Reads the store's 8-bit folder names for the mailboxes' names.
    const platform::Charset* FolderCharset = nullptr;
    // Told of each message considered, in the order of the folders' lists.
    std::function<void(const MessageOutcome&)> Outcomes = {};
};

// How an upload went. A message that fails is counted and named, and the run goes on; a
// lost connection ends the run (Stopped) with what the server confirmed uploaded.
struct UploadTally {
    std::size_t Folders = 0;
    std::size_t Uploaded = 0;  // or, in a dry run, to upload
    std::size_t AlreadyThere = 0;
    std::size_t Failed = 0;
    bool Stopped = false;
    // "MAILBOX: message N: reason", "FILE: reason", in the order met.
    std::vector<std::string> Failures;
    std::vector<FileWarning> Warnings;
};

// Watches an upload, for a progress line or a window with a Cancel button.
class UploadObserver {
  public:
    virtual ~UploadObserver() = default;
    // Asked before each message; true ends the run once the messages on their way are in.
    virtual bool Cancelled() { return false; }
    // A mailbox's messages are about to be compared and sent: its name (UTF-8), which of
    // the run's folders it belongs to, from 1, and how many there are.
    virtual void MailboxStarted(const std::string& mailbox, std::size_t folder,
                                std::size_t folders) {
        (void)mailbox, (void)folder, (void)folders;
    }
    // After each message: how many of the mailbox's messages are done, of how many.
    virtual void Progress(std::size_t done, std::size_t total) { (void)done, (void)total; }
};

// Connects and logs in, as an upload would, and logs out again. Throws ImapError.
void TestConnection(const ImapAccount& account);

// Uploads a store: the catalogue's folder tree becomes mailboxes under the account's
// prefix (the store's top folder is the prefix itself), each created and subscribed when
// missing, and each folder's messages are appended with the bytes an .eml export writes,
// their received time as INTERNALDATE and their state as flags. A message the mailbox
// already holds (the same Message-ID, or Date when it has none, and the same size) is not
// sent again, so a rerun after an interruption sends only what is missing. Folder files
// are read as export-store reads them, salvaging those whose index gives nothing. Throws
// ImapError when the account cannot be reached or logged into, platform::PlatformError when
// the catalogue cannot be read.
UploadTally UploadStore(const std::string& catalogue, const ImapAccount& account,
                        const UploadSettings& settings, UploadObserver* observer = nullptr);

// "F folders, U messages uploaded, S already there, X failures." ("U messages to upload"
// for a dry run).
std::string UploadSummary(const UploadTally& tally, bool dryRun);

}  // namespace dorvane::upload

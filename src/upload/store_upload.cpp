#include "upload/store_upload.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "export/header_fields.h"
#include "export/message_export.h"
#include "platform/platform_error.h"
#include "platform/sha256.h"
#include "recovery/deleted_messages.h"
#include "store/folder_tree.h"
#include "store/message_state.h"
#include "upload/imap_session.h"

namespace dorvane::upload {

namespace {

// Messages go to the server in batches of this many, or of this many bytes, whichever is
// reached first, when it takes several in one APPEND (MULTIAPPEND).
constexpr std::size_t kBatchMessages = 64;
constexpr std::size_t kBatchBytes = 4 << 20;

// The status of a message in a batch until the server has answered.
constexpr MessageOutcome::Status kWaiting = MessageOutcome::Status::Written;

// What tells two messages of a mailbox apart without fetching their bodies: the
// Message-ID (the Date header for the rare message without one) and the size.
std::string MessageKey(const std::optional<std::string>& id, std::string_view headers,
                       std::uint64_t size) {
    const bool named = id && !id->empty();
    const std::string date = named ? std::string() : HeaderValue(headers, "Date").value_or("");
    const std::string_view what = named ? std::string_view(*id) : std::string_view(date);
    const std::string length = std::to_string(size);
    std::string key;
    key.reserve(5 + what.size() + 1 + length.size());
    key.append(named ? "id " : "date ").append(what).append(1, '\n').append(length);
    return key;
}

// The keys of what a mailbox holds, each with how many messages have it: two identical
// messages in a folder stay two.
class HeldKeys {
  public:
    void Add(std::string key) { ++counts_[std::move(key)]; }
    // True, and one fewer left, when a message with key is there.
    bool Take(const std::string& key) {
        const auto found = counts_.find(key);
        if (found == counts_.end()) return false;
        if (--found->second == 0) counts_.erase(found);
        return true;
    }
    bool Empty() const { return counts_.empty(); }

  private:
    std::unordered_map<std::string, std::uint32_t> counts_;
};

// The size of WithCrLf(text), without writing it: a rerun compares every message and
// sends few.
std::uint64_t CrLfSize(std::string_view text) {
    std::uint64_t size = text.size();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // memchr from break to break: a loop over every byte took a sixth of a rerun.
    for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', end - at)));
         ++at) {
        if (at == begin || at[-1] != '\r') ++size;
    }
    for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\r', end - at)));
         ++at) {
        if (at + 1 == end || at[1] != '\n') ++size;
    }
    return size;
}

std::vector<std::string_view> FlagsOf(MessageStates states, bool keywords) {
    std::vector<std::string_view> flags;
    if (states.Has(MessageState::Read)) flags.emplace_back("\\Seen");
    if (states.Has(MessageState::Answered)) flags.emplace_back("\\Answered");
    if (states.Has(MessageState::Marked)) flags.emplace_back("\\Flagged");
    if (states.Has(MessageState::Draft)) flags.emplace_back("\\Draft");
    if (states.Has(MessageState::Forwarded) && keywords) flags.emplace_back("$Forwarded");
    return flags;
}

// What a rerun compares of one message of the store, read before the mailbox's loop.
struct LocalKey {
    std::string Key;
    std::optional<std::string> MessageId;
    std::string Sha256;        // of the text, when the manifest records it
    std::string OutputSha256;  // of the bytes an upload sends
};

// The keys of every row of list, read by two threads, each with a reader of its own, while
// `meanwhile` runs on the caller's (asking the server what the mailbox holds). The warnings
// met come back in the rows' order. Rethrows what a thread or meanwhile threw, once both
// threads are done.
// Two threads beside the server's answer: the rerun of bench/run_upload_bench.sh (100,000
// messages, all there) took 1.80 s reading on the caller's thread once the server had
// answered, 1.29 s with two threads beside the answer (medians of 7, same run): 28% less.
std::vector<LocalKey> ReadLocalKeys(const std::string& file, bool salvaged, const MessageList& list,
                                    bool hashes, std::vector<ReadWarning>& warnings,
                                    const std::function<void()>& meanwhile) {
    constexpr std::size_t kChunk = 256;
    const std::size_t chunks = (list.size() + kChunk - 1) / kChunk;
    std::vector<LocalKey> keys(list.size());
    std::vector<std::vector<ReadWarning>> chunkWarnings(chunks);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        ReaderState reader;
        std::string text;
        for (std::size_t chunk = next++; chunk < chunks && !stop; chunk = next++) {
            const std::size_t end = std::min(list.size(), (chunk + 1) * kChunk);
            for (std::size_t row = chunk * kChunk; row < end; ++row) {
                ReadListedMessage(reader, file, list[row]->DataOffset, salvaged, text);
                // Each read starts the reader's warnings afresh.
                for (ReadWarning& warning : reader.Warnings) {
                    chunkWarnings[chunk].push_back(std::move(warning));
                }
                LocalKey& key = keys[row];
                key.MessageId = HeaderValue(text, "Message-ID");
                key.Key = MessageKey(key.MessageId, text, CrLfSize(text));
                if (hashes) {
                    key.Sha256 = platform::Sha256Hex(text);
                    key.OutputSha256 = platform::Sha256Hex(WithCrLf(text));
                }
            }
        }
    };
    std::exception_ptr workerError;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            workerError = std::current_exception();
            stop = true;
        }
    });

    try {
        meanwhile();
        work();
    } catch (...) {
        stop = true;
        worker.join();
        throw;
    }
    worker.join();
    if (workerError) std::rethrow_exception(workerError);
    for (std::vector<ReadWarning>& some : chunkWarnings) {
        for (ReadWarning& warning : some) warnings.push_back(std::move(warning));
    }
    return keys;
}

// One mailbox of the run: where on the server, and what the user and manifest call it.
struct Mailbox {
    std::string Encoded;   // as the server takes it
    std::string Shown;     // UTF-8, with the server's delimiter
    std::string TreePath;  // the folder's place in the store's tree, for the outcomes
};

class Uploader {
  public:
    Uploader(ImapSession& session, const UploadSettings& settings, UploadObserver* observer,
             UploadTally& tally)
        : session_(session), settings_(settings), observer_(observer), tally_(tally) {}

    void Know(const std::vector<std::string>& existing) {
        existing_.insert(existing.begin(), existing.end());
    }

    // Makes the mailbox when missing (its parents first), and subscribes to it.
    void Ensure(const std::string& encoded) {
        if (settings_.DryRun || made_.contains(encoded)) return;
        if (!existing_.contains(encoded)) {
            session_.Create(encoded);
            existing_.insert(encoded);
            fresh_.insert(encoded);
        }
        session_.Subscribe(encoded);
        made_.insert(encoded);
    }

    bool Exists(const std::string& encoded) const { return existing_.contains(encoded); }

    // Sends the messages at every row of list to mailbox; false when the run must stop
    // (the connection was lost, or the observer cancelled).
    bool Upload(ReaderState& reader, const std::string& file, bool salvaged, bool deleted,
                const MessageList& list, const Mailbox& mailbox) {
        mailbox_ = &mailbox;
        file_ = &file;
        HeldKeys held;
        keywords_ = true;
        const auto askServer = [&] {
            const ImapSession::Opened opened = session_.Select(mailbox.Encoded, settings_.DryRun);
            // A read-only look (dry run) shows no permanent flags; the real run will see.
            if (!settings_.DryRun) keywords_ = opened.Keywords;
            // A mailbox made by this run is empty: nothing to ask.
            if (opened.Exists > 0 && !fresh_.contains(mailbox.Encoded)) {
                ReadHeld(held);
            }
        };
        // A mailbox there before the run is compared message by message: the store's side
        // is read while the server answers.
        std::vector<LocalKey> keys;
        std::vector<ReadWarning> keyWarnings;
        if (Exists(mailbox.Encoded) && !fresh_.contains(mailbox.Encoded) && !list.empty()) {
            keys = ReadLocalKeys(file, salvaged, list, static_cast<bool>(settings_.Outcomes),
                                 keyWarnings, askServer);
        } else if (Exists(mailbox.Encoded)) {
            askServer();
        }
        const bool compared = !keys.empty() && !held.Empty();
        std::vector<ReadWarning> textWarnings;
        const auto finish = [&](bool going) {
            // Every message was read once for its key: its warnings, once each.
            reader.Warnings = keys.empty() ? std::move(textWarnings) : std::move(keyWarnings);
            return going;
        };
        for (std::size_t row = 0; row < list.size(); ++row) {
            if (observer_ != nullptr && observer_->Cancelled()) {
                Send();
                return finish(false);
            }
            const Toe5_MessageInfo& message = *list[row];
            if (compared && held.Take(keys[row].Key)) {
                ++tally_.AlreadyThere;
                // Without a manifest there is nothing to tell of it: a rerun finds most
                // messages there.
                if (settings_.Outcomes) {
                    Pending item;
                    item.Outcome = Start(row, message, {}, deleted || salvaged);
                    item.Outcome.MessageId = keys[row].MessageId;
                    item.Outcome.Sha256 = keys[row].Sha256;
                    item.Outcome.OutputSha256 = keys[row].OutputSha256;
                    item.Outcome.What = MessageOutcome::Status::AlreadyThere;
                    Settle(std::move(item));
                }
                if (observer_ != nullptr) observer_->Progress(row + 1, list.size());
                continue;
            }
            const std::string text = ReadListedMessage(reader, file, message.DataOffset, salvaged);
            // Each read starts the reader's warnings afresh.
            for (ReadWarning& warning : reader.Warnings) textWarnings.push_back(std::move(warning));
            Pending item;
            item.Outcome = Start(row, message, text, deleted || salvaged);
            const std::uint64_t size = CrLfSize(text);
            const bool there = !compared && !held.Empty() &&
                               held.Take(MessageKey(item.Outcome.MessageId, text, size));
            const std::optional<std::uint64_t> limit = session_.AppendLimit();
            // What only a message that goes needs; the bytes also when the manifest records
            // their hash.
            if (!there) {
                const MessageStates states =
                    MessageStates::FromValue01(deleted || salvaged ? 0 : message.Value01);
                item.Flags = FlagsOf(states, keywords_);
                item.Date = ArrivalSeconds(message.ReceivedTime, text);
            }
            if (!there || settings_.Outcomes) item.Bytes = WithCrLf(text);
            if (there) {
                item.Outcome.What = MessageOutcome::Status::AlreadyThere;
                ++tally_.AlreadyThere;
                Settle(std::move(item));
            } else if (limit && size > *limit) {
                Failed(item, "larger than the server takes (" + std::to_string(size) +
                                 " bytes; its APPENDLIMIT is " + std::to_string(*limit) + ")");
                Settle(std::move(item));
            } else if (settings_.DryRun) {
                item.Outcome.What = MessageOutcome::Status::Uploaded;
                ++tally_.Uploaded;
                Settle(std::move(item));
            } else {
                batchBytes_ += item.Bytes.size();
                batch_.push_back(std::move(item));
                if (!session_.Batches() || batch_.size() >= kBatchMessages ||
                    batchBytes_ >= kBatchBytes) {
                    if (!Send()) return finish(false);
                }
            }
            if (observer_ != nullptr) observer_->Progress(row + 1, list.size());
        }
        return finish(Send());
    }

  private:
    struct Pending {
        std::string Bytes;
        std::vector<std::string_view> Flags;
        std::optional<std::int64_t> Date;
        MessageOutcome Outcome;
    };

    // The keys of what the selected mailbox holds. The Date only of the few messages
    // without a Message-ID: asking every message for both made the server's answer a
    // third longer, and reading it was most of a rerun's time.
    void ReadHeld(HeldKeys& held) {
        const std::vector<HeldMessage> messages = session_.Held({"MESSAGE-ID"});
        std::vector<std::uint32_t> undated;
        std::map<std::uint32_t, std::uint64_t> sizes;
        for (const HeldMessage& message : messages) {
            std::optional<std::string> id = HeaderValue(message.Fields, "Message-ID");
            if (id && !id->empty()) {
                held.Add(MessageKey(id, {}, message.Size));
            } else {
                undated.push_back(message.Number);
                sizes[message.Number] = message.Size;
            }
        }
        for (const HeldMessage& message : session_.Held({"DATE"}, undated)) {
            const auto size = sizes.find(message.Number);
            if (size != sizes.end()) held.Add(MessageKey({}, message.Fields, size->second));
        }
    }

    MessageOutcome Start(std::size_t row, const Toe5_MessageInfo& message, std::string_view text,
                         bool stateless) const {
        MessageOutcome outcome;
        outcome.What = kWaiting;
        outcome.Source = *file_;
        outcome.Folder = mailbox_->TreePath;
        outcome.Row = row;
        outcome.DataOffset = message.DataOffset;
        outcome.MsgSize = message.MsgSize;
        outcome.Received = message.ReceivedTime;
        outcome.Value01 = stateless ? 0 : message.Value01;
        outcome.MessageId = HeaderValue(text, "Message-ID");
        outcome.Output = mailbox_->Shown;
        if (settings_.Outcomes) outcome.Sha256 = platform::Sha256Hex(text);
        return outcome;
    }

    void Failed(Pending& item, const std::string& reason) {
        item.Outcome.What = MessageOutcome::Status::Failed;
        item.Outcome.Reason = reason;
        ++tally_.Failed;
        tally_.Failures.push_back(mailbox_->Shown + ": message " +
                                  std::to_string(item.Outcome.Row + 1) + ": " + reason);
    }

    // An outcome is told once every message before it in the list has its own, so the
    // manifest keeps the list's order while batches are on their way.
    void Settle(Pending item) {
        if (!batch_.empty()) {
            batch_.push_back(std::move(item));
            return;
        }
        Tell(item);
    }

    void Tell(Pending& item) {
        if (!settings_.Outcomes) return;
        if (item.Outcome.What != MessageOutcome::Status::Failed &&
            item.Outcome.OutputSha256.empty()) {
            item.Outcome.OutputSha256 = platform::Sha256Hex(item.Bytes);
        }
        settings_.Outcomes(item.Outcome);
    }

    // Appends what waits in the batch; false when the connection was lost.
    bool Send() {
        const std::size_t uploadedBefore = tally_.Uploaded;
        std::vector<Pending*> sending;
        std::vector<AppendItem> items;
        for (Pending& item : batch_) {
            // Only the messages waiting to go (still Waiting); the others are settled.
            if (item.Outcome.What == kWaiting) {
                sending.push_back(&item);
                items.push_back({item.Bytes, item.Flags, item.Date});
            }
        }
        bool lost = false;
        try {
            if (!items.empty()) {
                const std::optional<std::string> refused =
                    session_.Append(mailbox_->Encoded, items);
                if (!refused) {
                    for (Pending* item : sending) Uploaded(*item);
                } else if (sending.size() == 1) {
                    Failed(*sending[0], *refused);
                } else {
                    // All or none: send them one by one to find which the server refuses.
                    for (std::size_t i = 0; i < sending.size(); ++i) {
                        const auto one = session_.Append(mailbox_->Encoded, {items[i]});
                        if (one) {
                            Failed(*sending[i], *one);
                        } else {
                            Uploaded(*sending[i]);
                        }
                    }
                }
            }
        } catch (const ConnectionLost& error) {
            // What the server had not confirmed may or may not be in; a rerun sees which.
            for (Pending* item : sending) {
                if (item->Outcome.What == kWaiting) {
                    Failed(*item, "the connection was lost before the server confirmed it");
                }
            }
            tally_.Failures.push_back(std::string(error.what()) +
                                      "; run the upload again to send the rest");
            tally_.Stopped = true;
            lost = true;
        }
        for (Pending& item : batch_) Tell(item);
        batch_.clear();
        batchBytes_ = 0;
        if (!lost && tally_.Uploaded > uploadedBefore && fresh_.contains(mailbox_->Encoded) &&
            !asked_.contains(mailbox_->Encoded)) {
            // Asking once for the fields that tell messages apart makes a server that caches
            // what clients ask for (Dovecot does) keep them for every message that follows,
            // so that a rerun's comparison reads its cache rather than each message's file:
            // the rerun of bench/run_upload_bench.sh (100,000 messages, all there) took 2.54 s
            // without, 1.18 s with (medians of 3, same run; the first run unchanged, 9.3 s).
            asked_.insert(mailbox_->Encoded);
            try {
                session_.Held({"MESSAGE-ID"}, 1, 1);
            } catch (const ConnectionLost& error) {
                tally_.Failures.push_back(std::string(error.what()) +
                                          "; run the upload again to send the rest");
                tally_.Stopped = true;
                return false;
            } catch (const ImapError&) {
                // Only a hint to the server's cache: the messages are in all the same.
            }
        }
        return !lost;
    }

    void Uploaded(Pending& item) {
        item.Outcome.What = MessageOutcome::Status::Uploaded;
        ++tally_.Uploaded;
    }

    ImapSession& session_;
    const UploadSettings& settings_;
    UploadObserver* observer_;
    UploadTally& tally_;
    std::set<std::string> existing_;
    std::set<std::string> made_;
    std::set<std::string> fresh_;
    std::set<std::string> asked_;
    const Mailbox* mailbox_ = nullptr;
    const std::string* file_ = nullptr;
    bool keywords_ = true;
    std::vector<Pending> batch_;
    std::size_t batchBytes_ = 0;
};

}  // namespace

void TestConnection(const ImapAccount& account) {
    ImapSession session(account);
    session.Delimiter();
}

UploadTally UploadStore(const std::string& catalogue, const ImapAccount& account,
                        const UploadSettings& settings, UploadObserver* observer) {
    ReaderState reader;
    FolderList folders;
    ReadCatalogue(reader, catalogue, folders);
    const FolderTree tree = BuildFolderTree(folders);
    UploadTally tally;
    for (ReadWarning& warning : reader.Warnings) tally.Warnings.push_back({catalogue, warning});
    reader.Warnings.clear();

    ImapSession session(account);
    const char delimiter = session.Delimiter();
    Uploader uploader(session, settings, observer, tally);
    uploader.Know(session.Mailboxes());
    const auto utf8 = [&](const std::string& name) {
        return settings.FolderCharset != nullptr ? settings.FolderCharset->ToUtf8(name)
                                                 : platform::ValidUtf8(name);
    };
    const auto mailboxOf = [&](const std::vector<std::string>& place, const std::string& treePath) {
        const std::string shown = JoinMailboxLevels(place, delimiter);
        return Mailbox{session.Utf8Names() ? Utf8MailboxName(shown) : ModifiedUtf7(shown), shown,
                       treePath};
    };

    // Each node's levels and tree path; parents come before their children.
    std::vector<std::vector<std::string>> levels(tree.Nodes.size());
    std::vector<std::string> treePaths(tree.Nodes.size());
    std::size_t withFile = 0;
    for (const FolderTreeNode& node : tree.Nodes) withFile += node.Folder->FileName.empty() ? 0 : 1;
    // One folder: its mailbox, its messages, and with IncludeDeleted its deleted ones in the
    // sibling mailbox "NAME (deleted)"; false when the run must stop.
    const auto uploadFolder = [&](const FolderTreeNode& node, const std::vector<std::string>& place,
                                  const Mailbox& mailbox, std::size_t number) {
        uploader.Ensure(mailbox.Encoded);
        if (node.Folder->FileName.empty()) return true;
        const std::string file = FolderFilePath(catalogue, node.Folder->FileName);
        if (observer != nullptr) {
            if (observer->Cancelled()) return false;
            observer->MailboxStarted(mailbox.Shown, number, withFile);
        }
        FolderMessages read;
        try {
            read = ReadFolderMessages(reader, file);
        } catch (const platform::PlatformError&) {
            ++tally.Failed;
            tally.Failures.push_back(file + ": " + UnreadableReason(file));
            return true;
        }
        if (read.Messages.empty() && !read.Signed) {
            ++tally.Failed;
            tally.Failures.push_back(file +
                                     ": not a DBX file (it does not begin with the DBX signature)");
            return true;
        }
        const auto keepWarnings = [&] {
            for (ReadWarning& warning : reader.Warnings) tally.Warnings.push_back({file, warning});
            reader.Warnings.clear();
        };
        for (ReadWarning& warning : read.Warnings) tally.Warnings.push_back({file, warning});
        const bool going =
            uploader.Upload(reader, file, read.Salvaged, false, read.Messages, mailbox);
        keepWarnings();
        // A salvaged folder's scan has already given every message its file holds.
        if (!going || !settings.IncludeDeleted || read.Salvaged) return going;
        MessageList deleted;
        ScanObserver silent;
        FindDeletedMessages(reader, file, deleted, silent);
        keepWarnings();
        if (deleted.empty()) return true;
        std::vector<std::string> sibling = place;
        sibling.back() += " (deleted)";
        const Mailbox deletedBox = mailboxOf(sibling, mailbox.TreePath + " (deleted)");
        uploader.Ensure(deletedBox.Encoded);
        if (observer != nullptr) observer->MailboxStarted(deletedBox.Shown, number, withFile);
        return uploader.Upload(reader, file, true, true, deleted, deletedBox);
    };
    std::size_t number = 0;
    try {
        // The prefix's own levels, so that "Archive/Outlook Express" nests as it says.
        for (std::size_t depth = 1; depth < account.Prefix.size(); ++depth) {
            const std::vector<std::string> upper(account.Prefix.begin(),
                                                 account.Prefix.begin() + depth);
            uploader.Ensure(mailboxOf(upper, {}).Encoded);
        }
        for (std::size_t i = 0; i < tree.Nodes.size(); ++i) {
            const FolderTreeNode& node = tree.Nodes[i];
            const bool top = node.Parent == i;
            const std::string name = utf8(node.Folder->FolderName);
            if (top) {
                levels[i] =
                    account.Prefix.empty() ? std::vector<std::string>{name} : account.Prefix;
                treePaths[i] = node.Folder->FolderName;
            } else {
                levels[i] = levels[node.Parent];
                levels[i].push_back(name);
                treePaths[i] = treePaths[node.Parent] + "/" + node.Folder->FolderName;
            }
            ++tally.Folders;
            const Mailbox mailbox = mailboxOf(levels[i], treePaths[i]);
            const bool hasFile = !node.Folder->FileName.empty();
            if (hasFile) ++number;
            try {
                if (!uploadFolder(node, levels[i], mailbox, number)) break;
            } catch (const ConnectionLost&) {
                throw;
            } catch (const platform::UserError& error) {
                // The server refused this mailbox (or its file went away): the others may
                // still go in.
                ++tally.Failed;
                tally.Failures.push_back(mailbox.Shown + ": " + error.what());
            }
        }
    } catch (const ConnectionLost& error) {
        tally.Failures.push_back(std::string(error.what()) +
                                 "; run the upload again to send the rest");
        tally.Stopped = true;
    }
    return tally;
}

std::string UploadSummary(const UploadTally& tally, bool dryRun) {
    return std::to_string(tally.Folders) + " folders, " + std::to_string(tally.Uploaded) +
           (dryRun ? " messages to upload, " : " messages uploaded, ") +
           std::to_string(tally.AlreadyThere) + " already there, " + std::to_string(tally.Failed) +
           " failures.";
}

}  // namespace dorvane::upload

#pragma once

#include <string>

#include "store/uoexpress.h"

namespace dorvane {

// Holds a file in the reader's open-file slot for the length of one operation and closes
// it again however the operation ends.
class OpenFileSlot {
  public:
    OpenFileSlot(ReaderState& reader, const std::string& path, platform::ShareMode share)
        : reader_(reader) {
        if (reader_.OpenFile && reader_.KeptOpen == path) {
            kept_ = true;
            return;
        }
        reader_.OpenFile.reset();
        reader_.OpenFile.emplace(path, share);
    }
    ~OpenFileSlot() {
        if (!kept_) reader_.OpenFile.reset();
    }
    OpenFileSlot(const OpenFileSlot&) = delete;
    OpenFileSlot& operator=(const OpenFileSlot&) = delete;

    platform::ReadOnlyFile& File() { return *reader_.OpenFile; }
    // True when a KeepFileOpen holds the file, whose header it has read already.
    bool Kept() const { return kept_; }

  private:
    ReaderState& reader_;
    bool kept_ = false;  // a KeepFileOpen holds the file; it stays open
};

// Keeps a mail file open in the reader while it lives, for a run that reads many messages
// of one file one after another: each read then uses the open file rather than opening,
// checking and closing it again (an upload's comparison reads every message of a folder).
// Opened as a message text is read: nobody else may hold it meanwhile; its item count is
// read once, as the file is opened. Throws platform::PlatformError as an open would.
class KeepFileOpen {
  public:
    KeepFileOpen(ReaderState& reader, const std::string& path) : reader_(reader) {
        reader_.OpenFile.reset();
        reader_.OpenFile.emplace(path, platform::ShareMode::Exclusive);
        reader_.KeptOpen = path;
        ReadItemCount(reader_);
    }
    ~KeepFileOpen() {
        reader_.KeptOpen.clear();
        reader_.OpenFile.reset();
    }
    KeepFileOpen(const KeepFileOpen&) = delete;
    KeepFileOpen& operator=(const KeepFileOpen&) = delete;

  private:
    ReaderState& reader_;
};

}  // namespace dorvane

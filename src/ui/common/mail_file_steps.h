#pragma once

// The steps of a folder's load, Open DBX File and Recover that decide what happens to the
// browsing state,
// the same in both windows. Each window empties its list view before a step (the view must
// not show rows of records about to go), then shows what the step returns in its own way.

#include <optional>
#include <string>

#include "recovery/recovery_scan.h"
#include "store/uoexpress.h"
#include "ui/common/browser_state.h"

namespace dorvane::ui {

// A load of the folder whose node has the focus (null for none), in a tree of nodeCount
// nodes, with the store directory as the registry gives it now: read as stored text again,
// the file the load reads becomes current and the list is refilled from its index.
// Returns the status bar's note on that file's damage, empty when nothing was read.
std::string LoadFocusedFolder(ReaderState& reader, BrowserState& state,
                              const std::string& storeRoot, const Toe5_FolderInfo* focused,
                              std::size_t nodeCount);

// What the window shows after a file was chosen to open.
struct OpenedMailFile {
    // A catalogue: the tree is built again from FolderList. Otherwise the tree holds the
    // one node below, and the window loads it at once (FileJustOpened is set for that).
    bool Catalogue = false;
    Toe5_FolderInfo SingleFileNode;
    // A single file whose index lists nothing: after the load the window tells
    // kCorruptedFileNotice, which points to Recover.
    bool Corrupted = false;
};

// The chosen file becomes the current one and the lists are emptied; a catalogue is read
// into FolderList, a single file's index is read to see whether it lists anything. "Exactly
// this name, in this case": "Folders.dbx" is read as a folder of messages. A file that
// cannot be read throws before FileJustOpened is set, so the window's tree stays.
OpenedMailFile OpenChosenMailFile(ReaderState& reader, BrowserState& state,
                                  const std::string& path);

// What the window tells after a Recover scan that was not cancelled.
struct RecoveredTexts {
    std::string Notice;      // the box
    std::string StatusNote;  // the status bar
};

// Recover's scan of the current file: the list emptied, then refilled with what the scan
// salvages, read as salvaged text from here on. After a Cancel the list keeps what was
// found so far and nothing is told.
std::optional<RecoveredTexts> RecoverCurrentMailFile(ReaderState& reader, BrowserState& state,
                                                     ScanObserver& observer);

}  // namespace dorvane::ui

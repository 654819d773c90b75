/*
 * Carries out the browsing steps that change what the window works on: loading the focused
 * folder's messages, opening a chosen DBX file, and rescanning the current file for salvageable
 * messages. Each step writes the shared BrowserState and reads through the shared ReaderState; the
 * load turns that reader's Warnings into a status note. PlanFolderLoad decides which file a load
 * reads and whether it reads it. OpenChosenMailFile sets FileJustOpened so that the next
 * LoadFocusedFolder reads the file it opened.
 */
#include "ui/common/mail_file_steps.h"

#include "listing/folder_load.h"
#include "recovery/recovery_scan.h"
#include "ui/common/window_texts.h"

namespace dorvane::ui {

std::string LoadFocusedFolder(ReaderState& reader, BrowserState& state,
                              const std::string& storeRoot, const Toe5_FolderInfo* focused,
                              std::size_t nodeCount) {
    // A load always leaves salvaged-text mode, even when the plan reads nothing.
    state.RecoveredMode = false;
    const FolderLoadPlan plan =
        PlanFolderLoad(state.CurrentMailFile, storeRoot, focused, nodeCount, state.FileJustOpened);
    state.CurrentMailFile = plan.CurrentMailFile;
    // The list is emptied even when the plan reads nothing, so a skipped read leaves no rows.
    state.MessageList.clear();
    std::string note;
    if (plan.ReadIndex) {
        // Never a catalogue's records: with no folder list given the reader lists nothing
        // from a catalogue.
        ReadDbxIndex(reader, state.CurrentMailFile, nullptr, &state.MessageList);
        const std::size_t listed = state.MessageList.size();
        // The listed count is passed so that an empty index over a file holding text can be warned
        // of before the note is made.
        WarnIfIndexMissesText(reader, state.CurrentMailFile, listed);
        note = FileWarningsNote(reader.Warnings, listed);
    }
    // Cleared only once read: a file just opened that could not be read is read again by
    // the next load.
    state.FileJustOpened = false;
    return note;
}

OpenedMailFile OpenChosenMailFile(ReaderState& reader, BrowserState& state,
                                  const std::string& path) {
    state.CurrentMailFile = path;
    // Both lists are emptied before any read, so a read that throws leaves them empty.
    state.FolderList.clear();
    state.MessageList.clear();
    OpenedMailFile opened;
    if (IsCatalogueFile(path)) {
        opened.Catalogue = true;
        ReadDbxIndex(reader, path, &state.FolderList, nullptr);
        state.Catalogue = path;
        return opened;
    }
    state.Catalogue.clear();
    MessageList scratch;
    // This throwaway list only shows whether the index lists anything; the load that follows reads
    // it again into MessageList.
    ReadDbxIndex(reader, path, nullptr, &scratch);
    opened.Corrupted = scratch.empty();
    opened.SingleFileNode = SingleFileNode(path);
    state.FileJustOpened = true;
    return opened;
}

std::optional<RecoveredTexts> RecoverCurrentMailFile(ReaderState& reader, BrowserState& state,
                                                     ScanObserver& observer) {
    state.RecoveredMode = true;
    state.MessageList.clear();
    ScanForMessages(reader, state.CurrentMailFile, kScanStart, state.MessageList, observer);
    // A cancelled scan returns nothing, and the list keeps the entries already added.
    if (observer.CancelRequested()) return std::nullopt;
    const std::size_t count = state.MessageList.size();
    // Three salvaged entries give the box "3 messages recovered." and the status bar the same text
    // without the full stop.
    return RecoveredTexts{RecoveredNotice(count), RecoveredOutcome(count)};
}

}  // namespace dorvane::ui

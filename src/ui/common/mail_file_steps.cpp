#include "ui/common/mail_file_steps.h"

#include "listing/folder_load.h"
#include "ui/common/window_texts.h"

namespace dorvane::ui {

OpenedMailFile OpenChosenMailFile(ReaderState& reader, BrowserState& state,
                                  const std::string& path) {
    state.CurrentMailFile = path;
    state.FolderList.clear();
    state.MessageList.clear();
    OpenedMailFile opened;
    if (IsCatalogueFile(path)) {
        opened.Catalogue = true;
        ReadDbxIndex(reader, path, &state.FolderList, nullptr);
        return opened;
    }
    MessageList scratch;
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
    if (observer.CancelRequested()) return std::nullopt;
    const std::size_t count = state.MessageList.size();
    return RecoveredTexts{RecoveredNotice(count), RecoveredOutcome(count)};
}

}  // namespace dorvane::ui

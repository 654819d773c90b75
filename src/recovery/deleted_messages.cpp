/*
 * Finds messages whose text a raw scan of the store still turns up but which its index no longer
 * lists: the index's data offsets are sorted, the file is scanned from kScanStart, and scanned
 * records at unlisted offsets are kept.
 */
#include "recovery/deleted_messages.h"

#include <algorithm>
#include <vector>

namespace dorvane {

void FindDeletedMessages(ReaderState& reader, const std::string& path, MessageList& list,
                         ScanObserver& observer) {
    FolderList folders;
    MessageList listed;
    ReadDbxIndex(reader, path, &folders, &listed);
    std::vector<std::int64_t> live;
    live.reserve(listed.size());
    for (const auto& message : listed) live.push_back(message->DataOffset);
    // Sorted so that binary_search can test each scanned offset; duplicate offsets do no harm.
    std::sort(live.begin(), live.end());

    MessageList found;
    ScanForMessages(reader, path, kScanStart, found, observer);
    for (auto& message : found) {
        if (!std::binary_search(live.begin(), live.end(), message->DataOffset)) {
            list.push_back(std::move(message));
        }
    }
}

}  // namespace dorvane

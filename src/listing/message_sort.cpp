/*
 * Orders message records by one list column in two ways. CompareMessages compares a single pair,
 * sending text columns through ColumnText to CompareListTexts and the rest to Sign. SortMessages
 * instead builds one key per record (folded text, date-time or number), stable-sorts indices by
 * those keys, and then moves the records into that order. FoldedKey folds letters exactly as
 * Folded does, so both paths give the same order.
 */
#include "listing/message_sort.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace dorvane {

namespace {

unsigned char Folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Only ASCII a to z fold; every other byte keeps its unsigned value.
    return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

template <typename T>
int Sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareAscending(const Toe5_MessageInfo& a, const Toe5_MessageInfo& b, MessageColumn column,
                     const LocalDateTime& now) {
    if (const std::string* text = ColumnText(a, column)) {
        // ColumnText depends only on the column, so when a has a text, b has one too, and
        // dereferencing b's pointer relies on that.
        return CompareListTexts(*text, *ColumnText(b, column));
    }
    switch (column) {
        case MessageColumn::Received:
            return Sign(MessageTimeToDateTime(a.ReceivedTime, now),
                        MessageTimeToDateTime(b.ReceivedTime, now));
        case MessageColumn::Position:
            return Sign(a.DataOffset, b.DataOffset);
        case MessageColumn::Size:
            return Sign(a.MsgSize, b.MsgSize);
        default:
            return 0;
    }
}

}  // namespace

const std::string* ColumnText(const Toe5_MessageInfo& message, MessageColumn column) {
    switch (column) {
        case MessageColumn::From:
            return &message.FromName;
        case MessageColumn::ReplyTo:
            return &message.ReplyTo;
        case MessageColumn::To:
            return &message.ToName;
        case MessageColumn::Subject:
            return &message.Subject;
        default:
            return nullptr;
    }
}

int CompareListTexts(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Both folded bytes lie in 0..255, so the difference stays within -255..255; for example,
        // 'a' against 'B' folds to 65 against 66 and gives -1.
        const int difference = Folded(a[i]) - Folded(b[i]);
        if (difference != 0) return difference;
    }
    // When one text starts the other, the shorter is smaller: "AB" against "ab c" matches over two
    // bytes, and then 2 < 4 gives -1.
    return Sign(a.size(), b.size());
}

int CompareMessages(const Toe5_MessageInfo& a, const Toe5_MessageInfo& b, MessageColumn column,
                    bool descending, const LocalDateTime& now) {
    const int result = CompareAscending(a, b, column, now);
    // Results stay within -255..255, so negating them cannot overflow.
    return descending ? -result : result;
}

namespace {

// The text as CompareListTexts sees it: letters a to z as A to Z. Plain string comparison
// of two such keys (bytes as unsigned, the shorter first when one starts the other) is then
// the same order, and runs at memcmp's speed.
std::string FoldedKey(const std::string& text) {
    std::string key = text;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

template <typename Key>
void SortByKeys(MessageList& messages, const std::vector<Key>& keys, bool descending) {
    std::vector<std::size_t> order(messages.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        // Descending swaps the operands instead of negating, so equal keys still satisfy neither
        // test and stable_sort keeps their original order.
        return descending ? keys[y] < keys[x] : keys[x] < keys[y];
    });
    MessageList sorted;
    sorted.reserve(messages.size());
    // Each index appears once in order, so each record is moved out exactly once before the list
    // is replaced.
    for (const std::size_t i : order) sorted.push_back(std::move(messages[i]));
    messages = std::move(sorted);
}

template <typename Key, typename MakeKey>
void SortBy(MessageList& messages, bool descending, MakeKey makeKey) {
    std::vector<Key> keys;
    keys.reserve(messages.size());
    for (const auto& message : messages) keys.push_back(makeKey(*message));
    SortByKeys(messages, keys, descending);
}

}  // namespace

void SortMessages(MessageList& messages, MessageColumn sortColumn, bool descending) {
    switch (sortColumn) {
        case MessageColumn::From:
        case MessageColumn::ReplyTo:
        case MessageColumn::To:
        case MessageColumn::Subject:
            SortBy<std::string>(messages, descending, [sortColumn](const Toe5_MessageInfo& m) {
                return FoldedKey(*ColumnText(m, sortColumn));
            });
            return;
        case MessageColumn::Received: {
            // Taken once before any key is built, so every record without a time gets the same
            // key.
            const LocalDateTime now = platform::LocalNow();
            SortBy<LocalDateTime>(messages, descending, [&now](const Toe5_MessageInfo& m) {
                return MessageTimeToDateTime(m.ReceivedTime, now);
            });
            return;
        }
        case MessageColumn::Position:
            SortBy<std::int32_t>(messages, descending,
                                 [](const Toe5_MessageInfo& m) { return m.DataOffset; });
            return;
        case MessageColumn::Size:
            SortBy<std::int32_t>(messages, descending,
                                 [](const Toe5_MessageInfo& m) { return m.MsgSize; });
            return;
    }
}

}  // namespace dorvane

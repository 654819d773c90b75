/*
 * Adapts the borrowed MessageList to a Qt table that keeps only a row count and builds every cell
 * text on demand. SetRowCount grows or shrinks the shown rows. data turns the record at a row into
 * text through MessageRowText and MailText in the current charset. SetCharset and RefreshRows emit
 * dataChanged over the shown rows, so the view asks for fresh texts, and textsMade_ counts each
 * text built.
 */
#include "ui/main/message_list_model.h"

#include <algorithm>
#include <climits>

#include "listing/message_rows.h"
#include "ui/dialogs/shown_text.h"

namespace dorvane::ui {

MessageListModel::MessageListModel(const MessageList& messages, const platform::Charset& charset,
                                   QObject* parent)
    : QAbstractTableModel(parent), messages_(messages), charset_(&charset) {}

// Only the pointer is kept, so the caller's Charset must stay alive until the next SetCharset or
// the model's end.
void MessageListModel::SetCharset(const platform::Charset& charset) {
    charset_ = &charset;
    RefreshRows();
}

// The request is clamped to between zero and the list's size before it is compared with the
// current count. For example, with rows_ at 10, a request for 4 removes rows 4 to 9. With 20
// messages, a request for 50 becomes 20 and inserts rows 10 to 19.
void MessageListModel::SetRowCount(int rows) {
    // Rows are removed and inserted rather than the model reset, so the view keeps its
    // column widths; the rows that go take their selection with them.
    const int wanted =
        std::clamp(rows, 0, static_cast<int>(std::min<std::size_t>(messages_.size(), INT_MAX)));
    if (wanted < rows_) {
        beginRemoveRows(QModelIndex(), wanted, rows_ - 1);
        rows_ = wanted;
        endRemoveRows();
    } else if (wanted > rows_) {
        beginInsertRows(QModelIndex(), rows_, wanted - 1);
        rows_ = wanted;
        endInsertRows();
    }
}

void MessageListModel::RefreshRows() {
    // With no rows, index(rows_ - 1, …) would be built from row -1, so nothing is signalled.
    if (rows_ == 0) return;
    emit dataChanged(index(0, 0), index(rows_ - 1, kMessageColumnCount - 1), {Qt::DisplayRole});
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kMessageColumnCount;
}

// ListMailData: the texts are made afresh at every request from the record as it is now.
QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // The second bound covers a list that has shrunk below rows_ before SetRowCount was called
    // again. Such rows answer empty instead of reading past the end.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ ||
        static_cast<std::size_t>(index.row()) >= messages_.size()) {
        return {};
    }
    // Counted for every display request, whether the row is new or repainted.
    ++textsMade_;
    return MailText(
        MessageRowText(*messages_[static_cast<std::size_t>(index.row())], index.column()),
        *charset_);
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kMessageColumnCount) {
        return {};
    }
    // The section is already known to lie in 0..kMessageColumnCount-1, so the array index stays in
    // range.
    const auto caption = kMessageColumnCaptions[static_cast<std::size_t>(section)];
    return QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace dorvane::ui

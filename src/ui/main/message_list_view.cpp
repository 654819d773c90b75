#include "ui/main/message_list_view.h"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyle>

#include "platform/local_time.h"

#include "listing/message_rows.h"

namespace dorvane::ui {

namespace {
constexpr int kSizeColumnWidth = 35;
constexpr int kSharedColumns = 5;

// The widest texts the two columns show: sizes up to 99,999,999 bytes, and a date whose
// every digit is there (digits are of one width in the fonts the desktop uses).
const QString& WidestSize() {
    static const QString text = QStringLiteral("99999999");
    return text;
}
const QString& WidestDate() {
    static const QString text = QString::fromStdString(
        platform::FormatListDateTime(platform::LocalDateTime{2028, 12, 28, 20, 58, 58, 0}));
    return text;
}
}  // namespace

MessageListView::MessageListView(QWidget* parent) : QTableView(parent) {
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    verticalHeader()->hide();
    // Row heights stay the same, so the view never measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (section == kPositionColumn || section == kSizeColumn) ShareWidth();
    });
}

QList<int> MessageListView::SelectedRows() const {
    QList<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MessageListView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    sharing_ = true;
    horizontalHeader()->resizeSection(kPositionColumn, 0);
    sharing_ = false;
    FitSizeColumn();
}

void MessageListView::FitSizeColumn() {
    if (model() == nullptr) return;
    // Resizing Size shares the width again.
    horizontalHeader()->resizeSection(kSizeColumn,
                                      std::max(kSizeColumnWidth, NeededWidth(WidestSize())));
}

int MessageListView::NeededWidth(const QString& sample) const {
    // The cell's text margins on both sides, as the item delegate draws them, and the grid.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(sample) + 2 * margin + 1;
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit ReadRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void MessageListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitSizeColumn();
}

void MessageListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    ShareWidth();
}

// The five text columns divide what Position and Size leave, following the list's width.
void MessageListView::ShareWidth() {
    if (sharing_ || model() == nullptr) return;
    sharing_ = true;
    QHeaderView* header = horizontalHeader();
    const int fixed = header->sectionSize(kPositionColumn) + header->sectionSize(kSizeColumn);
    const int room = std::max(0, viewport()->width() - fixed);
    // Received keeps room for a whole date; the others share what is left, and a window
    // too narrow for that scrolls rather than cutting the date.
    const int received = std::max(room / kSharedColumns, NeededWidth(WidestDate()));
    const int others = std::max(0, room - received) / (kSharedColumns - 1);
    const int shared = received == room / kSharedColumns ? received : others;
    for (int column = 0; column <= kLastSharedColumn; ++column) {
        header->resizeSection(column, column == kLastSharedColumn ? received : shared);
    }
    sharing_ = false;
}

}  // namespace dorvane::ui

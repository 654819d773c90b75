#pragma once

#include <QTableView>

namespace dorvane::ui {

// The message list's table: grid lines, whole rows selected, several at once, nothing
// edited in place and no sort mark; the view never reorders rows by itself. "Position" is
// 0 wide until dragged wider, "Size" 35 wide, and the other five share the rest. Where the
// font needs more, Size and Received are as wide as their texts, so that no size and no
// date is ever cut short, whatever the font and the window's width.
class MessageListView : public QTableView {
    Q_OBJECT
  public:
    explicit MessageListView(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;

    // The selected rows, lowest first.
    QList<int> SelectedRows() const;

  signals:
    // Enter or Return on the list: the user asks to read the selected message.
    void ReadRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void FitSizeColumn();
    void ShareWidth();
    // The width a column needs to show sample whole in this view's font.
    int NeededWidth(const QString& sample) const;
    bool sharing_ = false;
};

}  // namespace dorvane::ui

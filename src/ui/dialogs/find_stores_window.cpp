/*
 * Builds the Find Mail Stores window from a discovery result it keeps by value. It shows a summary
 * line from FindSummary, then one list row per found store, per loose folder file and per missing
 * store, in that order. Each row keeps the path a double-click opens under kOpenRole; a missing
 * store's row keeps an empty one. OpenRow hands that path to the open handler, or shows a notice
 * for an empty one. Rescue All makes the Export Store dialog on its first click and reopens the
 * same dialog afterwards; it passes the kept result with the chosen options to the rescue handler.
 */
#include "ui/dialogs/find_stores_window.h"

#include <utility>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/dialogs/export_store_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/tool_window.h"
#include "ui/dialogs/user_interaction.h"

namespace dorvane::ui {

namespace {

// Where a row's path to open is kept; empty for a missing store, which has nothing to open.
constexpr int kOpenRole = Qt::UserRole;

// Appends one row to list and returns it. Messages and Warnings are right-aligned, and a missing
// store passes empty strings for both, so those cells stay blank. The path to open is stored as
// data on the Kind column, under kOpenRole, where OpenRow reads it back.
QTreeWidgetItem* Row(QTreeWidget* list, const char* kind, const discovery::StoreOwner& owner,
                     const QString& messages, const QString& warnings, const std::string& path,
                     const std::string& opens) {
    auto* row = new QTreeWidgetItem(list);
    row->setText(FindStoresWindow::Kind, QString::fromLatin1(kind));
    // Names from a disk or a hive are UTF-8 text; paths are shown as the system spells them.
    row->setText(FindStoresWindow::User, QString::fromStdString(owner.User));
    row->setText(FindStoresWindow::IdentityId, QString::fromStdString(owner.IdentityId));
    row->setText(FindStoresWindow::IdentityName, QString::fromStdString(owner.IdentityName));
    row->setText(FindStoresWindow::Messages, messages);
    row->setText(FindStoresWindow::Warnings, warnings);
    row->setText(FindStoresWindow::Path, PathQString(path));
    row->setData(FindStoresWindow::Kind, kOpenRole, PathQString(opens));
    row->setTextAlignment(FindStoresWindow::Messages, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(FindStoresWindow::Warnings, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

}  // namespace

// Counts are not pluralised. For directory D with 2 stores, 1 file, 0 missing and 3 warnings the
// text reads "D: 2 stores, 1 loose files, 0 missing stores. 3 warnings; the first: F: T", where F
// and T come from the first warning. With no warnings the text ends after "missing stores.".
std::string FindSummary(const std::string& directory, const discovery::FindResult& found) {
    std::string summary = directory + ": " + std::to_string(found.Stores.size()) + " stores, " +
                          std::to_string(found.Files.size()) + " loose files, " +
                          std::to_string(found.Missing.size()) + " missing stores.";
    if (!found.Warnings.empty()) {
        const discovery::FoundWarning& first = found.Warnings.front();
        summary += " " + std::to_string(found.Warnings.size()) +
                   " warnings; the first: " + first.File + ": " + first.Warning.Text;
    }
    return summary;
}

FindStoresWindow::FindStoresWindow(QWidget* parent, UserInteraction& interaction,
                                   const std::string& directory, discovery::FindResult found,
                                   OpenHandler onOpen, RescueHandler onRescue)
    : QDialog(parent),
      interaction_(interaction),
      found_(std::move(found)),
      onOpen_(std::move(onOpen)),
      onRescue_(std::move(onRescue)) {
    setObjectName(QStringLiteral("FindStoresWindow"));
    setWindowTitle(QStringLiteral("Find Mail Stores"));
    setFont(ToolWindowFont());
    // Beside the main window, which stays usable: a double-click shows its result there.
    setModal(false);
    // Closing deletes the window and the found_ it holds, so no pointer to it may be used once it
    // has been closed.
    setAttribute(Qt::WA_DeleteOnClose);

    // Reads found_, not found: the parameter has already been moved into found_ in the initializer
    // list.
    SummaryLabel = new QLabel(PathQString(FindSummary(directory, found_)), this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);

    StoreList = new QTreeWidget(this);
    StoreList->setObjectName(QStringLiteral("StoreList"));
    StoreList->setRootIsDecorated(false);
    StoreList->setUniformRowHeights(true);
    StoreList->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("User"),
                                QStringLiteral("Identity"), QStringLiteral("Identity name"),
                                QStringLiteral("Messages"), QStringLiteral("Warnings"),
                                QStringLiteral("Path")});
    // A store shows store.Path but opens store.Catalogue; a loose file both shows and opens its
    // own path.
    for (const discovery::FoundStore& store : found_.Stores) {
        Row(StoreList, "store", store.Owner, QString::number(store.Messages),
            QString::number(store.Warnings), store.Path, store.Catalogue);
    }
    for (const discovery::FoundFile& file : found_.Files) {
        Row(StoreList, "file", {}, QString::number(file.Messages), QString::number(file.Warnings),
            file.Path, file.Path);
    }
    for (const discovery::MissingStore& missing : found_.Missing) {
        // No counts and an empty path to open: this empty value is what OpenRow takes as the sign
        // of a missing store.
        Row(StoreList, "missing", missing.Owner, {}, {}, missing.Path, {});
    }
    StoreList->header()->setStretchLastSection(true);
    // Fits every column before Path, which is the last column (0 to 5 here, Path being 6) and
    // stretches to fill the remaining width instead.
    for (int column = 0; column < Path; ++column) StoreList->resizeColumnToContents(column);
    StoreList->setMinimumSize(640, 240);
    connect(StoreList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { OpenRow(row); });

    RescueButton = new QPushButton(QStringLiteral("Rescue All\u2026"), this);
    RescueButton->setObjectName(QStringLiteral("RescueButton"));
    // Missing stores alone leave nothing to rescue, so the button needs at least one store or
    // loose file.
    RescueButton->setEnabled(!found_.Stores.empty() || !found_.Files.empty());
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(RescueButton, &QPushButton::clicked, this, [this] { RescueClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RescueButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLabel);
    layout->addWidget(StoreList, 1);
    layout->addLayout(buttons);
}

// A null row is ignored. The path is read back from kOpenRole on the Kind column, and an empty one
// gets a notice that quotes the Path column's text. When there is no open handler, a click does
// nothing.
void FindStoresWindow::OpenRow(QTreeWidgetItem* row) {
    if (row == nullptr) return;
    const QString opens = row->data(Kind, kOpenRole).toString();
    if (opens.isEmpty()) {
        interaction_.ShowNotice(
            this, QStringLiteral("This store is not on the disk; the registry recorded it at ") +
                      row->text(Path) + QStringLiteral("."));
        return;
    }
    if (onOpen_) onOpen_(PathText(opens));
}

// The Export Store dialog asks for the same choices an export of one store takes; its
// manifest is always written, as the command line's rescue writes it.
void FindStoresWindow::RescueClick() {
    // The dialog is made on the first click only, so later clicks reopen it with the choices the
    // user left in it. The manifest box is ticked and then disabled, so it cannot be unticked.
    if (choices_ == nullptr) {
        choices_ = new ExportStoreDialog(this, interaction_, [this](const StoreExportChoices& c) {
            // Reads found_ when the dialog closes on its button, not when the dialog is made.
            if (onRescue_) onRescue_(found_, c);
        });
        choices_->setWindowTitle(QStringLiteral("Rescue All"));
        choices_->ExportButton->setText(QStringLiteral("Rescue"));
        choices_->ManifestBox->setChecked(true);
        choices_->ManifestBox->setEnabled(false);
    }
    // open() shows the dialog window-modal and returns at once; the rescue handler runs later,
    // from the dialog's callback.
    choices_->open();
}

}  // namespace dorvane::ui

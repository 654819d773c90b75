/*
 * The main browser window. It builds the menus and the quick toolbar from the command tables, puts
 * the folder tree beside the message list, and at start-up reads the store's catalogue into the
 * tree. Menu and toolbar actions go through Run to the window's commands or to dialogs. The tree
 * and the list's header, rows and selection call the window's handlers. state_ holds the folder
 * and message lists shared by the views, and RunCommand shows a command's std::exception in the
 * error box.
 */
#include "ui/main/main_window.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "platform/platform_error.h"
#include "store/store_location.h"
#include "store/store_paths.h"
#include "ui/common/command_table.h"
#include "ui/common/error_box_text.h"
#include "ui/dialogs/batch_window.h"
#include "ui/dialogs/help_about.h"
#include "ui/dialogs/search_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/folder_tree_view.h"
#include "ui/main/form_scaler.h"
#include "ui/main/message_list_model.h"
#include "ui/main/message_list_view.h"

namespace dorvane::ui {

namespace {

// The designed size in pixels: FormScaler measures the window against it, and the splitter's
// shares and starting widths come from it.
constexpr int kWindowWidth = 746;
constexpr int kWindowHeight = 520;
constexpr int kTreeWidth = 245;

// Carries out one command. Exit closes the window; every other command calls a window method or a
// dialog's Show function.
void Run(TForm1& form, Command command) {
    switch (command) {
        case Command::OpenFile:
            return form.OpenMailFile();
        case Command::Exit:
            form.close();
            return;
        case Command::Search:
            return ShowSearch(form);
        case Command::View:
            return form.ViewCurrentMessage();
        case Command::ExtractAll:
            return form.ExtractAllMessages();
        case Command::ExtractSelected:
            return form.ExtractSelectedMessages();
        case Command::Recover:
            return form.RecoverMessages();
        case Command::BatchMode:
            return ShowBatchMode(form);
        case Command::Help:
            return ShowHelp(form);
        case Command::WebPage:
            return ShowWebPage(&form, form.Interaction());
        case Command::About:
            return ShowAbout(form);
    }
}

// A toolbar button's image: the desktop theme's where it has one.
struct ButtonImage {
    const char* ThemeIcon;
    QStyle::StandardPixmap Fallback;
};

// Exit, WebPage and About share Help's image, the one returned after the switch.
ButtonImage ImageOf(Command command) {
    switch (command) {
        case Command::OpenFile:
            return {"document-open", QStyle::SP_DialogOpenButton};
        case Command::Search:
            return {"edit-find", QStyle::SP_FileDialogContentsView};
        case Command::ExtractAll:
            return {"document-save-all", QStyle::SP_DialogSaveButton};
        case Command::ExtractSelected:
            return {"document-save", QStyle::SP_DialogApplyButton};
        case Command::Recover:
            return {"view-refresh", QStyle::SP_BrowserReload};
        case Command::View:
            return {"mail-message", QStyle::SP_FileIcon};
        case Command::BatchMode:
            return {"system-run", QStyle::SP_FileDialogListView};
        case Command::Help:
        case Command::Exit:
        case Command::WebPage:
        case Command::About:
            break;
    }
    return {"help-contents", QStyle::SP_DialogHelpButton};
}

// Table text is read as Latin-1 by its length, so it needs no terminating zero.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TForm1::TForm1(UserInteraction& interaction, StoreLocator locateStoreRoot, StartWith start)
    : interaction_(interaction),
      charset_(RememberedTextCharset()),
      locateStoreRoot_(std::move(locateStoreRoot)) {
    // An empty locator, as main passes, means the store root LocateStoreRoot finds.
    if (!locateStoreRoot_) locateStoreRoot_ = [] { return LocateStoreRoot(); };
    setWindowTitle(QStringLiteral("Dorvane"));

    BuildMenusAndToolBar();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    ListFolder_ = new FolderTreeView(*charset_, splitter);
    ListMail_ = new MessageListView(splitter);
    ListMailModel_ = new MessageListModel(state_.MessageList, *charset_, this);
    ListMail_->setModel(ListMailModel_);
    splitter->addWidget(ListFolder_);
    splitter->addWidget(ListMail_);
    // Both parts grow with the window, each by its share of the designed width.
    splitter->setStretchFactor(0, kTreeWidth);
    splitter->setStretchFactor(1, kWindowWidth - kTreeWidth);
    splitter->setChildrenCollapsible(false);
    // The tree starts at 245 pixels and the list gets the rest less the handle; with a 4-pixel
    // handle that is 746 - 245 - 4 = 497.
    splitter->setSizes({kTreeWidth, kWindowWidth - kTreeWidth - splitter->handleWidth()});
    setCentralWidget(splitter);

    StatusCount_ = new QLabel(this);
    StatusNote_ = new QLabel(this);
    statusBar()->addWidget(StatusCount_);
    statusBar()->addWidget(StatusNote_, 1);

    // A left click on the tree, a header click, a double click on a row and the list's read
    // request each reach the window. A selection change passes its first newly selected row with
    // true.
    connect(ListFolder_, &FolderTreeView::MouseClicked, this, &TForm1::ListFolderClick);
    connect(ListMail_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TForm1::ListMailColumnClick);
    connect(ListMail_, &QAbstractItemView::doubleClicked, this, [this] { ViewCurrentMessage(); });
    connect(ListMail_, &MessageListView::ReadRequested, this, &TForm1::ReadCurrentMessage);
    connect(ListMail_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // Qt reports a change once for a whole range; what the preview shows is
                // the first selected row either way.
                if (!selected.isEmpty()) ListMailSelectItem(selected.indexes().front().row(), true);
            });

    resize(kWindowWidth, kWindowHeight);
    // Parented to the window, so it is never deleted by hand; it scales against the size set just
    // above.
    new FormScaler(this, QSize(kWindowWidth, kWindowHeight));
    if (QScreen* screen = QApplication::primaryScreen()) {
        // Centred on the primary screen's free area; without a screen the window stays where Qt
        // puts it.
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }

    FormCreate(start);
    CreateBatchForms(*this);
    CreateAboutBox(*this);
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::BuildMenusAndToolBar() {
    // Each action is named by its caption so that ActionByCaption finds it, and triggering it runs
    // its command through Run.
    auto action = [this](const QString& caption, Command does) {
        auto* made = new QAction(caption, this);
        made->setToolTip(caption);
        made->setStatusTip(caption);
        made->setObjectName(caption);
        connect(made, &QAction::triggered, this, [this, does] { Run(*this, does); });
        return made;
    };

    QMenu* menu = nullptr;
    QMenu* actions = nullptr;
    // A new menu starts whenever the title differs from the previous item's, so one menu's items
    // must be adjacent in the table. The menu that holds View also gets the reader commands.
    for (const MenuItem& item : kMenuItems) {
        const QString title = Latin1(item.Menu);
        if (menu == nullptr || menu->title() != title) menu = menuBar()->addMenu(title);
        if (item.Does == Command::View) actions = menu;
        menu->addAction(action(Latin1(item.Caption), item.Does));
    }
    if (actions != nullptr) AddReaderCommands(actions);
    AddExportStoreMenuItem();
    AddFindStoresMenuItem();
#ifdef DORVANE_UPLOAD
    AddUploadMenuItem();
#endif

    Quick_ = new QToolBar(Latin1(kQuickToolBarName), this);
    Quick_->setObjectName(Latin1(kQuickToolBarName));
    Quick_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Quick_->setMovable(false);
    Quick_->setFloatable(false);
    Quick_->setIconSize(QSize(32, 32));
    // Fixed in place and left out of the context menu, so the user can neither move nor hide it.
    Quick_->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, Quick_);
    for (const ToolButton& button : kQuickButtons) {
        // The toolbar's own actions, so each caption finds exactly one of them.
        QAction* made = action(Latin1(button.Caption), button.Does);
        made->setObjectName(Latin1(kQuickToolBarName) + QLatin1Char('/') + Latin1(button.Caption));
        const ButtonImage image = ImageOf(button.Does);
        made->setIcon(QIcon::fromTheme(QString::fromLatin1(image.ThemeIcon),
                                       style()->standardIcon(image.Fallback)));
        Quick_->addAction(made);
    }
}

// Inserts the item right after the item captioned after, in whichever menu holds it. It returns
// null when no menu holds that caption.
QAction* TForm1::AddFileMenuItem(const QString& after, const QString& caption,
                                 const std::function<void()>& command) {
    QAction* before = ActionByCaption(after);
    QMenu* file = nullptr;
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        if (menu->actions().contains(before)) file = menu;
    }
    if (file == nullptr) return nullptr;
    auto* item = new QAction(caption, this);
    item->setToolTip(caption);
    item->setStatusTip(caption);
    item->setObjectName(caption);
    connect(item, &QAction::triggered, this, command);
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(before) + 1;
    // With items [Open, Exit]: after Open gives at = 1, so the item goes before Exit; after Exit
    // gives at = 2, past the end, so nullptr appends it.
    file->insertAction(at < items.size() ? items[at] : nullptr, item);
    return item;
}

QAction* TForm1::ActionByCaption(const QString& caption) const {
    // Only the window's own children are searched. Toolbar actions carry the toolbar's prefix in
    // their names, so a bare caption finds the menu's action.
    return findChild<QAction*>(caption, Qt::FindDirectChildrenOnly);
}

// Start-up: the store's catalogue read into the tree; a failure is told after the tree has
// been built, and the window opens all the same.
void TForm1::FormCreate(StartWith start) {
    // Nothing is used when main opens a file given on the command line, so the tree is left empty
    // here.
    if (start == StartWith::Nothing) return;
    std::string failure;
    try {
        // Catalogue is set only once the read succeeds. On a failure the tree is still built from
        // whatever FolderList holds, and the error is shown afterwards.
        state_.CurrentMailFile = WithTrailingDelimiter(locateStoreRoot_()) + "folders.dbx";
        ReadDbxIndex(reader_, state_.CurrentMailFile, &state_.FolderList, nullptr);
        state_.Catalogue = state_.CurrentMailFile;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    ListFolder_->BuildFolderTree(state_.FolderList);
    if (!failure.empty()) ShowErrorBox(failure);
}

void TForm1::ShowOutcome(const QString& text) {
    StatusNote_->setText(text);
}

QString TForm1::StatusCountText() const {
    return StatusCount_->text();
}

QString TForm1::StatusNoteText() const {
    return StatusNote_->text();
}

void TForm1::FormDestroy() {
    state_.MessageList.clear();
    state_.FolderList.clear();
}

void TForm1::ShowErrorBox(const std::string& errorText) {
    interaction_.ShowErrorBox(this, ApplicationCaption(), ShownText(ErrorBoxText(errorText)));
}

// Any std::exception the command throws is shown in the error box instead of leaving the handler;
// other exceptions pass through.
void TForm1::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
}

}  // namespace dorvane::ui

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

#include "platform/text_charset.h"
#include "ui/common/browser_state.h"
#include "ui/dialogs/dialog_host.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;

namespace dorvane::discovery {
struct FindResult;
}  // namespace dorvane::discovery

namespace dorvane::ui {

class CommandGuard;
class FolderTreeView;
class MessageListModel;
class MessageListView;
class UserInteraction;
struct StoreExportChoices;
struct UploadChoices;

// The character set the user chose at an earlier run (Actions -> Character Set), else the
// default.
std::unique_ptr<platform::Charset> RememberedTextCharset();

// The main window: the folder tree on the left, the message list on the right, the menus
// and the "Quick" toolbar; the owner of the browsing state and the starting point of every
// command.
class TForm1 : public QMainWindow, public DialogHost {
    Q_OBJECT
  public:
    // Where the store lies; the registry lookup unless a test says otherwise.
    using StoreLocator = std::function<std::string()>;
    // What the window reads as it opens: the store the registry records, or nothing when
    // the program was given a file (dorvane FILE), which OpenMailPath opens once the window
    // shows. A user who opened a file is not greeted with a box about a store they did not
    // ask for.
    enum class StartWith { RecordedStore, Nothing };

    explicit TForm1(UserInteraction& interaction, StoreLocator locateStoreRoot = {},
                    StartWith start = StartWith::RecordedStore);
    ~TForm1() override;

    BrowserState& State() { return state_; }
    FolderTreeView* ListFolder() const { return ListFolder_; }
    MessageListView* ListMail() const { return ListMail_; }
    MessageListModel* ListMailModel() const { return ListMailModel_; }
    QToolBar* QuickToolBar() const { return Quick_; }
    // The hidden text buffer the previewed and exported text passes through.
    const std::string& RichEdit1() const { return RichEdit1_; }
    std::string& RichEdit1() { return RichEdit1_; }
    ReaderState& Reader() { return reader_; }
    UserInteraction& Interaction() override { return interaction_; }

    // Runs one command: an error it does not handle ends it and shows in the error box.
    void RunCommand(const std::function<void()>& command) override;
    // The application's error box for an error's text.
    void ShowErrorBox(const std::string& errorText);

    // The commands; each ends in the error box rather than with an exception.
    void LoadCurrentFolder();
    void OpenMailFile();
    // Opens path as Open DBX File opens the file chosen: a catalogue's folders in the tree,
    // any other file's messages in the list.
    void OpenMailPath(const std::string& path);
    void ViewCurrentMessage();
    // Read Message: the first selected message in the reader window.
    void ReadCurrentMessage();
    void RecoverMessages();
    void ListMailColumnClick(int column);
    void ListFolderClick();
    void ListMailSelectItem(int row, bool selected);
    void ExtractAllMessages();
    void ExtractSelectedMessages();
    // File > Export Store: the loaded store written whole, in the format and to the place
    // the user chooses in the Export Store dialog.
    void ExportWholeStore();
    // File > Upload to IMAP Account: the loaded store sent into the account the user names
    // in the Upload dialog, folder by folder, under the progress dialog.
    void UploadStoreToImap();
    // File > Find Mail Stores: a directory chosen, what is found on it listed in the Find
    // Mail Stores window, from which a store or file opens here and Rescue All runs.
    void FindStoresOnDisk();

    // Shows MessageList in the list under the progress dialog; gives the window back
    // through guard once the rows are shown.
    void PresentMessageList(CommandGuard& guard);
    // The number of rows the list shows; the search narrows the list through it.
    void SetListRowCount(int rows);

    // What the dialogs see of the window.
    QWidget* HostWindow() override { return this; }
    const std::string& ShownMailFile() const override { return state_.CurrentMailFile; }
    int ShownRowCount() const override;
    const platform::Charset& TextCharset() const override { return *charset_; }
    // Character Set: the mail texts in the set named from now on, in the list, the tree,
    // the search and the reader, and at the next start. An unknown name ends in the
    // error box and changes nothing.
    void ChooseTextCharset(const std::string& name);
    void NarrowList(const SearchCriteria& criteria) override;

    // The menu items and toolbar buttons that other windows hang their commands on: a menu
    // item by its caption ("Extract all mail"), a toolbar button by "Quick/" and its
    // caption ("Quick/Extract All").
    QAction* ActionByCaption(const QString& caption) const;

    // The status bar under the list: what the list shows ("20 messages", "Search: 5 of 20
    // shown") and a note on the last run or on the damage of the loaded file.
    void ShowOutcome(const QString& text) override;
    QString StatusCountText() const;
    QString StatusNoteText() const;

  private:
    void FormCreate(StartWith start);
    void FormDestroy();
    void BuildMenusAndToolBar();
    // Read Message and the Character Set menu, which only this window offers.
    void AddReaderCommands(QMenu* actions);
    void ShowMessageListRows(int rows);
    void DoLoadCurrentFolder();
    void DoOpenMailFile();
    void DoRecoverMessages();
    void DoListMailSelectItem(int row);
    // Reads the text of the message at row into RichEdit1_, under the busy cursor.
    void ReadRowIntoRichEdit(int row);
    // The stored text of the message at row.
    std::string ReadRowText(int row);
    QString TempEmlPath() const;
    void DoExtractMessages(bool selectedOnly);
    std::optional<std::string> ChooseTargetDirectory();
    // The window's own items beside the shared menus: the other window does not offer them
    // yet. Each goes into the File menu right after the item captioned after.
    QAction* AddFileMenuItem(const QString& after, const QString& caption,
                             const std::function<void()>& command);
    void AddExportStoreMenuItem();
    void DoExportStore(const StoreExportChoices& choices);
    void AddFindStoresMenuItem();
    // Built only with the upload library: a machine without libetpan offers no upload.
    void AddUploadMenuItem();
    void DoUpload(const UploadChoices& choices);
    void DoFindStoresOnDisk();
    void DoOpenMailPath(const std::string& path);
    // Every store and loose file found into the directory and format chosen, as the
    // command line's rescue writes them, under the progress dialog.
    void DoRescueAll(const discovery::FindResult& found, const StoreExportChoices& choices);

    UserInteraction& interaction_;
    // Made before the tree and the list, which show their texts in it.
    std::unique_ptr<platform::Charset> charset_;
    StoreLocator locateStoreRoot_;
    BrowserState state_;
    ReaderState reader_;
    std::string RichEdit1_;
    FolderTreeView* ListFolder_ = nullptr;
    MessageListView* ListMail_ = nullptr;
    MessageListModel* ListMailModel_ = nullptr;
    QToolBar* Quick_ = nullptr;
    QActionGroup* charsetChoices_ = nullptr;
    QLabel* StatusCount_ = nullptr;
    QLabel* StatusNote_ = nullptr;
    // The rows the list showed before a search narrowed it.
    int listedRows_ = 0;
};

}  // namespace dorvane::ui

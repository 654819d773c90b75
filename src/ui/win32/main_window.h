#pragma once

// TForm1, the main window: the folder tree on the left, the seven-column message list on
// the right, the menus, the toolbar "Quick" and the status bar. It owns the browsing state
// and starts every command; the rules of each command are the shared layers'.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include "store/uoexpress.h"
#include "ui/common/browser_state.h"
#include "ui/common/command_table.h"
#include "ui/win32/batch_window.h"
#include "ui/win32/mail_text_set.h"
#include "ui/win32/search_window.h"

namespace dorvane::ui::win32 {

class TAboutBox;
class UserInteraction;

class TForm1 final : public SearchHost, public BatchHost {
  public:
    explicit TForm1(UserInteraction& interaction);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return window_; }
    // Runs the event loop until the window is closed or Exit ends it.
    int Run();

    // What the search dialog sees.
    HWND HostWindow() const override { return window_; }
    UserInteraction& Interaction() override { return interaction_; }
    const std::string& ShownMailFile() const override { return state_.CurrentMailFile; }
    const MailTextSet& TextSet() const override { return textSet_; }
    std::size_t ShownRowCount() const override;
    void NarrowList(const SearchCriteria& criteria) override;
    // What the batch window sees.
    void ShowOutcome(const std::string& text) override { ShowNote(text); }

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    LRESULT HandleNotify(const NMHDR& header);
    void CreateControls();
    void BuildMenu();
    void BuildToolBar();
    void Layout();
    void ApplyFont();

    // The commands. Each ends in the error box rather than with an exception.
    template <typename Command>
    void RunCommand(Command command);
    void Execute(Command command);
    void FormCreate();
    void ListFolderClick();
    void LoadCurrentFolder();
    void PresentMessageList();
    void ListMailColumnClick(int column);
    void ListMailSelectItem();
    void ViewCurrentMessage();
    void OpenMailFile();
    void ExtractMessages(bool selectedOnly);
    void RecoverMessages();
    void ShowHelp();
    void ShowWebPage();
    // Actions -> Character Set: item 0 the system's code page, then the offered sets.
    void AddCharsetMenu(HMENU actions);
    void ChooseTextCharset(std::size_t item);
    void CheckCharsetItem();

    // The tree's nodes, each with the record behind it.
    void BuildFolderTree();
    HTREEITEM AddFolderNode(std::shared_ptr<const Toe5_FolderInfo> folder, HTREEITEM parent);
    void RemoveAllNodes();
    const Toe5_FolderInfo* FocusedNodeData() const;

    void SetRowCount(std::size_t rows);
    std::vector<std::size_t> SelectedRows() const;
    void ShowNote(const std::string& text);
    std::string TempEmlPath() const;
    // Disables the main window for a command and gives it back when the command ends.
    class Busy;

    UserInteraction& interaction_;
    BrowserState state_;
    ReaderState reader_;
    MailTextSet textSet_;
    HMENU charsetMenu_ = nullptr;
    // The hidden text buffer the previewed and exported text passes through.
    std::string RichEdit1_;
    HWND window_ = nullptr;
    HWND toolBar_ = nullptr;
    HWND ListFolder_ = nullptr;
    HWND ListMail_ = nullptr;
    HWND statusBar_ = nullptr;
    HFONT font_ = nullptr;
    HIMAGELIST folderImages_ = nullptr;
    std::unique_ptr<TFrmbatch> Frmbatch_;
    std::unique_ptr<TAboutBox> AboutBox_;
    std::vector<std::shared_ptr<const Toe5_FolderInfo>> nodes_;
    // The node with the focus: set by a mouse click on a node or a keyboard move, never by
    // building the tree, which only selects the first node.
    HTREEITEM focusedNode_ = nullptr;
    // The rows the list showed before a search narrowed it.
    std::size_t listedRows_ = 0;
    // The text handed to the list for the cell it is painting.
    std::wstring cellText_;
    // The DPI of the monitor the window is on.
    int dpi_ = 96;
    // The fonts' share of their designed size, following the window's size.
    double fontScale_ = 1.0;
};

}  // namespace dorvane::ui::win32

/*
 * Builds the main window with its menu, toolbar, folder tree, owner-data message list and status
 * bar, and routes every command and notification through Handle and HandleNotify. Menu items and
 * toolbar buttons get consecutive ids in the order of kMenuItems and kQuickButtons, and WM_COMMAND
 * maps an id back to its table entry and then to Execute. The list and the tree hold no text of
 * their own: they ask for it on each paint, and the answers are decoded through textSet_ into the
 * shared cellText_ buffer. The constructor depends on its order: window, DPI and size, controls,
 * Layout, FormCreate, then the hidden batch and About windows.
 */
#include "ui/win32/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "listing/message_rows.h"
#include "platform/text_charset.h"
#include "platform/text_encoding.h"
#include "store/folder_tree.h"
#include "store/store_location.h"
#include "store/store_paths.h"
#include "ui/common/error_box_text.h"
#include "ui/common/form_scale.h"
#include "ui/win32/about_box.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/user_interaction.h"
#include "ui/win32/window_ids.h"
#include "ui/win32/window_metrics.h"

namespace dorvane::ui::win32 {

using platform::WideFromSystem;

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// The designed layout at 96 DPI.
constexpr int kWindowWidth = 746;
constexpr int kWindowHeight = 520;
// The tree's width at 96 DPI, which Layout also uses as a share of kWindowWidth.
constexpr int kTreeWidth = 245;
constexpr int kSizeColumnWidth = 35;
// Width of the status bar's first part at 96 DPI.
constexpr int kStatusCountWidth = 160;

// The standard toolbar image of each button's command.
int ButtonImage(Command command) {
    // Commands with no picture of their own, Help among them, fall through to STD_HELP.
    switch (command) {
        case Command::OpenFile:
            return STD_FILEOPEN;
        case Command::Search:
            return STD_FIND;
        case Command::ExtractAll:
            return STD_FILESAVE;
        case Command::ExtractSelected:
            return STD_COPY;
        case Command::Recover:
            return STD_REPLACE;
        case Command::View:
            return STD_PROPERTIES;
        case Command::BatchMode:
            return STD_FILENEW;
        case Command::Help:
        case Command::Exit:
        case Command::WebPage:
        case Command::About:
            break;
    }
    return STD_HELP;
}

// The tree's two 16 by 16 images, drawn here so the program needs no image files: image 0
// a folder file (a yellow folder), image 1 the store's top folder (a blue mail box).
HIMAGELIST FolderImages() {
    // Room for two images, with no growth; both are drawn into one memory DC that is compatible
    // with the screen.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    for (const COLORREF colour : {RGB(240, 200, 80), RGB(70, 110, 200)}) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all{0, 0, 16, 16};
        // Magenta fills the background and is passed to ImageList_AddMasked as the mask colour, so
        // those pixels show as transparent.
        HBRUSH background = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &all, background);
        DeleteObject(background);
        HBRUSH fill = CreateSolidBrush(colour);
        const HGDIOBJ oldBrush = SelectObject(dc, fill);
        // The body is drawn first and then the tab on top of it, both outlined with the DC's
        // default pen and filled with the selected brush.
        Rectangle(dc, 1, 4, 15, 14);
        Rectangle(dc, 1, 2, 7, 5);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
        // The bitmap is selected out of the DC before the image list copies it, and deleted
        // afterwards.
        SelectObject(dc, old);
        ImageList_AddMasked(images, bitmap, RGB(255, 0, 255));
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return images;
}

// UI texts from the tables are converted from the system code page.
std::wstring Wide(std::string_view text) {
    return WideFromSystem(std::string(text));
}

}  // namespace

TForm1::TForm1(UserInteraction& interaction) : interaction_(interaction) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);

    // The size here is provisional; the window is resized and centred once its DPI is known.
    // Messages sent during creation and by the SetWindowPos below reach only DefWindowProcW,
    // because WindowProcedure waits for ListMail_.
    window_ = CreateWindowExW(0, kClassName, L"Dorvane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr,
                              nullptr, windowClass.hInstance, this);
    dpi_ = WindowDpi(window_);
    // Centred on the desktop, at the designed size for this monitor's DPI.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = Scale(kWindowWidth, dpi_);
    const int height = Scale(kWindowHeight, dpi_);
    // Centred in the work area: a work area 1920 wide starting at 0, with a width of 746 at 96
    // DPI, gives x = (1920 - 746) / 2 = 587.
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER);
    // Layout must come after CreateControls, because it reads the toolbar and status bar heights.
    CreateControls();
    Layout();
    FormCreate();
    // Made hidden at start-up, the batch window with its add-file dialog first.
    Frmbatch_ = std::make_unique<TFrmbatch>(*this);
    AboutBox_ = std::make_unique<TAboutBox>(interaction_, window_);
}

TForm1::~TForm1() {
    // Message rows and folders are released before the GDI font and the tree's image list.
    state_.MessageList.clear();
    state_.FolderList.clear();
    if (font_ != nullptr) DeleteObject(font_);
    if (folderImages_ != nullptr) ImageList_Destroy(folderImages_);
}

void TForm1::CreateControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    BuildMenu();
    BuildToolBar();

    ListFolder_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_TREEVIEWW, nullptr,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS |
            TVS_SHOWSELALWAYS | TVS_TRACKSELECT,
        0, 0, 0, 0, window_, reinterpret_cast<HMENU>(kFolderTreeId), instance, nullptr);
    // The tree only uses the image list, so the list is destroyed in the destructor.
    folderImages_ = FolderImages();
    TreeView_SetImageList(ListFolder_, folderImages_, TVSIL_NORMAL);

    ListMail_ = CreateWindowExW(
        0, WC_LISTVIEWW, nullptr,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0,
        0, 0, window_, reinterpret_cast<HMENU>(kMessageListId), instance, nullptr);
    ListView_SetExtendedListViewStyle(
        ListMail_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_FLATSB | LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < kMessageColumnCount; ++column) {
        std::wstring caption = Wide(kMessageColumnCaptions[static_cast<std::size_t>(column)]);
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        // The list copies the caption when the column is inserted, so the local string can go
        // afterwards.
        header.pszText = caption.data();
        // Every column starts at width 0; Layout gives the columns their widths.
        header.cx = 0;
        header.iSubItem = column;
        ListView_InsertColumn(ListMail_, column, &header);
    }

    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 window_, reinterpret_cast<HMENU>(kStatusBarId), instance, nullptr);
    ApplyFont();
}

void TForm1::BuildMenu() {
    HMENU bar = CreateMenu();
    HMENU menu = nullptr;
    HMENU actions = nullptr;
    std::string_view menuName;
    // Ids count up from kFirstMenuItemId in table order, which WM_COMMAND relies on to index
    // kMenuItems.
    int id = kFirstMenuItemId;
    for (const MenuItem& item : kMenuItems) {
        // A new popup starts whenever the menu name differs from the previous item's, so each
        // menu's items must stand together in kMenuItems.
        if (menu == nullptr || item.Menu != menuName) {
            menu = CreatePopupMenu();
            menuName = item.Menu;
            AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu),
                        Wide(item.Menu).c_str());
            if (item.Menu == "Actions") actions = menu;
        }
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id++), Wide(item.Caption).c_str());
    }
    // Below the Actions menu's own items.
    if (actions != nullptr) AddCharsetMenu(actions);
    SetMenu(window_, bar);
}

void TForm1::BuildToolBar() {
    // Wrapped onto a second row when the window is too narrow for all eight captions (as at
    // its starting size with some fonts), so no button is ever out of reach.
    toolBar_ = CreateWindowExW(
        0, TOOLBARCLASSNAMEW, L"Quick",
        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_WRAPABLE | CCS_NODIVIDER,
        0, 0, 0, 0, window_, reinterpret_cast<HMENU>(kToolBarId), GetModuleHandleW(nullptr),
        nullptr);
    // Must come before any button is added, so the toolbar knows the TBBUTTON layout.
    SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The standard large colour images, indexed by the STD_ values that ButtonImage returns.
    SendMessageW(toolBar_, TB_LOADIMAGES, IDB_STD_LARGE_COLOR,
                 reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    // The captions live in this vector while TB_ADDBUTTONSW takes them, since each iString points
    // into one of them.
    std::vector<std::wstring> captions;
    for (const ToolButton& button : kQuickButtons) captions.push_back(Wide(button.Caption));
    std::vector<TBBUTTON> buttons;
    int id = kFirstToolButtonId;
    for (std::size_t i = 0; i < std::size(kQuickButtons); ++i) {
        TBBUTTON button{};
        button.iBitmap = ButtonImage(kQuickButtons[i].Does);
        // Button ids count up from kFirstToolButtonId in kQuickButtons order, which the WM_COMMAND
        // and tooltip lookups both rely on.
        button.idCommand = id++;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON;
        button.iString = reinterpret_cast<INT_PTR>(captions[i].c_str());
        buttons.push_back(button);
    }
    SendMessageW(toolBar_, TB_ADDBUTTONSW, buttons.size(),
                 reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(toolBar_, TB_AUTOSIZE, 0, 0);
}

void TForm1::ApplyFont() {
    // The old font is deleted before the new one is made; the controls get the new handle straight
    // after.
    if (font_ != nullptr) DeleteObject(font_);
    // The scale is passed as a whole percentage: 1.25 becomes 125.
    font_ = MessageFont(dpi_, static_cast<int>(fontScale_ * 100));
    for (HWND control : {toolBar_, ListFolder_, ListMail_, statusBar_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
}

// Every rectangle from the client size and the DPI: the toolbar on its own row, the tree at
// its designed share of the width, the list filling the rest, the status bar at the bottom.
void TForm1::Layout() {
    RECT client{};
    GetClientRect(window_, &client);
    // The toolbar and status bar size themselves first, so the heights read below are current.
    SendMessageW(toolBar_, TB_AUTOSIZE, 0, 0);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT toolBar{};
    GetWindowRect(toolBar_, &toolBar);
    RECT status{};
    GetWindowRect(statusBar_, &status);
    // The height left between the toolbar and the status bar goes to the tree and the list.
    const int top = toolBar.bottom - toolBar.top;
    const int height = client.bottom - top - (status.bottom - status.top);
    const int width = client.right;
    // The tree keeps its designed share as the window grows and shrinks.
    const int treeWidth = MulDiv(width, kTreeWidth, kWindowWidth);
    MoveWindow(ListFolder_, 0, top, treeWidth, height, TRUE);
    MoveWindow(ListMail_, treeWidth, top, width - treeWidth, height, TRUE);

    // The first part has the scaled count width; -1 stretches the second part to the right edge.
    const int statusParts[] = {Scale(kStatusCountWidth, dpi_), -1};
    SendMessageW(statusBar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(statusParts));

    // The four shared columns divide what the Size column leaves; Position stays hidden.
    RECT list{};
    GetClientRect(ListMail_, &list);
    const int sizeWidth = Scale(kSizeColumnWidth, dpi_);
    // An integer share: if kLastSharedColumn is 3, a list 700 wide at 96 DPI gives (700 - 35) / 4
    // = 166 each, with one pixel left over. A list narrower than the Size column gives a negative
    // share, which is clamped to 0.
    const int shared = (list.right - sizeWidth) / (kLastSharedColumn + 1);
    for (int column = 0; column <= kLastSharedColumn; ++column) {
        ListView_SetColumnWidth(ListMail_, column, shared > 0 ? shared : 0);
    }
    ListView_SetColumnWidth(ListMail_, kPositionColumn, 0);
    ListView_SetColumnWidth(ListMail_, kSizeColumn, sizeWidth);
}

int TForm1::Run() {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The modeless dialogs get their keys (Tab, Enter, Escape) as dialogs do.
        HWND search = SearchWindow();
        // Checked only when a search window exists.
        if (search != nullptr && IsDialogMessageW(search, &message)) continue;
        // The batch windows are checked even while hidden; IsDialogMessageW takes only messages
        // meant for that window or its controls.
        if (IsDialogMessageW(Frmbatch_->Handle(), &message) ||
            IsDialogMessageW(Frmbatch_->AddFileHandle(), &message)) {
            continue;
        }
        // The About box is checked only while it is shown.
        if (IsWindowVisible(AboutBox_->Handle()) &&
            IsDialogMessageW(AboutBox_->Handle(), &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The loop ends on WM_QUIT, which WM_DESTROY posts; the quit code is not returned.
    return 0;
}

void TForm1::Execute(Command command) {
    switch (command) {
        case Command::OpenFile:
            return OpenMailFile();
        case Command::Exit:
            // Destroying the window leads to WM_DESTROY, which posts the quit message that ends
            // Run.
            DestroyWindow(window_);
            return;
        case Command::View:
            return ViewCurrentMessage();
        case Command::ExtractAll:
            return ExtractMessages(false);
        case Command::ExtractSelected:
            return ExtractMessages(true);
        case Command::Recover:
            return RecoverMessages();
        case Command::Help:
            return ShowHelp();
        case Command::WebPage:
            return ShowWebPage();
        case Command::Search:
            return ShowSearch(*this);
        case Command::About:
            return AboutBox_->Show();
        case Command::BatchMode:
            return Frmbatch_->Show();
    }
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // The first message to carry the form pointer; window_ is stored before CreateWindowExW
    // returns.
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<TForm1*>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Until ListMail_ exists, every message goes to DefWindowProcW, so early WM_SIZE messages
    // never reach Layout while controls are still missing.
    if (form == nullptr || form->ListMail_ == nullptr) {
        return DefWindowProcW(window, message, w, l);
    }
    return form->Handle(message, w, l);
}

LRESULT TForm1::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_SIZE: {
            // The fonts grow and shrink with the window, against its designed size at this DPI.
            RECT frame{};
            GetWindowRect(window_, &frame);
            const double scale =
                FormScaleFactor(Scale(kWindowWidth, dpi_), Scale(kWindowHeight, dpi_),
                                frame.right - frame.left, frame.bottom - frame.top);
            // The font is rebuilt only when the factor changes and the window is not minimized;
            // Layout runs on every size change.
            if (scale != fontScale_ && !IsIconic(window_)) {
                fontScale_ = scale;
                ApplyFont();
            }
            Layout();
            return 0;
        }
        case WM_DPICHANGED: {
            // HIWORD holds the new vertical DPI, and the font follows it before the window takes
            // the suggested rectangle.
            dpi_ = HIWORD(w);
            const RECT* suggested = reinterpret_cast<const RECT*>(l);
            ApplyFont();
            // This resize sends WM_SIZE, which may also change the font scale at the new DPI;
            // Layout then runs once more.
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Layout();
            return 0;
        }
        case WM_COMMAND: {
            const int id = LOWORD(w);
            // Menu ids map back into kMenuItems by their offset.
            if (id >= kFirstMenuItemId &&
                id < kFirstMenuItemId + static_cast<int>(std::size(kMenuItems))) {
                Execute(kMenuItems[id - kFirstMenuItemId].Does);
            } else if (id >= kFirstCharsetItemId &&
                       id <= kFirstCharsetItemId +
                                 static_cast<int>(platform::OfferedCharsets().size())) {
                // The bound is inclusive, allowing size() + 1 ids, so the index passed on runs
                // from 0 to OfferedCharsets().size().
                ChooseTextCharset(static_cast<std::size_t>(id - kFirstCharsetItemId));
            } else if (id >= kFirstToolButtonId &&
                       id < kFirstToolButtonId + static_cast<int>(std::size(kQuickButtons))) {
                // Toolbar ids map back into kQuickButtons the same way; any other id is ignored.
                Execute(kQuickButtons[id - kFirstToolButtonId].Does);
            }
            return 0;
        }
        case WM_NOTIFY:
            return HandleNotify(*reinterpret_cast<const NMHDR*>(l));
        // Posted by a tree click, so the folder loads only after the tree has handled the click.
        case kLoadFocusedFolder:
            ListFolderClick();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

LRESULT TForm1::HandleNotify(const NMHDR& header) {
    if (header.hwndFrom == ListMail_) {
        switch (header.code) {
            case LVN_GETDISPINFOW: {
                auto& item = reinterpret_cast<const NMLVDISPINFOW&>(header).item;
                const auto row = static_cast<std::size_t>(item.iItem);
                // Only text requests for rows inside MessageList are answered. Each cell is
                // decoded through the chosen character set on every paint, so a new choice shows
                // at the next repaint.
                if ((item.mask & LVIF_TEXT) != 0 && row < state_.MessageList.size()) {
                    cellText_ =
                        textSet_.Decode(MessageRowText(*state_.MessageList[row], item.iSubItem));
                    // The list copies the text at once; it lives until the next cell.
                    auto& target = const_cast<LVITEMW&>(item);
                    lstrcpynW(target.pszText, cellText_.c_str(), target.cchTextMax);
                }
                return 0;
            }
            case LVN_COLUMNCLICK:
                ListMailColumnClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
                return 0;
            case LVN_ITEMCHANGED: {
                const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
                // Only a row turning selected triggers the selection handling; deselection and
                // focus changes do not.
                if ((change.uChanged & LVIF_STATE) != 0 &&
                    (change.uNewState & LVIS_SELECTED) != 0 &&
                    (change.uOldState & LVIS_SELECTED) == 0) {
                    ListMailSelectItem();
                }
                return 0;
            }
            case LVN_ODSTATECHANGED: {
                // Owner-data lists report a range selection, such as Shift+click, with this
                // notification instead of one LVN_ITEMCHANGED per row.
                const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
                if ((change.uNewState & LVIS_SELECTED) != 0 &&
                    (change.uOldState & LVIS_SELECTED) == 0) {
                    ListMailSelectItem();
                }
                return 0;
            }
            case NM_DBLCLK:
                ViewCurrentMessage();
                return 0;
            default:
                return 0;
        }
    }
    if (header.hwndFrom == ListFolder_) {
        switch (header.code) {
            case NM_CLICK: {
                // A click on a node gives it the focus. The tree selects it only after this
                // notification, so the load waits for the click to be handled.
                TVHITTESTINFO hit{};
                // The position of the last message, in screen coordinates, is converted to the
                // tree's client area.
                const DWORD position = GetMessagePos();
                hit.pt = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
                ScreenToClient(ListFolder_, &hit.pt);
                // Only a hit on an item moves focusedNode_. A click on empty space still posts the
                // load, which then acts on the node focused before.
                if (TreeView_HitTest(ListFolder_, &hit) != nullptr &&
                    (hit.flags & TVHT_ONITEM) != 0) {
                    focusedNode_ = hit.hItem;
                }
                PostMessageW(window_, kLoadFocusedFolder, 0, 0);
                return 0;
            }
            case TVN_SELCHANGEDW:
                // Keyboard moves carry the focus along but load nothing.
                if (reinterpret_cast<const NMTREEVIEWW&>(header).action == TVC_BYKEYBOARD) {
                    // Mouse selection is handled by NM_CLICK, and the form's own
                    // TreeView_SelectItem arrives with a different action, so neither moves the
                    // focus here.
                    focusedNode_ = reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem;
                }
                return 0;
            case TVN_GETDISPINFOW: {
                auto& item =
                    const_cast<TVITEMW&>(reinterpret_cast<const NMTVDISPINFOW&>(header).item);
                // lParam is the node's index into nodes_, as set by AddFolderNode.
                const auto at = static_cast<std::size_t>(item.lParam);
                if ((item.mask & TVIF_TEXT) != 0 && at < nodes_.size()) {
                    // Folder names are decoded through the chosen character set, like the message
                    // cells.
                    cellText_ = textSet_.Decode(nodes_[at]->FolderName);
                    lstrcpynW(item.pszText, cellText_.c_str(), item.cchTextMax);
                }
                return 0;
            }
            default:
                return 0;
        }
    }
    if (header.code == TTN_GETDISPINFOW &&
        header.idFrom >= static_cast<UINT_PTR>(kFirstToolButtonId) &&
        header.idFrom < static_cast<UINT_PTR>(kFirstToolButtonId) + std::size(kQuickButtons)) {
        // Every button's hint is its caption.
        auto& tip = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
        // The tooltip keeps only the pointer, so the text lives in cellText_ until the next
        // callback replaces it.
        cellText_ = Wide(kQuickButtons[header.idFrom - kFirstToolButtonId].Caption);
        tip.lpszText = cellText_.data();
        return 0;
    }
    return 0;
}

// The folder tree --------------------------------------------------------------------------

HTREEITEM TForm1::AddFolderNode(std::shared_ptr<const Toe5_FolderInfo> folder, HTREEITEM parent) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The text is requested through TVN_GETDISPINFOW, so it follows the character set in use.
    insert.item.pszText = LPSTR_TEXTCALLBACKW;
    const int image = FolderImageIndex(*folder);
    // I_IMAGENONE leaves the node without a picture.
    insert.item.iImage = insert.item.iSelectedImage = image >= 0 ? image : I_IMAGENONE;
    // The index the folder will have in nodes_, where it is pushed right after.
    insert.item.lParam = static_cast<LPARAM>(nodes_.size());
    nodes_.push_back(std::move(folder));
    return TreeView_InsertItem(ListFolder_, &insert);
}

void TForm1::BuildFolderTree() {
    const FolderTree tree = dorvane::BuildFolderTree(state_.FolderList);
    // An empty tree leaves the control empty.
    if (tree.Nodes.empty()) return;
    // The nodes come in pre-order with parents first, so each parent exists before its
    // children.
    std::vector<HTREEITEM> items(tree.Nodes.size(), nullptr);
    for (std::size_t i = 0; i < tree.Nodes.size(); ++i) {
        // Node 0 is the root, and each other node's Parent indexes an item that has already been
        // made.
        items[i] =
            AddFolderNode(tree.Nodes[i].Folder, i == 0 ? TVI_ROOT : items[tree.Nodes[i].Parent]);
    }
    for (HTREEITEM item : items) TreeView_Expand(ListFolder_, item, TVE_EXPAND);
    // Selected, not focused: nothing is loaded until a click.
    TreeView_SelectItem(ListFolder_, items.front());
}

void TForm1::RemoveAllNodes() {
    // The items are deleted before nodes_ is cleared, and focusedNode_ is cleared because its
    // handle no longer exists.
    TreeView_DeleteAllItems(ListFolder_);
    nodes_.clear();
    focusedNode_ = nullptr;
}

const Toe5_FolderInfo* TForm1::FocusedNodeData() const {
    if (focusedNode_ == nullptr) return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = focusedNode_;
    // Returns null when nothing is focused, when the item cannot be read, or when its index is
    // outside nodes_.
    if (!TreeView_GetItem(ListFolder_, &item)) return nullptr;
    const auto at = static_cast<std::size_t>(item.lParam);
    return at < nodes_.size() ? nodes_[at].get() : nullptr;
}

}  // namespace dorvane::ui::win32

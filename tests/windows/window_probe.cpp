// Reads the Dorvane window from outside its process, as a screen reader or a user's eye
// would: the folder tree, the message list, the status bar, the places of the tree's nodes,
// the list's headers and the toolbar's buttons (for a mouse click by xdotool), and the
// message boxes, whose text it prints before pressing OK. The structures the controls fill
// are placed in the window's process, since a control only writes into its own.
//
//   window_probe tree | tree-selected | rows [N] | status | tree-point NAME | header-point COLUMN |
//                row-point ROW | menu-point | button-point CAPTION | box [cancel] |
//                browse PATH [timed] | timed-click X Y |
//                open-file PATH | wait-idle | close | texts CLASS |
//                set-text CLASS INDEX TEXT | press CLASS CAPTION | tick CLASS INDEX |
//                set-date CLASS INDEX YEAR MONTH DAY

#include <windows.h>
// After windows.h, whose types they need.
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A block of memory in the window's process, freed when done.
class RemoteBlock {
  public:
    RemoteBlock(HANDLE process, std::size_t size)
        : process_(process),
          address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    ~RemoteBlock() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    template <typename T>
    T* At(std::size_t offset = 0) const {
        return reinterpret_cast<T*>(static_cast<char*>(address_) + offset);
    }
    void Write(const void* data, std::size_t size, std::size_t offset = 0) const {
        WriteProcessMemory(process_, At<char>(offset), data, size, nullptr);
    }
    void Read(void* data, std::size_t size, std::size_t offset = 0) const {
        ReadProcessMemory(process_, At<char>(offset), data, size, nullptr);
    }
    std::wstring ReadText(std::size_t offset, std::size_t chars) const {
        std::wstring text(chars, L'\0');
        Read(text.data(), chars * sizeof(wchar_t), offset);
        text.resize(wcslen(text.c_str()));
        return text;
    }

  private:
    HANDLE process_;
    void* address_;
};

constexpr std::size_t kTextChars = 1024;
constexpr std::size_t kTextOffset = 512;  // where a text buffer follows a structure

// Texts as the user reads them, in UTF-8, as the command line's tables and tree print the
// store's texts, so the two compare byte for byte.
std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

std::wstring WideArgument(const char* text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

HWND MainWindow() {
    return FindWindowW(L"TForm1", nullptr);
}

HWND Child(HWND parent, const wchar_t* className) {
    return FindWindowExW(parent, nullptr, className, nullptr);
}

HANDLE OpenWindowProcess(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
}

void PrintPoint(HWND control, RECT rect) {
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(control, &centre);
    std::printf("%ld %ld\n", centre.x, centre.y);
}

std::wstring TreeText(HANDLE process, HWND tree, HTREEITEM item) {
    RemoteBlock block(process, kTextOffset + kTextChars * sizeof(wchar_t));
    TVITEMW request{};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = block.At<wchar_t>(kTextOffset);
    request.cchTextMax = kTextChars;
    block.Write(&request, sizeof request);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.At<TVITEMW>()));
    return block.ReadText(kTextOffset, kTextChars);
}

// Calls visit for every node in pre-order with its depth.
template <typename Visit>
void WalkTree(HWND tree, HTREEITEM item, int depth, Visit& visit) {
    for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
        visit(item, depth);
        WalkTree(tree, TreeView_GetChild(tree, item), depth + 1, visit);
    }
}

int Tree(HANDLE process, HWND form, const wchar_t* pointFor) {
    HWND tree = Child(form, WC_TREEVIEWW);
    bool found = false;
    auto visit = [&](HTREEITEM item, int depth) {
        const std::wstring text = TreeText(process, tree, item);
        if (pointFor == nullptr) {
            std::printf("%s%s\n", std::string(static_cast<std::size_t>(depth) * 2, ' ').c_str(),
                        Narrow(text).c_str());
        } else if (!found && text == pointFor) {
            found = true;
            RemoteBlock block(process, sizeof(RECT));
            block.Write(&item, sizeof item);
            SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(block.At<RECT>()));
            RECT rect{};
            block.Read(&rect, sizeof rect);
            PrintPoint(tree, rect);
        }
    };
    WalkTree(tree, TreeView_GetRoot(tree), 0, visit);
    return pointFor == nullptr || found ? 0 : 1;
}

// The node the tree shows selected, which a keyboard move carries along.
int TreeSelected(HANDLE process, HWND form) {
    HWND tree = Child(form, WC_TREEVIEWW);
    HTREEITEM item = TreeView_GetSelection(tree);
    if (item == nullptr) return 1;
    std::printf("%s\n", Narrow(TreeText(process, tree, item)).c_str());
    return 0;
}

int Rows(HANDLE process, HWND form, int shown) {
    HWND list = Child(form, WC_LISTVIEWW);
    const int count = ListView_GetItemCount(list);
    std::printf("%d\n", count);
    RemoteBlock block(process, kTextOffset + kTextChars * sizeof(wchar_t));
    for (int row = 0; row < count && row < shown; ++row) {
        std::string line;
        for (int column = 0; column < 7; ++column) {
            LVITEMW request{};
            request.iSubItem = column;
            request.pszText = block.At<wchar_t>(kTextOffset);
            request.cchTextMax = kTextChars;
            block.Write(&request, sizeof request);
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(block.At<LVITEMW>()));
            if (column > 0) line += '\t';
            line += Narrow(block.ReadText(kTextOffset, kTextChars));
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int HeaderPoint(HANDLE process, HWND form, int column) {
    HWND list = Child(form, WC_LISTVIEWW);
    HWND header = ListView_GetHeader(list);
    RemoteBlock block(process, sizeof(RECT));
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(block.At<RECT>()));
    RECT rect{};
    block.Read(&rect, sizeof rect);
    PrintPoint(header, rect);
    return 0;
}

int RowPoint(HANDLE process, HWND form, int row) {
    HWND list = Child(form, WC_LISTVIEWW);
    RemoteBlock block(process, sizeof(RECT));
    RECT request{LVIR_LABEL, 0, 0, 0};
    block.Write(&request, sizeof request);
    if (SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(block.At<RECT>())) == 0) {
        return 1;
    }
    RECT rect{};
    block.Read(&rect, sizeof rect);
    PrintPoint(list, rect);
    return 0;
}

// The place of the menu bar's first menu, just left of its caption's middle. Menus cannot
// be read from another process under Wine (neither their items nor their places): a click
// there opens the first menu, and the keyboard moves on from it.
int MenuPoint(HWND form) {
    POINT client{0, 0};
    ClientToScreen(form, &client);
    std::printf("%ld %ld\n", client.x + GetSystemMetrics(SM_CXMENUCHECK),
                client.y - GetSystemMetrics(SM_CYMENU) / 2);
    return 0;
}

int ButtonPoint(HANDLE process, HWND form, const std::wstring& caption) {
    HWND toolBar = Child(form, TOOLBARCLASSNAMEW);
    const int count = static_cast<int>(SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0));
    RemoteBlock block(process, kTextOffset + kTextChars * sizeof(wchar_t));
    for (int index = 0; index < count; ++index) {
        SendMessageW(toolBar, TB_GETBUTTON, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(block.At<TBBUTTON>()));
        TBBUTTON button{};
        block.Read(&button, sizeof button);
        SendMessageW(toolBar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand),
                     reinterpret_cast<LPARAM>(block.At<wchar_t>(kTextOffset)));
        if (block.ReadText(kTextOffset, kTextChars) != caption) continue;
        SendMessageW(toolBar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(block.At<RECT>()));
        RECT rect{};
        block.Read(&rect, sizeof rect);
        PrintPoint(toolBar, rect);
        return 0;
    }
    return 1;
}

int Status(HANDLE process, HWND form) {
    HWND status = Child(form, STATUSCLASSNAMEW);
    const int parts = static_cast<int>(SendMessageW(status, SB_GETPARTS, 0, 0));
    RemoteBlock block(process, kTextChars * sizeof(wchar_t));
    std::string line;
    for (int part = 0; part < parts; ++part) {
        block.Write(L"", sizeof(wchar_t));
        SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(block.At<wchar_t>()));
        if (part > 0) line += '\t';
        line += Narrow(block.ReadText(0, kTextChars));
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

// A visible dialog-class window of the program, other than the progress dialog; waits up to
// half a minute for it: the first window of a fresh prefix takes Wine a while.
HWND WaitForDialog(const wchar_t* title) {
    for (int tries = 0; tries < 600; ++tries) {
        HWND dialog = FindWindowW(L"#32770", title);
        if (dialog != nullptr && IsWindowVisible(dialog)) return dialog;
        Sleep(50);
    }
    return nullptr;
}

// Prints a message box's caption and text, then presses its OK button (or Cancel).
int Box(bool cancel) {
    HWND box = WaitForDialog(nullptr);
    if (box == nullptr) {
        std::printf("no box\n");
        return 1;
    }
    wchar_t caption[256] = {};
    GetWindowTextW(box, caption, 256);
    wchar_t text[2048] = {};
    // The message box's text control has the id 0xFFFF.
    GetDlgItemTextW(box, 0xFFFF, text, 2048);
    std::printf("%s\t%s\n", Narrow(caption).c_str(), Narrow(text).c_str());
    PostMessageW(box, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0);
    for (int tries = 0; tries < 200 && IsWindow(box); ++tries) Sleep(50);
    return 0;
}

// Waits for the run a click or a dialog's OK has started to end, and gives its time in
// milliseconds since start: the main window is disabled (or the progress dialog shows) while
// a command runs, and it ends with the window enabled again and the progress dialog hidden,
// or with a box that the command shows at its end. Neither style nor visibility is asked of
// the busy window's thread, so the polling does not wait on it.
long long WaitForRun(HWND form, ULONGLONG start) {
    const auto progressShown = [] {
        HWND progress = FindWindowW(L"TFrmProgress", nullptr);
        return progress != nullptr && IsWindowVisible(progress);
    };
    const auto boxShown = [] {
        HWND box = FindWindowW(L"#32770", nullptr);
        return box != nullptr && IsWindowVisible(box);
    };
    for (int tries = 0; tries < 3000 && IsWindowEnabled(form) && !progressShown(); ++tries) {
        Sleep(1);
    }
    while (!(IsWindowEnabled(form) && !progressShown()) && !boxShown()) Sleep(5);
    return static_cast<long long>(GetTickCount64() - start);
}

// Chooses path in the shell's folder browser and presses OK; timed, then waits for the run
// that follows and prints its time in milliseconds.
int Browse(const std::wstring& path, bool timed) {
    HWND dialog = WaitForDialog(L"Browse for Folder");
    if (dialog == nullptr) {
        std::printf("no folder browser\n");
        return 1;
    }
    // The browser selects its own start folder as it fills its tree; a selection made
    // before that is lost, so wait for its tree to be filled first.
    HWND tree = nullptr;
    for (int tries = 0; tries < 200; ++tries) {
        tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
        if (tree != nullptr && TreeView_GetCount(tree) > 0) break;
        Sleep(50);
    }
    Sleep(500);
    HANDLE process = OpenWindowProcess(dialog);
    RemoteBlock block(process, (path.size() + 1) * sizeof(wchar_t));
    block.Write(path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    // Wine's browser fills the branches on the way as it selects, and the first request
    // can end at the top of the tree: the second finds the branches there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                     reinterpret_cast<LPARAM>(block.At<wchar_t>()));
        Sleep(500);
    }
    const ULONGLONG start = GetTickCount64();
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    CloseHandle(process);
    for (int tries = 0; tries < 2000 && IsWindow(dialog); ++tries) Sleep(5);
    if (IsWindow(dialog)) return 1;
    if (timed) std::printf("%lld\n", WaitForRun(MainWindow(), start));
    return 0;
}

// Clicks at a place on the screen, as the mouse does, and prints the time of the run the
// click starts, in milliseconds.
int TimedClick(HWND form, int x, int y) {
    SetCursorPos(x, y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    const ULONGLONG start = GetTickCount64();
    SendInput(2, click, sizeof(INPUT));
    std::printf("%lld\n", WaitForRun(form, start));
    return 0;
}

// Chooses a file by its path in the file-open dialog and presses Open.
int OpenFile(const std::wstring& path) {
    HWND dialog = WaitForDialog(L"Open");
    if (dialog == nullptr) {
        std::printf("no file dialog\n");
        return 1;
    }
    // The file name box: an edit control in some versions of the dialog, a combo box
    // holding one in others.
    for (const int id : {0x480 /* edt1 */, 0x47c /* cmb13 */}) {
        HWND box = GetDlgItem(dialog, id);
        if (box != nullptr)
            SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    for (int tries = 0; tries < 200 && IsWindow(dialog); ++tries) Sleep(50);
    return IsWindow(dialog) ? 1 : 0;
}

// Waits until a command has ended: no box or folder browser open, the main window enabled
// and the progress dialog hidden, the same for half a second in a row (a command posted
// but not yet started looks idle for a moment).
int WaitIdle(HWND form) {
    int calm = 0;
    for (int tries = 0; tries < 1200 && calm < 10; ++tries) {
        HWND progress = FindWindowW(L"TFrmProgress", nullptr);
        HWND dialog = FindWindowW(L"#32770", nullptr);
        const bool idle = IsWindowEnabled(form) &&
                          (progress == nullptr || !IsWindowVisible(progress)) &&
                          (dialog == nullptr || !IsWindowVisible(dialog));
        calm = idle ? calm + 1 : 0;
        Sleep(50);
    }
    return calm >= 10 ? 0 : 1;
}

// Closes the main window, as its close box does, and waits for the program to end.
int Close(HWND form) {
    DWORD id = 0;
    GetWindowThreadProcessId(form, &id);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    PostMessageW(form, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(process, 20000);
    CloseHandle(process);
    return waited == WAIT_OBJECT_0 ? 0 : 1;
}

// The top-level window of a class, waiting up to ten seconds for it to show.
HWND WaitForWindow(const wchar_t* className) {
    for (int tries = 0; tries < 200; ++tries) {
        HWND window = FindWindowW(className, nullptr);
        if (window != nullptr && IsWindowVisible(window)) return window;
        Sleep(50);
    }
    return nullptr;
}

// Types text into the index-th edit box of a window, as a user would fill it in.
int SetText(const wchar_t* className, int index, const std::wstring& text) {
    HWND window = WaitForWindow(className);
    HWND edit = nullptr;
    for (int i = 0; i <= index; ++i) edit = FindWindowExW(window, edit, WC_EDITW, nullptr);
    if (edit == nullptr) return 1;
    // The system carries the text of WM_SETTEXT into the other process.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return 0;
}

// Prints a window's title and the texts of its controls that have one, a line each.
int Texts(const wchar_t* className) {
    HWND window = WaitForWindow(className);
    if (window == nullptr) {
        std::printf("no window\n");
        return 1;
    }
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    std::printf("%s\n", Narrow(text).c_str());
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        text[0] = L'\0';
        GetWindowTextW(child, text, 1024);
        if (text[0] != L'\0') std::printf("%s\n", Narrow(text).c_str());
    }
    return 0;
}

// The index-th control of a class among a window's children, in their order.
HWND NthChild(HWND window, const wchar_t* className, int index, LONG style = -1) {
    HWND child = nullptr;
    for (int found = -1; found < index;) {
        child = FindWindowExW(window, child, className, nullptr);
        if (child == nullptr) return nullptr;
        const LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (style < 0 || type == style) ++found;
    }
    return child;
}

// Ticks (or clears) the index-th check box of a window, as a click on it does.
int Tick(const wchar_t* className, int index) {
    HWND window = WaitForWindow(className);
    HWND box = window != nullptr ? NthChild(window, WC_BUTTONW, index, BS_AUTOCHECKBOX) : nullptr;
    if (box == nullptr) return 1;
    SendMessageW(box, BM_CLICK, 0, 0);
    return 0;
}

// Sets the index-th date picker of a window to a day.
int SetDate(const wchar_t* className, int index, WORD year, WORD month, WORD day) {
    HWND window = WaitForWindow(className);
    HWND picker = window != nullptr ? NthChild(window, DATETIMEPICK_CLASSW, index) : nullptr;
    if (picker == nullptr) return 1;
    HANDLE process = OpenWindowProcess(picker);
    RemoteBlock block(process, sizeof(SYSTEMTIME));
    const SYSTEMTIME date{year, month, 0, day, 0, 0, 0, 0};
    block.Write(&date, sizeof date);
    const LRESULT set = SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID,
                                     reinterpret_cast<LPARAM>(block.At<SYSTEMTIME>()));
    CloseHandle(process);
    return set != 0 ? 0 : 1;
}

// Presses a window's button by its caption. Posted, so that a box the click opens does not
// hold the probe.
int Press(const wchar_t* className, const std::wstring& caption) {
    HWND window = WaitForWindow(className);
    HWND button =
        window != nullptr ? FindWindowExW(window, nullptr, WC_BUTTONW, caption.c_str()) : nullptr;
    if (button == nullptr) return 1;
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in LF, as the command line's do.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) return 2;
    const std::string command = argv[1];
    if (command == "box") return Box(argc > 2 && std::strcmp(argv[2], "cancel") == 0);
    if (command == "browse" && argc > 2) {
        return Browse(WideArgument(argv[2]), argc > 3 && std::strcmp(argv[3], "timed") == 0);
    }
    if (command == "set-text" && argc > 4) {
        return SetText(WideArgument(argv[2]).c_str(), std::atoi(argv[3]), WideArgument(argv[4]));
    }
    if (command == "open-file" && argc > 2) return OpenFile(WideArgument(argv[2]));
    if (command == "texts" && argc > 2) return Texts(WideArgument(argv[2]).c_str());
    if (command == "tick" && argc > 3) {
        return Tick(WideArgument(argv[2]).c_str(), std::atoi(argv[3]));
    }
    if (command == "set-date" && argc > 6) {
        return SetDate(WideArgument(argv[2]).c_str(), std::atoi(argv[3]),
                       static_cast<WORD>(std::atoi(argv[4])), static_cast<WORD>(std::atoi(argv[5])),
                       static_cast<WORD>(std::atoi(argv[6])));
    }
    if (command == "press" && argc > 3) {
        return Press(WideArgument(argv[2]).c_str(), WideArgument(argv[3]));
    }

    // The window shows once its start-up has read the store: a window found before then
    // has no tree yet.
    HWND form = nullptr;
    for (int tries = 0; tries < 600 && (form == nullptr || !IsWindowVisible(form)); ++tries) {
        form = MainWindow();
        if (form == nullptr || !IsWindowVisible(form)) Sleep(50);
    }
    if (form == nullptr) {
        std::printf("no window\n");
        return 1;
    }
    if (command == "wait-idle") return WaitIdle(form);
    if (command == "close") return Close(form);
    if (command == "timed-click" && argc > 3) {
        return TimedClick(form, std::atoi(argv[2]), std::atoi(argv[3]));
    }
    HANDLE process = OpenWindowProcess(form);
    int result = 2;
    if (command == "tree") result = Tree(process, form, nullptr);
    if (command == "tree-selected") result = TreeSelected(process, form);
    if (command == "tree-point" && argc > 2) {
        const std::wstring name = WideArgument(argv[2]);
        result = Tree(process, form, name.c_str());
    }
    if (command == "rows") result = Rows(process, form, argc > 2 ? std::atoi(argv[2]) : 1 << 30);
    if (command == "status") result = Status(process, form);
    if (command == "header-point" && argc > 2)
        result = HeaderPoint(process, form, std::atoi(argv[2]));
    if (command == "row-point" && argc > 2) result = RowPoint(process, form, std::atoi(argv[2]));
    if (command == "menu-point") result = MenuPoint(form);
    if (command == "button-point" && argc > 2)
        result = ButtonPoint(process, form, WideArgument(argv[2]));
    CloseHandle(process);
    return result;
}

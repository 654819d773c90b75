/*
 * Builds the Batch Mode window and its add-file dialog from plain Win32 calls, and runs a batch
 * export over the listed rows. Both windows send their messages through Dispatch, which ties each
 * HWND to its C++ object at WM_NCCREATE, so Handle sees every later message. The add-file dialog
 * checks its two paths and calls TFrmbatch::AppendRow. Start reads every row back, converts it to
 * the system code page and hands it to ExportBatchRow with a reader of its own, while the host and
 * batch windows stay disabled and the progress window reports each row. Closing either window only
 * hides it, so the rows and the typed texts outlast it.
 */
#include "ui/win32/batch_window.h"

#include <commctrl.h>

#include <exception>
#include <utility>
#include <vector>

#include "export/store_export.h"
#include "platform/text_encoding.h"
#include "store/store_paths.h"
#include "ui/common/error_box_text.h"
#include "ui/common/window_texts.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/user_interaction.h"
#include "ui/win32/window_metrics.h"

namespace dorvane::ui::win32 {

using platform::SystemFromWide;
using platform::WideFromSystem;

namespace {

// Window class names; each constructor registers its class just before creating its window.
constexpr wchar_t kBatchClass[] = L"TFrmbatch";
constexpr wchar_t kAddFileClass[] = L"TFrmaddfile";
// The batch window gets a thin border, and the add-file dialog gets its frame from
// WS_EX_DLGMODALFRAME at creation. Both styles are also passed to SizeClient, so that the client
// area, not the outer frame, matches the design.
constexpr DWORD kBatchStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
constexpr DWORD kAddFileStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Command ids of the buttons, counting up from 100. kAdd through kClose belong to the batch window
// and the rest to the add-file dialog; controls that send no commands get id 0.
enum ControlId {
    kAdd = 100,
    kRemove,
    kStart,
    kClose,
    kSourceBrowse,
    kSaveToBrowse,
    kAddFile,
    kCancelAdd
};

// Registers a plain class with the button-face background, the standard arrow cursor and the
// standard icon. Once a name is registered it stays registered, so a later call with the same name
// changes nothing.
void Register(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

// A control at its designed place, scaled to the window's DPI, in the window's font.
HWND Place(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
           RECT designed, HFONT font) {
    // The designed RECT is read as left, top, width and height, not as two corners: right and
    // bottom go to CreateWindowExW as the width and height. Each of the four values is scaled with
    // the parent's DPI.
    const int dpi = WindowDpi(parent);
    HWND control = CreateWindowExW(
        0, className, text, WS_CHILD | WS_VISIBLE | style, Scale(designed.left, dpi),
        Scale(designed.top, dpi), Scale(designed.right, dpi), Scale(designed.bottom, dpi), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // TRUE redraws the control in the new font at once; without WM_SETFONT the control would keep
    // the system font.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

// A window of the given client size at the window's DPI.
void SizeClient(HWND window, DWORD style, int width, int height) {
    const int dpi = WindowDpi(window);
    // AdjustWindowRectEx grows the scaled client rectangle by the frame and caption of the given
    // style. Only its width and height are used, so the window keeps its position.
    RECT frame{0, 0, Scale(width, dpi), Scale(height, dpi)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring Text(HWND control) {
    // The buffer has room for the terminating null that GetWindowTextW writes, and is then cut
    // back to the text itself. An empty control gives an empty string.
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// One window procedure body serves both forms; Form must provide Attach and Handle.
template <typename Form>
LRESULT Dispatch(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        // Known from the first message on, before CreateWindowEx returns it.
        auto* created =
            static_cast<Form*>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams);
        // Attach stores the handle before any member code runs, so Handle can already use window_
        // for this same message.
        created->Attach(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no pointer yet and go
    // straight to DefWindowProcW.
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form != nullptr ? form->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

}  // namespace

// --- The batch window -------------------------------------------------------------------

TFrmbatch::TFrmbatch(BatchHost& host) : host_(host) {
    Register(kBatchClass, WindowProcedure);
    // The 477 by 268 size here is only provisional; SizeClient then sets the scaled client size.
    // The host window becomes the owner, so the batch window stays above it. The this pointer
    // reaches Dispatch through lpCreateParams.
    window_ = CreateWindowExW(0, kBatchClass, L"Batch Mode", kBatchStyle, 0, 0, 477, 268,
                              host_.HostWindow(), nullptr, GetModuleHandleW(nullptr), this);
    SizeClient(window_, kBatchStyle, 477, 268);
    // The font is made for the DPI the window actually ended up on, and is deleted in the
    // destructor.
    font_ = MessageFont(WindowDpi(window_));
    // The list gets id 0 and is reached only through its handle, ListFile.
    ListFile = Place(window_, WC_LISTVIEWW, nullptr,
                     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, 0,
                     {0, 0, 361, 265}, font_);
    ListView_SetExtendedListViewStyle(ListFile, LVS_EX_FULLROWSELECT);
    // Column widths at 96 DPI: 210 for the source file and 150 for the target directory, scaled
    // like the controls.
    const std::pair<const wchar_t*, int> columns[] = {{L"SourceFile", 210}, {L"Save to", 150}};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(columns[i].first);
        column.cx = Scale(columns[i].second, WindowDpi(window_));
        ListView_InsertColumn(ListFile, i, &column);
    }
    Place(window_, WC_BUTTONW, L"Add", BS_PUSHBUTTON | WS_TABSTOP, kAdd, {376, 16, 89, 41}, font_);
    Place(window_, WC_BUTTONW, L"Remove", BS_PUSHBUTTON | WS_TABSTOP, kRemove, {376, 72, 89, 41},
          font_);
    Place(window_, WC_BUTTONW, L"Start", BS_PUSHBUTTON | WS_TABSTOP, kStart, {376, 152, 89, 41},
          font_);
    Place(window_, WC_BUTTONW, L"Close", BS_PUSHBUTTON | WS_TABSTOP, kClose, {376, 208, 89, 41},
          font_);
    // Made last, because the dialog's constructor uses this window's handle as its owner.
    Frmaddfile_ = new TFrmaddfile(*this, host_);
}

TFrmbatch::~TFrmbatch() {
    delete Frmaddfile_;
    if (font_ != nullptr) DeleteObject(font_);
}

void TFrmbatch::Show() {
    // Recentres only when the window is hidden, so a window the user has moved stays where it is
    // for as long as it stays shown.
    if (!IsWindowVisible(window_)) {
        RECT over{};
        GetWindowRect(host_.HostWindow(), &over);
        RECT own{};
        GetWindowRect(window_, &own);
        // Centres over the host. A host 800 wide at x 100 and a window 500 wide give 100 + (800 -
        // 500) / 2 = 250; the vertical axis works the same way. Size and z-order are kept.
        SetWindowPos(window_, nullptr,
                     over.left + (over.right - over.left - (own.right - own.left)) / 2,
                     over.top + (over.bottom - over.top - (own.bottom - own.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(window_, SW_SHOW);
    }
    SetForegroundWindow(window_);
}

void TFrmbatch::AppendRow(const std::wstring& sourceFile, const std::wstring& saveTo) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // Inserting at an index equal to the count puts the row last. The Save to text is then set as
    // subitem 1 on the row index the insert returned.
    item.iItem = ListView_GetItemCount(ListFile);
    item.pszText = const_cast<wchar_t*>(sourceFile.c_str());
    const int row = ListView_InsertItem(ListFile, &item);
    ListView_SetItemText(ListFile, row, 1, const_cast<wchar_t*>(saveTo.c_str()));
}

void TFrmbatch::RemoveClick() {
    // Searching from -1 finds the first selected row, and since the list is single-select that is
    // the only one. With no row selected, nothing happens.
    const int selected = ListView_GetNextItem(ListFile, -1, LVNI_SELECTED);
    if (selected >= 0) ListView_DeleteItem(ListFile, selected);
}

// Rows stay in the list: a run can be repeated, and the list shows what was asked for.
void TFrmbatch::StartClick() {
    // An empty list starts nothing: no progress window and no notice.
    const int total = ListView_GetItemCount(ListFile);
    if (total == 0) return;
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < total; ++row) {
        // Each cell is read into a buffer of MAX_PATH * 4 wide characters and converted to the
        // system code page. All rows are copied out before the run starts, so the run works from a
        // fixed list.
        wchar_t text[MAX_PATH * 4] = {};
        ListView_GetItemText(ListFile, row, 0, text, static_cast<int>(std::size(text)));
        std::string source = SystemFromWide(text);
        ListView_GetItemText(ListFile, row, 1, text, static_cast<int>(std::size(text)));
        rows.emplace_back(std::move(source), SystemFromWide(text));
    }
    // A reader of its own: the main window's keeps the file it is browsing.
    ReaderState reader;
    ExportTally tally;
    try {
        // Cleared before each run, so a cancel left over from an earlier run does not stop this
        // one.
        CancelRequested = false;
        // Both windows are disabled so that nothing can change the list or start another run while
        // the loop below lets events run.
        EnableWindow(host_.HostWindow(), FALSE);
        EnableWindow(window_, FALSE);
        TFrmProgress& progress = TFrmProgress::Instance();
        // Its destructor re-enables both windows and finishes the progress window on every way out
        // of the try block: normal end, break or exception. It runs before the catch handler, so
        // an error box appears over windows that are already enabled again.
        struct Restore {
            HWND Host;
            HWND Batch;
            ~Restore() {
                EnableWindow(Host, TRUE);
                EnableWindow(Batch, TRUE);
                TFrmProgress::Instance().Finish();
            }
        } restore{host_.HostWindow(), window_};
        progress.ShowOver(window_);
        progress.SetBar(0);
        progress.SetLabel(CountLabel(0, total));
        for (int row = 0; row < total; ++row) {
            // The title names the file about to be processed, and it is painted before the export
            // of that row begins.
            progress.SetTitle(ExtractingTitle(rows[static_cast<std::size_t>(row)].first));
            progress.RepaintNow();
            tally.Add(ExportBatchRow(reader, rows[static_cast<std::size_t>(row)].first,
                                     rows[static_cast<std::size_t>(row)].second));
            // Percent done in whole numbers: with 3 rows the bar reads 33, then 66, then 100.
            progress.SetBar((row + 1) * 100 / total);
            progress.SetLabel(CountLabel(row + 1, total));
            progress.LetEventsRun();
            // Checked once per row, after events have run, so a cancel takes effect only between
            // rows; the rows already done are still reported.
            if (CancelRequested) break;
        }
    } catch (const std::exception& error) {
        // An exception ends the whole run, and the rows counted so far are reported neither in the
        // status bar nor in a notice.
        host_.Interaction().ShowErrorBox(window_, ErrorBoxText(error.what()));
        return;
    }
    // The same tally is reported twice: as a note in the host's status bar and as a notice over
    // the batch window.
    host_.ShowOutcome(BatchNotice(tally));
    host_.Interaction().ShowNotice(window_, BatchRunNotice(tally));
}

LRESULT CALLBACK TFrmbatch::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return Dispatch<TFrmbatch>(window, message, w, l);
}

LRESULT TFrmbatch::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            // Escape, turned into a command by IsDialogMessageW in the host's message loop,
            // arrives as IDCANCEL and hides the window just as Close does.
            switch (LOWORD(w)) {
                case kAdd:
                    Frmaddfile_->Show();
                    return 0;
                case kRemove:
                    RemoveClick();
                    return 0;
                case kStart:
                    StartClick();
                    return 0;
                case kClose:
                case IDCANCEL:
                    ShowWindow(window_, SW_HIDE);
                    return 0;
                // Any other command is ignored.
                default:
                    return 0;
            }
        // Closing hides the window rather than destroying it, so the window, its list and the
        // add-file dialog all remain for the next Show.
        case WM_CLOSE:
            ShowWindow(window_, SW_HIDE);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

// --- The add-file dialog ----------------------------------------------------------------

TFrmaddfile::TFrmaddfile(TFrmbatch& batch, BatchHost& host) : batch_(batch), host_(host) {
    Register(kAddFileClass, WindowProcedure);
    // Owned by the batch window and placed at a fixed screen position; Show never moves or centres
    // it.
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kAddFileClass, L"Please add DBX file",
                              kAddFileStyle, 261, 210, 418, 171, batch.Handle(), nullptr,
                              GetModuleHandleW(nullptr), this);
    SizeClient(window_, kAddFileStyle, 418, 171);
    font_ = MessageFont(WindowDpi(window_));
    // The two panels: the entries above, the buttons below.
    Place(window_, WC_STATICW, L"", SS_ETCHEDFRAME, 0, {0, 0, 417, 105}, font_);
    Place(window_, WC_STATICW, L"", SS_ETCHEDFRAME, 0, {0, 106, 417, 63}, font_);
    Place(window_, WC_STATICW, L"Source DBX File:", SS_NOPREFIX, 0, {8, 24, 94, 17}, font_);
    // Only the two edit boxes are kept as handles; the labels and buttons are reached by their ids
    // or not at all.
    textsourcefile = Place(window_, WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                           {104, 24, 273, 21}, font_);
    Place(window_, WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP, kSourceBrowse, {376, 24, 33, 25},
          font_);
    Place(window_, WC_STATICW, L"Save To:", SS_NOPREFIX, 0, {8, 64, 94, 17}, font_);
    textsaveto = Place(window_, WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                       {104, 56, 273, 21}, font_);
    Place(window_, WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP, kSaveToBrowse, {376, 56, 33, 25},
          font_);
    Place(window_, WC_BUTTONW, L"Add File", BS_PUSHBUTTON | WS_TABSTOP, kAddFile,
          {48, 114, 105, 49}, font_);
    Place(window_, WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, kCancelAdd,
          {304, 112, 105, 49}, font_);
}

TFrmaddfile::~TFrmaddfile() {
    if (font_ != nullptr) DeleteObject(font_);
}

// It keeps what was typed last, so a run of files bound for one directory needs the
// directory only once.
void TFrmaddfile::Show() {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
}

void TFrmaddfile::SourceBrowseClick() {
    const auto chosen = host_.Interaction().ChooseBatchSourceFile(window_);
    // A cancelled choice returns nothing and leaves the typed text as it is.
    if (chosen) SetWindowTextW(textsourcefile, WideFromSystem(*chosen).c_str());
}

void TFrmaddfile::SaveToBrowseClick() {
    const auto chosen =
        host_.Interaction().ChooseDirectory(window_, std::string(kChooseDirectoryTitle));
    // The chosen directory gets a trailing delimiter before it is shown, so the row's Save to text
    // ends with one.
    if (chosen) SetWindowTextW(textsaveto, WideFromSystem(WithTrailingDelimiter(*chosen)).c_str());
}

void TFrmaddfile::AddFileClick() {
    // Both texts are read exactly as typed, without trimming.
    const std::wstring saveTo = Text(textsaveto);
    const std::wstring source = Text(textsourcefile);
    // Save to must name an existing directory, and an empty text is rejected first. It is checked
    // before the source, so when both are wrong only its notice appears.
    const DWORD saveToAttributes = GetFileAttributesW(saveTo.c_str());
    if (saveTo.empty() || saveToAttributes == INVALID_FILE_ATTRIBUTES ||
        (saveToAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        host_.Interaction().ShowNotice(window_, std::string(kSaveToUnavailableNotice));
        return;
    }
    // The source must exist and must not be a directory; its contents and extension are not
    // checked here.
    const DWORD sourceAttributes = GetFileAttributesW(source.c_str());
    if (source.empty() || sourceAttributes == INVALID_FILE_ATTRIBUTES ||
        (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        host_.Interaction().ShowNotice(window_, std::string(kSourceUnavailableNotice));
        return;
    }
    // The row takes both texts unchanged. The dialog hides only on success, so after a notice the
    // user can correct the entry in place.
    batch_.AppendRow(source, saveTo);
    ShowWindow(window_, SW_HIDE);
}

LRESULT CALLBACK TFrmaddfile::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return Dispatch<TFrmaddfile>(window, message, w, l);
}

LRESULT TFrmaddfile::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case kSourceBrowse:
                    SourceBrowseClick();
                    return 0;
                case kSaveToBrowse:
                    SaveToBrowseClick();
                    return 0;
                case kAddFile:
                    AddFileClick();
                    return 0;
                // Cancel, Escape and the close box all hide the dialog without adding a row, and
                // keep the typed texts.
                case kCancelAdd:
                case IDCANCEL:
                    ShowWindow(window_, SW_HIDE);
                    return 0;
                default:
                    return 0;
            }
        case WM_CLOSE:
            ShowWindow(window_, SW_HIDE);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace dorvane::ui::win32

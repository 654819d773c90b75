/*
 * Builds the modeless Find Message dialog, with its own black title strip, three text boxes, two
 * date pickers switched on by check boxes, and Find Now and Cancel buttons, and narrows the host's
 * message list by what the user enters. ShowSearch makes the single TFormSearch held by Instance's
 * unique_ptr, or shows the existing one; WindowProcedure routes messages to Handle through the
 * pointer stored in GWLP_USERDATA. Find Now reads the controls in Criteria, encoding texts in the
 * host's MailTextSet, trims them, answers a text the set cannot encode with a notice, and
 * otherwise passes the criteria to SearchHost::NarrowList. Destroying the window resets the
 * unique_ptr, so object and window end together.
 */
#include "ui/win32/search_window.h"

#include <commctrl.h>

#include <memory>
#include <optional>

#include "platform/text_encoding.h"
#include "store/store_paths.h"
#include "ui/common/window_texts.h"
#include "ui/win32/mail_text_set.h"
#include "ui/win32/user_interaction.h"
#include "ui/win32/window_metrics.h"

namespace dorvane::ui::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TFormSearch";
constexpr int kClientWidth = 448;
constexpr int kClientHeight = 173;
constexpr int kStripHeight = 17;
// The date pickers start on this day, at 00:00.
constexpr SYSTEMTIME kInitialDate{2004, 8, 0, 22, 0, 0, 0, 0};

// Identifiers start at 100, clear of IDOK and IDCANCEL, which Handle also accepts.
enum ControlId { kClose = 100, kFindNow, kCancel, kCheckBefore, kCheckAfter };

class TFormSearch {
  public:
    explicit TFormSearch(SearchHost& host);
    // Only the fonts are freed here: while the program runs, this object is deleted from
    // WM_NCDESTROY, after its window is already gone.
    ~TFormSearch() {
        if (font_ != nullptr) DeleteObject(font_);
        if (boldFont_ != nullptr) DeleteObject(boldFont_);
    }
    // Not copyable, since the window holds this object's address.
    TFormSearch(const TFormSearch&) = delete;
    TFormSearch& operator=(const TFormSearch&) = delete;

    HWND Handle() const { return window_; }
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);

  private:
    // Overloads the public Handle(): that one returns the window, this one processes a message.
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    // Makes a visible child of window_ with zero size, for Layout to place; id becomes the child's
    // WM_COMMAND identifier, 0 for controls whose commands are ignored.
    HWND Make(const wchar_t* className, const std::wstring& text, DWORD style, int id = 0);
    void Layout();
    void Ontime();
    void FlatButton2Click();
    // Fills refused with the first text the text set cannot encode.
    SearchCriteria Criteria(std::wstring& refused) const;

    // The host passed to ShowSearch; the dialog calls it until destroyed, so it must live at least
    // as long.
    SearchHost& host_;
    HWND window_ = nullptr;
    HWND FlatButton1 = nullptr;
    HWND EditFrom = nullptr;
    HWND Editto = nullptr;
    HWND Editsubject = nullptr;
    HWND timebefore = nullptr;
    HWND timeafter = nullptr;
    HWND checkbefore = nullptr;
    HWND checkafter = nullptr;
    HWND FlatButton2 = nullptr;
    HWND FlatButton3 = nullptr;
    HWND Label1 = nullptr;
    // The five captions, in the order of labelTops in Layout.
    HWND labels_[5] = {};
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
};

// Holds at most one dialog, null when none is open; WM_NCDESTROY resets it.
std::unique_ptr<TFormSearch>& Instance() {
    static std::unique_ptr<TFormSearch> instance;
    return instance;
}

// A criterion as the mail files hold their texts: encoded in the set the list shows them
// in, so matching stays byte for byte with what the user sees. Records in refused a text
// the set has no code for: nothing stored in that set could match it.
std::string CriterionBytes(const MailTextSet& set, HWND edit, std::wstring& refused) {
    // The buffer is one longer than the length for the terminator GetWindowTextW writes, then cut
    // back to the length; an empty box gives a one-character buffer and an empty text.
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    std::optional<std::string> bytes = set.Encode(text);
    // Only the first refusal is kept, so the notice names the earliest of From, To and Subject
    // that failed; FlatButton2Click stops on any refusal, so the empty return is never searched.
    if (!bytes) {
        if (refused.empty()) refused = text;
        return {};
    }
    return *bytes;
}

// A date picker's day as the start of that day in local time.
LocalDateTime StartOfDay(HWND picker) {
    SYSTEMTIME day{};
    DateTime_GetSystemtime(picker, &day);
    // Only year, month and day are kept; the picker's time of day becomes zero.
    return LocalDateTime{day.wYear, day.wMonth, day.wDay, 0, 0, 0, 0};
}

// window_ must exist before any Make, which parents each control to it; WindowProcedure sets it
// during WM_NCCREATE, before CreateWindowExW returns. The host window owns the dialog, so the
// dialog stays above it.
TFormSearch::TFormSearch(SearchHost& host) : host_(host) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
    // No system frame: the dialog draws its own title strip.
    window_ =
        CreateWindowExW(0, kClassName, L"Find Message", WS_POPUP | WS_BORDER, 0, 0, kClientWidth,
                        kClientHeight, host_.HostWindow(), nullptr, windowClass.hInstance, this);
    // FlatButton1 is the strip's close box, with no text.
    FlatButton1 = Make(WC_BUTTONW, L"", BS_PUSHBUTTON | BS_FLAT, kClose);
    labels_[0] = Make(WC_STATICW, L"From:", SS_NOPREFIX);
    labels_[1] = Make(WC_STATICW, L"To:", SS_NOPREFIX);
    labels_[2] = Make(WC_STATICW, L"Subject", SS_NOPREFIX);
    labels_[3] = Make(WC_STATICW, L"Received before:", SS_NOPREFIX);
    labels_[4] = Make(WC_STATICW, L"Received after:", SS_NOPREFIX);
    EditFrom = Make(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    Editto = Make(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    Editsubject = Make(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    checkbefore = Make(WC_BUTTONW, L"", BS_AUTOCHECKBOX | WS_TABSTOP, kCheckBefore);
    timebefore = Make(DATETIMEPICK_CLASSW, L"", DTS_SHORTDATEFORMAT | WS_TABSTOP);
    checkafter = Make(WC_BUTTONW, L"", BS_AUTOCHECKBOX | WS_TABSTOP, kCheckAfter);
    timeafter = Make(DATETIMEPICK_CLASSW, L"", DTS_SHORTDATEFORMAT | WS_TABSTOP);
    FlatButton2 = Make(WC_BUTTONW, L"Find Now", BS_DEFPUSHBUTTON | BS_FLAT | WS_TABSTOP, kFindNow);
    FlatButton3 = Make(WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP, kCancel);
    Label1 = Make(WC_STATICW, L"", SS_NOPREFIX);
    // Both pickers start on kInitialDate.
    for (HWND picker : {timebefore, timeafter})
        DateTime_SetSystemtime(picker, GDT_VALID, &kInitialDate);
    Layout();

    // FormCreate: the pickers off until their boxes are ticked; Label1 names the file
    // browsed now and is not updated afterwards.
    EnableWindow(timebefore, FALSE);
    EnableWindow(timeafter, FALSE);
    SetWindowTextW(Label1, platform::WideFromSystem(FileNamePart(host_.ShownMailFile())).c_str());

    // Centred over the main window.
    RECT over{};
    // Done after Layout, so own holds the DPI-scaled size.
    GetWindowRect(host_.HostWindow(), &over);
    RECT own{};
    GetWindowRect(window_, &own);
    SetWindowPos(window_, nullptr,
                 over.left + (over.right - over.left - (own.right - own.left)) / 2,
                 over.top + (over.bottom - over.top - (own.bottom - own.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

HWND TFormSearch::Make(const wchar_t* className, const std::wstring& text, DWORD style, int id) {
    return CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

// Rebuilds both fonts for the current DPI, the bold one a copy of the message font's LOGFONT with
// weight FW_BOLD, then sizes the window so its client area is the scaled design size and places
// each control by design coordinates.
void TFormSearch::Layout() {
    const int dpi = WindowDpi(window_);
    if (font_ != nullptr) DeleteObject(font_);
    if (boldFont_ != nullptr) DeleteObject(boldFont_);
    font_ = MessageFont(dpi);
    LOGFONTW bold{};
    GetObjectW(font_, sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    boldFont_ = CreateFontIndirectW(&bold);
    RECT frame{0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, 0);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Moves with repaint and sets each control's font again, so a DPI change puts the new fonts on
    // every control; only Label1 gets the bold one.
    const auto place = [this, dpi](HWND control, int left, int top, int width, int height) {
        MoveWindow(control, Scale(left, dpi), Scale(top, dpi), Scale(width, dpi),
                   Scale(height, dpi), TRUE);
        SendMessageW(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(control == Label1 ? boldFont_ : font_), TRUE);
    };
    // The close box sits at the right end of the strip: left 448 - 25 = 423, full strip height.
    place(FlatButton1, kClientWidth - 25, 0, 25, kStripHeight);
    // Rows lie 24 apart, each caption at the same top as the box on its row.
    const int labelTops[] = {48, 72, 96, 120, 144};
    for (int i = 0; i < 5; ++i) place(labels_[i], 8, labelTops[i], 86, 17);
    place(EditFrom, 48, 48, 313, 17);
    place(Editto, 48, 72, 313, 17);
    place(Editsubject, 48, 96, 313, 17);
    place(checkbefore, 96, 120, 17, 17);
    place(timebefore, 112, 120, 169, 17);
    place(checkafter, 96, 144, 17, 17);
    place(timeafter, 112, 144, 169, 17);
    place(FlatButton2, 376, 40, 57, 33);
    place(FlatButton3, 376, 96, 57, 33);
    place(Label1, 152, 16, 220, 17);
}

// Enables each picker exactly when its box is ticked; runs on a click on either box.
void TFormSearch::Ontime() {
    EnableWindow(timebefore, SendMessageW(checkbefore, BM_GETCHECK, 0, 0) == BST_CHECKED);
    EnableWindow(timeafter, SendMessageW(checkafter, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

// The three texts are always read; a date is set only when its box is ticked, as the start of the
// chosen day, and otherwise keeps SearchCriteria's default.
SearchCriteria TFormSearch::Criteria(std::wstring& refused) const {
    const MailTextSet& set = host_.TextSet();
    SearchCriteria criteria;
    criteria.From = CriterionBytes(set, EditFrom, refused);
    criteria.To = CriterionBytes(set, Editto, refused);
    criteria.Subject = CriterionBytes(set, Editsubject, refused);
    if (SendMessageW(checkbefore, BM_GETCHECK, 0, 0) == BST_CHECKED)
        criteria.Before = StartOfDay(timebefore);
    if (SendMessageW(checkafter, BM_GETCHECK, 0, 0) == BST_CHECKED)
        criteria.After = StartOfDay(timeafter);
    return criteria;
}

// Refuses, shows a notice, or narrows the list, in that order.
void TFormSearch::FlatButton2Click() {
    // While a command holds the main window (an export that lets events run), the list
    // must not change under it.
    if (!IsWindowEnabled(host_.HostWindow())) return;
    std::wstring refused;
    // Criteria runs before the trimming, so refused holds the text as typed.
    const SearchCriteria criteria = TrimmedCriteria(Criteria(refused));
    if (!refused.empty()) {
        // The notice is built in UTF-8 from the refused text and the set's shown name, then turned
        // into wide text for the box, so it never passes through the system encoding.
        host_.Interaction().ShowWideNotice(
            window_, platform::WideFromUtf8(UncodedCriterionNotice(platform::Utf8FromWide(refused),
                                                                   host_.TextSet().ShownName())));
        return;
    }
    // When HasAnyCriterion finds nothing to match, the click does nothing, with no notice.
    if (!HasAnyCriterion(criteria)) return;
    host_.NarrowList(criteria);
}

// The this from CreateWindowExW arrives with WM_NCCREATE, and window_ is set here because messages
// reach Handle before CreateWindowExW returns. Messages before it, and any after WM_NCDESTROY
// clears the slot, go to DefWindowProcW.
LRESULT CALLBACK TFormSearch::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<TFormSearch*>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TFormSearch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form != nullptr ? form->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT TFormSearch::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            // Every command returns 0, handled or not.
            switch (LOWORD(w)) {
                case kCheckBefore:
                case kCheckAfter:
                    Ontime();
                    return 0;
                case kFindNow:
                case IDOK:
                    FlatButton2Click();
                    return 0;
                case kClose:
                case kCancel:
                case IDCANCEL:
                    // The close box, Cancel and IDCANCEL all destroy the window, which leads to
                    // WM_NCDESTROY and the deletion of this object.
                    DestroyWindow(window_);
                    return 0;
                default:
                    return 0;
            }
        case WM_PAINT: {
            // The title strip: black, with the title in white.
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window_, &paint);
            RECT strip{};
            GetClientRect(window_, &strip);
            const int dpi = WindowDpi(window_);
            strip.bottom = Scale(kStripHeight, dpi);
            FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            const HGDIOBJ old = SelectObject(dc, font_);
            strip.left += Scale(4, dpi);
            DrawTextW(dc, L"Find Message", -1, &strip, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            SelectObject(dc, old);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_NCHITTEST: {
            // The strip moves the dialog, as a title bar would.
            const LRESULT hit = DefWindowProcW(window_, message, w, l);
            // The casts to short keep negative screen coordinates, which monitors left of or above
            // the primary one produce.
            POINT point{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
            ScreenToClient(window_, &point);
            // Only client-area hits within the top scaled kStripHeight become HTCAPTION; borders
            // keep the codes DefWindowProcW gave them.
            if (hit == HTCLIENT && point.y < Scale(kStripHeight, WindowDpi(window_)))
                return HTCAPTION;
            return hit;
        }
        case WM_DPICHANGED:
            Layout();
            return 0;
        case WM_NCDESTROY: {
            // FormClose releases the dialog: the next Search makes a fresh one. This object
            // goes with it, so nothing of it is touched after the reset.
            HWND window = window_;
            // With the slot cleared first, WindowProcedure finds null for any later message and no
            // longer reaches the deleted object.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            Instance().reset();
            // Uses the local copy, since window_ went with the object.
            return DefWindowProcW(window, message, w, l);
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace

// An empty list gets a notice instead of a dialog.
void ShowSearch(SearchHost& host) {
    if (host.ShownRowCount() == 0) {
        host.Interaction().ShowNotice(host.HostWindow(), std::string(kEmptyListSearchNotice));
        return;
    }
    std::unique_ptr<TFormSearch>& instance = Instance();
    // An existing dialog is reused as it is: Label1 still names the file shown when it was made,
    // and host_ still refers to the host it was made with.
    if (instance == nullptr) instance = std::make_unique<TFormSearch>(host);
    ShowWindow(instance->Handle(), SW_SHOW);
    SetForegroundWindow(instance->Handle());
}

// Null whenever no dialog exists, since destroying the window resets the instance.
HWND SearchWindow() {
    return Instance() != nullptr ? Instance()->Handle() : nullptr;
}

}  // namespace dorvane::ui::win32

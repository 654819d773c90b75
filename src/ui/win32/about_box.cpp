/*
 * Builds the About window from Win32 child controls and lays them out in fixed units scaled to the
 * window's DPI. Messages reach the instance through a static procedure that finds the object
 * stored in the window's GWLP_USERDATA. Clicks on the two link controls go to UserInteraction as
 * shell requests, with a notice when a request returns false. OK, Cancel and closing only hide the
 * window.
 */
#include "ui/win32/about_box.h"

#include <commctrl.h>

#include <string>

#include "platform/text_encoding.h"
#include "ui/common/window_texts.h"
#include "ui/win32/user_interaction.h"
#include "ui/win32/window_metrics.h"

namespace dorvane::ui::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TAboutBox";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExtendedStyle = WS_EX_DLGMODALFRAME;
// Client size in the same unscaled units that Layout's place calls use; Scale converts them for
// the current DPI.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 249;
// Control IDs that WM_NOTIFY reports in idFrom, the only way Handle tells the two links apart.
constexpr int kWebLinkId = 1;
constexpr int kSupportLinkId = 2;

// The program's own texts are UTF-8.
std::wstring FromUtf8(std::string_view text) {
    return platform::WideFromUtf8(std::string(text));
}

// Each control is created at 0,0 with no size; Layout gives it its place and font. The id travels
// in the HMENU argument, which for a child window is its control ID.
HWND Make(const wchar_t* className, const std::wstring& text, DWORD style, HWND parent,
          int id = 0) {
    return CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TAboutBox::TAboutBox(UserInteraction& interaction, HWND owner) : interaction_(interaction) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
    // this goes in as the creation parameter, so WindowProcedure can attach the object at
    // WM_NCCREATE. From then on, messages sent during creation already reach Handle.
    window_ =
        CreateWindowExW(kExtendedStyle, kClassName, L"About Dorvane", kStyle, 0, 0, kClientWidth,
                        kClientHeight, owner, nullptr, windowClass.hInstance, this);
    panel_ = Make(WC_STATICW, L"", SS_ETCHEDFRAME, window_);
    icon_ = Make(WC_STATICW, L"", SS_ICON | SS_REALSIZECONTROL, window_);
    SendMessageW(icon_, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_APPLICATION)),
                 0);
    productName_ = Make(WC_STATICW, L"Dorvane", SS_NOPREFIX, window_);
    version_ = Make(WC_STATICW, FromUtf8(VersionLine()), SS_NOPREFIX, window_);
    notice_ = Make(WC_STATICW, FromUtf8(LegalNoticeLine()), SS_NOPREFIX, window_);
    webLabel_ = Make(WC_STATICW, L"Web Site:", SS_NOPREFIX, window_);
    // The system's link control: blue, underlined, a hand over it, and seen as a link by
    // screen readers.
    webLink_ =
        Make(WC_LINK, L"<a>" + FromUtf8(kWebAddress) + L"</a>", WS_TABSTOP, window_, kWebLinkId);
    supportLabel_ = Make(WC_STATICW, L"Tech Support:", SS_NOPREFIX, window_);
    supportLink_ = Make(WC_LINK, L"<a>" + FromUtf8(kSupportAddress) + L"</a>", WS_TABSTOP, window_,
                        kSupportLinkId);
    ok_ = Make(WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, window_, IDOK);
    Layout();
}

void TAboutBox::Layout() {
    const int dpi = WindowDpi(window_);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = MessageFont(dpi);
    // The panel and the icon get no font, since neither shows text.
    for (HWND control :
         {productName_, version_, notice_, webLabel_, webLink_, supportLabel_, supportLink_, ok_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    RECT frame{0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
    // Grows the scaled client rectangle to the outer size, with caption and frame, that
    // SetWindowPos needs.
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExtendedStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the screen.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centring example: in a work area from 0 to 1920 with a width of 340, left = 0 + (1920 - 340)
    // / 2 = 790.
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const auto place = [dpi](HWND control, int left, int top, int controlWidth, int controlHeight) {
        MoveWindow(control, Scale(left, dpi), Scale(top, dpi), Scale(controlWidth, dpi),
                   Scale(controlHeight, dpi), TRUE);
    };
    // Inside the panel, placed relative to it (the panel starts at 8, 8).
    place(panel_, 8, 8, 305, 209);
    place(icon_, 16, 16, 65, 57);
    place(productName_, 96, 24, 200, 16);
    place(version_, 96, 48, 200, 16);
    place(notice_, 16, 136, 290, 16);
    place(webLabel_, 16, 160, 70, 16);
    place(webLink_, 88, 160, 210, 16);
    place(supportLabel_, 16, 184, 70, 16);
    place(supportLink_, 88, 184, 210, 16);
    place(ok_, 111, 220, 75, 25);
}

void TAboutBox::Show() {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    BringWindowToTop(window_);
}

LRESULT CALLBACK TAboutBox::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Messages that arrive before WM_NCCREATE find no pointer in GWLP_USERDATA and go to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* box =
            static_cast<TAboutBox*>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams);
        box->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    }
    auto* box = reinterpret_cast<TAboutBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return box != nullptr ? box->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT TAboutBox::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            // Any other command is swallowed by returning 0.
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) ShowWindow(window_, SW_HIDE);
            return 0;
        case WM_CLOSE:
            // Closing hides it; it lives until the program ends.
            ShowWindow(window_, SW_HIDE);
            return 0;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(l);
            // NM_CLICK comes from the mouse and NM_RETURN from Enter on a focused link. Other
            // notifications fall through to DefWindowProcW.
            if (header.code != NM_CLICK && header.code != NM_RETURN) break;
            // The web address is handed to the shell as the parameter for running IEXPLORE.EXE.
            if (header.idFrom == kWebLinkId &&
                !interaction_.ShellRequest(window_, "open", "IEXPLORE.EXE",
                                           std::string(kWebAddress), SW_SHOWNORMAL)) {
                interaction_.ShowNotice(window_, NoBrowserNotice());
            }
            // The mailto URL is given as the file, with no verb, so the shell picks the program
            // that handles it.
            if (header.idFrom == kSupportLinkId &&
                !interaction_.ShellRequest(window_, {}, "mailto:" + std::string(kSupportAddress),
                                           {}, SW_HIDE)) {
                interaction_.ShowNotice(window_, NoMailProgramNotice());
            }
            return 0;
        }
        case WM_DPICHANGED:
            // Layout makes a font for the new DPI, rescales every control and recentres the
            // window. The rectangle suggested in l is not used.
            Layout();
            return 0;
        default:
            break;
    }
    // window_ is the same handle that WindowProcedure received, since it was stored at
    // WM_NCCREATE.
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace dorvane::ui::win32

/*
 * Keeps one hidden popup, holding a progress bar, a label laid over it, a Cancel button and a
 * self-drawn black title strip, for long operations to report through. An operation calls
 * ShowOver, then SetBar, SetLabel and SetTitle as it works, LetEventsRun inside its loops, and
 * Finish at the end. SetBar and SetLabel only store values, and ShowPending moves them to the
 * controls once kEventsIntervalMs has passed since lastShown_. WindowProcedure draws the strip
 * through PaintTitle, tracks activation for the strip's colour, passes DPI changes to Layout, and
 * turns a Cancel click into the CancelRequested flag that operations read.
 */
#include "ui/win32/progress_window.h"

#include <commctrl.h>

#include "platform/text_encoding.h"
#include "ui/common/window_texts.h"
#include "ui/win32/window_metrics.h"

namespace dorvane::ui::win32 {

// Set to true only by WindowProcedure on a Cancel click; nothing in this file clears it.
bool CancelRequested = false;

namespace {

constexpr wchar_t kClassName[] = L"TFrmProgress";
// The identifier given to the Cancel button, matched against LOWORD(wParam) of WM_COMMAND.
constexpr int kCancelId = 1;
// The dialog's designed layout at 96 DPI.
constexpr int kWidth = 377;
constexpr int kHeight = 62;
constexpr int kStripHeight = 17;
// One interval serves two throttles, ShowPending through lastShown_ and LetEventsRun through
// lastEvents_: a loop calling SetBar every millisecond updates the bar about once in 30 calls.
constexpr ULONGLONG kEventsIntervalMs = 30;

}  // namespace

// A function-local static, so the window is created on the first call and kept until program exit.
TFrmProgress& TFrmProgress::Instance() {
    static TFrmProgress instance;
    return instance;
}

// The title starts as the idle text, converted to wide.
TFrmProgress::TFrmProgress() : title_(platform::WideFromSystem(std::string(kIdleProgressTitle))) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // WindowProcedure finds the object through GWLP_USERDATA, which it fills during WM_NCCREATE
    // from the this passed as the creation parameter below.
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
    // Owned by no window of the program, so it stays usable while the main window is
    // disabled for a run.
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, title_.c_str(),
                              WS_POPUP | WS_BORDER, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              windowClass.hInstance, this);
    // Created with zero size, like the other children; Layout places them all.
    bar_control_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH,
                                   0, 0, 0, 0, window_, nullptr, windowClass.hInstance, nullptr);
    // A range of 0 to 100 makes SetBar take a percentage, and Finish's 100 a full bar.
    SendMessageW(bar_control_, PBM_SETRANGE32, 0, 100);
    label_ = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                             nullptr, windowClass.hInstance, nullptr);
    // The identifier passed in the HMENU slot is what a child's WM_COMMAND carries back as
    // kCancelId.
    cancel_ = CreateWindowExW(0, WC_BUTTONW, L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                              0, 0, window_, reinterpret_cast<HMENU>(kCancelId),
                              windowClass.hInstance, nullptr);
    Layout();
}

// Rebuilds the font and geometry for the window's current DPI, at construction and on
// WM_DPICHANGED; every design number goes through Scale with that DPI.
void TFrmProgress::Layout() {
    const int dpi = WindowDpi(window_);
    // The old font is deleted before a new one is made, so repeated DPI changes do not pile up GDI
    // fonts.
    if (font_ != nullptr) DeleteObject(font_);
    font_ = MessageFont(dpi);
    // Only the label and the button take the font: the bar draws no text, and PaintTitle selects
    // font_ itself.
    for (HWND control : {label_, cancel_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    RECT frame{0, 0, Scale(kWidth, dpi), Scale(kHeight, dpi)};
    // The design size is the client area; AdjustWindowRectEx grows the rectangle by the border, so
    // the client keeps the scaled kWidth by kHeight.
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The bar spans the full width under the strip, the label lies within the bar's band, and the
    // button sits below both.
    MoveWindow(bar_control_, 0, Scale(16, dpi), Scale(377, dpi), Scale(25, dpi), FALSE);
    MoveWindow(label_, Scale(168, dpi), Scale(24, dpi), Scale(120, dpi), Scale(13, dpi), FALSE);
    MoveWindow(cancel_, Scale(136, dpi), Scale(42, dpi), Scale(81, dpi), Scale(18, dpi), FALSE);
    // The label sits over the bar.
    SetWindowPos(label_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Centres by both windows' current screen rectangles: a host 800 wide at left 100 and a dialog 377
// wide give left 100 + (800 - 377) / 2 = 311. A host narrower than the dialog gives a left edge
// beyond the host's.
void TFrmProgress::ShowOver(HWND window) {
    RECT over{};
    GetWindowRect(window, &over);
    RECT own{};
    GetWindowRect(window_, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // Shown without taking the activation from the window the user works in. Activated, it
    // would count as a window for the window manager, and closing it would wait for the
    // manager's answer: under Wine without one, two seconds after every folder click.
    SetWindowPos(window_, HWND_TOPMOST, over.left + (over.right - over.left - width) / 2,
                 over.top + (over.bottom - over.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// Stores the value and shows it only when the last showing is at least kEventsIntervalMs old;
// otherwise it waits for a later SetBar, SetLabel, RepaintNow, LetEventsRun or Finish.
void TFrmProgress::SetBar(int position) {
    bar_ = position;
    if (GetTickCount64() - lastShown_ >= kEventsIntervalMs) ShowPending();
}

// Unlike the bar and the label, the title is applied at once: PaintTitle draws title_ itself, so
// only the strip is invalidated.
void TFrmProgress::SetTitle(const std::string& title) {
    title_ = platform::WideFromSystem(title);
    SetWindowTextW(window_, title_.c_str());
    RECT strip{};
    GetClientRect(window_, &strip);
    strip.bottom = Scale(kStripHeight, WindowDpi(window_));
    InvalidateRect(window_, &strip, TRUE);
}

// The text is kept in the system encoding and converted only when shown, so labels overwritten
// within the interval cost no conversion.
void TFrmProgress::SetLabel(const std::string& label) {
    labelText_ = label;
    labelPending_ = true;
    if (GetTickCount64() - lastShown_ >= kEventsIntervalMs) ShowPending();
}

// The clock restarts even when nothing changed. barShown_ starts at -1, so the first call always
// sends a position, 0 included.
void TFrmProgress::ShowPending() {
    lastShown_ = GetTickCount64();
    if (bar_ != barShown_) {
        barShown_ = bar_;
        SendMessageW(bar_control_, PBM_SETPOS, static_cast<WPARAM>(bar_), 0);
    }
    if (labelPending_) {
        labelPending_ = false;
        SetWindowTextW(label_, platform::WideFromSystem(labelText_).c_str());
    }
}

// Pending values go to the controls first, so the synchronous paint of the window and its children
// shows them.
void TFrmProgress::RepaintNow() {
    ShowPending();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Its own clock, lastEvents_, is separate from lastShown_, so a recent SetBar does not hold back
// dispatching.
void TFrmProgress::LetEventsRun() {
    const ULONGLONG now = GetTickCount64();
    if (now - lastEvents_ < kEventsIntervalMs) return;
    lastEvents_ = now;
    ShowPending();
    MSG message;
    // Drains every queued message of the thread, not only this window's, so clicks elsewhere in
    // the program are handled too.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Kept for the main loop, which ends the program once the run is over.
            PostQuitMessage(static_cast<int>(message.wParam));
            // Stops draining, or this loop would take back the quit message it just re-posted.
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// SetBar may be held back by the throttle, so ShowPending follows to put 100 on the bar before the
// window hides; the title reset readies the next ShowOver.
void TFrmProgress::Finish() {
    SetBar(100);
    ShowPending();
    SetTitle(std::string(kIdleProgressTitle));
    ShowWindow(window_, SW_HIDE);
}

// Fills the top kStripHeight of the client area with black, then draws title_ inset by 4, in white
// while active and grey otherwise, cut with an ellipsis when too long.
void TFrmProgress::PaintTitle(HDC dc) {
    RECT strip{};
    GetClientRect(window_, &strip);
    const int dpi = WindowDpi(window_);
    strip.bottom = Scale(kStripHeight, dpi);
    FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, active_ ? RGB(255, 255, 255) : RGB(162, 154, 130));
    // The previous object goes back into the DC after drawing, since the DC belongs to BeginPaint.
    const HGDIOBJ old = SelectObject(dc, font_);
    strip.left += Scale(4, dpi);
    DrawTextW(dc, title_.c_str(), static_cast<int>(title_.size()), &strip,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

LRESULT CALLBACK TFrmProgress::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Null for messages that arrive before WM_NCCREATE stores the pointer, hence the null checks
    // below.
    auto* self = reinterpret_cast<TFrmProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        // Stores the this passed to CreateWindowExW, then goes on to DefWindowProcW, whose answer
        // lets creation continue.
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_COMMAND:
            // Cancel only asks; the running operation stops at its next test.
            if (LOWORD(w) == kCancelId) CancelRequested = true;
            return 0;
        // The strip's colour follows activation; ShowOver shows the window without activating it,
        // so the title usually starts grey.
        case WM_ACTIVATE:
            if (self != nullptr) {
                self->active_ = LOWORD(w) != WA_INACTIVE;
                InvalidateRect(window, nullptr, FALSE);
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (self != nullptr) self->PaintTitle(dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            // The label shows over the bar without a box of its own colour.
            SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
            // A null brush leaves the bar visible behind the label's text.
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        // Only the layout is redone; the rectangle suggested in lParam is not applied, so the
        // position stays.
        case WM_DPICHANGED:
            if (self != nullptr) self->Layout();
            return 0;
        case WM_CLOSE:
            // Closed only by the operation that showed it.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace dorvane::ui::win32

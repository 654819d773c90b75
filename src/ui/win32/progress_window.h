#pragma once

// TFrmProgress: the one progress dialog of the long operations, with its Cancel button.
// It computes nothing: each operation sets its title, bar and label. Cancel only sets the
// program-wide flag, which each operation tests where it may stop.

#include <string>

#include <windows.h>

namespace dorvane::ui::win32 {

// Set by the progress dialog's Cancel button; cleared by each operation as it starts.
extern bool CancelRequested;

class TFrmProgress {
  public:
    // The one instance, created hidden on first use and kept until the program ends.
    static TFrmProgress& Instance();

    // Shows it centred over window, on top of the program's other windows, without
    // disabling anything.
    void ShowOver(HWND window);
    // The bar and the label reach the screen at most every 30 ms, and at once when the
    // dialog is repainted or events run: a recovery scan sets them once per message found,
    // and putting each value on the screen cost ten times the scan itself under Wine.
    void SetBar(int position);
    int Bar() const { return bar_; }
    void SetTitle(const std::string& title);
    void SetLabel(const std::string& label);
    // Paints the dialog now, without waiting for the event loop.
    void RepaintNow();
    // Lets pending events run (paints, a click on Cancel), at most every 30 ms: a loop over
    // thousands of messages then costs no more than its own work.
    void LetEventsRun();
    // Ends an operation: bar at 100, title back to "processing", hidden.
    void Finish();

    HWND Handle() const { return window_; }
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);

  private:
    TFrmProgress();
    void Layout();
    void PaintTitle(HDC dc);
    // Puts the bar and the label on the screen when they changed.
    void ShowPending();

    HWND window_ = nullptr;
    HWND bar_control_ = nullptr;
    HWND label_ = nullptr;
    HWND cancel_ = nullptr;
    HFONT font_ = nullptr;
    std::wstring title_;
    int bar_ = 0;
    int barShown_ = -1;
    std::string labelText_;
    bool labelPending_ = false;
    bool active_ = false;
    ULONGLONG lastEvents_ = 0;
    ULONGLONG lastShown_ = 0;
};

}  // namespace dorvane::ui::win32

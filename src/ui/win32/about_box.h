#pragma once

// TAboutBox: the product's name, version and legal notice, with links to the web page and
// to support. Made hidden at start-up, shown without being modal, hidden by OK.

#include <windows.h>

namespace dorvane::ui::win32 {

class UserInteraction;

class TAboutBox {
  public:
    TAboutBox(UserInteraction& interaction, HWND owner);
    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

    // Shows it and brings it to the front; it is never made twice.
    void Show();
    HWND Handle() const { return window_; }

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Layout();

    UserInteraction& interaction_;
    HWND window_ = nullptr;
    HWND panel_ = nullptr;
    HWND icon_ = nullptr;
    HWND productName_ = nullptr;
    HWND version_ = nullptr;
    HWND notice_ = nullptr;
    HWND webLabel_ = nullptr;
    HWND webLink_ = nullptr;
    HWND supportLabel_ = nullptr;
    HWND supportLink_ = nullptr;
    HWND ok_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace dorvane::ui::win32

#pragma once

// The window's pixel layout is designed at 96 DPI; these turn it into the pixels of the
// monitor a window is on, and give the system's message font at that size.

#include <windows.h>

namespace dorvane::ui::win32 {

// The DPI of the monitor window is on; 96 where the system cannot tell (older Windows).
int WindowDpi(HWND window);

// A designed length at 96 DPI, in pixels at dpi.
inline int Scale(int designed, int dpi) {
    return MulDiv(designed, dpi, 96);
}

// The system's message font at dpi, for the caller to delete; in place of MS Sans Serif.
HFONT MessageFont(int dpi, int percent = 100);

}  // namespace dorvane::ui::win32

#pragma once

// How much a window's fonts grow and shrink with the window, the same in both windows: at
// the size the window was designed for the font is the one it started with, at twice the
// size (in the tighter direction) twice as large.

#include <algorithm>
#include <cmath>

namespace dorvane::ui {

// The factor for a window of width by height designed at designWidth by designHeight;
// kept within sensible bounds so a tiny or huge window still shows readable text.
inline double FormScaleFactor(int designWidth, int designHeight, int width, int height) {
    if (designWidth <= 0 || designHeight <= 0 || width <= 0 || height <= 0) return 1.0;
    const double factor = std::min(static_cast<double>(width) / designWidth,
                                   static_cast<double>(height) / designHeight);
    // Steps of a twentieth, so that dragging the border does not re-lay the text out for
    // every pixel.
    return std::clamp(std::round(factor * 20.0) / 20.0, 0.6, 3.0);
}

}  // namespace dorvane::ui

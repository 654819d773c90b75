#pragma once

// The identifiers of the main window's controls, commands, resources and private messages.

#include <windows.h>

namespace dorvane::ui::win32 {

inline constexpr int kToolBarId = 10;
inline constexpr int kFolderTreeId = 11;
inline constexpr int kMessageListId = 12;
inline constexpr int kStatusBarId = 13;
// Menu items and toolbar buttons: the first id, then one per row of the command table.
inline constexpr int kFirstMenuItemId = 100;
inline constexpr int kFirstToolButtonId = 200;
// Actions -> Character Set: the system's code page, then one per offered set.
inline constexpr int kFirstCharsetItemId = 300;

// Posted by a click in the folder tree: loads the focused folder once the click is handled.
inline constexpr UINT kLoadFocusedFolder = WM_APP + 1;

}  // namespace dorvane::ui::win32

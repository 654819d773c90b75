#pragma once

// The main window's commands and where each is offered: the menus and the toolbar "Quick".
// Both windows build their menu bar and toolbar from these tables, so a caption or an
// order is given once.

#include <string_view>

namespace dorvane::ui {

// Each command of the window once: what it does.
enum class Command {
    OpenFile,
    Exit,
    Search,
    View,
    ExtractAll,
    ExtractSelected,
    Recover,
    BatchMode,
    Help,
    WebPage,
    About
};

// A menu item: the menu it sits in (menus come in the order of their first item), its
// caption, which is also its hint, and its command. No keyboard shortcuts.
struct MenuItem {
    std::string_view Menu;
    std::string_view Caption;
    Command Does;
};

inline constexpr MenuItem kMenuItems[] = {
    {"File", "Open DBX File", Command::OpenFile},
    {"File", "Exit", Command::Exit},
    {"Actions", "Search", Command::Search},
    {"Actions", "View the current mail", Command::View},
    {"Actions", "Extract all mail", Command::ExtractAll},
    {"Actions", "Extract Selected mail", Command::ExtractSelected},
    {"Actions", "Batch Mode", Command::BatchMode},
    {"Help", "Dorvane Help", Command::Help},
    {"Help", "Dorvane on the web", Command::WebPage},
    {"Help", "About Dorvane", Command::About},
};

// The toolbar's buttons in their order, each a large button with its image above the caption.
struct ToolButton {
    std::string_view Caption;
    Command Does;
};

inline constexpr ToolButton kQuickButtons[] = {
    {"Open Archive", Command::OpenFile},  {"Search Mail", Command::Search},
    {"Extract All", Command::ExtractAll}, {"Extract Selected", Command::ExtractSelected},
    {"Recover", Command::Recover},        {"View", Command::View},
    {"Batch Mode", Command::BatchMode},   {"Help", Command::Help},
};

inline constexpr std::string_view kQuickToolBarName = "Quick";

}  // namespace dorvane::ui

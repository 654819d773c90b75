#pragma once

// TFormSearch, "Find Message": narrows the message list by sender, recipient, subject and
// received date. Modeless, at most one open; closing destroys it, so the next Search opens
// a fresh one. The matching is the listing layer's.

#include <cstddef>
#include <string>

#include <windows.h>

#include "listing/message_search.h"

namespace dorvane::ui::win32 {

class MailTextSet;
class UserInteraction;

// What the search dialog sees of the main window.
class SearchHost {
  public:
    virtual ~SearchHost() = default;
    virtual HWND HostWindow() const = 0;
    virtual UserInteraction& Interaction() = 0;
    virtual const std::string& ShownMailFile() const = 0;
    // The set the list shows the mail texts in; typed criteria are encoded in it.
    virtual const MailTextSet& TextSet() const = 0;
    virtual std::size_t ShownRowCount() const = 0;
    // Keeps only the messages that pass, and shows them.
    virtual void NarrowList(const SearchCriteria& criteria) = 0;
};

// The Search command: a notice for an empty list, else the dialog, made or brought forward.
void ShowSearch(SearchHost& host);

// The open dialog's window, null when none is open: the event loop hands it its keys.
HWND SearchWindow();

}  // namespace dorvane::ui::win32

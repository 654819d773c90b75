#pragma once

// The character set the window reads a mail file's 8-bit texts in (Actions -> Character
// Set). The window has always read them in the system's ANSI code page, so that stays the
// set until the user chooses one; a chosen set is remembered in the registry, under
// HKCU\Software\Dorvane, for the next start.

#include <memory>
#include <optional>
#include <string>

#include "platform/text_charset.h"

namespace dorvane::ui::win32 {

// The menu's first item: the system's ANSI code page, what no choice means.
inline constexpr wchar_t kSystemCharsetCaption[] = L"System default (ANSI)";

class MailTextSet {
  public:
    // The set remembered in the registry; the system's when none is remembered or this
    // system cannot convert the one that is (the registry came from another machine).
    MailTextSet();

    // The chosen set's name; empty for the system's code page.
    std::string Name() const;
    // The set as a message names it.
    std::string ShownName() const;

    // Mail bytes as the controls show them.
    std::wstring Decode(const std::string& bytes) const;
    // Typed text as the mail files hold it, for matching byte for byte; none when the set
    // has no code for one of its characters, since a stand-in would match other bytes.
    std::optional<std::string> Encode(const std::wstring& text) const;

    // Reads in name from now on (empty: the system's code page) and remembers it. Throws
    // UserError for a set this system cannot convert and PlatformError when the registry
    // cannot be written; the set in use then stays.
    void Choose(const std::string& name);

  private:
    std::unique_ptr<platform::Charset> chosen_;
};

}  // namespace dorvane::ui::win32

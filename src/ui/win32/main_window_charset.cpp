// Actions -> Character Set: the code page the mail file's 8-bit texts are read in. The
// system's ANSI code page comes first, as the set the window reads in when none is chosen;
// the offered sets follow, the one in use checked.

#include <exception>

#include "platform/text_charset.h"
#include "platform/text_encoding.h"
#include "ui/common/error_box_text.h"
#include "ui/win32/main_window.h"
#include "ui/win32/user_interaction.h"
#include "ui/win32/window_ids.h"

namespace dorvane::ui::win32 {

namespace {

constexpr wchar_t kCharsetMenuCaption[] = L"Character Set";

// The offered set of a menu item; empty for item 0, the system's code page.
std::string ItemCharset(std::size_t item) {
    const auto offered = platform::OfferedCharsets();
    return item == 0 || item > offered.size() ? std::string() : std::string(offered[item - 1]);
}

}  // namespace

void TForm1::AddCharsetMenu(HMENU actions) {
    charsetMenu_ = CreatePopupMenu();
    AppendMenuW(charsetMenu_, MF_STRING, kFirstCharsetItemId, kSystemCharsetCaption);
    int id = kFirstCharsetItemId + 1;
    for (const std::string_view name : platform::OfferedCharsets()) {
        AppendMenuW(charsetMenu_, MF_STRING, static_cast<UINT_PTR>(id++),
                    platform::WideFromUtf8(std::string(name)).c_str());
    }
    AppendMenuW(actions, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(charsetMenu_),
                kCharsetMenuCaption);
    CheckCharsetItem();
}

// The radio check on the set in use, also when the one chosen could not be made. A set
// remembered under another of its names ("cp1251") checks nothing rather than a wrong item.
void TForm1::CheckCharsetItem() {
    const std::string inUse = textSet_.Name();
    const std::size_t last = platform::OfferedCharsets().size();
    for (std::size_t item = 0; item <= last; ++item) {
        if (ItemCharset(item) == inUse) {
            CheckMenuRadioItem(charsetMenu_, kFirstCharsetItemId,
                               kFirstCharsetItemId + static_cast<int>(last),
                               kFirstCharsetItemId + static_cast<int>(item), MF_BYCOMMAND);
            return;
        }
    }
    for (std::size_t item = 0; item <= last; ++item) {
        CheckMenuItem(charsetMenu_, kFirstCharsetItemId + static_cast<UINT>(item),
                      MF_BYCOMMAND | MF_UNCHECKED);
    }
}

void TForm1::ChooseTextCharset(std::size_t item) {
    try {
        textSet_.Choose(ItemCharset(item));
    } catch (const std::exception& error) {
        interaction_.ShowErrorBox(window_, ErrorBoxText(error.what()));
    }
    CheckCharsetItem();
    // Both controls ask for their texts as they paint: painting again reads them anew.
    InvalidateRect(ListMail_, nullptr, TRUE);
    InvalidateRect(ListFolder_, nullptr, TRUE);
}

}  // namespace dorvane::ui::win32

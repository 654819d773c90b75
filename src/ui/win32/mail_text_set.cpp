/*
 * Holds the mail character set in use and keeps it in one registry string value under
 * HKEY_CURRENT_USER. An empty name stands for the system's ANSI code page in both places: in the
 * registry it means the value is absent, and in chosen_ it means a null pointer. The constructor
 * reads the value once, and Choose writes it before switching.
 */
#include "ui/win32/mail_text_set.h"

#include <windows.h>

#include <cwchar>

#include "platform/platform_error.h"
#include "platform/text_encoding.h"

namespace dorvane::ui::win32 {

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Dorvane";
constexpr wchar_t kCharsetValue[] = L"Character Set";

std::string RememberedName() {
    // The first call only asks for the size in bytes, terminator included; any failure, such as a
    // missing value, means the system's code page.
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kCharsetValue, RRF_RT_REG_SZ, nullptr,
                     nullptr, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // One spare character beyond the reported size; the resize by wcslen then drops every
    // terminating null.
    std::wstring name(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kCharsetValue, RRF_RT_REG_SZ, nullptr,
                     name.data(), &bytes) != ERROR_SUCCESS) {
        return {};
    }
    name.resize(wcslen(name.c_str()));
    return platform::Utf8FromWide(name);
}

// The choice of the system's code page is no value at all, as before any choice.
void Remember(const std::string& name) {
    LSTATUS status = ERROR_SUCCESS;
    if (name.empty()) {
        // Deleting a value that is already absent counts as success.
        status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kCharsetValue);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    } else {
        const std::wstring value = platform::WideFromUtf8(name);
        // The byte count includes the terminating null, and RegSetKeyValueW creates the key when
        // it does not exist yet.
        status =
            RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kCharsetValue, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    if (status != ERROR_SUCCESS) {
        throw platform::PlatformError("Cannot write the registry value HKEY_CURRENT_USER\\" +
                                      platform::Utf8FromWide(kSettingsKey) + "\\" +
                                      platform::Utf8FromWide(kCharsetValue) + " (error " +
                                      std::to_string(status) + ")");
    }
}

}  // namespace

MailTextSet::MailTextSet() {
    const std::string name = RememberedName();
    if (name.empty()) return;
    // A remembered name this system cannot convert throws UserError, which leaves chosen_ null.
    try {
        chosen_ = std::make_unique<platform::Charset>(name);
    } catch (const platform::UserError&) {
        // The system's code page serves until the user chooses again.
    }
}

std::string MailTextSet::Name() const {
    return chosen_ != nullptr ? chosen_->Name() : std::string();
}

std::string MailTextSet::ShownName() const {
    return chosen_ != nullptr ? chosen_->Name()
                              : "the system's ANSI code page " + std::to_string(GetACP());
}

std::wstring MailTextSet::Decode(const std::string& bytes) const {
    if (chosen_ == nullptr) return platform::WideFromSystem(bytes);
    return platform::WideFromUtf8(chosen_->ToUtf8(bytes));
}

std::optional<std::string> MailTextSet::Encode(const std::wstring& text) const {
    if (chosen_ != nullptr) return chosen_->FromUtf8(platform::Utf8FromWide(text));
    // The system's converter puts a stand-in (or a look-alike) in place of a character its
    // code page lacks; such a text does not come back as it went.
    std::string bytes = platform::SystemFromWide(text);
    // The bytes count only if they decode back to exactly the typed text.
    if (platform::WideFromSystem(bytes) != text) return std::nullopt;
    return bytes;
}

void MailTextSet::Choose(const std::string& name) {
    std::unique_ptr<platform::Charset> chosen;
    // The set is built, then remembered, and only then swapped in, so a throw from either step
    // leaves chosen_ as it was.
    if (!name.empty()) chosen = std::make_unique<platform::Charset>(name);
    Remember(name);
    chosen_ = std::move(chosen);
}

}  // namespace dorvane::ui::win32

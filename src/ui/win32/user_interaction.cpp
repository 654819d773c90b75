/*
 * Implements SystemInteraction on the Windows shell and common dialogs: message boxes captioned
 * from the program's own path, file and folder choosers, shell execution, and the program and
 * local-data directories. Paths cross between the wide API and the program's system-encoded
 * strings through WideFromSystem and SystemFromWide. Each chooser returns std::nullopt when the
 * user cancels or no path results.
 */
#include "ui/win32/user_interaction.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/text_encoding.h"
#include "store/store_paths.h"
#include "ui/common/error_box_text.h"

namespace dorvane::ui::win32 {

using platform::SystemFromWide;
using platform::WideFromSystem;

namespace {

// Doubles the buffer until GetModuleFileNameW returns fewer characters than the buffer holds,
// since a length equal to the size means truncation: MAX_PATH (260), then 520, and so on.
std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void ShowBox(HWND owner, const std::wstring& text, UINT icon) {
    // The caption is worked out again from the program path for every box.
    MessageBoxW(owner, text.c_str(), ApplicationCaption().c_str(), MB_OK | icon);
}

}  // namespace

std::wstring ApplicationCaption() {
    return WideFromSystem(ApplicationTitle(SystemFromWide(ProgramPath())));
}

void SystemInteraction::ShowNotice(HWND owner, const std::string& text) {
    ShowBox(owner, WideFromSystem(text), 0);
}

void SystemInteraction::ShowWideNotice(HWND owner, const std::wstring& text) {
    ShowBox(owner, text, 0);
}

void SystemInteraction::ShowErrorBox(HWND owner, const std::string& text) {
    ShowBox(owner, WideFromSystem(text), MB_ICONSTOP);
}

namespace {

// An existing file chosen through the file-open dialog with one filter entry: its text
// shown, its patterns matched in any letter case.
std::optional<std::string> ChooseExistingFile(HWND owner, const wchar_t* filter) {
    // A 32768-character buffer leaves room for long paths; the path it gets back is cut at its
    // terminator with wcslen.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // Only existing files in existing folders are accepted, and the read-only box is hidden.
    dialog.Flags =
        OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    file.resize(wcslen(file.c_str()));
    return SystemFromWide(file);
}

}  // namespace

std::optional<std::string> SystemInteraction::ChooseMailFile(HWND owner) {
    // A filter is a display text and a pattern list, each ended by a null; the literal's own
    // terminator supplies the extra null that ends the list.
    return ChooseExistingFile(owner, L"DBX and DBT files(*.dbx,*.dbt) \0*.DBX;*.DBT\0");
}

std::optional<std::string> SystemInteraction::ChooseBatchSourceFile(HWND owner) {
    return ChooseExistingFile(owner, L"DBX files (*.DBX)\0*.dbx\0");
}

std::optional<std::string> SystemInteraction::ChooseDirectory(HWND owner,
                                                              const std::string& title) {
    const std::wstring titleText = WideFromSystem(title);
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = titleText.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    // The root is asked for by its display name; where the shell does not know the name,
    // the browser starts at the desktop.
    PIDLIST_ABSOLUTE root = nullptr;
    if (SUCCEEDED(SHParseDisplayName(L"My Computer", nullptr, &root, 0, nullptr))) {
        browse.pidlRoot = root;
    }
    // The browse structure points at root until the browser closes, so root is freed only
    // afterwards.
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (root != nullptr) CoTaskMemFree(root);
    if (chosen == nullptr) return std::nullopt;
    std::wstring path(MAX_PATH, L'\0');
    // Fails for a choice with no file-system path, which then gives std::nullopt.
    const bool isPath = SHGetPathFromIDListW(chosen, path.data());
    CoTaskMemFree(chosen);
    if (!isPath) return std::nullopt;
    path.resize(wcslen(path.c_str()));
    return SystemFromWide(path);
}

bool SystemInteraction::ShellRequest(HWND owner, const std::string& verb, const std::string& file,
                                     const std::string& parameters, int showCommand) {
    const std::wstring verbText = WideFromSystem(verb);
    const std::wstring fileText = WideFromSystem(file);
    const std::wstring parameterText = WideFromSystem(parameters);
    // A null verb is the shell's default verb for the file, not the verb "".
    const HINSTANCE result =
        ShellExecuteW(owner, verb.empty() ? nullptr : verbText.c_str(), fileText.c_str(),
                      parameters.empty() ? nullptr : parameterText.c_str(), nullptr, showCommand);
    // ShellExecute reports success as a value above 32, for compatibility's sake.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The directory part of the program's full path.
std::string SystemInteraction::ProgramDirectory() const {
    return DirectoryPart(SystemFromWide(ProgramPath()));
}

std::string SystemInteraction::LocalDataDirectory() const {
    wchar_t path[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the folder when it is missing; on failure the result is an empty
    // string.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    // A subfolder name with a trailing backslash is appended; that subfolder is not created here.
    return WithTrailingDelimiter(SystemFromWide(path)) + "Dorvane\\";
}

}  // namespace dorvane::ui::win32

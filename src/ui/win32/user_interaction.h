#pragma once

// The one door through which the Win32 window talks to the user outside its own controls:
// message boxes, the file and folder choosers, the shell and the program's own directory.
// A test can put a stand-in here, so no modal box waits for a hand that is not there.

#include <optional>
#include <string>

#include <windows.h>

namespace dorvane::ui::win32 {

class UserInteraction {
  public:
    virtual ~UserInteraction() = default;

    // A plain box with the text and an OK button, captioned with the application's title.
    virtual void ShowNotice(HWND owner, const std::string& text) = 0;
    // The same box for a text already in UTF-16: one quoting what the user typed, which the
    // system's code page may not hold.
    virtual void ShowWideNotice(HWND owner, const std::wstring& text) = 0;
    // The application's error box: stop icon, OK button.
    virtual void ShowErrorBox(HWND owner, const std::string& text) = 0;
    // The file-open dialog for mail files; nothing when the user cancels it.
    virtual std::optional<std::string> ChooseMailFile(HWND owner) = 0;
    // Batch Mode's file-open dialog (filter "DBX files (*.DBX)|*.dbx"); nothing on cancel.
    virtual std::optional<std::string> ChooseBatchSourceFile(HWND owner) = 0;
    // The shell's folder browser with a title; nothing when the user cancels it.
    virtual std::optional<std::string> ChooseDirectory(HWND owner, const std::string& title) = 0;
    // Asks the shell to perform verb (empty: the default verb) on file with parameters and
    // no working directory; false when the shell could not start anything for it.
    virtual bool ShellRequest(HWND owner, const std::string& verb, const std::string& file,
                              const std::string& parameters, int showCommand) = 0;
    // Where the running program lies, with its trailing backslash.
    virtual std::string ProgramDirectory() const = 0;
    // Dorvane's folder under the user's local application data, with its trailing
    // backslash: temp.eml's place when the program's directory is not writable.
    virtual std::string LocalDataDirectory() const = 0;
};

// The real thing: the system's message boxes, common dialogs and shell.
class SystemInteraction final : public UserInteraction {
  public:
    void ShowNotice(HWND owner, const std::string& text) override;
    void ShowWideNotice(HWND owner, const std::wstring& text) override;
    void ShowErrorBox(HWND owner, const std::string& text) override;
    std::optional<std::string> ChooseMailFile(HWND owner) override;
    std::optional<std::string> ChooseBatchSourceFile(HWND owner) override;
    std::optional<std::string> ChooseDirectory(HWND owner, const std::string& title) override;
    bool ShellRequest(HWND owner, const std::string& verb, const std::string& file,
                      const std::string& parameters, int showCommand) override;
    std::string ProgramDirectory() const override;
    std::string LocalDataDirectory() const override;
};

// The caption of the application's boxes: the program file's name without its extension.
std::wstring ApplicationCaption();

}  // namespace dorvane::ui::win32

// The Dorvane window on Windows: the main window over the shared layers, one thread.

#include <windows.h>
// After windows.h, whose types they need.
#include <commctrl.h>
#include <objbase.h>

#include "ui/win32/main_window.h"
#include "ui/win32/user_interaction.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The shell's folder browser needs COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                     ICC_PROGRESS_CLASS | ICC_DATE_CLASSES | ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
    InitCommonControlsEx(&controls);
    int result = 0;
    {
        dorvane::ui::win32::SystemInteraction interaction;
        dorvane::ui::win32::TForm1 form(interaction);
        result = form.Run();
    }
    CoUninitialize();
    return result;
}

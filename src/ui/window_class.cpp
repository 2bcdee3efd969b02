/*
 * Registers a window class under the program's instance unless that name is already known there,
 * and throws when registration fails.
 */
#include "ui/window_class.h"

#include "common/win32_error.h"
#include "ui/application.h"

namespace zirk {

void RegisterClassOnce(const wchar_t* name, WNDPROC procedure, UINT style, HICON icon,
                       int windowExtra) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // A class found here stays as first registered: the procedure, style, icon and extra bytes of
    // a later call are ignored.
    if (GetClassInfoExW(App().Instance(), name, &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = windowExtra;
    windowClass.hInstance = App().Instance();
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    if (RegisterClassExW(&windowClass) == 0) {
        ThrowLastError("RegisterClassEx " + Narrow(name));
    }
}

}  // namespace zirk

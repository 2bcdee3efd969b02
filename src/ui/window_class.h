// The window classes of our own (a form's "TInstF1", a control's "TPanel"):
// each is registered on its first use and stays for the life of the process.
#pragma once

#include "common/win32.h"

namespace zirk {

// Registers name with procedure unless the class exists already. windowExtra
// is the number of bytes a window of the class carries (cbWndExtra).
void RegisterClassOnce(const wchar_t* name, WNDPROC procedure, UINT style = 0, HICON icon = nullptr,
                       int windowExtra = 0);

}  // namespace zirk

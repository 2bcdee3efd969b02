// The two ends of handing the setup program's start from the elevated
// instance of the installer back to the one that waits for it.
#pragma once

#include "common/win32.h"
#include "core/setup_handoff.h"

namespace zirk {

// Sends the start to the waiting window; true when that window took it.
// False when the window is gone, does not answer or refuses it.
bool HandSetupStartBack(HWND window, const ProgramStart& start);

// Starts the program as the calling process's user, with the window shown
// as a started program's is; throws Win32Error when it does not start.
void StartProgram(const ProgramStart& start);

}  // namespace zirk

// The Program Files folder that Wine's fresh prefix gives a program of this
// build: a 32-bit program on 64-bit Windows (WoW64) is shown the folder for
// 32-bit programs, as the registry's redirected ProgramFilesDir names it.
#pragma once

#include <windows.h>

#include <string>

namespace zirk::testing {

inline bool RunsUnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

inline std::string ExpectedProgramFiles() {
    return RunsUnderWow64() ? "C:\\Program Files (x86)" : "C:\\Program Files";
}

}  // namespace zirk::testing

// The built executable started under different file names: the name alone
// decides between the setup's windows and the installer's, and the program
// ends with exit code 0 however it is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "common/win32.h"
#include "core/exit_codes.h"

namespace {

std::wstring Env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? value : L"";
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

struct ProcessWindows {
    DWORD pid;
    std::set<std::wstring> classes;  // all top-level windows
    std::vector<HWND> visible;       // visible ones
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM data) noexcept {
    auto* state = reinterpret_cast<ProcessWindows*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == state->pid) {
        try {
            state->classes.insert(ClassOf(window));
            if (IsWindowVisible(window)) {
                state->visible.push_back(window);
            }
        } catch (...) {
            return FALSE;
        }
    }
    return TRUE;
}

ProcessWindows WindowsOf(DWORD pid) {
    ProcessWindows found{pid, {}, {}};
    EnumWindows(&CollectProcessWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Leaves the program as a user would: answers a message box with its first
// button (OK or Yes), else closes the visible window.
void Nudge(const ProcessWindows& windows) {
    for (HWND window : windows.visible) {
        if (ClassOf(window) == L"TMessageForm") {
            HWND button = FindWindowExW(window, nullptr, L"Button", nullptr);
            PostMessageW(button, BM_CLICK, 0, 0);
            return;
        }
    }
    for (HWND window : windows.visible) {
        const std::wstring name = ClassOf(window);
        if (name.rfind(L"TForm", 0) == 0 || name.rfind(L"TInstF", 0) == 0) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            return;
        }
    }
}

struct Outcome {
    std::set<std::wstring> classes;
    DWORD exitCode = 1234;
    bool ended = false;
};

Outcome StartAs(const std::wstring& fileName) {
    const std::wstring exe = Env(L"ZIRK_TEST_BIN") + L"\\ZIRKInst.exe";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"zirk-entry-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\" + fileName;
    Outcome run;
    if (!CopyFileW(exe.c_str(), copy.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy the program from ZIRK_TEST_BIN: " << GetLastError();
        return run;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + copy + L"\"";
    if (!CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        ADD_FAILURE() << "cannot start the program: " << GetLastError();
        return run;
    }
    CloseHandle(process.hThread);
    // Every window class the program shows or keeps hidden while it runs, as
    // the user leaves it.
    for (int i = 0; i < 600; ++i) {
        const ProcessWindows windows = WindowsOf(process.dwProcessId);
        run.classes.insert(windows.classes.begin(), windows.classes.end());
        if (WaitForSingleObject(process.hProcess, 25) == WAIT_OBJECT_0) {
            run.ended = true;
            break;
        }
        if (i % 8 == 7) {
            Nudge(windows);
        }
    }
    if (!run.ended) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    return run;
}

TEST(Entry, FileNameChoosesTheProgram) {
    const struct {
        const wchar_t* name;
        bool setup;
    } cases[] = {
        {L"ZIRKSetup.exe", true}, {L"zirksetup.exe", true},   {L"ZirkSetup.EXE", true},
        {L"setup.exe", false},    {L"ZIRKSetup2.exe", false},
    };
    for (const auto& test : cases) {
        const Outcome run = StartAs(test.name);
        const std::string name = zirk::Narrow(test.name);
        EXPECT_TRUE(run.ended) << name;
        // No data volume lies beside the installer here; the setup's missing
        // environment is reported and ends it normally.
        EXPECT_EQ(run.exitCode,
                  static_cast<DWORD>(test.setup ? zirk::kExitSuccess : zirk::kExitDataMissing))
            << name;
        // The first window of each program; the setup's start-up may end
        // before its other windows are seen (no environment in this folder).
        EXPECT_EQ(run.classes.count(L"TForm1"), test.setup ? 1u : 0u) << name;
        EXPECT_EQ(run.classes.count(L"TInstF1"), test.setup ? 0u : 1u) << name;
    }
}

}  // namespace

// The machine's running processes, for the tests that check who started
// whom and that nothing starts twice.
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <optional>
#include <string>
#include <vector>

#include "common/handles.h"
#include "ui_driver.h"

namespace zirk::e2e {

struct RunningProcess {
    DWORD id = 0;
    DWORD parent = 0;
};

// The running processes started from this file name (any letter case).
inline std::vector<RunningProcess> ProcessesNamed(const std::wstring& name) {
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    std::vector<RunningProcess> found;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        if (_wcsicmp(entry.szExeFile, name.c_str()) == 0) {
            found.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
        }
    }
    return found;
}

// The one process started from this file name, waited for up to
// timeoutMs; nullopt when none appears or more than one runs.
inline std::optional<RunningProcess> WaitOneProcessNamed(const std::wstring& name, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        const std::vector<RunningProcess> found = ProcessesNamed(name);
        if (found.size() > 1) {
            return std::nullopt;
        }
        if (found.size() == 1) {
            return found.front();
        }
        Sleep(50);
    }
    return std::nullopt;
}

// Whether the process shows a window within timeoutMs (then it is up);
// it is ended either way, and false when it cannot be.
inline bool ShowsAWindowThenEnds(DWORD id, int timeoutMs) {
    const UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
    if (!process) {
        return false;
    }
    for (int waited = 0; waited < timeoutMs && driver::TopWindows(id).empty(); waited += 50) {
        Sleep(50);
    }
    const bool shown = !driver::TopWindows(id).empty();
    TerminateProcess(process.Get(), 0);
    return WaitForSingleObject(process.Get(), static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0 &&
           shown;
}

// How often part stands in text, without overlaps.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

}  // namespace zirk::e2e

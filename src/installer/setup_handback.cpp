#include "installer/setup_handback.h"

#include "common/handles.h"
#include "common/win32_error.h"

namespace zirk {

bool HandSetupStartBack(HWND window, const ProgramStart& start) {
    if (window == nullptr || !IsWindow(window)) {
        return false;
    }
    const std::string bytes = EncodeProgramStart(start);
    COPYDATASTRUCT data{};
    data.dwData = kSetupStartData;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    DWORD_PTR answer = FALSE;
    // A waiting instance that hangs must not keep the installation from
    // ending: then the setup program starts here.
    const LRESULT sent =
        SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, 10000, &answer);
    return sent != 0 && answer == TRUE;
}

void StartProgram(const ProgramStart& start) {
    const std::wstring file = Wide(start.file);
    std::wstring commandLine = Wide(ProgramCommandLine(start));
    const std::wstring folder = Wide(start.folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        throw Win32Error(GetLastError());
    }
    // Nobody waits for the program; the handles only have to be closed.
    const UniqueHandle processHandle(process.hProcess);
    const UniqueHandle threadHandle(process.hThread);
}

}  // namespace zirk

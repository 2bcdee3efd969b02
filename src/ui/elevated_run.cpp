/*
 * Releases the log, launches this executable through the shell, and handles window messages until
 * the new process ends. The log is reopened on both paths, after a failed launch as well as after
 * a finished run, so the caller can go on writing to it.
 */
#include "ui/elevated_run.h"

#include <shellapi.h>

#include "common/files.h"
#include "common/handles.h"
#include "common/win32_error.h"
#include "ui/application.h"

namespace zirk {

ElevatedRun RunSelfElevated(const std::string& arguments, HWND owner, RunLog& log,
                            const std::function<void()>& onStarted) {
    // The path must be read before log is replaced by an empty one. It stays empty when no log was
    // open, and then nothing is reopened.
    const std::string logPath = log.Open() ? log.Path() : std::string();
    log = RunLog();

    // These strings need names: info holds bare pointers into them until the call returns.
    const std::wstring file = Wide(GetModuleFilePath());
    const std::wstring parameters = Wide(arguments);
    const std::wstring directory = Wide(CurrentDirectory());
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = owner;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    ElevatedRun run;
    if (!ShellExecuteExW(&info)) {
        run.error = GetLastError();
    }
    const UniqueHandle process(info.hProcess);
    if (run.Started()) {
        if (onStarted) {
            onStarted();
        }
        // The shell can succeed without giving a process handle; then there is no wait and
        // exitCode stays 0.
        if (process) {
            const HANDLE handle = process.Get();
            // WAIT_OBJECT_0 + 1 means that messages are waiting; any other result, such as the end
            // of the process, leaves the loop.
            while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT) ==
                   WAIT_OBJECT_0 + 1) {
                App().ProcessMessages();
            }
            if (!GetExitCodeProcess(handle, &run.exitCode)) {
                run.exitCode = 0;
            }
        }
    }
    if (!logPath.empty()) {
        try {
            log = RunLog(logPath, true);
        } catch (const Win32Error&) {
            // The rest of this run goes unlogged.
        }
    }
    return run;
}

}  // namespace zirk

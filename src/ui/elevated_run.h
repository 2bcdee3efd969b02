// Starting this program's own executable again with the runas verb, for a
// run whose folders refuse its writes: the elevated instance does the
// work, this one waits for it with its windows alive and passes its exit
// code on.
#pragma once

#include <functional>
#include <string>

#include "common/run_log.h"
#include "common/win32.h"

namespace zirk {

struct ElevatedRun {
    // Why it did not start: ERROR_CANCELLED when the user declined.
    DWORD error = ERROR_SUCCESS;
    DWORD exitCode = 0;  // the elevated instance's, once it has ended
    bool Started() const { return error == ERROR_SUCCESS; }
};

// Starts it with these arguments (owner: the window the consent prompt
// belongs to) and waits for it. The log is handed over meanwhile, as only
// one instance may hold it: closed here, then opened again for appending.
// onStarted runs once the other instance runs.
ElevatedRun RunSelfElevated(const std::string& arguments, HWND owner, RunLog& log,
                            const std::function<void()>& onStarted = {});

}  // namespace zirk

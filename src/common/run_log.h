// The text log an administrator reads after an unattended installation or
// uninstallation (/LOG): one line a step, each with the time, in UTF-8, written through at
// once so that a run that is killed still leaves what it did.
#pragma once

#include <string>
#include <string_view>

#include "common/handles.h"

namespace zirk {

class RunLog {
public:
    RunLog() = default;
    // Starts the log in path, replacing a file there, or going on at its
    // end (the instance started for elevation continues the first one's
    // log). Throws Win32Error.
    explicit RunLog(std::string path, bool append = false);

    bool Open() const { return static_cast<bool>(file_); }
    const std::string& Path() const { return path_; }
    // Appends "hh:mm:ss text"; a line that cannot be written is lost
    // without ending the run. Nothing happens on a log that is not open.
    void Line(const std::string& text);

private:
    std::string path_;
    UniqueHandle file_;
};

// %TEMP%\ZIRK-{run}-<date and time>.log: where /LOG without a file writes;
// run is "install" or "uninstall".
std::string DefaultLogPath(std::string_view run);

}  // namespace zirk

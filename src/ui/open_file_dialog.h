// The system's file-open dialog for one existing file, beside the
// framework's own folder chooser.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace zirk {

struct OpenFileOptions {
    std::string initialDir;
    std::string title;
    // "description|pattern", pairs separated by '|' as well.
    std::string filter;
    // Put on a typed name that has no extension.
    std::string defaultExt;
};

// Shows the dialog modally over owner. The chosen file, or nothing when the
// user cancels. The process's current folder is left as it was.
std::optional<std::string> ChooseFileToOpen(HWND owner, const OpenFileOptions& options);

}  // namespace zirk

// Where the setup registers the file type of its environment: for every
// user of the machine, or for the user who runs it.
#pragma once

#include <string_view>

namespace zirk {

enum class FileTypeScope {
    AllUsers,     // HKEY_LOCAL_MACHINE\Software\Classes
    CurrentUser,  // HKEY_CURRENT_USER\Software\Classes
};

// An installation in the user's own programs folder is that user's alone,
// and a user who may not write the machine's classes can only register
// for themselves. setupDir may end with a backslash.
FileTypeScope ChooseFileTypeScope(std::string_view setupDir, std::string_view userProgramsDir,
                                  bool machineClassesWritable);

}  // namespace zirk

/*
 * Chooses registration for the current user when the machine's classes cannot be written or the
 * setup folder lies below the user's programs folder, and for all users otherwise.
 */
#include "core/file_type_scope.h"

#include <string>

#include "core/text.h"

namespace zirk {

namespace {

bool IsInsideFolder(std::string_view path, std::string_view folder) {
    while (!folder.empty() && folder.back() == '\\') {
        folder.remove_suffix(1);
    }
    // Asking for a backslash right after the prefix keeps C:\Programs2 from counting as inside
    // C:\Programs; the folder itself does not count either.
    if (folder.empty() || path.size() <= folder.size() || path[folder.size()] != '\\') {
        return false;
    }
    return EqualsNoCase(path.substr(0, folder.size()), folder);
}

}  // namespace

FileTypeScope ChooseFileTypeScope(std::string_view setupDir, std::string_view userProgramsDir,
                                  bool machineClassesWritable) {
    if (!machineClassesWritable || IsInsideFolder(setupDir, userProgramsDir)) {
        return FileTypeScope::CurrentUser;
    }
    return FileTypeScope::AllUsers;
}

}  // namespace zirk

/*
 * Registers a file type as a handful of registry keys and puts a shortcut to the program in the
 * working directory. AssociationLines only builds the key and value pairs; RegisterFileType
 * compares them with what is stored, lets AssociateFileType write them when something differs, and
 * then notifies the shell. The root comes from the caller, who can get it from FileTypeClassesKey
 * and must keep that key open while its handle is in use.
 */
#include "setup/shell_integration.h"

#include <shlobj.h>

#include <algorithm>

#include "common/files.h"
#include "common/handles.h"
#include "common/shell.h"
#include "common/win32_error.h"
#include "core/file_type_scope.h"
#include "core/paths.h"
#include "core/setup_command_line.h"

namespace zirk {

std::vector<RegistryLine> AssociationLines(std::string_view extension, std::string_view folder,
                                           std::string_view exeName, std::string_view description) {
    const std::string ext(extension);
    // Joined without a separator: "C:\Z\" and "Z.exe" give "C:\Z\Z.exe". In the command line both
    // the path and %1 are quoted, so names with spaces stay single arguments.
    const std::string exe = std::string(folder) + std::string(exeName);
    return {
        {"." + ext, ext},
        {ext, std::string(description)},
        {ext + "\\DefaultIcon", exe + ",1"},
        {ext + "\\Shell", "Open"},
        {ext + "\\Shell\\Open", "Open"},
        {ext + "\\Shell\\Open\\command", "\"" + exe + "\" \"%1\""},
    };
}

int AssociateFileType(std::string_view extension, std::string_view folder, std::string_view exeName,
                      std::string_view description, HKEY root) {
    int written = 0;
    try {
        for (const RegistryLine& line : AssociationLines(extension, folder, exeName, description)) {
            RegKey key = RegKey::Create(root, line.Key, KEY_ALL_ACCESS);
            key.WriteString("", line.Value);
            // Counted only after the value is stored, so a throw from either call above leaves the
            // number of complete lines.
            ++written;
        }
    } catch (...) {
        // A user without the right to these keys still gets a working setup.
    }
    return written;
}

RegKey FileTypeClassesKey(std::string_view setupDir) {
    static constexpr std::string_view kClasses = "Software\\Classes";
    // Opening with just these two rights tests for write access without changing anything.
    const bool machineWritable = static_cast<bool>(
        RegKey::Open(HKEY_LOCAL_MACHINE, kClasses, KEY_CREATE_SUB_KEY | KEY_SET_VALUE));
    const FileTypeScope scope = ChooseFileTypeScope(setupDir, UserProgramsDir(), machineWritable);
    // A new profile may have no classes of its own yet.
    try {
        return RegKey::Create(
            scope == FileTypeScope::AllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kClasses,
            KEY_ALL_ACCESS);
    } catch (const Win32Error&) {
        return RegKey();
    }
}

bool RegisterFileType(std::string_view extension, std::string_view folder, std::string_view exeName,
                      std::string_view description, HKEY root) {
    const std::vector<RegistryLine> lines =
        AssociationLines(extension, folder, exeName, description);
    // A missing key, a missing value or a different text each makes the type count as not current.
    const bool current = std::all_of(lines.begin(), lines.end(), [root](const RegistryLine& line) {
        const RegKey key = RegKey::Open(root, line.Key);
        std::string value;
        return key && key.ReadString("", value) && value == line.Value;
    });
    // One differing line causes all six to be written again. Zero written lines means no change,
    // so the shell is not notified; a partial write still is.
    if (current || AssociateFileType(extension, folder, exeName, description, root) == 0) {
        return false;
    }
    // Explorer shows the new icon and opens the files with the new program
    // only once it hears of the change.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

void CreateWorkShortcut(const SetupState& state) {
    if (!DirectoryExists(state.WorkDirectory)) {
        return;
    }
    CreateShellLink(state.SetupDir + kZirkExecutable, "", "",
                    JoinPath(state.WorkDirectory, "ZirkQRX.lnk"));
}

}  // namespace zirk

#include "setup/shell_integration.h"

#include "common/files.h"
#include "common/handles.h"
#include "common/shell.h"
#include "core/paths.h"
#include "core/setup_command_line.h"

namespace zirk {

std::vector<RegistryLine> AssociationLines(std::string_view extension, std::string_view folder,
                                           std::string_view exeName, std::string_view description) {
    const std::string ext(extension);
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
            ++written;
        }
    } catch (...) {
        // A user without the right to these keys still gets a working setup.
    }
    return written;
}

void CreateWorkShortcut(const SetupState& state) {
    if (!DirectoryExists(state.WorkDirectory)) {
        return;
    }
    CreateShellLink(state.SetupDir + kZirkExecutable, "", "",
                    JoinPath(state.WorkDirectory, "ZirkQRX.lnk"));
}

}  // namespace zirk

// The environment in the Windows shell: the file type of ".pas" opened by the
// environment's executable, and a shortcut to it in the working directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/handles.h"
#include "common/win32.h"
#include "setup/setup_state.h"

namespace zirk {

// One registry key and its default value.
struct RegistryLine {
    std::string Key;
    std::string Value;
};

// The six lines of a file type, in the order they are written. folder ends
// with a backslash.
std::vector<RegistryLine> AssociationLines(std::string_view extension, std::string_view folder,
                                           std::string_view exeName, std::string_view description);

// Writes those lines under root (HKEY_CLASSES_ROOT in the product), creating
// the keys; stops without a message at the first line that cannot be
// written, keeping the earlier ones. Returns how many lines were written.
int AssociateFileType(std::string_view extension, std::string_view folder, std::string_view exeName,
                      std::string_view description, HKEY root = HKEY_CLASSES_ROOT);

// The classes key the file type goes under, by ChooseFileTypeScope: the
// machine's (HKEY_LOCAL_MACHINE\Software\Classes) for an installation for
// every user when this process may write there, else the user's own
// (HKEY_CURRENT_USER\Software\Classes). An invalid key when it cannot be
// opened.
RegKey FileTypeClassesKey(std::string_view setupDir);

// AssociateFileType under root, and the shell told that associations
// changed when a line got a new value. A type already registered so is
// left as it is. Returns whether anything changed.
bool RegisterFileType(std::string_view extension, std::string_view folder, std::string_view exeName,
                      std::string_view description, HKEY root);

// WorkDirectory\ZirkQRX.lnk pointing to the executable in SetupDir, made or
// replaced when the working directory exists; failures are silent.
void CreateWorkShortcut(const SetupState& state);

}  // namespace zirk

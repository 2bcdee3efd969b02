// The installer's folders as the system names them, and its settings file.
// Every location the system decides is reached through a parameter, so a
// test can point it at its own folders.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/install_params.h"

namespace zirk {

// Folder of the running installer: the folder part of its path with one
// trailing backslash removed ("E:\setup.exe" -> "E:").
std::string SourceDirOf(std::string_view exePath);

// What DetectProgramFilesDir asks of the system.
struct ProgramFilesProbe {
    // The registry's ProgramFilesDir value; nullopt when it cannot be read.
    std::function<std::optional<std::string>()> registryValue;
    // Whether a folder exists ("D:\Program Files", "D:\").
    std::function<bool(const std::string&)> folderExists;
};

// The probe on the real registry and drives. Folder tests run with the
// system's critical-error boxes off, so an empty removable drive or a
// card reader without a card is passed over without a "no disk" box.
ProgramFilesProbe SystemProgramFilesProbe();

// The registry value as given; else the first of C: to Z: that holds
// "Program Files"; else the first existing drive root as a bare "L:"; else
// empty.
std::string DetectProgramFilesDir(const ProgramFilesProbe& probe = SystemProgramFilesProbe());

// Defaults first, then the settings file through the system's
// private-profile reader when the file exists. Flags are integers; a
// value that is not one keeps the default.
void ReadInstallerSettings(InstallParams& params, const std::string& iniPath,
                           std::string_view programFilesDir);

// The system folder, SysWOW64 for the 32-bit build on 64-bit Windows; the
// current user's Start-menu Programs and desktop folders (empty when the
// shell cannot name them).
std::string SystemDir();
std::string ProgramsMenuDir();
std::string DesktopDir();
// The Start-menu Programs and desktop folders of all users (empty when the
// shell cannot name them).
std::string AllUsersProgramsMenuDir();
std::string AllUsersDesktopDir();

}  // namespace zirk

#include "installer/installer_folders.h"

#include <shlobj.h>

#include "common/files.h"
#include "common/handles.h"
#include "common/ini.h"
#include "common/shell.h"
#include "common/win32.h"
#include "core/paths.h"

namespace zirk {

namespace {

// Returned by the profile reader for a missing key; no settings file can
// hold it, as the reader never returns control characters of a value's ends.
constexpr std::string_view kMissingValue = "\x01zirk:missing\x01";

}  // namespace

std::string SourceDirOf(std::string_view exePath) {
    const std::size_t slash = exePath.find_last_of("\\:");
    std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : exePath.substr(0, slash + 1);
    return RemoveTrailingBackslash(folder);
}

ProgramFilesProbe SystemProgramFilesProbe() {
    ProgramFilesProbe probe;
    probe.registryValue = []() -> std::optional<std::string> {
        const RegKey key =
            RegKey::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
        std::string value;
        if (!key || !key.ReadString("ProgramFilesDir", value)) {
            return std::nullopt;
        }
        return value;
    };
    probe.folderExists = [](const std::string& folder) {
        const QuietDriveErrors quiet;
        return DirectoryExists(folder);
    };
    return probe;
}

std::string DetectProgramFilesDir(const ProgramFilesProbe& probe) {
    static constexpr char kProgramFiles[] = "\\Program Files";
    if (probe.registryValue) {
        std::optional<std::string> value = probe.registryValue();
        if (value && !value->empty()) {
            return *value;
        }
    }
    const std::string withProgramFiles = FirstDrive(
        [&probe](const std::string& drive) { return probe.folderExists(drive + kProgramFiles); });
    if (!withProgramFiles.empty()) {
        return withProgramFiles + kProgramFiles;
    }
    return FirstDrive(
        [&probe](const std::string& drive) { return probe.folderExists(drive + "\\"); });
}

void ReadInstallerSettings(InstallParams& params, const std::string& iniPath,
                           std::string_view programFilesDir) {
    ResetInstallerSettings(params);
    if (!FileExists(iniPath)) {
        return;
    }
    const IniFile ini(iniPath);
    const ProfileReader read = [&ini](std::string_view section,
                                      std::string_view key) -> std::optional<std::string> {
        std::string value = ini.ReadString(section, key, kMissingValue);
        if (value == kMissingValue) {
            return std::nullopt;
        }
        return value;
    };
    ApplyInstallerSettings(params, read, programFilesDir);
}

// A 32-bit installer on 64-bit Windows reaches System32 only through the
// file system redirector, which sends its writes to SysWOW64; the 64-bit
// shell that starts the uninstaller from its shortcut looks in the real
// System32. Naming SysWOW64 itself, the installer puts its system files
// where the shortcuts will find them.
std::string SystemDir() {
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64)) {
        wow64 = FALSE;
    }
    wchar_t buffer[300] = {};
    const UINT length =
        wow64 ? GetSystemWow64DirectoryW(buffer, 300) : GetSystemDirectoryW(buffer, 300);
    if (length == 0 || length >= 300) {
        return std::string();
    }
    return Narrow(std::wstring_view(buffer, length));
}

std::string ProgramsMenuDir() {
    return ShellFolder(CSIDL_PROGRAMS);
}

std::string DesktopDir() {
    return ShellFolder(CSIDL_DESKTOPDIRECTORY);
}

std::string AllUsersProgramsMenuDir() {
    return ShellFolder(CSIDL_COMMON_PROGRAMS);
}

std::string AllUsersDesktopDir() {
    return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
}

}  // namespace zirk

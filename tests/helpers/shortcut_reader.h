// What a shortcut file holds, read back through the shell's link object.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <optional>
#include <string>

#include "common/handles.h"
#include "common/win32.h"

namespace zirk::testing {

// Loads a shortcut through the shell's COM link object and copies its fields out as narrow text,
// one getter at a time through a shared buffer, so a test can compare them with what a shortcut
// should hold.
struct ShortcutFile {
    std::string target, arguments, workDir, description;
    WORD hotkey = 0;
    int showCommand = 0;
};

// Nothing when the file is missing or is not a shortcut.
inline std::optional<ShortcutFile> ReadShortcut(const std::string& path) {
    // Declared first and so destroyed last, after both COM pointers have gone.
    const ComInit com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.PutVoid())) ||
        FAILED(link.As(file)) || FAILED(file->Load(Wide(path).c_str(), STGM_READ))) {
        return std::nullopt;
    }
    ShortcutFile shortcut;
    wchar_t buffer[MAX_PATH * 2] = {};
    // SLGP_RAWPATH gives the path as stored, without expanding environment variables.
    link->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    shortcut.target = Narrow(buffer);
    // Emptied before the next getter, so one that writes nothing yields empty text, not the
    // previous field.
    buffer[0] = L'\0';
    link->GetArguments(buffer, MAX_PATH * 2);
    shortcut.arguments = Narrow(buffer);
    buffer[0] = L'\0';
    link->GetWorkingDirectory(buffer, MAX_PATH * 2);
    shortcut.workDir = Narrow(buffer);
    buffer[0] = L'\0';
    link->GetDescription(buffer, MAX_PATH * 2);
    shortcut.description = Narrow(buffer);
    link->GetHotkey(&shortcut.hotkey);
    link->GetShowCmd(&shortcut.showCommand);
    return shortcut;
}

}  // namespace zirk::testing

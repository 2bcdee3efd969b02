// What an installation puts outside its folder, in the prefix every test
// shares: the uninstaller in the system folder, the program group and the
// desktop shortcut. Guards that put them back as they were.
#pragma once

#include <shlobj.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "common/files.h"
#include "common/shell.h"
#include "ui_driver.h"

namespace zirk::e2e {

// The program itself as the system folder's remzap.exe while the object
// lives, so that the installer makes the shortcuts that start it.
class SystemUninstaller {
public:
    SystemUninstaller() : path_(ShellFolder(CSIDL_SYSTEM) + "\\remzap.exe") {
        if (FileExists(path_)) {
            throw std::runtime_error(path_ + " is left from another run");
        }
        if (!CopyFileOver(drv::Env("ZIRK_EXE"), path_)) {
            throw std::runtime_error("cannot copy the program to " + path_);
        }
    }
    ~SystemUninstaller() { RemoveFile(path_); }
    SystemUninstaller(const SystemUninstaller&) = delete;
    SystemUninstaller& operator=(const SystemUninstaller&) = delete;

private:
    std::string path_;
};

// The shortcuts an installation makes in the shared prefix, taken away
// when a failed test leaves them, so that the next test finds none.
class ShellShortcutsCleared {
public:
    ShellShortcutsCleared(std::string group, std::string desktopLink)
        : group_(std::move(group)), desktopLink_(std::move(desktopLink)) {}
    ~ShellShortcutsCleared() {
        DeleteTree(group_);
        RemoveFile(desktopLink_);
    }
    ShellShortcutsCleared(const ShellShortcutsCleared&) = delete;
    ShellShortcutsCleared& operator=(const ShellShortcutsCleared&) = delete;

private:
    std::string group_, desktopLink_;
};

}  // namespace zirk::e2e

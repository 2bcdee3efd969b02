// Shared pieces of the setup engines' tests: a setup folder as the installer
// leaves it, a scratch registry root, the current folder kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../helpers/login_name.h"
#include "../helpers/scripted_fakes.h"
#include "../helpers/test_files.h"
#include "../helpers/test_folder.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "setup/setup_state.h"
#include "setup/setup_user.h"

namespace zirk::testing {

inline std::string IniValue(const std::string& path, const std::string& section,
                            const std::string& key) {
    std::wstring buffer(2048, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"<none>", buffer.data(),
                                 2048, Wide(path).c_str());
    buffer.resize(length);
    return Narrow(buffer);
}

// Runs a shell script natively (Wine starts Unix programs as they are) and
// waits for it: the process handle Wine gives for one cannot be waited on,
// so the script leaves a file when it is done. For what a Windows program
// cannot do here: mounts, Unix symbolic links.
inline bool RunUnixShell(const std::string& script) {
    static int runs = 0;
    const std::string done =
        "/tmp/zirk-shell-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
    std::wstring command = L"/bin/sh -c \"" + Wide(script) + L"; touch " + Wide(done) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    UniqueHandle thread(process.hThread);
    UniqueHandle handle(process.hProcess);
    std::wstring doneWindows = L"Z:" + Wide(done);
    for (wchar_t& c : doneWindows) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    for (int waited = 0; waited < 300; ++waited) {
        if (DeleteFileW(doneWindows.c_str())) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

// The Unix path of a Windows path, through Wine's own export; empty when
// not running under Wine.
inline std::string UnixPath(const std::string& path) {
    using Convert = char* (*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return {};
    }
    char* unix = convert(Wide(path).c_str());
    if (unix == nullptr) {
        return {};
    }
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// The process's current folder, put back when the object goes: the setup
// changes it, and a folder in use cannot be removed. Declare it after the
// test's folders, so that it goes first and they can.
class CurrentFolderKept {
public:
    CurrentFolderKept() {
        const DWORD size = GetCurrentDirectoryW(0, nullptr);
        saved_.resize(size);
        saved_.resize(GetCurrentDirectoryW(size, saved_.data()));
    }
    ~CurrentFolderKept() { SetCurrentDirectoryW(saved_.c_str()); }
    CurrentFolderKept(const CurrentFolderKept&) = delete;
    CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

private:
    std::wstring saved_;
};

// A key's default value, "<missing>" when the key cannot be read.
inline std::string DefaultValue(HKEY root, const std::string& key) {
    RegKey opened = RegKey::Open(root, key);
    std::string value = "<missing>";
    if (opened) {
        opened.ReadString("", value);
    }
    return value;
}

// A key of its own under HKEY_CURRENT_USER that stands in for
// HKEY_CLASSES_ROOT, removed with all below it when the test ends.
class ScratchRoot {
public:
    ScratchRoot()
        : name_(UniqueName()), key_(RegKey::Create(HKEY_CURRENT_USER, name_, KEY_ALL_ACCESS)) {}
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    ~ScratchRoot() {
        // A ".pas" link key is deleted as itself, not through its target.
        HKEY opened = nullptr;
        if (RegOpenKeyExW(key_.Get(), L".pas", REG_OPTION_OPEN_LINK, DELETE, &opened) ==
            ERROR_SUCCESS) {
            using DeleteKey = LONG(NTAPI*)(HANDLE);
            const auto deleteKey = reinterpret_cast<DeleteKey>(reinterpret_cast<void (*)()>(
                GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
            if (deleteKey != nullptr) {
                deleteKey(opened);
            }
            RegCloseKey(opened);
        }
        key_.Reset();
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, Wide(name_).c_str()), ERROR_SUCCESS);
    }
    HKEY Get() const { return key_.Get(); }

private:
    // Process numbers come back under Wine: the tick count keeps the name new.
    static std::string UniqueName() {
        std::string name = "Software\\ZirkSetupTest";
        name += std::to_string(GetCurrentProcessId());
        name += "-";
        name += std::to_string(GetTickCount64());
        return name;
    }

    std::string name_;
    RegKey key_;
};

// A setup folder with the environment's executable and marker file, and the
// state FormCreate has before it loads the settings.
struct SetupFolder {
    TestFolder folder;
    SetupState state;

    explicit SetupFolder(bool withExecutable = true) {
        state.SetupDir = folder.Path() + "\\";
        if (withExecutable) {
            WriteBytes(state.SetupDir + "ZirkQRX.exe", "MZ environment");
        }
        WriteBytes(state.SetupDir + "loadzirk.dat", "marker");
        FillEnvironmentTable(state);
        MarkPresentEnvironments(state);
    }
    std::string operator/(const std::string& name) const { return state.SetupDir + name; }
    TEnvir& Zirk() { return state.EnvirTable.at(kZirkEnvironment); }
};

}  // namespace zirk::testing

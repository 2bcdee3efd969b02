// Shared pieces of the installer's end-to-end tests: a kit folder with the
// program under an installer name, its data volume, documents and settings
// file; the title window's controls; Unix commands for what only the host
// can do (packing a volume with Info-ZIP zip, mounting a read-only disk).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../helpers/test_folder.h"
#include "archive_password.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "core/text.h"
#include "disk_snapshot.h"
#include "ui_driver.h"

namespace zirk::e2e {

namespace drv = zirk::driver;

// Started on a busy machine, a program needs seconds, not milliseconds.
constexpr int kWaitMs = 30000;

// An archive with no entries: enough for the title window, which only
// checks that the volume exists.
inline const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// The host's path of a Windows path (Wine's own export).
inline std::string UnixPath(const std::string& windowsPath) {
    using Convert = char*(CDECL*)(LPCWSTR);
    static const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return {};
    }
    char* unix = convert(Wide(windowsPath).c_str());
    if (unix == nullptr) {
        return {};
    }
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Runs a shell command on the host and returns its exit code (-1 when it
// cannot be started or does not end within a minute). Wine starts host
// programs given by their Z: path but cannot wait for them, so the command
// leaves its exit code in a file that is waited for.
inline int RunHost(const std::string& command) {
    static int counter = 0;
    const std::string marker = "/tmp/zirk-host-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(++counter) + ".rc";
    std::string windowsMarker = "Z:" + marker;
    for (char& c : windowsMarker) {
        c = c == '/' ? '\\' : c;
    }
    std::wstring line = L"Z:\\bin\\sh -c \"(" + Wide(command) + L"); echo $? > " + Wide(marker) +
                        L".tmp && mv " + Wide(marker) + L".tmp " + Wide(marker) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info)) {
        return -1;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    for (int waited = 0; waited < 60000; waited += 50) {
        if (FileExists(windowsMarker)) {
            const std::string code = ReadExistingBytes(windowsMarker);
            RemoveFile(windowsMarker);
            return std::atoi(code.c_str());
        }
        Sleep(50);
    }
    return -1;
}

// A data volume packed by Info-ZIP zip under the installer's password from
// the files of content (relative path -> bytes).
inline void PackVolume(const std::string& volumePath,
                       const std::vector<std::pair<std::string, std::string>>& content,
                       const std::string& workFolder) {
    ASSERT_TRUE(ForceDirectories(workFolder));
    for (const auto& [name, bytes] : content) {
        const std::string path = workFolder + "\\" + name;
        ASSERT_TRUE(ForceDirectories(path.substr(0, path.rfind('\\'))));
        WriteBytes(path, bytes);
    }
    const std::string from = UnixPath(workFolder);
    const std::string to = UnixPath(volumePath);
    ASSERT_FALSE(from.empty() || to.empty());
    ASSERT_EQ(RunHost("cd '" + from + "' && zip -q -r -P " + kArchivePassword + " '" + to + "' ."),
              0)
        << "zip failed";
}

// A volume packed by Info-ZIP zip with the entries in the order given, so
// that which file comes first is known.
inline void PackInOrder(const std::string& volume,
                        const std::vector<std::pair<std::string, std::string>>& content,
                        const std::string& work) {
    ASSERT_TRUE(ForceDirectories(work));
    std::string names;
    for (const auto& [name, bytes] : content) {
        const std::string path = work + "\\" + name;
        ASSERT_TRUE(ForceDirectories(path.substr(0, path.rfind('\\'))));
        WriteBytes(path, bytes);
        std::string unixName = name;
        for (char& c : unixName) {
            c = c == '\\' ? '/' : c;
        }
        names += " '" + unixName + "'";
    }
    RemoveFile(volume);
    ASSERT_EQ(RunHost("cd '" + UnixPath(work) + "' && zip -q -P " + kArchivePassword + " '" +
                      UnixPath(volume) + "'" + names),
              0);
}

// A drive letter nothing is mapped to, from the end of the alphabet.
inline char FreeDriveLetter() {
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Y'; letter > 'M'; --letter) {
        if ((drives & (1u << (letter - 'A'))) == 0) {
            return letter;
        }
    }
    return 0;
}

// A folder with the program as setup.exe beside its volume setup.dat.
struct Kit {
    testing::TestFolder root;
    std::string folder = root / "kit";
    std::string exeName = "setup.exe";

    Kit() { ForceDirectories(folder); }
    std::string operator/(const std::string& name) const { return folder + "\\" + name; }
    void Volume(const std::string& bytes = kEmptyZip) const {
        WriteBytes(*this / "setup.dat", bytes);
    }
    // The documents and the settings file, written in Windows-1251 as a
    // distributor ships them.
    void Readme(const std::string& text) const { WriteBytes(*this / "readme.txt", Cp1251(text)); }
    void License(const std::string& text) const { WriteBytes(*this / "license.txt", Cp1251(text)); }
    void Settings(const std::string& text) const { WriteBytes(*this / "setup.ini", Cp1251(text)); }
    static std::string Cp1251(const std::string& text) { return Utf8ToCp1251(text).value(); }
    drv::Process Start() const { return drv::Start(exeName, folder); }
};

// The title window's controls, by their place in the table (creation order).
struct TitleWindow {
    HWND window = nullptr;
    std::vector<HWND> statics;  // Label2, Label1, Label3, Label6, Label4, Label7, Label5
    HWND edit = nullptr;        // Edit1
    HWND browse = nullptr;      // Button1
    HWND description = nullptr, agreement = nullptr, install = nullptr, exit = nullptr;

    explicit TitleWindow(DWORD pid) : window(drv::WaitWindow(pid, "TInstF1", kWaitMs)) {
        for (HWND child : drv::Children(window)) {
            const std::string cls = UpperAscii(drv::ClassName(child));
            if (cls == "STATIC") {
                statics.push_back(child);
            } else if (cls == "EDIT") {
                edit = child;
            }
        }
        browse = drv::FindButton(window, std::string("Обзор..."));
        description = drv::FindButton(window, std::string("Описание системы"));
        agreement = drv::FindButton(window, std::string("Лицензионное соглашение"));
        install = drv::FindButton(window, std::string("Установка"));
        exit = drv::FindButton(window, std::string("Выход"));
    }
    HWND Label(int index) const { return statics.at(static_cast<size_t>(index)); }
    std::string Destination() const { return drv::Text(edit); }
};

// Position of a child in its parent's client area.
inline RECT InParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Ends the installer through the exit question.
inline void Quit(const drv::Process& process, HWND window) {
    drv::Click(drv::FindButton(window, std::string("Выход")));
    drv::AnswerDialog(process.Id(), std::string("Да"), kWaitMs);
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
}

}  // namespace zirk::e2e

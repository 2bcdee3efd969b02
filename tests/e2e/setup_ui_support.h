// What the setup's end-to-end tests share: a distribution folder made for
// one test (the program copied as ZIRKSetup.exe beside a stand-in
// ZirkQRX.exe and loadzirk.dat), the setup's windows found by their names,
// and readers for the files the setup writes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "common/ini.h"
#include "common/win32.h"
#include "core/text.h"
#include "ui_driver.h"
#include "../helpers/classes_keys.h"
#include "../helpers/guard_message.h"
#include "../helpers/login_name.h"
#include "../helpers/test_files.h"
#include "../helpers/test_folder.h"

namespace zirk::setup_ui {

namespace drv = zirk::driver;
using zirk::testing::LoginName;
using zirk::testing::ReadBytes;
using zirk::testing::ReadExistingBytes;
using zirk::testing::WriteBytes;

inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);

// Text of record n (from 1) of a results file, without its length byte.
inline std::string ResultsRecord(const std::string& file, int n) {
    const std::string bytes = ReadExistingBytes(file);
    const std::size_t start = static_cast<std::size_t>(n - 1) * 79;
    if (bytes.size() < start + 79) {
        return {};
    }
    const auto length = static_cast<unsigned char>(bytes[start]);
    return bytes.substr(start + 1, length);
}

// Waits until the program takes messages again (Wine reports a thread
// that has not looked at its queue for seconds as hung).
inline void WaitResponsive(HWND window) {
    for (int i = 0; i < 60; ++i) {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer) != 0) {
            return;
        }
    }
}

// The start-up guard's box.
inline void ExpectGuardMessage(const drv::Dialog& box) {
    EXPECT_EQ(box.title, std::string("Ошибка"));
    testing::ExpectGuardMessage(box.text);
}

// A window of the program once it is shown and takes messages.
inline HWND Shown(DWORD pid, const std::string& name) {
    HWND window = drv::WaitWindow(pid, name);
    WaitResponsive(window);
    return window;
}

// A distribution folder "Zirk" inside a fresh test folder, plus the
// test's other folders beside it.
class SetupFixture {
public:
    struct Options {
        bool environment = true;  // ZirkQRX.exe
        bool marker = true;       // loadzirk.dat
        bool samples = false;     // SAMPLES\a.pas
    };

    SetupFixture() : SetupFixture(Options{}) {}
    explicit SetupFixture(const Options& options) : dir_(root_ / "Zirk") {
        ForceDirectories(dir_);
        if (options.environment) {
            // Any small program stands in for the environment.
            const std::string helper = drv::Env("ZIRK_TEST_BIN") + "\\argv_recorder.exe";
            if (!CopyFileOver(helper, dir_ + "\\ZirkQRX.exe")) {
                throw drv::DriverError("cannot copy " + helper);
            }
        }
        if (options.marker) {
            WriteBytes(dir_ + "\\loadzirk.dat", "marker");
        }
        if (options.samples) {
            ForceDirectories(dir_ + "\\SAMPLES");
            WriteBytes(dir_ + "\\SAMPLES\\a.pas", "begin end.");
        }
    }

    // The setup's folder, without a trailing backslash.
    const std::string& Dir() const { return dir_; }
    std::string operator/(const std::string& name) const { return dir_ + "\\" + name; }
    // A folder beside the distribution (not created).
    std::string Outside(const std::string& name) const { return root_ / name; }
    // The folder that holds the distribution and the folders beside it.
    std::string Root() const { return root_.Path(); }

    void WriteSettings(const std::string& workDir, const std::string& label = "") {
        IniFile ini(dir_ + "\\XL.INI");
        ini.WriteString("Work Directory", "Path", workDir);
        ini.WriteString("Work Directory", "Label", label);
    }

    // A working directory beside the distribution, made and stored in the
    // settings as an earlier run leaves it.
    std::string StoredWorkDirectory(const std::string& label = "") {
        const std::string work = Outside("Work");
        ForceDirectories(work);
        WriteSettings(work, label);
        return work;
    }

    // cwd: the current directory the setup starts in (empty: the caller's).
    drv::Process Start(const std::string& args = "", const std::string& cwd = "") const {
        return drv::Start("ZIRKSetup.exe", dir_, args, cwd);
    }

private:
    // Every start of the setup associates ".pas" with its folder.
    zirk::testing::ClassesKeysRestored classes_{zirk::testing::PascalFileType()};
    zirk::testing::TestFolder root_;
    std::string dir_;
};

// The setup's main window and the controls the tests read.
struct MainWindow {
    HWND form = nullptr;
    HWND title = nullptr;       // Panel7
    HWND directory = nullptr;   // Edit6
    HWND owner = nullptr;       // StaticText4
    HWND status = nullptr;      // Label12
    HWND dirButton = nullptr;   // Button13
    HWND fileButton = nullptr;  // Button14
    HWND back = nullptr;        // Button24
    HWND next = nullptr;        // Button25
    HWND exit = nullptr;        // Button26

    // Children in table order: the layout is the map.
    static MainWindow Find(DWORD pid) {
        MainWindow w;
        w.form = drv::WaitWindow(pid, "TForm1");
        WaitResponsive(w.form);
        const std::vector<HWND> all = drv::Children(w.form);
        auto byText = [&](const std::string& cls, const std::string& prefix) -> HWND {
            for (HWND child : all) {
                if (drv::ClassName(child) == cls && drv::Text(child).rfind(prefix, 0) == 0) {
                    return child;
                }
            }
            return nullptr;
        };
        w.title = byText("TPanel", "");
        w.back = byText("TSpeedButton", std::string("< Назад"));
        w.next = byText("TSpeedButton", std::string("Далее"));
        // The exit button is the last of the bar.
        for (HWND child : all) {
            if (drv::ClassName(child) == "TSpeedButton") {
                w.exit = child;
            }
        }
        // On the working-directory page the static texts are, in order, the
        // directory, the owner and the status line.
        std::vector<HWND> statics;
        HWND sheet = byText("TTabSheet", std::string("Настройка рабочего каталога"));
        for (HWND child : drv::Children(sheet)) {
            const std::string cls = drv::ClassName(child);
            if (EqualsNoCase(cls, "Static")) {
                const LONG style = GetWindowLongW(child, GWL_STYLE);
                if ((style & SS_SUNKEN) != 0 || (style & SS_TYPEMASK) == SS_CENTER) {
                    statics.push_back(child);
                }
            } else if (EqualsNoCase(cls, "Button")) {
                if (w.dirButton == nullptr) {
                    w.dirButton = child;
                } else if (w.fileButton == nullptr) {
                    w.fileButton = child;
                }
            }
        }
        if (statics.size() >= 3) {
            w.directory = statics[0];
            w.owner = statics[1];
            w.status = statics[2];
        }
        if (w.title == nullptr || w.exit == nullptr || w.status == nullptr ||
            w.fileButton == nullptr) {
            throw drv::DriverError("the setup's main window lacks its controls");
        }
        return w;
    }

    HWND Focused() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info);
        return info.hwndFocus;
    }
};

// The program's message box, read once the program takes messages.
inline drv::Dialog Box(DWORD pid) {
    for (int i = 0; i < 400; ++i) {
        if (HWND shown = drv::FindTopWindow(pid, "TMessageForm")) {
            WaitResponsive(shown);
            break;
        }
        Sleep(25);
    }
    return drv::WaitDialog(pid);
}

// Answers the program's message box and waits until the box is gone, so
// that the next step cannot meet it again.
inline drv::Dialog Answer(DWORD pid, const std::string& button) {
    Box(pid);
    const drv::Dialog box = drv::AnswerDialog(pid, button);
    for (int i = 0; i < 200 && IsWindow(box.window); ++i) {
        Sleep(25);
    }
    return box;
}

// The registry's default value of a key under HKEY_CLASSES_ROOT.
inline std::optional<std::string> ClassesValue(const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    return Narrow(buffer);
}

// Runs a Unix command line from this (Windows) program and waits for its
// end: Wine starts ELF programs too, but cannot wait for them, so the
// command leaves a marker file when done.
inline bool RunUnix(const std::string& command) {
    static int runs = 0;
    const std::string done = "/tmp/zirk-setup-done-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++runs);
    std::wstring line = L"Z:\\bin\\sh -c \"" + Wide(command) + L"; touch " + Wide(done) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    std::string marker = "Z:" + done;
    for (char& c : marker) {
        c = c == '/' ? '\\' : c;
    }
    for (int i = 0; i < 300; ++i) {
        if (FileExists(marker)) {
            DeleteFileW(Wide(marker).c_str());
            return true;
        }
        Sleep(50);
    }
    return false;
}

// A folder on a tmpfs that is made read-only once filled: as root, only a
// read-only mount refuses writes.
class ReadOnlyMount {
public:
    ReadOnlyMount() : unix_("/tmp/zirk-setup-ro-" + std::to_string(GetCurrentProcessId())) {
        RunUnix("mkdir -p " + unix_ + " && mount -t tmpfs -o size=8m zirkro " + unix_);
        mounted_ = RunUnix("grep -q ' " + unix_ + " ' /proc/mounts && touch " + unix_ + "/.ok") &&
                   FileExists(Dir() + "\\.ok");
    }
    ~ReadOnlyMount() { RunUnix("umount -l " + unix_ + "; rmdir " + unix_); }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool Mounted() const { return mounted_; }
    std::string Dir() const {
        std::string path = "Z:" + unix_;
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
        return path;
    }
    bool MakeReadOnly() {
        RunUnix("mount -o remount,ro " + unix_);
        // Read-only when a file cannot be made there.
        const UniqueHandle probe(CreateFileW(Wide(Dir() + "\\probe").c_str(), GENERIC_WRITE, 0,
                                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        return !probe.Valid() && !FileExists(Dir() + "\\probe");
    }

private:
    std::string unix_;
    bool mounted_ = false;
};

}  // namespace zirk::setup_ui

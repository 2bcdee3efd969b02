// A classroom's administrator installs and removes the product from a
// command line, as a logon script or a remote shell does: deployment
// scripts started through cmd, nothing shown, exit codes and logs read
// afterwards. The disk after removing is the disk before installing plus
// what the user made meanwhile.
#include <shlobj.h>

#include "../helpers/shortcut_reader.h"
#include "common/shell.h"
#include "common/win32_error.h"
#include "core/exit_codes.h"
#include "installer_ui_support.h"
#include "shell_places.h"

namespace zirk::e2e {
namespace {

const std::vector<std::pair<std::string, std::string>> kContent = {
    {"ZirkQRX.exe", "environment"},
    {"readme.txt", "readme"},
    {"loadzirk.dat", "marker"},
    {"SAMPLES\\Loops\\Euclid.pas", "program Euclid; begin end."},
    {std::string("Справка\\Задачи.txt"), "tasks"},
};

// The deployment scripts. cmd reads a script in the console's OEM code
// page, so a folder named outside it (Greek, Chinese) comes in as an
// argument, as a deployment tool passes it.
const std::string kInstallScript =
    "@echo off\r\n"
    "rem Installs Zirk Studio unattended: %1 the folder, %2 the log.\r\n"
    "start \"\" /wait \"{kit}\\setup.exe\" /VERYSILENT /DIR=\"%~1\" /LOG=\"%~2\"\r\n"
    "exit /b %ERRORLEVEL%\r\n";
const std::string kUninstallScript =
    "@echo off\r\n"
    "rem Removes Zirk Studio unattended: %1 its folder, %2 the log.\r\n"
    "start \"\" /wait %SystemRoot%\\System32\\remzap.exe \"%~1\\UNINST\\zirk.log\" "
    "/VERYSILENT /LOG=\"%~2\"\r\n"
    "exit /b %ERRORLEVEL%\r\n";

// Writes a script in the OEM code page; throws when a character of it has
// no place there.
void WriteScript(const std::string& path, const std::string& text) {
    const std::wstring wide = Wide(text);
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, &lost);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size,
                        nullptr, &lost);
    if (lost) {
        throw std::runtime_error(path + " cannot hold " + text);
    }
    WriteBytes(path, bytes);
}

// "cmd /c script "arg1" "arg2"", as typed at a prompt; the script's exit code.
std::optional<DWORD> RunScript(const std::string& script, const std::vector<std::string>& args) {
    std::string line = "/c \"\"" + script + "\"";
    for (const std::string& arg : args) {
        line += " \"" + arg + "\"";
    }
    line += "\"";
    drv::Process cmd = drv::StartExisting(ShellFolder(CSIDL_SYSTEM) + "\\cmd.exe", line);
    return cmd.WaitExit(kWaitMs * 3);
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += value.size()) {
        text.replace(at, key.size(), value);
    }
    return text;
}

void ExpectLines(const std::string& log, const std::vector<std::string>& lines) {
    EXPECT_TRUE(log.starts_with("\xEF\xBB\xBF")) << log;
    for (const std::string& line : lines) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST(Administrator, InstallsReinstallsAndRemovesFromACommandLine) {
    const SystemUninstaller uninstaller;
    // An administrator installs for every user: the all-users folders.
    const std::string programs = ShellFolder(CSIDL_COMMON_PROGRAMS);
    const std::string desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    const std::string usersPrograms = ShellFolder(CSIDL_PROGRAMS);
    const std::string usersDesktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    const std::string group = programs + "\\Zirk Studio";
    ASSERT_FALSE(DirectoryExists(group)) << "left from another run";
    ASSERT_FALSE(FileExists(desktop + "\\Zirk Studio.lnk")) << "left from another run";
    const ShellShortcutsCleared cleared(group, desktop + "\\Zirk Studio.lnk");

    Kit kit;
    ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_EXE"), kit / kit.exeName));
    PackVolume(kit / "setup.dat", kContent, kit.root / "content");
    kit.Settings("[Links]\r\nStartMenu=1\r\nDesktop=1\r\n[Setup]\r\nRun=0\r\n");
    const std::string parent = kit.root / "Σχολείο 学校";
    const std::string destination = parent + "\\ZIRK";
    const std::string logs = kit.root / "logs";
    ASSERT_TRUE(ForceDirectories(parent));
    ASSERT_TRUE(ForceDirectories(logs));
    const std::string install = kit.root / "install.cmd";
    const std::string uninstall = kit.root / "uninstall.cmd";
    WriteScript(install, Replaced(kInstallScript, "{kit}", kit.folder));
    WriteScript(uninstall, kUninstallScript);
    const Snapshot before = Take(parent);
    const Snapshot programsBefore = Take(programs);
    const Snapshot desktopBefore = Take(desktop);
    const Snapshot usersProgramsBefore = Take(usersPrograms);
    const Snapshot usersDesktopBefore = Take(usersDesktop);

    // Installed, logged, the tree as the kit has it.
    ASSERT_EQ(RunScript(install, {destination, logs + "\\install.log"}),
              std::optional<DWORD>(kExitSuccess));
    ExpectLines(
        ReadBytes(logs + "\\install.log").value_or(""),
        {"Каталог установки: " + destination, "Чтение тома " + (kit / "setup.dat"),
         "Установлен: " + destination + "\\SAMPLES\\Loops\\Euclid.pas",
         "Установлен: " + destination + "\\Справка\\Задачи.txt",
         "Ярлык создан: " + desktop + "\\Zirk Studio.lnk",
         "Журнал удаления записан: " + destination + "\\UNINST\\zirk.log", "Код завершения: 0"});
    for (const auto& [name, bytes] : kContent) {
        EXPECT_EQ(ReadBytes(destination + "\\" + name), bytes) << name;
    }
    const auto link = testing::ReadShortcut(group + "\\Удаление Zirk Studio.lnk");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->arguments, "\"" + destination + "\\UNINST\\zirk.log\"");

    // The students work, then the installation is renewed over their files.
    ASSERT_TRUE(ForceDirectories(destination + "\\WORK"));
    WriteBytes(destination + "\\WORK\\prog1.pas", "program First; begin end.");
    WriteBytes(destination + "\\SAMPLES\\Loops\\Results.qrx", "results");
    ASSERT_EQ(RunScript(install, {destination, logs + "\\reinstall.log"}),
              std::optional<DWORD>(kExitSuccess));
    ExpectLines(ReadBytes(logs + "\\reinstall.log").value_or(""),
                {"Каталог установки: " + destination, "Код завершения: 0"});
    EXPECT_EQ(ReadBytes(destination + "\\WORK\\prog1.pas"), "program First; begin end.");
    EXPECT_EQ(ReadBytes(destination + "\\SAMPLES\\Loops\\Results.qrx"), "results");
    WriteBytes(destination + "\\WORK\\prog2.pas", "program Second; begin end.");
    WriteBytes(destination + "\\Мой список.txt", "mine");

    // Removed without a window; what the user made stays.
    ASSERT_EQ(RunScript(uninstall, {destination, logs + "\\uninstall.log"}),
              std::optional<DWORD>(kExitSuccess));
    ExpectLines(ReadBytes(logs + "\\uninstall.log").value_or(""),
                {"Журнал удаления: " + destination + "\\UNINST\\zirk.log",
                 "Удалён: " + destination + "\\ZirkQRX.exe",
                 "Удалён: " + group + "\\Удаление Zirk Studio.lnk",
                 "Удалён: " + desktop + "\\Zirk Studio.lnk",
                 "Удалён каталог: " + destination + "\\Справка", "Удалён каталог: " + group,
                 "Оставлен каталог: " + destination + "\\SAMPLES\\Loops (" +
                     SystemMessage(ERROR_DIR_NOT_EMPTY) + ")",
                 "Система Zirk Studio полностью удалена.", "Код завершения: 0"});

    const Snapshot after = Take(parent);
    Snapshot expected = before;
    for (const char* mine :
         {"ZIRK", "ZIRK\\WORK", "ZIRK\\WORK\\prog1.pas", "ZIRK\\WORK\\prog2.pas", "ZIRK\\SAMPLES",
          "ZIRK\\SAMPLES\\Loops", "ZIRK\\SAMPLES\\Loops\\Results.qrx", "ZIRK\\Мой список.txt"}) {
        ASSERT_TRUE(after.contains(mine)) << mine;
        expected[mine] = after.at(mine);
    }
    EXPECT_EQ(Differences(expected, after), "");
    EXPECT_EQ(ReadBytes(destination + "\\WORK\\prog2.pas"), "program Second; begin end.");
    EXPECT_EQ(ReadBytes(destination + "\\Мой список.txt"), "mine");
    EXPECT_EQ(Differences(programsBefore, Take(programs)), "");
    EXPECT_EQ(Differences(desktopBefore, Take(desktop)), "");
    EXPECT_EQ(Differences(usersProgramsBefore, Take(usersPrograms)), "");
    EXPECT_EQ(Differences(usersDesktopBefore, Take(usersDesktop)), "");
}

}  // namespace
}  // namespace zirk::e2e

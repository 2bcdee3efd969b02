// The uninstaller as a user meets it: the real installer installs with its
// shortcuts, the user makes files of their own, and the program started as
// remzap.exe from the system folder, the way the "Удаление Zirk Studio"
// shortcut starts it, is answered with real clicks. The disk afterwards is
// the disk before the installation plus the user's files.
#include <shlobj.h>

#include <utility>

#include "../helpers/file_hold.h"
#include "../helpers/shortcut_reader.h"
#include "common/shell.h"
#include "core/exit_codes.h"
#include "installer_ui_support.h"

namespace zirk::e2e {
namespace {

const std::string kTitle = std::string("Удаление Zirk Studio");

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

// Installs the volume unattended into destination and waits for the end.
void InstallUnattended(const Kit& kit, const std::string& destination, bool shortcuts) {
    const std::string links = shortcuts ? "1" : "0";
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=1\r\nFinalMessage=0\r\n[Links]\r\nStartMenu=" + links +
                 "\r\nDesktop=" + links + "\r\n[Setup]\r\nRun=0\r\n");
    drv::Process installer = kit.Start();
    ASSERT_EQ(installer.WaitExit(kWaitMs * 2), std::optional<DWORD>(0));
}

const std::vector<std::pair<std::string, std::string>> kContent = {
    {"ZirkQRX.exe", "environment"},
    {"readme.txt", "readme"},
    {"loadzirk.dat", "marker"},
    {"SAMPLES\\Loops\\Euclid.pas", "program Euclid; begin end."},
    {"SAMPLES\\Basics\\Hello.pas", "program Hello; begin end."},
    {std::string("Справка\\Задачи.txt"), "tasks"},
};

// Clicks a box's button with the mouse, as a user does.
void ClickWithMouse(const drv::Dialog& box, const std::string& caption) {
    HWND button = drv::FindButton(box.window, caption);
    ASSERT_NE(button, nullptr) << caption;
    SetForegroundWindow(box.window);
    RECT rect{};
    GetClientRect(button, &rect);
    drv::MouseClick(button, POINT{rect.right / 2, rect.bottom / 2});
}

void WaitGone(HWND box) {
    for (int waited = 0; waited < kWaitMs && IsWindow(box); waited += 20) {
        Sleep(20);
    }
}

TEST(Uninstaller, RemovesTheInstallationAndKeepsTheUsersFiles) {
    const SystemUninstaller uninstaller;
    const std::string programs = ShellFolder(CSIDL_COMMON_PROGRAMS);
    const std::string desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    const std::string group = programs + "\\Zirk Studio";
    ASSERT_FALSE(DirectoryExists(group)) << "left from another run";
    ASSERT_FALSE(FileExists(desktop + "\\Zirk Studio.lnk")) << "left from another run";
    const ShellShortcutsCleared cleared(group, desktop + "\\Zirk Studio.lnk");
    Kit kit;
    const std::string parent = kit.root / "Programs";
    const std::string destination = parent + "\\ZIRK";
    ASSERT_TRUE(ForceDirectories(parent));
    PackVolume(kit / "setup.dat", kContent, kit.root / "content");
    const Snapshot before = Take(parent);
    const Snapshot programsBefore = Take(programs);
    const Snapshot desktopBefore = Take(desktop);

    InstallUnattended(kit, destination, true);
    ASSERT_TRUE(FileExists(destination + "\\ZirkQRX.exe"));
    ASSERT_TRUE(FileExists(desktop + "\\Zirk Studio.lnk"));
    // The student's work meanwhile, beside and among the installed files.
    ForceDirectories(destination + "\\WORK");
    WriteBytes(destination + "\\WORK\\mine.pas", "program Mine; begin end.");
    WriteBytes(destination + "\\SAMPLES\\Loops\\Results.qrx", "results");

    // Started as the group's shortcut starts it.
    const auto link = testing::ReadShortcut(group + "\\" + kTitle + ".lnk");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->arguments, "\"" + destination + "\\UNINST\\zirk.log\"");
    drv::Process process = drv::StartExisting(link->target, link->arguments, link->workDir);
    const drv::Dialog question = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(question.title, kTitle);
    EXPECT_EQ(question.text,
              std::string("Удалить систему Zirk Studio и связанные с ней компоненты?"));
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Да", "Нет"}));
    drv::Screenshot(question.window, drv::ShotPath("uninstaller_question"));
    ClickWithMouse(question, "Да");
    WaitGone(question.window);

    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(report.title, kTitle);
    EXPECT_EQ(report.text, std::string("Система Zirk Studio полностью удалена."));
    drv::Screenshot(report.window, drv::ShotPath("uninstaller_all_removed"));
    ClickWithMouse(report, "OK");
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitSuccess));

    // What is new: the user's two files and the folders that hold them.
    const Snapshot after = Take(parent);
    Snapshot expected = before;
    for (const char* mine : {"ZIRK", "ZIRK\\WORK", "ZIRK\\WORK\\mine.pas", "ZIRK\\SAMPLES",
                             "ZIRK\\SAMPLES\\Loops", "ZIRK\\SAMPLES\\Loops\\Results.qrx"}) {
        if (after.contains(mine)) {
            expected[mine] = after.at(mine);
        }
    }
    EXPECT_EQ(Differences(expected, after), "");
    EXPECT_EQ(ReadBytes(destination + "\\WORK\\mine.pas"), "program Mine; begin end.");
    EXPECT_EQ(ReadBytes(destination + "\\SAMPLES\\Loops\\Results.qrx"), "results");
    EXPECT_EQ(Differences(programsBefore, Take(programs)), "");
    EXPECT_EQ(Differences(desktopBefore, Take(desktop)), "");
}

TEST(Uninstaller, AFileInUseIsAskedAboutThenListed) {
    Kit kit;
    const std::string parent = kit.root / "Programs";
    const std::string destination = parent + "\\ZIRK";
    ASSERT_TRUE(ForceDirectories(parent));
    PackVolume(kit / "setup.dat", kContent, kit.root / "content");
    const Snapshot before = Take(parent);
    InstallUnattended(kit, destination, false);
    const std::string held = destination + "\\readme.txt";
    testing::FileHold hold(Wide(held));

    const std::string log = destination + "\\UNINST\\zirk.log";
    drv::Process process = drv::Start("remzap.exe", kit.root / "system", "\"" + log + "\"");
    const drv::Dialog question = drv::WaitDialog(process.Id(), kWaitMs);
    drv::Click(drv::FindButton(question.window, "Да"));
    WaitGone(question.window);

    const drv::Dialog retry = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(retry.title, kTitle);
    EXPECT_NE(retry.text.find("\"" + held + "\""), std::string::npos) << retry.text;
    EXPECT_EQ(retry.buttons, (std::vector<std::string>{"Отмена", "Повтор"}));
    drv::Screenshot(retry.window, drv::ShotPath("uninstaller_file_in_use"));
    ClickWithMouse(retry, "Отмена");
    WaitGone(retry.window);

    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(report.title, kTitle);
    EXPECT_EQ(
        report.text,
        std::string("Система Zirk Studio удалена, за исключением следующих файлов:\r\n") + held);
    drv::Screenshot(report.window, drv::ShotPath("uninstaller_files_left"));
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitUninstallLeftFiles));

    hold.Release();
    EXPECT_EQ(ReadBytes(held), "readme");
    EXPECT_FALSE(DirectoryExists(destination + "\\UNINST"));
    EXPECT_FALSE(FileExists(destination + "\\ZirkQRX.exe"));
    RemoveFile(held);
    RemoveDir(destination);
    EXPECT_EQ(Differences(before, Take(parent)), "");
}

}  // namespace
}  // namespace zirk::e2e

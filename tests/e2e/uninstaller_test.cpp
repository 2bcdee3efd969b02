// The uninstaller as a user meets it: the real installer installs with its
// shortcuts, the user makes files of their own, and the program started as
// remzap.exe from the system folder, the way the "Удаление Zirk Studio"
// shortcut starts it, is answered with real clicks. The disk afterwards is
// the disk before the installation plus the user's files.
#include <shlobj.h>

#include "../helpers/file_hold.h"
#include "../helpers/shortcut_reader.h"
#include "common/files.h"
#include "common/shell.h"
#include "common/win32_error.h"
#include "core/unattended_switches.h"
#include "core/exit_codes.h"
#include "core/uninstall_plan.h"
#include "installer_ui_support.h"
#include "shell_places.h"

namespace zirk::e2e {
namespace {

const std::string kTitle = std::string("Удаление Zirk Studio");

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

// text with every "from" replaced by "to".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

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

// The installation the tests below remove: the volume installed
// unattended, without shortcuts, into <kit>\\Programs\\ZIRK.
class UninstallerOfAnInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ForceDirectories(parent));
        before = Take(parent);
        PackVolume(kit / "setup.dat", kContent, kit.root / "content");
        InstallUnattended(kit, destination, false);
    }

    Kit kit;
    const std::string parent = kit.root / "Programs";
    const std::string destination = parent + "\\ZIRK";
    Snapshot before;  // of parent, before the installation
};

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

TEST_F(UninstallerOfAnInstallation, AFileInUseIsAskedAboutThenListed) {
    const std::string held = destination + "\\readme.txt";
    testing::FileHold hold(Wide(held));

    const std::string log = destination + "\\UNINST\\zirk.log";
    // With a log of the run, which also records the answers.
    const std::string runLog = kit.root / "remove.log";
    drv::Process process =
        drv::Start("remzap.exe", kit.root / "system", "\"" + log + "\" /LOG=\"" + runLog + "\"");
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
    const std::string logged = ReadBytes(runLog).value_or("");
    for (const std::string& line :
         {std::string("Удалить систему Zirk Studio и связанные с ней компоненты? Да"),
          UninstallRetryQuestion(held) + " Отмена",
          "Не удалён: " + held + " (" + SystemMessage(ERROR_SHARING_VIOLATION) + ")",
          std::string("Код завершения: 5")}) {
        EXPECT_NE(logged.find(Replaced(line, "\r\n", "\r\n         ")), std::string::npos)
            << line << "\n"
            << logged;
    }
    RemoveFile(held);
    RemoveDir(destination);
    EXPECT_EQ(Differences(before, Take(parent)), "");
}

// From a command line nothing waits: a held file is tried again a few
// times and then left, /SILENT shows only its progress, and the log of the
// run names the file with the system's reason.
TEST_F(UninstallerOfAnInstallation, AQuietRunLeavesAHeldFileAndSaysSoInItsLog) {
    const std::string held = destination + "\\readme.txt";
    testing::FileHold hold(Wide(held));

    const std::string runLog = kit.root / "Журналы\\удаление.log";
    ASSERT_TRUE(ForceDirectories(kit.root / "Журналы"));
    drv::Process process =
        drv::Start("remzap.exe", kit.root / "system",
                   "/SILENT \"" + destination + "\\UNINST\\zirk.log\" /LOG=\"" + runLog + "\"");
    bool progress = false;
    while (process.Running()) {
        HWND window = drv::FindTopWindow(process.Id(), "TUninstF1");
        if (window != nullptr && !progress) {
            progress = true;
            EXPECT_EQ(drv::Text(window), kTitle);
            drv::Screenshot(window, drv::ShotPath("uninstaller_silent_progress"));
        }
        EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
        Sleep(20);
    }
    EXPECT_TRUE(progress);
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitUninstallLeftFiles));
    hold.Release();
    EXPECT_EQ(ReadBytes(held), "readme");
    EXPECT_FALSE(FileExists(destination + "\\ZirkQRX.exe"));
    EXPECT_FALSE(DirectoryExists(destination + "\\UNINST"));

    const std::string log = ReadBytes(runLog).value_or("");
    EXPECT_TRUE(log.starts_with("\xEF\xBB\xBF")) << log;
    std::size_t retries = 0;
    for (std::size_t at = 0; (at = log.find("Повтор через", at)) != std::string::npos; ++at) {
        ++retries;
    }
    EXPECT_EQ(retries, std::size_t(kUnattendedRetries)) << log;
    for (const std::string& line :
         {"Журнал удаления: " + destination + "\\UNINST\\zirk.log",
          "Удалён: " + destination + "\\ZirkQRX.exe",
          "Не удалён: " + held + " (" + SystemMessage(ERROR_SHARING_VIOLATION) + ")",
          std::string("Система Zirk Studio удалена, за исключением следующих файлов:"),
          std::string("Код завершения: 5")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

// The work root the product's installer always makes. One that an
// earlier test left is set aside for the test and put back after it.
class WorkRootSetAside {
public:
    static constexpr char kPath[] = "C:\\ZIRKWork";

    WorkRootSetAside() {
        if (FileAttributes(kPath)) {
            aside_ = std::string(kPath) + "-aside-" + std::to_string(GetCurrentProcessId());
            if (!MoveFileW(Wide(kPath).c_str(), Wide(aside_).c_str())) {
                throw std::runtime_error("cannot set " + std::string(kPath) + " aside");
            }
        }
    }
    ~WorkRootSetAside() {
        DeleteTree(kPath);
        if (!aside_.empty()) {
            MoveFileW(Wide(aside_).c_str(), Wide(kPath).c_str());
        }
    }
    WorkRootSetAside(const WorkRootSetAside&) = delete;
    WorkRootSetAside& operator=(const WorkRootSetAside&) = delete;

private:
    std::string aside_;
};

// A silent installation into a new folder of a new folder, then a silent
// removal: the disk is as before, the work root and the new parent gone
// with the rest; a student's file in the work root keeps the root.
TEST(Uninstaller, AQuietRemovalTakesTheFoldersTheInstallationMadeOutsideItsOwn) {
    for (const bool studentsFile : {false, true}) {
        SCOPED_TRACE(studentsFile ? "a student's file in the work root" : "nothing added");
        const WorkRootSetAside workRoot;
        const std::string root = WorkRootSetAside::kPath;
        Kit kit;
        const std::string disk = kit.root / "Disk";
        ASSERT_TRUE(ForceDirectories(disk));
        const std::string destination = disk + "\\New\\ZIRK";
        PackVolume(kit / "setup.dat", kContent, kit.root / "content");
        const Snapshot before = Take(disk);

        InstallUnattended(kit, destination, false);
        ASSERT_TRUE(FileExists(destination + "\\ZirkQRX.exe"));
        ASSERT_TRUE(DirectoryExists(root));
        // The destination's new parent (made first, by the title window),
        // then the work root.
        EXPECT_EQ(ReadBytes(destination + "\\UNINST\\zirk.folders"),
                  Kit::Cp1251(disk + "\\New\r\n" + root + "\r\n"));
        const std::string mine = root + std::string("\\Петров.pas");
        if (studentsFile) {
            WriteBytes(mine, "program Mine; begin end.");
        }

        const std::string runLog = kit.root / "remove.log";
        drv::Process process = drv::Start(
            "remzap.exe", kit.root / "system",
            "/VERYSILENT \"" + destination + "\\UNINST\\zirk.log\" /LOG=\"" + runLog + "\"");
        EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitSuccess));
        const std::string log = ReadBytes(runLog).value_or("");
        EXPECT_EQ(Differences(before, Take(disk)), "") << log;
        if (studentsFile) {
            EXPECT_EQ(ReadBytes(mine), "program Mine; begin end.");
        } else {
            EXPECT_FALSE(DirectoryExists(root)) << log;
        }
    }
}

TEST(Uninstaller, HelpNamesEverySwitchAndExitCode) {
    Kit kit;
    drv::Process process = drv::Start("remzap.exe", kit.root / "system", "/?");
    const drv::Dialog help = drv::WaitDialog(process.Id(), kWaitMs);
    drv::Screenshot(help.window, drv::ShotPath("uninstaller_help"));
    for (const char* text : {"/SILENT", "/VERYSILENT", "/LOG", "/?", "\n5\t", "\n6\t", "\n7\t"}) {
        EXPECT_NE(help.text.find(text), std::string::npos) << text;
    }
    drv::Click(drv::FindButton(help.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitSuccess));
}

TEST_F(UninstallerOfAnInstallation, AnUnknownArgumentOrTheUninstallLogAsItsOwnLogRemovesNothing) {
    const Snapshot installed = Take(parent);
    const std::string uninstallLog = "\"" + destination + "\\UNINST\\zirk.log\"";
    {
        drv::Process process =
            drv::Start("remzap.exe", kit.root / "system", uninstallLog + " /QUIET");
        const drv::Dialog error = drv::AnswerDialog(process.Id(), "OK", kWaitMs);
        EXPECT_EQ(error.text, std::string("Неизвестный параметр командной строки: \"/QUIET\".\r\n"
                                          "Список параметров выводит параметр /?."));
        EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitUninstallBadCommandLine));
    }
    {
        // Quiet: no box waits; the log says why.
        const std::string runLog = kit.root / "remove.log";
        drv::Process process =
            drv::Start("remzap.exe", kit.root / "system",
                       "/VERYSILENT /LOG=\"" + runLog + "\" " + uninstallLog + " /DIR=C:\\Other");
        bool shown = false;
        while (process.Running()) {
            shown = shown || !drv::TopWindows(process.Id()).empty();
            Sleep(5);
        }
        EXPECT_FALSE(shown);
        EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitUninstallBadCommandLine));
        const std::string log = ReadBytes(runLog).value_or("");
        EXPECT_NE(log.find("Неизвестный параметр командной строки: \"/DIR=C:\\Other\""),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Код завершения: 7"), std::string::npos) << log;
    }
    {
        // Its own log named as the uninstall log (another spelling of it) would
        // lose the list before it is read: refused, the uninstall log whole.
        const std::string sameLog = destination + "\\UNINST\\..\\UNINST\\ZIRK.LOG";
        drv::Process process = drv::Start("remzap.exe", kit.root / "system",
                                          uninstallLog + " /LOG=\"" + sameLog + "\"");
        const drv::Dialog error = drv::AnswerDialog(process.Id(), "OK", kWaitMs);
        EXPECT_NE(error.text.find("журнал удаления. Укажите для параметра /LOG другой файл."),
                  std::string::npos)
            << error.text;
        EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(kExitUninstallBadCommandLine));
    }
    EXPECT_EQ(Differences(installed, Take(parent)), "");
}

}  // namespace
}  // namespace zirk::e2e

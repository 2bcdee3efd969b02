// An installation over an earlier one, driven through the real installer
// twice: what the user changed or added in between must come through the
// second run as it was, file by file, and the uninstall log must grow by
// the second run's new paths alone.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../helpers/file_hold.h"
#include "disk_snapshot.h"
#include "installer_ui_support.h"

namespace zirk::e2e {
namespace {

using Content = std::vector<std::pair<std::string, std::string>>;

// Runs the installer by itself to its report and returns the report.
drv::Dialog InstallUnattended(const Kit& kit) {
    drv::Process process = kit.Start();
    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs * 2);
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
    return report;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(Reinstall, KeepsWhatTheUserChangedAndExtendsTheLog) {
    Kit kit;
    const std::string destination = kit.root / std::string("Программы\\ZIRK");
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=1\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n");
    // Results.qrx and XL.INI are kept files: never put over existing ones.
    PackInOrder(kit / "setup.dat",
                {{"readme.txt", "readme 1"},
                 {"Results.qrx", "results of the first kit"},
                 {"XL.INI", "[Work Directory]\r\nPath=\r\n"},
                 {"Samples\\first.pas", "begin end."},
                 {"old.txt", "only in the first kit"},
                 {"ZirkQRX.exe", "environment 1"}},
                kit.root / "first");

    const drv::Dialog first = InstallUnattended(kit);
    EXPECT_EQ(first.text, std::string("Установка системы Zirk Studio успешно завершена."));
    const std::string logPath = destination + "\\UNINST\\zirk.log";
    // The log's lines, which all fit its 1251 form.
    const std::string firstLog = ReadExistingBytes(logPath);
    const std::vector<std::string> firstLines = Lines(Cp1251ToUtf8(firstLog));
    ASSERT_FALSE(firstLines.empty());
    EXPECT_EQ(firstLines[0],
              std::string("Удаление Zirk Studio|Удалить систему Zirk Studio и связанные с ней "
                          "компоненты?|Система Zirk Studio полностью удалена.|Система Zirk Studio "
                          "удалена, за исключением следующих файлов:|"));
    std::vector<std::string> placed;
    for (const char* name : {"readme.txt", "Results.qrx", "XL.INI", "Samples\\first.pas", "old.txt",
                             "ZirkQRX.exe", "ZIRKSetup.exe"}) {
        placed.push_back(destination + "\\" + name);
    }
    // Shortcuts follow the files; whether the uninstaller's is made depends
    // on the machine's system folder.
    std::vector<std::string> files;
    for (auto line = firstLines.begin() + 1; line != firstLines.end(); ++line) {
        if (!line->ends_with(".lnk")) {
            files.push_back(*line);
        }
    }
    EXPECT_EQ(files, placed);
    EXPECT_FALSE(DirectoryExists(destination + "\\TEMP"));

    // The user works with the installed system: settings and results of
    // their own (XL.INI made read-only), an edited readme, files of their
    // own beside and inside the installed folders, a TEMP folder of their own.
    WriteBytes(destination + "\\XL.INI", "[Work Directory]\r\nPath=D:\\Work\r\nLabel=Me\r\n");
    SetFileAttributesW(Wide(destination + "\\XL.INI").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteBytes(destination + "\\Results.qrx", std::string(395, 'R'));
    WriteBytes(destination + "\\readme.txt", "readme with the user's notes");
    WriteBytes(destination + "\\Samples\\mine.pas", "program Mine; begin end.");
    ASSERT_TRUE(ForceDirectories(destination + "\\Mine"));
    WriteBytes(destination + "\\Mine\\notes.txt", "the user's notes");
    ASSERT_TRUE(ForceDirectories(destination + "\\TEMP"));
    WriteBytes(destination + "\\TEMP\\draft.txt", "a draft kept in TEMP");
    const Snapshot before = Take(destination);

    // The second kit: new versions, one file renamed in capitals, one file
    // gone, one new file.
    const Content second = {{"readme.txt", "readme 2"},
                            {"Results.qrx", "results of the second kit"},
                            {"XL.INI", "[Work Directory]\r\nPath=\r\n; second kit\r\n"},
                            {"Samples\\FIRST.PAS", "begin writeln end."},
                            {"added.txt", "new in the second kit"},
                            {"ZirkQRX.exe", "environment 2"}};
    PackInOrder(kit / "setup.dat", second, kit.root / "second");
    const drv::Dialog again = InstallUnattended(kit);
    EXPECT_EQ(again.title, std::string("Информация"));
    EXPECT_EQ(again.text, std::string("Установка системы Zirk Studio успешно завершена."));

    // The log: the first run's bytes untouched, then the one path that is
    // new; FIRST.PAS is first.pas in other letters, so not a new path.
    EXPECT_EQ(ReadBytes(logPath), firstLog + Kit::Cp1251(destination + "\\added.txt\r\n"));

    // The files the second run placed have the second kit's content; the
    // kept files are the user's.
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "readme 2");
    EXPECT_EQ(ReadBytes(destination + "\\Samples\\first.pas"), "begin writeln end.");
    EXPECT_EQ(ReadBytes(destination + "\\added.txt"), "new in the second kit");
    EXPECT_EQ(ReadBytes(destination + "\\ZirkQRX.exe"), "environment 2");
    EXPECT_FALSE(DirectoryExists(destination + "\\TEMP1"));  // the run's staging folder

    // Everything else is as the user left it, byte for byte and attribute
    // for attribute: the kept files, old.txt, the user's files, TEMP.
    const Snapshot after = Take(destination);
    auto replaced = [](const std::string& path) {
        for (const char* name : {"readme.txt", "Samples\\first.pas", "added.txt", "ZirkQRX.exe",
                                 "ZIRKSetup.exe", "UNINST\\zirk.log"}) {
            if (EqualsNoCase(path, name)) {
                return true;
            }
        }
        return false;
    };
    Snapshot beforeKept, afterKept;
    for (const auto& [path, state] : before) {
        if (!replaced(path)) {
            beforeKept[path] = state;
        }
    }
    for (const auto& [path, state] : after) {
        if (!replaced(path)) {
            afterKept[path] = state;
        }
    }
    EXPECT_EQ(Differences(beforeKept, afterKept), "");
    EXPECT_TRUE(afterKept.contains("XL.INI") && afterKept.contains("Results.qrx") &&
                afterKept.contains("TEMP\\draft.txt") && afterKept.contains("old.txt"));
}

// The outside uninstaller in the system folder while the object lives:
// with it each run makes its shortcut in UNINST.
class Uninstaller {
public:
    Uninstaller() {
        wchar_t folder[MAX_PATH] = {};
        GetSystemDirectoryW(folder, MAX_PATH);
        path_ = Narrow(folder) + "\\remzap.exe";
        if (!FileExists(path_)) {
            WriteBytes(path_, "stand-in for the uninstaller");
            made_ = true;
        }
    }
    ~Uninstaller() {
        if (made_) {
            RemoveFile(path_);
        }
    }
    Uninstaller(const Uninstaller&) = delete;
    Uninstaller& operator=(const Uninstaller&) = delete;

private:
    std::string path_;
    bool made_ = false;
};

// The old log held by another program at the end of the second run: the
// log cannot be read, so the run ends with a message that names it and
// is rolled back. The first installation is then there as the user left
// it: every file the run had replaced comes back, the earlier run's
// shortcut in UNINST too, and the log.
TEST(Reinstall, UnwritableLogRollsTheSecondRunBack) {
    const Uninstaller uninstaller;
    Kit kit;
    const std::string destination = kit.root / "ZIRK";
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=1\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n");
    PackInOrder(kit / "setup.dat",
                {{"readme.txt", "readme 1"},
                 {"XL.INI", "[Work Directory]\r\nPath=\r\n"},
                 {"Samples\\first.pas", "begin end."},
                 {"ZirkQRX.exe", "environment 1"}},
                kit.root / "first");
    InstallUnattended(kit);
    WriteBytes(destination + "\\XL.INI", "[Work Directory]\r\nPath=D:\\Work\r\n");
    WriteBytes(destination + "\\Samples\\mine.pas", "program Mine; begin end.");
    ASSERT_TRUE(ForceDirectories(destination + "\\TEMP"));
    WriteBytes(destination + "\\TEMP\\draft.txt", "a draft kept in TEMP");
    const Snapshot before = Take(destination);
    ASSERT_TRUE(before.contains("UNINST\\zirk.log"));
    ASSERT_TRUE(before.contains("UNINST\\ZIRKUninstall.lnk"));

    PackInOrder(kit / "setup.dat",
                {{"readme.txt", "readme 2"},
                 {"XL.INI", "[Work Directory]\r\nPath=\r\n; second kit\r\n"},
                 {"Samples\\first.pas", "begin writeln end."},
                 {"added.txt", "new in the second kit"},
                 {"ZirkQRX.exe", "environment 2"}},
                kit.root / "second");
    auto hold = std::make_unique<testing::FileHold>(Wide(destination + "\\UNINST\\zirk.log"));
    drv::Process process = kit.Start();
    const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs * 2);
    EXPECT_EQ(box.title, std::string("Ошибка"));
    // The log is named with the system's reason: the data volume is sound.
    const std::string head =
        std::string("Ошибка при чтении файла \"") + destination + "\\UNINST\\zirk.log\".\r\n";
    const std::string end = std::string("\r\nПродолжение установки невозможно.");
    EXPECT_EQ(box.text.substr(0, head.size()), head) << box.text;
    ASSERT_GT(box.text.size(), head.size() + end.size()) << "no reason given";
    EXPECT_EQ(box.text.substr(box.text.size() - end.size()), end);
    EXPECT_EQ(box.text.find(std::string("испорчен")), std::string::npos);
    drv::Screenshot(box.window, drv::ShotPath("reinstall_log_held"));
    drv::Click(drv::FindButton(box.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));
    hold.reset();
    EXPECT_EQ(Differences(before, Take(destination)), "");
}

}  // namespace
}  // namespace zirk::e2e

// The installer as a student starts it: an account without administrator
// rights (scripts/standard-user-session.sh), the proposed destination under
// Program Files closed to it. The installer starts itself once more for
// elevation; Wine has none, so that instance still cannot write and offers
// the installation for the student alone, which then goes into the
// student's own places. Nothing starts a third time, and the setup
// program at the end is started by the instance the student started: an
// elevated one would not see the user's drives.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "../helpers/shortcut_reader.h"
#include "installer_ui_support.h"
#include "process_list.h"

namespace zirk::e2e {
namespace {

std::string Folder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        throw drv::DriverError("the shell names no folder " + std::to_string(csidl));
    }
    return Narrow(path);
}

// A key's default value, or "<missing>".
std::string DefaultValue(HKEY root, const std::string& key) {
    std::string value;
    const RegKey opened = RegKey::Open(root, key);
    return opened && opened.ReadString("", value) ? value : std::string("<missing>");
}

class InstallerAsStandardUser : public ::testing::Test {
protected:
    void SetUp() override {
        programDir_ = drv::Env("ZIRK_PROGRAM_DIR");
        ASSERT_FALSE(programDir_.empty()) << "run through scripts/standard-user-session.sh";
        const std::string local = Folder(CSIDL_LOCAL_APPDATA);
        perUserDir_ = local + "\\Programs\\ZIRK";
        commonDir_ = local + "\\Programs\\Common";
        group_ = Folder(CSIDL_PROGRAMS) + "\\Zirk Studio";
        desktopLink_ = Folder(CSIDL_DESKTOPDIRECTORY) + "\\Zirk Studio.lnk";
        Clean();
    }
    void TearDown() override { Clean(); }
    void Clean() const {
        DeleteTree(perUserDir_);
        RemoveFile(commonDir_ + "\\remzap.exe");
        DeleteTree(group_);
        RemoveFile(desktopLink_);
        for (const wchar_t* key : {L"Software\\Classes\\.pas", L"Software\\Classes\\pas"}) {
            RegDeleteTreeW(HKEY_CURRENT_USER, key);
        }
    }

    std::string programDir_, perUserDir_, commonDir_, group_, desktopLink_;
};

TEST_F(InstallerAsStandardUser, RefusedProgramFilesRelaunchesOnceThenInstallsForTheUser) {
    // The rights are real: Program Files refuses this account.
    ASSERT_EQ(WriteRefusal(programDir_), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    const Snapshot before = Take(programDir_);

    Kit kit;
    PackVolume(kit / "setup.dat",
               {{"ZirkQRX.exe", "environment"},
                {"readme.txt", "readme"},
                {"loadzirk.dat", "marker"},
                {"SYSTEM\\remzap.exe", "uninstaller"}},
               kit.root / "content");
    // The setup program runs at the end, quickly: it registers the file type.
    kit.Settings("[Main]\r\nFinalMessage=0\r\n[Setup]\r\nParams=-FAST\r\n");
    const std::string machineCommand =
        DefaultValue(HKEY_LOCAL_MACHINE, "Software\\Classes\\pas\\Shell\\Open\\command");
    const std::string log = kit.root / "install.log";
    drv::Process first = drv::Start(kit.exeName, kit.folder, "/LOG=\"" + log + "\"", "",
                                    programDir_ + "\\ZIRKSetup.exe");
    TitleWindow title(first.Id());
    ASSERT_EQ(title.Destination(), programDir_);
    drv::Click(title.install);

    // The offer comes from the instance started for elevation; the first
    // one waits for it, out of sight.
    const drv::Dialog offer = drv::WaitDialog(0, kWaitMs);
    DWORD offeredBy = 0;
    GetWindowThreadProcessId(offer.window, &offeredBy);
    EXPECT_NE(offeredBy, first.Id());
    EXPECT_EQ(offer.title, std::string("Подтверждение"));
    EXPECT_EQ(offer.text,
              std::string("Каталог \"") + programDir_ +
                  std::string("\" закрыт на запись: установка системы Zirk Studio для всех "
                              "пользователей требует прав администратора.\r\nВыполнить "
                              "установку системы Zirk Studio только для текущего пользователя "
                              "в каталог \"") +
                  perUserDir_ + "\"?");
    EXPECT_EQ(ProcessesNamed(Wide(kit.exeName)).size(), 2u);
    EXPECT_FALSE(drv::IsVisible(title.window));
    drv::Screenshot(offer.window, drv::ShotPath("standard_user_per_user_offer"));
    drv::Click(drv::FindButton(offer.window, std::string("Да")));

    EXPECT_EQ(first.WaitExit(kWaitMs * 2), std::optional<DWORD>(0));
    EXPECT_EQ(ProcessesNamed(Wide(kit.exeName)).size(), 0u);

    // Installed where the student may write, with the student's shortcuts;
    // the uninstaller in the student's shared folder, named by them.
    EXPECT_EQ(ReadExistingBytes(perUserDir_ + "\\ZirkQRX.exe"), "environment");
    EXPECT_TRUE(FileExists(perUserDir_ + "\\ZIRKSetup.exe"));
    EXPECT_EQ(ReadExistingBytes(commonDir_ + "\\remzap.exe"), "uninstaller");
    EXPECT_TRUE(FileExists(group_ + "\\Zirk Studio.lnk"));
    EXPECT_TRUE(FileExists(group_ + "\\Настройка Zirk Studio.lnk"));
    EXPECT_TRUE(FileExists(desktopLink_));
    const auto uninstall = testing::ReadShortcut(group_ + "\\Удаление Zirk Studio.lnk");
    ASSERT_TRUE(uninstall.has_value());
    EXPECT_TRUE(EqualsNoCase(uninstall->target, commonDir_ + "\\remzap.exe"));
    const std::string uninstallLog = ReadExistingBytes(perUserDir_ + "\\UNINST\\zirk.log");
    EXPECT_NE(uninstallLog.find(desktopLink_ + "\r\n"), std::string::npos);

    // The file type is the student's own; the machine's is left alone.
    const std::string command = "Software\\Classes\\pas\\Shell\\Open\\command";
    for (int waited = 0;
         waited < kWaitMs && DefaultValue(HKEY_CURRENT_USER, command) == "<missing>";
         waited += 100) {
        Sleep(100);
    }
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, command),
              "\"" + perUserDir_ + "\\ZirkQRX.exe\" \"%1\"");
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, "Software\\Classes\\.pas"), "pas");
    EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, command), machineCommand);

    // One relaunch in the log both instances wrote; the administrator's
    // folder as it was.
    const std::string text = ReadExistingBytes(log);
    EXPECT_EQ(Occurrences(text, "Запуск программы установки с правами администратора"), 1u) << text;
    EXPECT_EQ(Take(programDir_), before);
}

TEST_F(InstallerAsStandardUser, SetupProgramIsStartedByTheWaitingInstanceNotTheRelaunchedOne) {
    Kit kit;
    PackVolume(kit / "setup.dat", {{"ZirkQRX.exe", "environment"}}, kit.root / "content");
    kit.Settings("[Main]\r\nFinalMessage=0\r\n");
    const std::string log = kit.root / "install.log";
    drv::Process first = drv::Start(kit.exeName, kit.folder, "/LOG=\"" + log + "\"", "",
                                    programDir_ + "\\ZIRKSetup.exe");
    TitleWindow title(first.Id());
    drv::Click(title.install);
    const drv::Dialog offer = drv::WaitDialog(0, kWaitMs);
    DWORD relaunched = 0;
    GetWindowThreadProcessId(offer.window, &relaunched);
    ASSERT_NE(relaunched, first.Id());
    drv::Click(drv::FindButton(offer.window, std::string("Да")));
    ASSERT_EQ(first.WaitExit(kWaitMs * 2), std::optional<DWORD>(0));

    // The setup program's parent is the instance the user started, which
    // started it after the relaunched one had ended.
    const std::optional<RunningProcess> setup = WaitOneProcessNamed(L"ZIRKSetup.exe", kWaitMs);
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(setup->parent, first.Id());
    EXPECT_NE(setup->parent, relaunched);
    EXPECT_TRUE(ShowsAWindowThenEnds(setup->id, kWaitMs));

    const std::string text = ReadExistingBytes(log);
    const std::string placed = perUserDir_ + "\\ZIRKSetup.exe";
    EXPECT_EQ(Occurrences(text,
                          "Запуск программы настройки передан программе установки без прав "
                          "администратора: " +
                              placed),
              1u)
        << text;
    EXPECT_EQ(Occurrences(text, "Программа настройки запущена без прав администратора: " + placed),
              1u)
        << text;
}

}  // namespace
}  // namespace zirk::e2e

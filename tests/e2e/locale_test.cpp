// The program hands its texts to Windows as Unicode and writes its settings
// files in 1251 explicitly, so a machine whose ANSI code page is not
// Cyrillic must still show them intact and keep them in its files as 1251. Here
// both programs run under a Western locale from folders with Cyrillic names,
// and their windows and files are read back from this process, which stays
// Russian.
#include <cstdio>

#include "../helpers/argv_record.h"
#include "installer_ui_support.h"
#include "setup_ui_support.h"

namespace zirk::e2e {
namespace {

// Wine gives a program the code page of its host process's locale, and a
// program started from here would inherit this one's. So the programs are
// started through the host, under a Western locale, as on a Western Windows.
void StartWestern(const std::string& exePath) {
    const std::string command =
        "LC_ALL=C.UTF-8 LANG=C.UTF-8 /usr/bin/wine '" + UnixPath(exePath) + "' >/dev/null 2>&1";
    // The program's own exit is awaited elsewhere; the shell only starts it.
    ASSERT_EQ(RunHost(command + " &"), 0);
}

// The program that shows a window of this class, found from outside.
drv::Process Adopt(const std::string& windowClass, const std::string& exePath) {
    HWND window = drv::WaitWindow(0, windowClass, kWaitMs);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    UniqueHandle handle(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid));
    if (!handle) {
        throw drv::DriverError("cannot open the process of " + windowClass);
    }
    return drv::Process(std::move(handle), pid, exePath);
}

class WesternMachine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1251u) << "the reading side must stay Russian";
        // A helper started the same way reports the code page it got.
        const std::string probe = probeDir_ / "probe.exe";
        ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_TEST_BIN") + "\\argv_recorder.exe", probe));
        ASSERT_EQ(RunHost("LC_ALL=C.UTF-8 LANG=C.UTF-8 /usr/bin/wine '" + UnixPath(probe) +
                          "' >/dev/null 2>&1"),
                  0);
        const auto record = testing::ReadArgvRecord(Wide(probe + ".args.txt"));
        ASSERT_TRUE(record.has_value()) << "the probe did not report";
        ASSERT_NE(record->acp, 0u);
        ASSERT_NE(record->acp, 1251u) << "the programs must not run under 1251";
        codePage_ = record->acp;
    }

    testing::TestFolder probeDir_;
    unsigned codePage_ = 0;
};

TEST_F(WesternMachine, InstallerShowsItsRussianTexts) {
    Kit kit;
    kit.folder = kit.root / std::string("Дистрибутив Зирк");
    ForceDirectories(kit.folder);
    kit.Volume();
    kit.Readme(
        std::string("Учебная система программирования.\r\nЁлка, щука, «кавычки» — тире.\r\n"));
    kit.License("license");
    const std::string exe = kit / kit.exeName;
    ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_EXE"), exe));
    StartWestern(exe);
    drv::Process process = Adopt("TInstF1", exe);
    TitleWindow title(process.Id());
    std::printf("started under code page %u\n", codePage_);

    EXPECT_EQ(drv::Text(title.window), std::string("ZIRK Install - Программа установки"));
    EXPECT_EQ(drv::Text(title.Label(2)),
              std::string("Учебная система программирования и электронный задачник"));
    EXPECT_EQ(drv::Text(title.Label(6)),
              std::string("Система будет установлена в следующем каталоге:"));
    EXPECT_NE(title.install, nullptr);
    EXPECT_NE(title.exit, nullptr);
    drv::Screenshot(title.window, drv::ShotPath("locale_installer_title"));

    // A 1251 document read from a Cyrillic folder.
    drv::Click(title.description);
    HWND viewer = drv::WaitWindow(process.Id(), "TInstF2", kWaitMs);
    HWND memo = drv::FindChild(viewer, "Edit");
    ASSERT_NE(memo, nullptr);
    // The two file lines flow into one paragraph.
    EXPECT_EQ(
        drv::Text(memo).rfind(
            std::string("Учебная система программирования. Ёлка, щука, «кавычки» — тире."), 0),
        0u)
        << drv::Text(memo);
    drv::Screenshot(viewer, drv::ShotPath("locale_installer_viewer"));
    drv::KeyToFocus(viewer, VK_ESCAPE);
    drv::WaitWindowGone(process.Id(), "TInstF2", kWaitMs);

    drv::Click(title.exit);
    const drv::Dialog question = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(question.title, std::string("Подтверждение"));
    EXPECT_EQ(question.text.rfind(
                  std::string("Вы хотите выйти из программы,\r\nне выполнив установку"), 0),
              0u)
        << question.text;
    EXPECT_EQ(question.buttons, (std::vector<std::string>{std::string("Да"), std::string("Нет")}));
    drv::Screenshot(question.window, drv::ShotPath("locale_installer_question"));
    drv::Click(drv::FindButton(question.window, std::string("Да")));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
}

TEST_F(WesternMachine, SetupShowsItsRussianTexts) {
    // The setup associates ".pas" with the folder it starts from.
    const testing::ClassesKeysRestored restored(testing::PascalFileType());
    testing::TestFolder root;
    const std::string dir = root / std::string("Зирк Студия");
    ASSERT_TRUE(ForceDirectories(dir));
    ASSERT_TRUE(
        CopyFileOver(drv::Env("ZIRK_TEST_BIN") + "\\argv_recorder.exe", dir + "\\ZirkQRX.exe"));
    WriteBytes(dir + "\\loadzirk.dat", "marker");
    const std::string exe = dir + "\\ZIRKSetup.exe";
    ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_EXE"), exe));
    StartWestern(exe);
    drv::Process process = Adopt("TForm1", exe);
    const setup_ui::MainWindow w = setup_ui::MainWindow::Find(process.Id());

    EXPECT_NE(w.back, nullptr);
    EXPECT_NE(w.next, nullptr);
    EXPECT_EQ(drv::Text(w.dirButton), std::string("Определить [F5]"));
    drv::Screenshot(w.form, drv::ShotPath("locale_setup_page"));

    drv::KeyToFocus(w.form, VK_F1);
    HWND about = setup_ui::Shown(process.Id(), "TForm3");
    EXPECT_EQ(drv::Text(about), std::string("Сведения об авторах"));
    drv::Screenshot(about, drv::ShotPath("locale_setup_about"));
    drv::KeyToFocus(about, VK_ESCAPE);
    drv::WaitWindowGone(process.Id(), "TForm3", kWaitMs);

    drv::KeyToFocus(w.form, VK_ESCAPE);
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
}

TEST_F(WesternMachine, InstallerTakesCyrillicSettingsAndHexadecimalFlags) {
    Kit kit;
    PackVolume(kit / "setup.dat", {{"readme.txt", "readme"}}, kit.root / "content");
    const std::string destination = kit.root / std::string("Программы\\Зирк Студия");
    // $ and 0x flags: the installation starts by itself, no shortcuts, and
    // the setup program is not started.
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=$1\r\n[Links]\r\nStartMenu=0x0\r\nDesktop=$0\r\n[Setup]\r\n"
                 "Run=0X0\r\n");
    const std::string exe = kit / kit.exeName;
    ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_EXE"), exe));
    StartWestern(exe);
    drv::Process process = Adopt("TInstF1", exe);
    TitleWindow title(process.Id());
    EXPECT_EQ(title.Destination(), destination);

    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_TRUE(
        report.text.starts_with(std::string("Установка системы Zirk Studio успешно завершена.")))
        << report.text;
    EXPECT_EQ(report.text.find(std::string("будет запущена программа настройки")),
              std::string::npos)
        << report.text;
    drv::Screenshot(report.window, drv::ShotPath("locale_installer_report"));
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "readme");
    EXPECT_TRUE(FileExists(destination + "\\ZIRKSetup.exe"));
    EXPECT_EQ(drv::FindTopWindow(0, "TForm1"), nullptr) << "the setup program was started";
}

TEST_F(WesternMachine, SetupKeepsItsSettingsFilesIn1251) {
    const testing::ClassesKeysRestored restored(testing::PascalFileType());
    testing::TestFolder root;
    const std::string dir = root / std::string("Зирк Студия");
    const std::string work = root / std::string("Работа");
    ASSERT_TRUE(ForceDirectories(dir));
    ASSERT_TRUE(ForceDirectories(work));
    ASSERT_TRUE(
        CopyFileOver(drv::Env("ZIRK_TEST_BIN") + "\\argv_recorder.exe", dir + "\\ZirkQRX.exe"));
    WriteBytes(dir + "\\loadzirk.dat", "marker");
    const std::string settings =
        Kit::Cp1251("[Work Directory]\r\nPath=" + work + "\r\nLabel=Группа №5 «Ёж»\r\n");
    WriteBytes(dir + "\\XL.INI", settings);
    const std::string exe = dir + "\\ZIRKSetup.exe";
    ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_EXE"), exe));
    StartWestern(exe);
    drv::Process process = Adopt("TForm1", exe);
    const setup_ui::MainWindow w = setup_ui::MainWindow::Find(process.Id());
    EXPECT_EQ(drv::Text(w.directory), work);
    drv::Screenshot(w.form, drv::ShotPath("locale_setup_settings"));
    drv::KeyToFocus(w.form, VK_ESCAPE);
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));

    // The stored lines stay byte for byte; the new ones follow in 1251.
    EXPECT_EQ(ReadBytes(dir + "\\XL.INI"),
              settings + Kit::Cp1251("[EXE files]\r\nZIRK1=" + dir +
                                     "\\ZirkQRX.exe\r\n[Packages]\r\nZIRK1=1\r\n"));
    EXPECT_EQ(ReadBytes(dir + "\\ZIRK.ini"),
              Kit::Cp1251("[Common]\r\nWorkDir=" + work +
                          "\\\r\nUserName=" + setup_ui::LoginName() + "\r\n"));
}

}  // namespace
}  // namespace zirk::e2e

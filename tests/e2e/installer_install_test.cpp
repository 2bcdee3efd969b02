// Install driven from outside: the checks on the destination (trailing
// backslash, parents created, a read-only disk), AutoRun with the settings
// file's destination through a whole installation with the progress window
// and the retry question, and Browse with the folder chooser.
#include <cstdlib>

#include "../helpers/classes_keys.h"
#include "../helpers/file_hold.h"
#include "common/ini.h"
#include "common/win32_error.h"
#include "core/path_limits.h"
#include "installer_ui_support.h"

namespace zirk::e2e {
namespace {

// The folder chooser, or the error that came instead of it.
HWND WaitChooser(const drv::Process& process) {
    for (int waited = 0; waited < kWaitMs; waited += 50) {
        if (HWND chooser = drv::FindTopWindow(process.Id(), "TFolderDialog")) {
            return chooser;
        }
        if (const auto box = drv::FindDialog(process.Id())) {
            ADD_FAILURE() << "instead of the chooser: " << box->text;
            return nullptr;
        }
        Sleep(50);
    }
    ADD_FAILURE() << "no folder chooser";
    return nullptr;
}

// Waits until a box has gone (the next one may follow at once).
void WaitClosed(HWND box) {
    for (int waited = 0; waited < kWaitMs && IsWindow(box) && IsWindowVisible(box); waited += 20) {
        Sleep(20);
    }
}

// Types the destination and presses Install; returns the message shown.
drv::Dialog InstallTo(const drv::Process& process, const TitleWindow& title,
                      const std::string& destination) {
    drv::SetText(title.edit, destination);
    drv::Click(title.install);
    return drv::WaitDialog(process.Id(), kWaitMs);
}

TEST(InstallerInstall, FailedChecksNameTheFolderAndLeaveTheWindowForAnotherTry) {
    const char letter = FreeDriveLetter();
    ASSERT_NE(letter, 0);
    Kit kit;
    kit.Volume();
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());

    // One trailing backslash is not part of the folder.
    const std::string nowhere = std::string(1, letter) + ":\\nowhere\\ZIRK";
    drv::Dialog box = InstallTo(process, title, nowhere + "\\");
    EXPECT_EQ(box.title, std::string("Ошибка"));
    EXPECT_EQ(box.text, std::string("Невозможно создать каталог \"") + nowhere + "\".\r\n" +
                            SystemMessage(ERROR_PATH_NOT_FOUND) +
                            std::string("\r\nВыберите другой каталог для установки системы."));
    drv::Click(drv::FindButton(box.window, "OK"));
    drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);

    // An empty destination ends at the same check.
    box = InstallTo(process, title, "");
    EXPECT_EQ(box.text,
              std::string("Невозможно создать каталог \"\".\r\nВыберите другой каталог для "
                          "установки системы."));
    drv::Click(drv::FindButton(box.window, "OK"));
    drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);
    EXPECT_TRUE(drv::IsEnabled(title.window));
    EXPECT_EQ(drv::FindTopWindow(process.Id(), "TInstF3"), nullptr);
    Quit(process, title.window);
}

// AutoRun with a destination that cannot be made: the check's box comes
// by itself, no progress window, and the window then waits for the user,
// whose own Install goes through.
TEST(InstallerInstall, AutoRunWithAFailedCheckShowsItsBoxAndWaits) {
    const char letter = FreeDriveLetter();
    ASSERT_NE(letter, 0);
    Kit kit;
    PackVolume(kit / "setup.dat", {{"readme.txt", "new readme"}}, kit.root / "content");
    const std::string nowhere = std::string(1, letter) + ":\\nowhere\\ZIRK";
    kit.Settings("[Main]\r\nInstallDir=" + nowhere +
                 "\r\nAutoRun=1\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n");
    drv::Process process = kit.Start();

    const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(box.title, std::string("Ошибка"));
    EXPECT_EQ(box.text, std::string("Невозможно создать каталог \"") + nowhere + "\".\r\n" +
                            SystemMessage(ERROR_PATH_NOT_FOUND) +
                            std::string("\r\nВыберите другой каталог для установки системы."));
    EXPECT_EQ(drv::FindTopWindow(process.Id(), "TInstF3"), nullptr);
    drv::Screenshot(box.window, drv::ShotPath("installer_autorun_check_failed"));
    drv::Click(drv::FindButton(box.window, "OK"));
    drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);

    // Nothing starts again by itself.
    TitleWindow title(process.Id());
    Sleep(1000);
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    EXPECT_EQ(drv::FindTopWindow(process.Id(), "TInstF3"), nullptr);
    EXPECT_TRUE(drv::IsEnabled(title.window));
    EXPECT_EQ(title.Destination(), nowhere);
    drv::Screenshot(title.window, drv::ShotPath("installer_autorun_waits"));

    const std::string destination = kit.root / "Dest\\ZIRK";
    const drv::Dialog report = InstallTo(process, title, destination);
    EXPECT_EQ(report.title, std::string("Информация")) << report.text;
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "new readme");
}

// The settings file's Setup.Params reach the setup program the installer
// starts, with %STARTDIR% made the installer's folder: "-fast" runs the
// setup without a window, and the folder beside the installer lends it
// its settings, whose working directory then gets its results file.
TEST(InstallerInstall, SetupParamsAreTheStartedSetupsArguments) {
    const testing::ClassesKeysRestored classes(testing::PascalFileType());
    Kit kit;
    const std::string destination = kit.root / "Dest\\ZIRK";
    const std::string work = kit.root / "Work";
    ASSERT_TRUE(ForceDirectories(work));
    IniFile(kit / "xl.ini").WriteString("Work Directory", "Path", work);
    PackVolume(kit / "setup.dat", {{"ZirkQRX.exe", "environment"}, {"loadzirk.dat", "marker"}},
               kit.root / "content");
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=1\r\nFinalMessage=0\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n"
                 "[Setup]\r\nRun=1\r\nParams=  -fast %StartDir%  \r\n");
    drv::Process process = kit.Start();
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));

    for (int waited = 0; waited < kWaitMs && !FileExists(work + "\\ZirkQRX.lnk"); waited += 50) {
        Sleep(50);
    }
    EXPECT_EQ(ReadExistingBytes(work + "\\Results.qrx").size(), 237u);
    EXPECT_TRUE(FileExists(work + "\\ZirkQRX.lnk"));
    // Fast: the setup shows no window.
    Sleep(1000);
    HWND window = drv::FindTopWindow(0, "TForm1");
    EXPECT_EQ(window, nullptr);
    if (window != nullptr) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
}

TEST(InstallerInstall, DestinationIsCreatedWithItsParentsAndTheProbeFileGoes) {
    Kit kit;
    kit.Volume();  // no entries: the run reports damaged data and ends
    const std::string destination = kit.root / std::string("Программы\\Новая\\ZIRK");
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());

    drv::Dialog box = InstallTo(process, title, destination + "\\");
    EXPECT_TRUE(DirectoryExists(destination));
    EXPECT_FALSE(FileExists(destination + "\\$$tfile$.tmp"));
    EXPECT_EQ(box.text,
              std::string("Ошибка при чтении данных. Вероятно, испорчен файл setup.dat.\r\n"
                          "Продолжение установки невозможно."));
    drv::Click(drv::FindButton(box.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));  // rolled back
}

// A destination whose files would pass the system's path limit: one box
// names the longest such path before anything is written, and the window
// waits for a shorter destination.
TEST(InstallerInstall, PathsTooLongForTheSystemAreSaidBeforeAnythingIsWritten) {
    Kit kit;
    PackVolume(kit / "setup.dat", {{"Папка\\Вложенная\\readme.txt", "readme"}},
               kit.root / "content");
    kit.Settings("[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n");
    std::string destination = kit.root / "";
    destination += std::string(240 - SystemPathLength(destination), 'd');
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());

    const drv::Dialog box = InstallTo(process, title, destination);
    EXPECT_EQ(box.title, std::string("Ошибка"));
    EXPECT_EQ(box.text, "Путь \"" + destination + "\\TEMP\\Папка\\Вложенная\\readme.txt" +
                            "\" длиннее, чем допускает Windows.\r\nВыберите для установки системы "
                            "каталог с более коротким путём.");
    drv::Screenshot(box.window, drv::ShotPath("installer_path_too_long"));
    drv::Click(drv::FindButton(box.window, "OK"));
    drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);
    EXPECT_FALSE(DirectoryExists(destination));
    EXPECT_EQ(drv::FindTopWindow(process.Id(), "TInstF3"), nullptr);

    const std::string shorter = kit.root / "Dest";
    const drv::Dialog report = InstallTo(process, title, shorter);
    EXPECT_EQ(report.title, std::string("Информация")) << report.text;
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
    EXPECT_EQ(ReadBytes(shorter + "\\Папка\\Вложенная\\readme.txt"), "readme");
}

TEST(InstallerInstall, ExistingProbeFileIsOverwrittenAndRemoved) {
    Kit kit;
    kit.Volume();
    const std::string destination = kit.root / "dest";
    ASSERT_TRUE(ForceDirectories(destination));
    WriteBytes(destination + "\\$$tfile$.tmp", "left over");
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());
    drv::Dialog box = InstallTo(process, title, destination);
    EXPECT_FALSE(FileExists(destination + "\\$$tfile$.tmp"));
    drv::Click(drv::FindButton(box.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));
}

// A read-only disk: a tmpfs mounted read-only on the host and linked as a
// drive letter of this Wine prefix. Needs root on the host.
class ReadOnlyDrive {
public:
    ReadOnlyDrive() {
        letter_ = FreeDriveLetter();
        const std::string prefix = drv::Env("WINEPREFIX");
        if (letter_ == 0 || prefix.empty()) {
            return;
        }
        mount_ = "/tmp/zirk-ro-" + std::to_string(GetCurrentProcessId());
        link_ = prefix + "/dosdevices/" + static_cast<char>(std::tolower(letter_)) + ":";
        mounted_ = RunHost("mkdir -p " + mount_ + " && mount -t tmpfs -o size=1m tmpfs " + mount_ +
                           " && mkdir " + mount_ + "/ZIRK && mount -o remount,ro " + mount_) == 0;
        linked_ = mounted_ && RunHost("ln -s " + mount_ + " '" + link_ + "'") == 0;
    }
    ~ReadOnlyDrive() {
        if (linked_) {
            RunHost("rm -f '" + link_ + "'");
        }
        if (mounted_) {
            RunHost("umount " + mount_);
        }
        if (!mount_.empty()) {
            RunHost("rmdir " + mount_);
        }
    }
    bool Ready() const { return linked_; }
    std::string Folder() const { return std::string(1, letter_) + ":\\ZIRK"; }
    std::string HostFolder() const { return mount_ + "/ZIRK"; }

private:
    char letter_ = 0;
    std::string mount_;
    std::string link_;
    bool mounted_ = false;
    bool linked_ = false;
};

// Wine reports a read-only disk as access denied, as Windows does a folder
// the user has no rights to (a write-protected medium gives its own error
// there): the installer starts itself once more for elevation, and that
// instance, still refused, offers the per-user installation. Declined, its
// title window waits for another folder; nothing is written on the disk.
TEST(InstallerInstall, ReadOnlyDestinationIsRefusedAndNothingIsWritten) {
    ReadOnlyDrive drive;
    if (!drive.Ready()) {
        GTEST_SKIP() << "cannot mount a read-only tmpfs here (needs root on the host)";
    }
    ASSERT_TRUE(DirectoryExists(drive.Folder()));
    Kit kit;
    kit.Volume();
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());
    drv::SetText(title.edit, drive.Folder());
    drv::Click(title.install);
    const drv::Dialog box = drv::WaitDialog(0, kWaitMs);
    DWORD relaunched = 0;
    GetWindowThreadProcessId(box.window, &relaunched);
    ASSERT_NE(relaunched, process.Id());
    EXPECT_EQ(box.title, std::string("Подтверждение"));
    EXPECT_TRUE(box.text.starts_with(std::string("Каталог \"") + drive.Folder() +
                                     std::string("\" закрыт на запись")))
        << box.text;
    drv::Click(drv::FindButton(box.window, std::string("Нет")));
    drv::WaitWindowGone(relaunched, "TMessageForm", kWaitMs);
    const TitleWindow again(relaunched);
    EXPECT_EQ(again.Destination(), drive.Folder());
    EXPECT_FALSE(drv::IsVisible(title.window));
    EXPECT_EQ(RunHost("test $(ls -A " + drive.HostFolder() + " | wc -l) -eq 0"), 0);
    drv::Click(again.exit);
    drv::AnswerDialog(relaunched, std::string("Да"), kWaitMs);
    // The first instance ends with the outcome of the one it started.
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
}

TEST(InstallerInstall, AutoRunInstallsThroughProgressRetryQuestionAndReport) {
    Kit kit;
    const std::string destination = kit.root / std::string("Установка\\ZIRK");
    PackVolume(kit / "setup.dat",
               {{"readme.txt", "new readme"},
                {"ZirkQRX.exe", "environment"},
                {"Samples\\first.pas", "begin end."}},
               kit.root / "content");
    // The old readme is held open by another program: the retry question.
    ASSERT_TRUE(ForceDirectories(destination));
    WriteBytes(destination + "\\readme.txt", "old readme");
    auto hold = std::make_unique<testing::FileHold>(Wide(destination + "\\readme.txt"));
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=1\r\n[Links]\r\n"
                 "StartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n");
    drv::Process process = kit.Start();

    // Nobody clicks: the progress window comes by itself and asks.
    drv::Dialog question = drv::WaitDialog(process.Id(), kWaitMs);
    TitleWindow title(process.Id());
    EXPECT_EQ(title.Destination(), destination);
    HWND progress = drv::FindTopWindow(process.Id(), "TInstF3");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(question.title, std::string("Предупреждение"));
    EXPECT_EQ(question.buttons,
              (std::vector<std::string>{std::string("Повтор"), std::string("Далее")}));
    EXPECT_NE(question.text.find(std::string("Ошибка при обновлении файла \"") + destination +
                                 "\\readme.txt\""),
              std::string::npos);

    // Below the title window, as wide; the bar 5 pixels in from each side.
    const RECT main = drv::ScreenRect(title.window);
    const RECT below = drv::ScreenRect(progress);
    EXPECT_EQ(below.left, main.left);
    EXPECT_EQ(below.top, main.bottom);
    EXPECT_EQ(below.right - below.left, main.right - main.left);
    HWND bar = drv::FindChild(progress, "msctls_progress32");
    ASSERT_NE(bar, nullptr);
    const RECT barRect = drv::ScreenRect(bar);
    EXPECT_EQ(barRect.left - below.left, 5);
    EXPECT_EQ(barRect.right - barRect.left, (main.right - main.left) - 10);
    EXPECT_EQ(drv::ProgressRange(bar), std::make_pair(0, 135));
    HWND status = drv::FindChild(progress, "Static");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(drv::Text(status), std::string("Установка Zirk Studio: копирование файлов..."));
    EXPECT_FALSE(drv::IsEnabled(title.window));
    drv::Screenshot(progress, drv::ShotPath("installer_progress"));
    drv::Screenshot(question.window, drv::ShotPath("installer_retry_question"));

    // Esc on the question means Повтор: the file is still held, it comes again.
    drv::KeyToFocus(question.window, VK_ESCAPE);
    WaitClosed(question.window);
    question = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(question.title, std::string("Предупреждение"));

    // The progress window refuses to close.
    drv::AltF4(progress);
    drv::Sync(progress);
    EXPECT_TRUE(drv::IsVisible(progress));

    hold.reset();
    drv::Click(drv::FindButton(question.window, std::string("Повтор")));
    WaitClosed(question.window);
    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(report.title, std::string("Информация"));
    EXPECT_TRUE(
        report.text.starts_with(std::string("Установка системы Zirk Studio успешно завершена.")))
        << report.text;
    EXPECT_FALSE(drv::IsVisible(progress));
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));

    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "new readme");
    EXPECT_EQ(ReadBytes(destination + "\\Samples\\first.pas"), "begin end.");
    EXPECT_TRUE(FileExists(destination + "\\ZIRKSetup.exe"));
    const std::string log = ReadExistingBytes(destination + "\\UNINST\\zirk.log");
    EXPECT_NE(log.find(Kit::Cp1251(destination + "\\readme.txt\r\n")), std::string::npos);
    EXPECT_FALSE(DirectoryExists(destination + "\\TEMP"));
}

// The settings file's ExcludeDir names reach the placement through the
// title window's Install, clicked with the mouse: no entry under an
// excluded top folder is placed or logged, in any letter case; a folder of
// that name deeper down, a file of a similar name and a name after the
// first gap in the keys are installed.
TEST(InstallerInstall, ExcludeDirFoldersAreNotPlacedThroughInstall) {
    Kit kit;
    const std::string destination = kit.root / "Dest\\ZIRK";
    PackInOrder(kit / "setup.dat",
                {{"readme.txt", "readme"},
                 {"Samples\\first.pas", "begin end."},
                 {"Help\\index.txt", "help"},
                 {"Help\\Pages\\one.txt", "help page"},
                 {"Docs\\guide.txt", "guide"},
                 {"Docs\\Samples\\inner.pas", "inner"},
                 {"Samples.txt", "a file, not the folder"},
                 {"ZirkQRX.exe", "environment"}},
                kit.root / "content");
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n"
                 "[ExcludeDir]\r\n1=samples\r\n2=help\r\n4=Docs\r\n");
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());
    EXPECT_EQ(title.Destination(), destination);
    SetForegroundWindow(title.window);
    RECT button{};
    GetClientRect(title.install, &button);
    drv::MouseClick(title.install, POINT{button.right / 2, button.bottom / 2});

    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs * 2);
    EXPECT_EQ(report.title, std::string("Информация"));
    EXPECT_EQ(report.text, std::string("Установка системы Zirk Studio успешно завершена."));
    drv::Screenshot(report.window, drv::ShotPath("installer_exclude_dir_report"));
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));

    for (const char* placed : {"readme.txt", "Docs\\guide.txt", "Docs\\Samples\\inner.pas",
                               "Samples.txt", "ZirkQRX.exe"}) {
        EXPECT_TRUE(FileExists(destination + "\\" + placed)) << placed;
    }
    for (const char* excluded : {"Samples", "Help"}) {
        EXPECT_FALSE(FileAttributes(destination + "\\" + excluded).has_value()) << excluded;
    }
    const std::string log = ReadExistingBytes(destination + "\\UNINST\\zirk.log");
    EXPECT_NE(log.find(destination + "\\Docs\\Samples\\inner.pas\r\n"), std::string::npos);
    for (const char* excluded : {"\\Samples\\", "\\Help\\"}) {
        EXPECT_EQ(log.find(destination + excluded), std::string::npos) << excluded;
    }
    EXPECT_FALSE(DirectoryExists(destination + "\\TEMP"));
}

TEST(InstallerInstall, BrowseStartsAtTheSettingsFolderAndAsksAboutANewOne) {
    Kit kit;
    kit.Volume();
    const std::string start = kit.root / std::string("Мои программы");
    ASSERT_TRUE(ForceDirectories(start + "\\Alpha"));
    ASSERT_TRUE(ForceDirectories(start + "\\beta"));
    WriteBytes(start + "\\notes.txt", "x");
    kit.Settings("[Main]\r\nInstallDir=" + start + "\r\n");
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());
    EXPECT_EQ(title.Destination(), start);

    drv::Click(title.browse);
    HWND chooser = WaitChooser(process);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(drv::Text(chooser), std::string("Выбор каталога"));
    for (const char* label : {"Имя каталога:", "Каталоги:", "Диски:", "Файлы: (*.*)"}) {
        EXPECT_NE(drv::FindChild(chooser, "Static", std::string(label)), nullptr) << label;
    }
    EXPECT_NE(drv::FindButton(chooser, "OK"), nullptr);
    EXPECT_NE(drv::FindButton(chooser, std::string("Отмена")), nullptr);
    HWND edit = drv::FindChild(chooser, "Edit");
    EXPECT_EQ(drv::Text(edit), start);
    std::vector<HWND> lists;
    for (HWND child : drv::Children(chooser)) {
        if (EqualsNoCase(drv::ClassName(child), "ListBox")) {
            lists.push_back(child);
        }
    }
    ASSERT_EQ(lists.size(), 2u);
    const std::vector<std::string> folders = drv::ListBoxItems(lists[0]);
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(folders[folders.size() - 3], std::string("Мои программы"));
    EXPECT_EQ(folders[folders.size() - 2], "Alpha");
    EXPECT_EQ(folders.back(), "beta");
    EXPECT_EQ(drv::ListBoxItems(lists[1]), std::vector<std::string>{"notes.txt"});
    EXPECT_FALSE(drv::IsEnabled(lists[1]));
    HWND drives = drv::FindChild(chooser, "ComboBox");
    ASSERT_NE(drives, nullptr);
    EXPECT_GT(SendMessageW(drives, CB_GETCOUNT, 0, 0), 0);
    drv::Screenshot(chooser, drv::ShotPath("installer_folder_chooser"));

    // A folder that does not exist: asked about; No keeps the chooser open.
    const std::string fresh = start + std::string("\\Новая\\ZIRK");
    drv::SetText(edit, fresh);
    drv::Click(drv::FindButton(chooser, "OK"));
    drv::Dialog box = drv::AnswerDialog(process.Id(), std::string("Нет"), kWaitMs);
    EXPECT_EQ(box.title, std::string("Подтверждение"));
    EXPECT_EQ(box.text, std::string("Указанный каталог не существует. Создать его?"));
    drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);
    EXPECT_TRUE(drv::IsVisible(chooser));
    drv::Click(drv::FindButton(chooser, "OK"));
    drv::AnswerDialog(process.Id(), std::string("Да"), kWaitMs);
    drv::WaitWindowGone(process.Id(), "TFolderDialog", kWaitMs);
    EXPECT_EQ(title.Destination(), fresh);
    EXPECT_FALSE(DirectoryExists(fresh));  // Install creates it, not the chooser

    // A name relative to the folder shown; Cancel changes nothing.
    drv::SetText(title.edit, start);
    drv::Click(title.browse);
    chooser = WaitChooser(process);
    ASSERT_NE(chooser, nullptr);
    drv::SetText(drv::FindChild(chooser, "Edit"), "Alpha");
    drv::Click(drv::FindButton(chooser, "OK"));
    drv::WaitWindowGone(process.Id(), "TFolderDialog", kWaitMs);
    EXPECT_EQ(title.Destination(), start + "\\Alpha");
    drv::Click(title.browse);
    chooser = WaitChooser(process);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(drv::Text(drv::FindChild(chooser, "Edit")), start + "\\Alpha");
    drv::Click(drv::FindButton(chooser, std::string("Отмена")));
    drv::WaitWindowGone(process.Id(), "TFolderDialog", kWaitMs);
    EXPECT_EQ(title.Destination(), start + "\\Alpha");
    Quit(process, title.window);
}

}  // namespace
}  // namespace zirk::e2e

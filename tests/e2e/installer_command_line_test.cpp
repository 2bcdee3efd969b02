// The installer driven from a command line as deployment tools drive it:
// quiet runs that show nothing (or only their progress), wait for nobody,
// and leave a log and an exit code; help; an argument it does not know.
#include <windows.h>

#include "../helpers/file_hold.h"
#include "core/install_journal.h"
#include "installer_ui_support.h"

namespace zirk::e2e {
namespace {

const std::vector<std::pair<std::string, std::string>> kContent = {
    {"readme.txt", "readme"},
    {"ZirkQRX.exe", "environment"},
    {"Samples\\first.pas", "begin end."},
};

struct CommandLineKit {
    Kit kit;
    std::string destination = kit.root / "Учёба\\ZIRK";
    std::string log = kit.root / "Журналы\\install.log";

    CommandLineKit() {
        PackVolume(kit / "setup.dat", kContent, kit.root / "content");
        // Shortcuts and the setup program stay out: the quiet runs here are
        // about what is shown and told.
        kit.Settings("[Links]\r\nStartMenu=0\r\nDesktop=0\r\n");
        ForceDirectories(kit.root / "Журналы");
    }
    drv::Process Start(const std::string& args) const {
        return drv::Start(kit.exeName, kit.folder, args);
    }
    std::string Log() const { return ReadBytes(log).value_or(""); }
};

// An environment variable of this process, and so of the programs it
// starts, set while the object lives.
class EnvironmentVariable {
public:
    EnvironmentVariable(const wchar_t* name, const std::string& value) : name_(name) {
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name, old, 32768);
        if (length > 0 && length < 32768) {
            old_ = std::wstring(old, length);
        }
        SetEnvironmentVariableW(name, Wide(value).c_str());
    }
    ~EnvironmentVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// Waits for the end of a run and says whether any window of it was ever
// visible meanwhile.
bool ShowedAWindow(const drv::Process& process) {
    bool shown = false;
    while (process.Running()) {
        shown = shown || !drv::TopWindows(process.Id()).empty();
        Sleep(5);
    }
    return shown;
}

TEST(InstallerCommandLine, VerySilentInstallsWithoutAWindowAndLogsEveryStep) {
    CommandLineKit box;
    drv::Process run =
        box.Start("/VERYSILENT /DIR=\"" + box.destination + "\" /LOG=\"" + box.log + "\"");
    EXPECT_FALSE(ShowedAWindow(run));
    EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(0));
    EXPECT_EQ(ReadBytes(box.destination + "\\readme.txt"), "readme");
    EXPECT_TRUE(FileExists(box.destination + "\\UNINST\\zirk.log"));
    // The setup program is not started unless asked.
    Sleep(1000);
    EXPECT_EQ(drv::FindTopWindow(0, "TForm1"), nullptr);

    const std::string log = box.Log();
    EXPECT_TRUE(log.starts_with("\xEF\xBB\xBF")) << log;
    for (const std::string& line :
         {"Каталог установки: " + box.destination, "Чтение тома " + (box.kit / "setup.dat"),
          "Установлен: " + box.destination + "\\readme.txt",
          "Установлен: " + box.destination + "\\Samples\\first.pas",
          "Журнал удаления записан: " + box.destination + "\\UNINST\\zirk.log",
          std::string("Код завершения: 0")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

// A file in use: tried again a few times without a question, then listed
// as failed in the log and the exit code; the rest is installed.
TEST(InstallerCommandLine, QuietRunGivesUpAHeldFileAfterRetrying) {
    CommandLineKit box;
    ForceDirectories(box.destination);
    WriteBytes(box.destination + "\\readme.txt", "the old readme");
    testing::FileHold hold(Wide(box.destination + "\\readme.txt"));
    drv::Process run =
        box.Start("/SILENT /DIR=\"" + box.destination + "\" /LOG=\"" + box.log + "\"");
    // The progress shows; the title window never does, nor any question.
    bool progress = false;
    while (run.Running()) {
        progress = progress || drv::FindTopWindow(run.Id(), "TInstF3") != nullptr;
        EXPECT_EQ(drv::FindTopWindow(run.Id(), "TInstF1"), nullptr);
        EXPECT_FALSE(drv::FindDialog(run.Id()).has_value());
        Sleep(20);
    }
    EXPECT_TRUE(progress);
    EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(1));
    hold.Release();
    EXPECT_EQ(ReadBytes(box.destination + "\\readme.txt"), "the old readme");
    EXPECT_EQ(ReadBytes(box.destination + "\\ZirkQRX.exe"), "environment");
    const std::string log = box.Log();
    std::size_t retries = 0;
    for (std::size_t at = 0; (at = log.find("Повтор через", at)) != std::string::npos; ++at) {
        ++retries;
    }
    EXPECT_EQ(retries, 3u) << log;
    EXPECT_NE(log.find("Не установлен: " + box.destination + "\\readme.txt"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Код завершения: 1"), std::string::npos) << log;
}

// A run interrupted earlier is undone at start; a quiet run says so in its
// log instead of a box and goes on with its own installation.
TEST(InstallerCommandLine, QuietRunRecoversAnInterruptedOneAndGoesOn) {
    CommandLineKit box;
    const std::string appData = box.kit.root / "AppData";
    const EnvironmentVariable localAppData(L"LOCALAPPDATA", appData);
    const std::string interrupted = box.kit.root / "Прерванная\\ZIRK";
    ForceDirectories(interrupted + "\\Samples");
    JournalEncoder encoder;
    std::string journal = encoder.Start(interrupted);
    journal += encoder.Append(JournalRecord::FolderMade(interrupted + "\\Samples")).bytes;
    const std::string journalPath = appData + "\\ZIRK\\Journal\\" + JournalFileName(interrupted);
    ForceDirectories(appData + "\\ZIRK\\Journal");
    WriteBytes(journalPath, journal);

    drv::Process run =
        box.Start("/VERYSILENT /DIR=\"" + box.destination + "\" /LOG=\"" + box.log + "\"");
    EXPECT_FALSE(ShowedAWindow(run));
    EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(0));
    EXPECT_FALSE(DirectoryExists(interrupted + "\\Samples"));
    EXPECT_FALSE(FileExists(journalPath));
    EXPECT_EQ(ReadBytes(box.destination + "\\readme.txt"), "readme");
    const std::string log = box.Log();
    for (const std::string& line : {"Установка в каталог \"" + interrupted +
                                        "\" была прервана. Сделанные ею изменения отменены.",
                                    std::string("Код завершения: 0")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST(InstallerCommandLine, UnknownArgumentInstallsNothing) {
    CommandLineKit box;
    {
        drv::Process run = box.Start("/DIR=\"" + box.destination + "\" /QUIET");
        const drv::Dialog error = drv::AnswerDialog(run.Id(), "OK", kWaitMs);
        EXPECT_EQ(error.title, std::string("Ошибка"));
        EXPECT_EQ(error.text, std::string("Неизвестный параметр командной строки: \"/QUIET\".\r\n"
                                          "Список параметров выводит параметр /?."));
        EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(5));
    }
    {
        // Quiet: no box waits; the log says why.
        drv::Process run = box.Start("/VERYSILENT /LOG=\"" + box.log + "\" /DIR");
        EXPECT_FALSE(ShowedAWindow(run));
        EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(5));
        EXPECT_NE(box.Log().find("Неизвестный параметр командной строки: \"/DIR\""),
                  std::string::npos)
            << box.Log();
    }
    EXPECT_FALSE(DirectoryExists(box.destination));
}

TEST(InstallerCommandLine, HelpNamesEverySwitch) {
    CommandLineKit box;
    drv::Process run = box.Start("/?");
    const drv::Dialog help = drv::WaitDialog(run.Id(), kWaitMs);
    drv::Screenshot(help.window, drv::ShotPath("installer-help"));
    for (const char* name : {"/SILENT", "/VERYSILENT", "/DIR=", "/LOG", "/RUNSETUP", "/?"}) {
        EXPECT_NE(help.text.find(name), std::string::npos) << name;
    }
    drv::Click(drv::FindButton(help.window, "OK"));
    EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(0));
    EXPECT_FALSE(DirectoryExists(box.destination));
}

}  // namespace
}  // namespace zirk::e2e

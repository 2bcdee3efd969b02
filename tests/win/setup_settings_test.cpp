// XL.INI and ZIRK.ini through the system's profile functions under Wine:
// loading with its checks, saving in groups, the import and export through
// a directory named on the command line, a read-only setup folder.
#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "core/text.h"
#include "setup/environment.h"
#include "setup/results_file.h"
#include "setup/setup_settings.h"
#include "setup_test_support.h"

namespace zirk {
namespace {

using testing::IniValue;
using testing::ReadBytes;
using testing::ReadExistingBytes;
using testing::ScriptedUser;
using testing::SetupFolder;
using testing::TestFolder;
using testing::WriteBytes;

// FormCreate's steps around the settings, up to the environment's status.
void StartUp(SetupFolder& setup, ScriptedUser& user) {
    LoadSettings(setup.state, user);
    SearchMissingExecutable(setup.state, kZirkEnvironment);
    RefreshEnvironmentStatus(setup.state, kZirkEnvironment);
    PrepareEnvironmentFolder(setup.state, user, kZirkEnvironment);
}

TEST(SetupSettings, NoSettingsFileAtStartAndWhatCloseWrites) {
    SetupFolder setup;
    ScriptedUser user;
    StartUp(setup, user);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(setup.state.WorkDirectory, "");
    EXPECT_EQ(setup.state.WorkLabel, "");
    EXPECT_EQ(setup.state.UserName, testing::LoginName());
    EXPECT_EQ(setup.Zirk().ExePath, setup / "ZirkQRX.exe");  // found, not read

    SaveSettings(setup.state, user);
    const std::string xl = setup / "XL.INI";
    EXPECT_EQ(IniValue(xl, "EXE files", "ZIRK1"), setup / "ZirkQRX.exe");
    EXPECT_EQ(IniValue(xl, "Packages", "ZIRK1"), "1");
    EXPECT_EQ(IniValue(xl, "Work Directory", "Path"), "");
    EXPECT_EQ(IniValue(xl, "Work Directory", "Label"), "");
    EXPECT_EQ(IniValue(xl, "Libraries", "ZIRK1"), "<none>");
    // Sections in the order they are saved.
    const std::string text = ReadExistingBytes(xl);
    EXPECT_LT(text.find("[EXE files]"), text.find("[Packages]"));
    EXPECT_LT(text.find("[Packages]"), text.find("[Work Directory]"));

    const std::string zirk = setup / "ZIRK.ini";
    EXPECT_EQ(IniValue(zirk, "Common", "WorkDir"), "");
    EXPECT_EQ(IniValue(zirk, "Common", "UserName"), testing::LoginName());
}

TEST(SetupSettings, StaleExecutableLineStaysWhenNothingIsFound) {
    SetupFolder setup(/*withExecutable=*/false);
    const std::string xl = setup / "XL.INI";
    const std::string stale = "C:\\Gone\\ZirkQRX.exe";
    WriteBytes(xl, "[EXE files]\r\nZIRK1=" + stale + "\r\n[Libraries]\r\nZIRK1=libs\r\n");
    ScriptedUser user;
    StartUp(setup, user);
    EXPECT_EQ(setup.Zirk().ExePath, "");
    EXPECT_EQ(setup.Zirk().Libraries, "libs");
    EXPECT_TRUE(setup.Zirk().Status.Red);

    SaveSettings(setup.state, user);
    EXPECT_EQ(IniValue(xl, "EXE files", "ZIRK1"), stale);
    EXPECT_EQ(IniValue(xl, "Packages", "ZIRK1"), "0");
    EXPECT_EQ(IniValue(xl, "Libraries", "ZIRK1"), "libs");
}

TEST(SetupSettings, StalePathWrittenBackEmptyAndLabelCutTo25) {
    SetupFolder setup;
    TestFolder work;
    const std::string label30 = std::string("Иванов Пётр Сергеевич 10А кл");  // 28
    const std::string label = label30 + "xy";
    const std::string kept = "Иванов Пётр Сергеевич 10А";  // 25 letters
    const std::string xl = setup / "XL.INI";
    struct Case {
        std::string path;
        std::string loaded;
    };
    const Case cases[] = {
        {"C:\\No\\Such\\Folder", ""},
        {work.Path(), work.Path()},
        {work / "file.txt", ""},  // a file is not a working directory
    };
    WriteBytes(work / "file.txt", "x");
    for (const Case& c : cases) {
        WriteBytes(
            xl, Utf8ToCp1251("[Work Directory]\r\nPath=" + c.path + "\r\nLabel=" + label + "\r\n")
                    .value());
        ScriptedUser user;
        StartUp(setup, user);
        EXPECT_EQ(setup.state.WorkDirectory, c.loaded) << c.path;
        EXPECT_EQ(setup.state.WorkLabel, kept);

        SaveSettings(setup.state, user);
        EXPECT_EQ(IniValue(xl, "Work Directory", "Path"), c.loaded);
        EXPECT_EQ(IniValue(xl, "Work Directory", "Label"), kept);
    }
}

TEST(SetupSettings, WorkDirGetsItsBackslashOnlyInZirkIni) {
    SetupFolder setup;
    TestFolder work;
    ScriptedUser user;
    StartUp(setup, user);
    setup.state.WorkDirectory = work.Path();
    SaveSettings(setup.state, user);
    EXPECT_EQ(IniValue(setup / "ZIRK.ini", "Common", "WorkDir"), work.Path() + "\\");
    EXPECT_EQ(IniValue(setup / "XL.INI", "Work Directory", "Path"), work.Path());
}

TEST(SetupSettings, EnvironmentCodeStampedAtCloseOnlyWhenKnown) {
    SetupFolder setup;
    ScriptedUser user;
    StartUp(setup, user);  // gives SetupDir a results file "|10ZIRK1"
    ASSERT_TRUE(FileExists(setup / "Results.qrx"));
    // Rewrite the stored code so that the stamp shows.
    ASSERT_EQ(SetResultsEnvironment(setup.state.SetupDir, 0, "OTHER7"), kResultsOk);

    SaveSettings(setup.state, user);  // CurrentEnvCode empty: nothing written
    EXPECT_EQ(ReadResultsHeader(setup.state.SetupDir).envCode, "OTHER7");

    setup.state.CurrentEnvCode = "ZIRK";
    setup.state.CurrentEnvNumber = 1;
    SaveSettings(setup.state, user);
    EXPECT_EQ(ReadResultsHeader(setup.state.SetupDir).envCode, "ZIRK1");
}

TEST(SetupSettings, ImportFromDirectoryArgumentAndExportBackToIt) {
    SetupFolder setup;
    TestFolder travel;
    TestFolder work;
    WriteBytes(setup / "XL.INI", "[Work Directory]\r\nLabel=own\r\n");
    WriteBytes(travel / "xl.ini",
               "[Work Directory]\r\nPath=" + work.Path() + "\r\nLabel=travelled\r\n");

    ReadCommandLine(setup.state, {"-fast", "C:\\No\\Such", travel.Path() + "\\"});
    EXPECT_TRUE(setup.state.FastMode);
    EXPECT_EQ(setup.state.ImportDir, travel.Path());
    ScriptedUser user;
    ImportSettings(setup.state, user);
    StartUp(setup, user);
    EXPECT_EQ(setup.state.WorkDirectory, work.Path());
    EXPECT_EQ(setup.state.WorkLabel, "travelled");

    setup.state.WorkLabel = "changed";
    SaveSettings(setup.state, user);
    EXPECT_EQ(ReadBytes(travel / "xl.ini"), ReadBytes(setup / "XL.INI"));
    EXPECT_EQ(IniValue(travel / "xl.ini", "Work Directory", "Label"), "changed");
}

TEST(SetupSettings, DirectoryWithoutSettingsGetsThemAtClose) {
    SetupFolder setup;
    TestFolder travel;
    WriteBytes(setup / "XL.INI", "[Work Directory]\r\nLabel=own\r\n");
    ReadCommandLine(setup.state, {travel.Path()});
    ScriptedUser user;
    ImportSettings(setup.state, user);
    EXPECT_EQ(IniValue(setup / "XL.INI", "Work Directory", "Label"), "own");
    EXPECT_FALSE(FileExists(travel / "xl.ini"));

    StartUp(setup, user);
    SaveSettings(setup.state, user);
    EXPECT_EQ(IniValue(travel / "xl.ini", "Work Directory", "Label"), "own");
}

// Root ignores Unix permissions: a read-only folder for the test is a tmpfs
// remounted read-only, prepared through a shell that Wine starts natively.
class ReadOnlyMount {
public:
    ReadOnlyMount() : unixPath_("/tmp/zirk-ro-" + std::to_string(GetCurrentProcessId())) {
        mounted_ =
            Shell("mkdir -p " + unixPath_ + " && mount -t tmpfs -o size=1m tmpfs " + unixPath_) &&
            DirectoryExists(Path()) && CanWrite();
    }
    ~ReadOnlyMount() { Shell("umount " + unixPath_ + "; rmdir " + unixPath_); }

    bool Mounted() const { return mounted_; }
    bool MakeReadOnly() { return Shell("mount -o remount,ro " + unixPath_) && !CanWrite(); }
    std::string Path() const {
        std::string path = "Z:" + unixPath_;
        for (char& c : path) {
            if (c == '/') {
                c = '\\';
            }
        }
        return path;
    }

private:
    static bool Shell(const std::string& script) { return testing::RunUnixShell(script); }
    bool CanWrite() const {
        const std::string probe = Path() + "\\probe.tmp";
        UniqueHandle file(
            CreateFileW(Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const bool ok = file.Valid();
        file.Reset();
        DeleteFileW(Wide(probe).c_str());
        return ok;
    }

    std::string unixPath_;
    bool mounted_ = false;
};

// A setup folder the user may not write (a tmpfs remounted read-only as
// root; as a standard user, the program's folder): the settings, the
// import and the environment's results file go to the user's own copy of
// the folder, and the next start reads them from there.
TEST(SetupSettings, ReadOnlySetupFolderKeepsEverythingInTheUsersCopy) {
    ReadOnlyMount mount;
    if (!mount.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    TestFolder own;
    TestFolder work;
    TestFolder travel;
    const std::string setupDir = mount.Path() + "\\";
    WriteBytes(setupDir + "ZirkQRX.exe", "x");
    WriteBytes(setupDir + "loadzirk.dat", "x");
    const std::string machine =
        "[Work Directory]\r\nPath=C:\\Old\r\nLabel=machine\r\n"
        "[Libraries]\r\nZIRK1=libs\r\n";
    WriteBytes(setupDir + "XL.INI", machine);
    ASSERT_TRUE(mount.MakeReadOnly());
    WriteBytes(travel / "xl.ini", "[Work Directory]\r\nLabel=student\r\n");

    auto start = [&](SetupState& state, ScriptedUser& user) {
        state.SetupDir = setupDir;
        state.UserDir = own.Path() + "\\";
        FillEnvironmentTable(state);
        ASSERT_TRUE(MarkPresentEnvironments(state));
        ReadCommandLine(state, {travel.Path()});
        ImportSettings(state, user);
        LoadSettings(state, user);
        SearchMissingExecutable(state, kZirkEnvironment);
        RefreshEnvironmentStatus(state, kZirkEnvironment);
        PrepareEnvironmentFolder(state, user, kZirkEnvironment);
    };
    {
        SetupState state;
        ScriptedUser user;
        start(state, user);
        EXPECT_FALSE(state.ImportFailed);
        EXPECT_EQ(state.WorkLabel, "student");
        // Imported over the machine's file in the user's copy.
        EXPECT_EQ(ReadBytes(own / "XL.INI"), ReadBytes(travel / "xl.ini"));
        EXPECT_EQ(ReadResultsHeader(own.Path()).envCode, "ZIRK1");
        state.WorkDirectory = work.Path();
        SaveSettings(state, user);
        EXPECT_TRUE(user.messages.empty());
    }
    EXPECT_EQ(ReadBytes(setupDir + "XL.INI"), machine);
    EXPECT_FALSE(FileExists(setupDir + "ZIRK.ini"));
    EXPECT_FALSE(FileExists(setupDir + "Results.qrx"));
    EXPECT_EQ(IniValue(own / "ZIRK.ini", "Common", "WorkDir"), work.Path() + "\\");
    EXPECT_EQ(IniValue(travel / "xl.ini", "Work Directory", "Path"), work.Path());

    // The next start, without the import folder's file: the user's copy wins.
    ASSERT_TRUE(RemoveFile(travel / "xl.ini"));
    SetupState again;
    ScriptedUser user;
    start(again, user);
    EXPECT_EQ(again.WorkDirectory, work.Path());
    EXPECT_EQ(again.WorkLabel, "student");
}

// Neither the setup folder nor the user's copy can be written: one message,
// naming the first file that failed, and the student's xl.ini in the
// import folder stays as it was.
TEST(SetupSettings, NothingWritableIsToldOnceAndTheStudentsFileStays) {
    ReadOnlyMount mount;
    if (!mount.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    TestFolder travel;
    const std::string setupDir = mount.Path() + "\\";
    WriteBytes(setupDir + "ZirkQRX.exe", "x");
    WriteBytes(setupDir + "loadzirk.dat", "x");
    const std::string machine = "[Work Directory]\r\nLabel=machine\r\n";
    WriteBytes(setupDir + "XL.INI", machine);
    ASSERT_TRUE(CreateDir(setupDir + "Own"));
    ASSERT_TRUE(mount.MakeReadOnly());
    const std::string student = "[Work Directory]\r\nLabel=student\r\n";
    WriteBytes(travel / "xl.ini", student);

    SetupState state;
    state.SetupDir = setupDir;
    state.UserDir = setupDir + "Own\\";
    FillEnvironmentTable(state);
    ASSERT_TRUE(MarkPresentEnvironments(state));
    ReadCommandLine(state, {travel.Path()});
    ScriptedUser user;
    ImportSettings(state, user);
    EXPECT_TRUE(state.ImportFailed);
    LoadSettings(state, user);
    EXPECT_EQ(state.WorkLabel, "machine");
    SearchMissingExecutable(state, kZirkEnvironment);
    RefreshEnvironmentStatus(state, kZirkEnvironment);
    EXPECT_NO_THROW(PrepareEnvironmentFolder(state, user, kZirkEnvironment));
    state.WorkLabel = "changed";
    state.CurrentEnvCode = "ZIRK";
    state.CurrentEnvNumber = 1;
    SaveSettings(state, user);

    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].first, SetupMessageKind::Error);
    const std::string told = user.messages[0].second;
    EXPECT_EQ(told.rfind("Не удалось записать файл \"" + setupDir + "Own\\XL.INI\".\r\n", 0), 0u)
        << told;
    EXPECT_EQ(ReadBytes(travel / "xl.ini"), student);
    EXPECT_EQ(ReadBytes(setupDir + "XL.INI"), machine);
}

// A working directory on a drive letter this process does not have (a
// network drive mapped for another logon) is not the working directory of
// the run, but is saved back as it was.
TEST(SetupSettings, WorkDirectoryOnAnUnseenDriveIsKept) {
    SetupFolder setup;
    // No prefix of this machine maps a drive this far down the alphabet.
    ASSERT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    struct Case {
        std::string path;
        std::string saved;
    };
    const Case cases[] = {
        {"Q:\\Students\\Ivanov", "Q:\\Students\\Ivanov"},
        {"C:\\No\\Such\\Folder", ""},  // a drive that is there: the folder is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WriteBytes(setup / "XL.INI", "[Work Directory]\r\nPath=" + c.path + "\r\n");
        ScriptedUser user;
        StartUp(setup, user);
        EXPECT_EQ(setup.state.WorkDirectory, "");
        SaveSettings(setup.state, user);
        EXPECT_EQ(IniValue(setup / "XL.INI", "Work Directory", "Path"), c.saved);
        EXPECT_EQ(IniValue(setup / "ZIRK.ini", "Common", "WorkDir"),
                  c.saved.empty() ? "" : c.saved + "\\");
    }
}

}  // namespace
}  // namespace zirk

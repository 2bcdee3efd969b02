// The setup's start and end, driven from outside: what stops it at start,
// the command line, the quick mode, closing by key, the start-up guard.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "setup_ui_support.h"

namespace zirk::setup_ui {
namespace {

// Ended at start: no main window ever, the settings untouched.
// Ended at start: nothing saved (ZIRK.ini is written by the save alone).
void ExpectEndedAtStart(const drv::Process& process, const SetupFixture& fixture) {
    // Not the start-up guard: a normal end.
    ASSERT_EQ(process.WaitExit(), std::optional<DWORD>(0)) << "the setup still runs, or failed";
    EXPECT_FALSE(FileExists(fixture / "ZIRK.ini"));
}

TEST(SetupStart, MissingPartsEndWithTheirMessage) {
    struct Case {
        const char* what;
        SetupFixture::Options options;
        const char* message;
    };
    const Case cases[] = {
        {"no ZirkQRX.exe",
         {.environment = false},
         "Не найдена программа ZirkQRX.exe.\r\nНеобходимо повторить процедуру установки."},
        {"no loadzirk.dat",
         {.marker = false},
         "Не найдены компоненты, необходимые для правильной работы\r\nсистемы Zirk Studio. "
         "Необходимо повторить процедуру установки."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupFixture fixture(c.options);
        drv::Process process = fixture.Start();
        const drv::Dialog box = Box(process.Id());
        EXPECT_EQ(box.title, std::string("Ошибка"));
        EXPECT_EQ(box.text, std::string(c.message));
        EXPECT_EQ(drv::FindTopWindow(process.Id(), "TForm1"), nullptr);
        Answer(process.Id(), "OK");
        ExpectEndedAtStart(process, fixture);
        EXPECT_FALSE(FileExists(fixture / "XL.INI"));
        EXPECT_FALSE(FileExists(fixture / "Results.qrx"));
    }
}

TEST(SetupStart, FastModeRunsTheStartAndEndsWithoutWindowOrSave) {
    SetupFixture fixture;
    const std::string work = fixture.StoredWorkDirectory("Label");
    const std::string before = ReadExistingBytes(fixture / "XL.INI");

    drv::Process process = fixture.Start("-fAsT");
    ExpectEndedAtStart(process, fixture);
    // The settings file is the one written above, not a saved one.
    EXPECT_EQ(ReadBytes(fixture / "XL.INI"), before);

    // The results files of the start: beside the executable (owner the
    // login name, as the search found it there) and in the working
    // directory, stamped by the refresh of its ready state.
    const std::string user = LoginName();
    EXPECT_EQ(ResultsRecord(fixture / "Results.qrx", 1).substr(0, user.size() + 8),
              user + "|10ZIRK1");
    EXPECT_EQ(ReadExistingBytes(work + "\\Results.qrx").size(), 237u);
    EXPECT_EQ(Trim(ResultsRecord(work + "\\Results.qrx", 1)), user + "|10ZIRK1");
    EXPECT_TRUE(FileExists(work + "\\ZirkQRX.lnk"));

    // The association of the start.
    const std::string exe = fixture / "ZirkQRX.exe";
    EXPECT_EQ(ClassesValue(".pas"), "pas");
    EXPECT_EQ(ClassesValue("pas"), "Pascal program");
    EXPECT_EQ(ClassesValue("pas\\DefaultIcon"), exe + ",1");
    EXPECT_EQ(ClassesValue("pas\\Shell"), "Open");
    EXPECT_EQ(ClassesValue("pas\\Shell\\Open"), "Open");
    EXPECT_EQ(ClassesValue("pas\\Shell\\Open\\command"), "\"" + exe + "\" \"%1\"");
}

TEST(SetupStart, LastExistingDirectoryArgumentIsTheImportFolder) {
    SetupFixture fixture;
    const std::string old = fixture.Outside("Old");
    const std::string fresh = fixture.Outside("New");
    ForceDirectories(old);
    ForceDirectories(fresh);
    IniFile(old + "\\xl.ini").WriteString("Work Directory", "Label", "FromOld");
    IniFile(fresh + "\\xl.ini").WriteString("Work Directory", "Label", "FromNew");
    const std::string oldBefore = ReadExistingBytes(old + "\\xl.ini");

    // As typed: unquoted, the first with a trailing backslash.
    drv::Process process = fixture.Start(old + "\\ " + fresh + " " + fixture.Outside("Missing"));
    const MainWindow window = MainWindow::Find(process.Id());
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Label", ""), "FromNew");
    drv::Key(window.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    // Saved back where it came from; the earlier folder is left alone.
    EXPECT_EQ(ReadBytes(fresh + "\\xl.ini"), ReadBytes(fixture / "XL.INI"));
    EXPECT_EQ(ReadBytes(old + "\\xl.ini"), oldBefore);
}

// A directory named relative to the folder the setup was started in: the
// settings go back to that folder at close, though the setup has made its
// own folder current meanwhile (where a folder of the same name waits).
TEST(SetupStart, RelativeImportFolderIsTheOneNamedAtStart) {
    SetupFixture fixture;
    const std::string travel = fixture.Outside("Travel");
    ForceDirectories(travel);
    ForceDirectories(fixture / "Travel");
    IniFile(travel + "\\xl.ini").WriteString("Work Directory", "Label", "Travelling");

    drv::Process process = fixture.Start("Travel", fixture.Root());
    const MainWindow window = MainWindow::Find(process.Id());
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Label", ""), "Travelling");
    drv::Key(window.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    EXPECT_EQ(ReadBytes(travel + "\\xl.ini"), ReadBytes(fixture / "XL.INI"));
    EXPECT_EQ(ReadBytes(fixture / "Travel\\xl.ini"), std::nullopt);
}

TEST(SetupStart, EscAndAltF4CloseAndSave) {
    for (const bool altF4 : {false, true}) {
        SCOPED_TRACE(altF4 ? "Alt+F4" : "Esc");
        SetupFixture fixture;
        const std::string work = fixture.StoredWorkDirectory();

        drv::Process process = fixture.Start();
        const MainWindow window = MainWindow::Find(process.Id());
        if (altF4) {
            drv::AltF4(window.form);
        } else {
            drv::KeyToFocus(window.form, VK_ESCAPE);
        }
        ASSERT_TRUE(process.WaitExit().has_value());
        const IniFile settings(fixture / "XL.INI");
        EXPECT_EQ(settings.ReadString("Work Directory", "Path", "-"), work);
        EXPECT_EQ(settings.ReadString("EXE files", "ZIRK1", ""), fixture / "ZirkQRX.exe");
        EXPECT_EQ(settings.ReadString("Packages", "ZIRK1", ""), "1");
        const IniFile common(fixture / "ZIRK.ini");
        EXPECT_EQ(common.ReadString("Common", "WorkDir", ""), work + "\\");
        EXPECT_EQ(common.ReadString("Common", "UserName", ""), LoginName());
    }
}

TEST(SetupStart, BackAndNextDoNothingWithOnePage) {
    SetupFixture fixture;
    drv::Process process = fixture.Start();
    const MainWindow window = MainWindow::Find(process.Id());
    EXPECT_EQ(drv::Text(window.title), std::string("Настройка рабочего каталога"));
    EXPECT_EQ(drv::Text(window.form), std::string("ZIRK-XL4 Setup - настройка задачника"));
    EXPECT_FALSE(drv::IsEnabled(window.back));
    EXPECT_FALSE(drv::IsEnabled(window.next));
    for (UINT key : {VK_F3, VK_F4}) {
        drv::KeyToFocus(window.form, key);
    }
    drv::Click(window.back);
    drv::Click(window.next);
    drv::Sync(window.form);
    EXPECT_TRUE(process.Running());
    EXPECT_EQ(drv::Text(window.title), std::string("Настройка рабочего каталога"));
    EXPECT_TRUE(drv::IsVisible(window.status));
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    drv::Key(window.form, VK_ESCAPE);
    EXPECT_TRUE(process.WaitExit().has_value());
}

// A setup folder that refuses every write (a medium or a program folder the
// user may not write): the setup starts without a word and keeps what it
// writes in the user's copy of the folder under the local application data.
TEST(SetupStart, ReadOnlyFolderStartsAndKeepsItsFilesForTheUser) {
    ReadOnlyMount mount;
    if (!mount.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root, or no mount in this sandbox)";
    }
    const std::string dir = mount.Dir();
    ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_EXE"), dir + "\\ZIRKSetup.exe"));
    ASSERT_TRUE(
        CopyFileOver(drv::Env("ZIRK_TEST_BIN") + "\\argv_recorder.exe", dir + "\\ZirkQRX.exe"));
    WriteBytes(dir + "\\loadzirk.dat", "marker");
    if (!mount.MakeReadOnly()) {
        GTEST_SKIP() << "cannot remount the tmpfs read-only";
    }
    wchar_t local[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(
        SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)));
    const std::string own = Narrow(local) + "\\VirtualStore" + dir.substr(2);
    // The start associates .pas files with this folder's environment.
    const zirk::testing::ClassesKeysRestored classes(zirk::testing::PascalFileType());

    drv::Process process = drv::StartExisting(dir + "\\ZIRKSetup.exe");
    // Wine may first take a few seconds over a file system it has just seen
    // appear.
    const MainWindow w = MainWindow::Find(process.Id());
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    drv::Key(w.form, VK_ESCAPE);
    EXPECT_EQ(process.WaitExit(), std::optional<DWORD>(0));

    EXPECT_TRUE(FileExists(own + "\\Results.qrx"));
    EXPECT_TRUE(FileExists(own + "\\XL.INI"));
    EXPECT_TRUE(FileExists(own + "\\ZIRK.ini"));
    DeleteTree(Narrow(local) + "\\VirtualStore");
}

}  // namespace
}  // namespace zirk::setup_ui

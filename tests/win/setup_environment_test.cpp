// The environment's executable under Wine: the search, the status, and the
// folder beside the executable made ready (marker file, results file).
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

using testing::ReadBytes;
using testing::ScriptedUser;
using testing::SetupFolder;
using testing::TestFolder;
using testing::WriteBytes;

// The expected text begins with a line break and the comparison is exact, so a status without that
// break fails the test.
std::string GoodStatus() {
    return std::string(
        "\r\nЗадачник настроен для использования в среде программирования Zirk Studio.");
}

TEST(SetupEnvironment, ExecutableInSetupFolderFoundAndFolderGetsResultsFile) {
    SetupFolder setup;
    ScriptedUser user;
    LoadSettings(setup.state, user);
    // False means that nothing is missing: the search found the file and left its path in ExePath.
    // The test with no executable anywhere gets true from the same call.
    EXPECT_FALSE(SearchMissingExecutable(setup.state, kZirkEnvironment));
    EXPECT_EQ(setup.Zirk().ExePath, setup / "ZirkQRX.exe");

    // The refresh has to run before PrepareEnvironmentFolder, because the check that no
    // Results.qrx exists yet holds only between the two calls.
    const EnvironmentView view = RefreshEnvironmentStatus(setup.state, kZirkEnvironment);
    EXPECT_EQ(view.Status.Text, GoodStatus());
    EXPECT_FALSE(view.Status.Red);
    EXPECT_FALSE(setup.Zirk().Status.Red);
    EXPECT_EQ(view.PathText, setup / "ZirkQRX.exe");
    EXPECT_EQ(view.BrowseCaption, std::string("Сброс"));
    EXPECT_FALSE(view.ShowEnvironmentPage);
    // The status is a look: only the start's preparation writes.
    EXPECT_FALSE(FileExists(setup / "Results.qrx"));

    PrepareEnvironmentFolder(setup.state, user, kZirkEnvironment);
    EXPECT_TRUE(user.messages.empty());
    const ResultsHeader header = ReadResultsHeader(setup.state.SetupDir);
    // Fatal on purpose: the owner and the code below mean something only when the header was read
    // successfully.
    ASSERT_EQ(header.result, kResultsOk);
    EXPECT_EQ(header.owner, setup.state.UserName);
    EXPECT_EQ(header.envCode, "ZIRK1");
    // A new results file is exactly one header long, with no results after it.
    EXPECT_EQ(ResultsFileSize(setup / "Results.qrx"), kHeaderSize);
}

TEST(SetupEnvironment, ExecutableNamedInAnotherFolderGetsMarkerAndResultsFile) {
    SetupFolder setup;
    TestFolder tools;
    const std::string exe = tools / "ZirkQRX.exe";
    WriteBytes(exe, "x");
    // The default SetupFolder has a ZirkQRX.exe of its own, so two executables exist here. The
    // line in XL.INI must be written before LoadSettings reads it, and the path it names wins over
    // the setup folder's file.
    WriteBytes(setup / "XL.INI", "[EXE files]\r\nZIRK1=" + exe + "\r\n");
    ScriptedUser user;
    LoadSettings(setup.state, user);
    EXPECT_FALSE(SearchMissingExecutable(setup.state, kZirkEnvironment));
    EXPECT_EQ(setup.Zirk().ExePath, exe);

    RefreshEnvironmentStatus(setup.state, kZirkEnvironment);
    PrepareEnvironmentFolder(setup.state, user, kZirkEnvironment);
    // The tools folder started with the executable alone, so the marker and the results file found
    // there both come from PrepareEnvironmentFolder.
    EXPECT_EQ(ReadBytes(tools / "loadzirk.dat"), "marker");
    const ResultsHeader header = ReadResultsHeader(tools.Path());
    ASSERT_EQ(header.result, kResultsOk);
    EXPECT_EQ(header.owner, setup.state.UserName);
    EXPECT_EQ(header.envCode, "ZIRK1");
    // The results file belongs beside the executable in use, so the setup folder gets none when
    // that executable lies elsewhere.
    EXPECT_FALSE(FileExists(setup / "Results.qrx"));
}

TEST(SetupEnvironment, ResultsFileBesideExecutableReplacedOnlyWhenEmpty) {
    struct Case {
        std::string content;
        bool replaced;
    };
    // An empty file counts as absent and is replaced by a fresh header. A file of 33 bytes must
    // survive byte for byte, since overwriting it would lose a student's results. Both folders are
    // built inside the loop, so the second case sees nothing of the first.
    for (const Case& c : {Case{"", true}, Case{"scores of the exercise collection", false}}) {
        SetupFolder setup;
        TestFolder tools;
        WriteBytes(tools / "ZirkQRX.exe", "x");
        WriteBytes(tools / "loadzirk.dat", "their own marker");
        WriteBytes(tools / "Results.qrx", c.content);
        // The path and the user name are set directly, without LoadSettings, so the expected owner
        // does not depend on the login name of the machine.
        setup.Zirk().ExePath = tools / "ZirkQRX.exe";
        setup.state.UserName = "student";

        ScriptedUser user;
        PrepareEnvironmentFolder(setup.state, user, kZirkEnvironment);
        // Checked in both cases: an existing marker is kept whether or not the results file beside
        // it is replaced.
        EXPECT_EQ(ReadBytes(tools / "loadzirk.dat"), "their own marker");
        if (c.replaced) {
            EXPECT_EQ(ResultsFileSize(tools / "Results.qrx"), kHeaderSize);
            EXPECT_EQ(Trim(ReadResultsOwner(tools.Path())), "student");
        } else {
            EXPECT_EQ(ReadBytes(tools / "Results.qrx"), c.content);
        }
    }
}

TEST(SetupEnvironment, DeletedExecutableFoundAgainInSetupFolder) {
    SetupFolder setup;
    TestFolder tools;
    // Nothing creates this executable, so the line is stale from the start. The / binds tighter
    // than the +, so the path is joined before it goes into the text.
    WriteBytes(setup / "XL.INI", "[EXE files]\r\nZIRK1=" + tools / "ZirkQRX.exe" + "\r\n");
    ScriptedUser user;
    LoadSettings(setup.state, user);
    // LoadSettings drops a path whose file is gone, and the search below then fills the empty
    // ExePath.
    EXPECT_EQ(setup.Zirk().ExePath, "");
    EXPECT_FALSE(SearchMissingExecutable(setup.state, kZirkEnvironment));
    EXPECT_EQ(setup.Zirk().ExePath, setup / "ZirkQRX.exe");
    PrepareEnvironmentFolder(setup.state, user, kZirkEnvironment);
    EXPECT_TRUE(FileExists(setup / "Results.qrx"));
    // The folder named by the stale line is left alone; only the folder of the executable found
    // gets files.
    EXPECT_FALSE(FileExists(tools / "loadzirk.dat"));
}

TEST(SetupEnvironment, SecondCandidateIsTheVersionFolder) {
    SetupFolder setup(/*withExecutable=*/false);
    ASSERT_TRUE(CreateDir(setup / "ZIRK1"));
    WriteBytes(setup / "ZIRK1\\ZirkQRX.exe", "x");
    EXPECT_EQ(SearchExecutable(setup.state, setup.Zirk()), setup / "ZIRK1\\ZirkQRX.exe");
    // The file in ZIRK1 still exists, so this shows that the setup folder itself is tried first.
    // Windows file names ignore case, and the comparison does too, because the spelling returned
    // may be the candidate's or the one on disk.
    WriteBytes(setup / "zirkqrx.EXE", "x");
    EXPECT_TRUE(EqualsNoCase(SearchExecutable(setup.state, setup.Zirk()), setup / "ZirkQRX.exe"));
    const auto candidates = ExecutableCandidates(setup.state, setup.Zirk());
    // The size is asserted first because index 7 would otherwise read past the end of a shorter
    // list.
    ASSERT_EQ(candidates.size(), 8u);
    EXPECT_EQ(candidates[2], "C:\\Program files\\ZIRK\\ZirkQRX.exe");
    EXPECT_EQ(candidates[7], "D:\\Program files\\ZirkQRX\\ZirkQRX.exe");
}

TEST(SetupEnvironment, NoExecutableAnywhereIsARedStatus) {
    SetupFolder setup(/*withExecutable=*/false);
    EXPECT_TRUE(SearchMissingExecutable(setup.state, kZirkEnvironment));
    const EnvironmentView view = RefreshEnvironmentStatus(setup.state, kZirkEnvironment);
    EXPECT_TRUE(view.Status.Red);
    EXPECT_EQ(view.Status.Text,
              std::string("Исполняемый файл среды программирования Zirk Studio не найден.\r\n"
                          "Попробуйте найти требуемый файл с помощью кнопки \"Обзор\"."));
    EXPECT_TRUE(view.ShowEnvironmentPage);
    // With no path known there is nothing to reset, so the view carries no caption for the button.
    EXPECT_FALSE(view.BrowseCaption.has_value());
    EXPECT_FALSE(FileExists(setup / "Results.qrx"));
}

TEST(SetupEnvironment, BrowseTakesOnlyAQrxExecutable) {
    SetupFolder setup(/*withExecutable=*/false);
    const auto dialog = BeginBrowse(setup.state, kZirkEnvironment);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->InitialDir, setup.state.SetupDir);
    EXPECT_EQ(dialog->Title, std::string("Выбор исполняемого файла среды Zirk Studio"));
    EXPECT_EQ(dialog->Filter, std::string("Исполняемые файлы (*.exe)|*.exe"));
    // Without an environment there is no executable to choose, so no dialog is offered.
    EXPECT_FALSE(BeginBrowse(setup.state, kNoEnvironment).has_value());

    // The QRX in the folder name does not count: run.exe is refused and the path stays empty.
    // Below, zirkqrx.exe is accepted in lower case and kept as typed.
    EnvironmentView view = TakeChosenExecutable(setup.state, kZirkEnvironment, "D:\\QRX\\run.exe");
    EXPECT_EQ(setup.Zirk().ExePath, "");
    EXPECT_EQ(view.PathText, "");
    EXPECT_FALSE(view.BrowseCaption.has_value());

    view = TakeChosenExecutable(setup.state, kZirkEnvironment, "D:\\Tools\\zirkqrx.exe");
    EXPECT_EQ(setup.Zirk().ExePath, "D:\\Tools\\zirkqrx.exe");
    EXPECT_EQ(view.BrowseCaption, std::string("Сброс"));
    // With an executable known the button does nothing.
    EXPECT_FALSE(BeginBrowse(setup.state, kZirkEnvironment).has_value());
}

}  // namespace
}  // namespace zirk

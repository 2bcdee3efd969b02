// The setup's start under Wine, without its window: what ends it, what it
// leaves on disk and in the registry, and the view the window applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "core/text.h"
#include "setup/results_file.h"
#include "setup/startup.h"
#include "setup_test_support.h"
#include "../helpers/guard_message.h"

namespace zirk {
namespace {

using testing::CurrentFolderKept;
using testing::DefaultValue;
using testing::IniValue;
using testing::ReadBytes;
using testing::ReadExistingBytes;
using testing::ScratchRoot;
using testing::ScriptedUser;
using testing::SetupFolder;
using testing::TestFolder;
using testing::WriteBytes;

TEST(SetupStartUp, MissingPartsAreReportedAndEndTheStart) {
    struct Case {
        const char* what;
        bool executable;
        // SetupFolder always writes loadzirk.dat, so a case without the marker deletes it
        // afterwards; the executable is simply not written.
        bool marker;
        const char* message;
    };
    const Case cases[] = {
        {"no ZirkQRX.exe", false, true,
         "Не найдена программа ZirkQRX.exe.\r\nНеобходимо повторить процедуру установки."},
        {"no loadzirk.dat", true, false,
         "Не найдены компоненты, необходимые для правильной работы\r\nсистемы Zirk Studio. "
         "Необходимо повторить процедуру установки."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupFolder setup(c.executable);
        const CurrentFolderKept kept;
        if (!c.marker) {
            ASSERT_TRUE(RemoveFile(setup / "loadzirk.dat"));
        }
        // Remembered to show that the start ends before it makes the setup folder current, as a
        // successful start does.
        const std::string before = CurrentDirectory();
        ScriptedUser user;
        SetupState state;
        // Even with "-fast" the message has to appear. The outcome is the same EndQuietly that a
        // successful quick run gives, so only the recorded message tells the two apart.
        const StartUpView view = StartUp(state, user, setup / "ZIRKSetup.exe", {"-fast"});
        EXPECT_EQ(view.Outcome, StartOutcome::EndQuietly);
        // Fatal, because the next lines read messages[0].
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].first, SetupMessageKind::Error);
        EXPECT_EQ(user.messages[0].second, std::string(c.message));
        EXPECT_EQ(CurrentDirectory(), before);
        EXPECT_FALSE(FileExists(setup / "XL.INI"));
        EXPECT_FALSE(FileExists(setup / "Results.qrx"));
    }
}

// A stored working directory: the start makes its results file, the one
// beside the executable, the shortcut and the file type; the quick mode
// does all of it and only then ends.
TEST(SetupStartUp, EveryStepRunsBeforeTheWindowAndQuickModeEndsAfterThem) {
    // Each round builds its own folders, registry root and state, so the second cannot pass on
    // files left by the first.
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick" : "window");
        const ScratchRoot classes;
        SetupFolder setup;
        TestFolder work;
        const CurrentFolderKept kept;
        WriteBytes(setup / "XL.INI", "[Work Directory]\r\nPath=" + work.Path() + "\r\n");
        // Kept as bytes, so that the comparison at the end notices any rewrite, even one that
        // stores the same settings in another form.
        const std::string settings = ReadExistingBytes(setup / "XL.INI");
        ScriptedUser user;
        SetupState state;
        const std::vector<std::string> args =
            quick ? std::vector<std::string>{"-fast"} : std::vector<std::string>{};

        const StartUpView view = StartUp(state, user, setup / "ZIRKSetup.exe", args, classes.Get());
        EXPECT_EQ(view.Outcome, quick ? StartOutcome::EndQuietly : StartOutcome::GoOn);
        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(state.SetupDir, setup.state.SetupDir);
        // SetupDir ends with a backslash and the current directory comes without one, so it is
        // added before comparing.
        EXPECT_TRUE(EqualsNoCase(CurrentDirectory() + "\\", setup.state.SetupDir));

        ASSERT_EQ(view.Environments.size(), 1u);
        EXPECT_EQ(view.Environments[0].Number, kZirkEnvironment);
        EXPECT_FALSE(view.Environments[0].BrowseVisible);
        EXPECT_FALSE(view.Environments[0].View.Status.Red);
        EXPECT_FALSE(view.SamplesVisible);
        EXPECT_EQ(view.WorkPage.Work.State, WorkState::Ready);
        EXPECT_EQ(view.WorkPage.Work.Shown, work.Path());

        // Neither the settings nor the state name a user here, so the owner in both results files
        // is the login name.
        EXPECT_EQ(ReadResultsHeader(setup.state.SetupDir).owner, testing::LoginName());
        const ResultsHeader header = ReadResultsHeader(work.Path());
        EXPECT_EQ(header.owner, testing::LoginName());
        EXPECT_EQ(header.envCode, "ZIRK1");
        EXPECT_TRUE(FileExists(work / "ZirkQRX.lnk"));
        // The / operator binds tighter than +, so the full path is built first and the quotes are
        // put around it.
        EXPECT_EQ(DefaultValue(classes.Get(), "pas\\Shell\\Open\\command"),
                  "\"" + setup / "ZirkQRX.exe" + "\" \"%1\"");
        // Settings are saved at close only.
        EXPECT_EQ(ReadBytes(setup / "XL.INI"), settings);
        EXPECT_FALSE(FileExists(setup / "ZIRK.ini"));
    }
}

TEST(SetupStartUp, ImportFolderOnTheCommandLineBringsItsSettings) {
    const ScratchRoot classes;
    SetupFolder setup;
    TestFolder travel;
    const CurrentFolderKept kept;
    // The lower-case name is found as well, since file names are compared without regard to case.
    WriteBytes(travel / "xl.ini", "[Work Directory]\r\nLabel=Travelling\r\n");
    ScriptedUser user;
    SetupState state;
    // Of the two folders given, the existing one is taken, and the missing one after it neither
    // replaces it nor causes an error.
    const StartUpView view = StartUp(state, user, setup / "ZIRKSetup.exe",
                                     {travel.Path(), travel / "missing"}, classes.Get());
    EXPECT_EQ(view.Outcome, StartOutcome::GoOn);
    EXPECT_EQ(state.ImportDir, travel.Path());
    EXPECT_EQ(state.WorkLabel, "Travelling");
    // Imported settings reach the setup's own XL.INI during the start, while ordinary ones wait
    // for the close.
    EXPECT_EQ(IniValue(setup / "XL.INI", "Work Directory", "Label"), "Travelling");
    // The imported file holds a label but no Path, so there is still no working directory.
    EXPECT_EQ(view.WorkPage.Work.State, WorkState::NoDirectory);
}

TEST(SetupStartUp, FailedStepEndsWithTheGuardMessage) {
    const ScratchRoot classes;
    SetupFolder setup;
    const CurrentFolderKept kept;
    // The results file beside the executable (named by the settings, in a
    // folder of its own) cannot be made where a folder takes its name.
    TestFolder tools;
    WriteBytes(tools / "ZirkQRX.exe", "x");
    ASSERT_TRUE(CreateDir(tools / "Results.qrx"));
    // The ZIRK1 entry moves the executable to the tools folder, and the results file is looked for
    // beside it. There the name is taken by a folder, so the step fails.
    WriteBytes(setup / "XL.INI", "[EXE files]\r\nZIRK1=" + (tools / "ZirkQRX.exe") + "\r\n");
    ScriptedUser user;
    SetupState state;
    const StartUpView view = StartUp(state, user, setup / "ZIRKSetup.exe", {}, classes.Get());
    // A failed step is told apart from a missing part: its text travels in the view, and the user
    // object is asked to show nothing.
    EXPECT_EQ(view.Outcome, StartOutcome::Guard);
    EXPECT_TRUE(user.messages.empty());
    testing::ExpectGuardMessage(view.GuardMessage);
    // The steps after the failed one do not run.
    EXPECT_EQ(DefaultValue(classes.Get(), ".pas"), "<missing>");
}

}  // namespace
}  // namespace zirk

// Shortcut files and starting programs through the real shell under Wine:
// shortcuts are read back through the shell-link object, started programs
// report how they were started (tests/helpers/argv_recorder.cpp).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../helpers/argv_record.h"
#include "../helpers/shortcut_reader.h"
#include "../helpers/test_files.h"
#include "../helpers/test_folder.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/shell.h"
#include "common/win32.h"
#include "core/text.h"

#include <shlobj.h>

namespace zirk {
namespace {

using zirk::testing::ReadArgvRecord;
using zirk::testing::ReadShortcut;
using zirk::testing::TestFolder;
using zirk::testing::WriteBytes;

TEST(CreateShellLink, WritesTargetArgumentsAndWorkingFolder) {
    TestFolder dir;
    const std::string program = dir / std::string("Zirk Studio\\ZirkQRX.exe");
    ASSERT_TRUE(ForceDirectories(dir / "Zirk Studio"));
    WriteBytes(program, "");
    // The argument text carries its own quotes and is compared as it stands, so CreateShellLink
    // must neither strip them nor add more.
    const std::string log = std::string("\"").append(dir / "UNINST\\zirk.log").append("\"");
    const std::string link = dir / std::string("Удаление Zirk Studio.lnk");

    ASSERT_TRUE(CreateShellLink(program, log, dir / "Zirk Studio", link));

    ASSERT_TRUE(FileExists(link));
    const auto contents = ReadShortcut(link);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(EqualsNoCase(contents->target, program)) << contents->target;
    EXPECT_EQ(contents->arguments, log);
    EXPECT_EQ(contents->workDir, dir / "Zirk Studio");
    // Nothing else is set on the shortcut.
    EXPECT_EQ(contents->description, "");
    EXPECT_EQ(contents->hotkey, 0);
    EXPECT_EQ(contents->showCommand, SW_SHOWNORMAL);
}

TEST(CreateShellLink, CyrillicTargetAndReplacingAnOldShortcut) {
    TestFolder dir;
    const std::string folder = dir / std::string("Рабочий каталог");
    ASSERT_TRUE(CreateDir(folder));
    const std::string program = folder + std::string("\\Среда.exe");
    WriteBytes(program, "");
    const std::string link = folder + "\\ZirkQRX.lnk";
    // This first shortcut differs in target, arguments and working folder, so anything left of it
    // after the second call would show: "-old" must give way to empty arguments. Its target
    // old.exe does not exist, and the call must still succeed.
    ASSERT_TRUE(CreateShellLink(dir / "old.exe", "-old", dir.Path(), link));

    ASSERT_TRUE(CreateShellLink(program, "", folder, link));

    const auto contents = ReadShortcut(link);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(EqualsNoCase(contents->target, program)) << contents->target;
    EXPECT_EQ(contents->arguments, "");
    EXPECT_EQ(contents->workDir, folder);
}

TEST(CreateShellLink, FailsWithoutAFileWhenTheFolderIsMissing) {
    TestFolder dir;
    WriteBytes(dir / "app.exe", "");
    // The folder named here is not created, and the last check makes sure that the failed call did
    // not create it either.
    const std::string link = dir / "missing\\app.lnk";
    EXPECT_FALSE(CreateShellLink(dir / "app.exe", "", dir.Path(), link));
    EXPECT_FALSE(FileExists(link));
    EXPECT_FALSE(DirectoryExists(dir / "missing"));
}

TEST(CreateShellLink, PathsUpTo199CharactersOnly) {
    TestFolder dir;
    WriteBytes(dir / "app.exe", "");
    // Shortcut paths of exactly 199 and 200 characters in the same folder.
    const std::string prefix = dir.Path() + "\\";
    // The 4 is the length of ".lnk". With a prefix of 50 characters, length 199 gives 145 times
    // 'n', and 50 + 145 + 4 is 199 again. The prefix must be shorter than length - 4, as the
    // subtraction is unsigned.
    const auto linkOfLength = [&](std::size_t length) {
        return prefix + std::string(length - prefix.size() - 4, 'n') + ".lnk";
    };
    const std::string fits = linkOfLength(199);
    const std::string tooLong = linkOfLength(200);
    ASSERT_EQ(fits.size(), 199u);

    EXPECT_TRUE(CreateShellLink(dir / "app.exe", "", dir.Path(), fits));
    EXPECT_TRUE(FileExists(fits));
    EXPECT_FALSE(CreateShellLink(dir / "app.exe", "", dir.Path(), tooLong));
    EXPECT_FALSE(FileExists(tooLong));
    EXPECT_FALSE(CreateShellLink(dir / "app.exe", "", dir.Path(), ""));
}

// A test installs a copy of the recorder under a name of its own, starts it through RunProgram and
// reads the record from the file named after that copy with ".args.txt" added.
class RunProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder_ = zirk::testing::HelperProgram(L"argv_recorder.exe");
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with an
        // empty recorder path.
        ASSERT_FALSE(recorder_.empty()) << "ZIRK_TEST_BIN is not set";
        ASSERT_NE(GetFileAttributesW(recorder_.c_str()), INVALID_FILE_ATTRIBUTES);
    }

    // The recorder copied into the test folder under this name.
    std::string Install(const std::string& path) {
        // FALSE lets the copy replace a file of the same name. EXPECT is used because the ASSERT
        // macros return without a value and so do not compile in a function that returns a string.
        EXPECT_TRUE(CopyFileW(recorder_.c_str(), Wide(path).c_str(), FALSE));
        return path;
    }

    std::wstring recorder_;
};

TEST_F(RunProgramTest, StartsTheProgramWithParametersInItsFolder) {
    TestFolder dir;
    // Both folder names hold spaces and Cyrillic letters, so a path that is split at a space or
    // converted wrongly makes the start or the cwd check fail.
    const std::string programFolder = dir / std::string("Программа с пробелом");
    const std::string workFolder = dir / std::string("Рабочая папка");
    ASSERT_TRUE(CreateDir(programFolder));
    ASSERT_TRUE(CreateDir(workFolder));
    const std::string program = Install(programFolder + "\\ZIRKSetup.exe");

    // The quotes are there for the started program's argument parsing: "D:\Мои программы" has to
    // arrive as one argument without its quotes, and -FAST as the second.
    ASSERT_TRUE(RunProgram(program, std::string("\"D:\\Мои программы\" -FAST"), workFolder, 0));

    const auto record = ReadArgvRecord(Wide(program + ".args.txt"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cwd, workFolder);
    EXPECT_EQ(record->args, (std::vector<std::string>{std::string("D:\\Мои программы"), "-FAST"}));
}

TEST_F(RunProgramTest, ShowModes) {
    TestFolder dir;
    // Modes 0 to 3 have a show command of their own. The values just outside that range, 4 and -1,
    // must both hide the window.
    const struct {
        int mode;
        int show;
    } cases[] = {
        {0, SW_SHOW}, {1, SW_SHOWMAXIMIZED}, {2, SW_SHOWMINIMIZED}, {3, SW_SHOWMINNOACTIVE},
        {4, SW_HIDE}, {-1, SW_HIDE},
    };
    for (const auto& c : cases) {
        // Adding 1 keeps a minus sign out of the name: mode -1 becomes show0.exe and mode 4
        // becomes show5.exe. Separate names also give separate records, so the record of an
        // earlier mode cannot pass for this one.
        const std::string program =
            Install(dir / std::string("show").append(std::to_string(c.mode + 1)).append(".exe"));
        ASSERT_TRUE(RunProgram(program, "", dir.Path(), c.mode));
        const auto record = ReadArgvRecord(Wide(program + ".args.txt"));
        ASSERT_TRUE(record) << c.mode;
        EXPECT_EQ(record->show, c.show) << "mode " << c.mode;
        EXPECT_TRUE(record->args.empty());
    }
}

TEST_F(RunProgramTest, MissingProgramIsAFailure) {
    TestFolder dir;
    // The shell tells the user in a box of its own; answer it like a user.
    std::atomic<bool> done{false};
    // The box keeps RunProgram from returning until it is answered, so the answer has to come from
    // a second thread that is already running before the call.
    std::thread closer([&] {
        while (!done) {
            HWND box = FindWindowW(L"#32770", nullptr);
            DWORD pid = 0;
            // FindWindowW looks through the top-level windows of the whole desktop, and #32770 is
            // the class of ordinary dialog boxes. The process id check keeps the thread from
            // answering a box of some other program.
            if (box != nullptr && GetWindowThreadProcessId(box, &pid) &&
                pid == GetCurrentProcessId()) {
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(50);
        }
    });
    const bool started = RunProgram(dir / "missing.exe", "", dir.Path(), 0);
    // The flag ends the polling loop and the join waits for that. Both must come before the end of
    // the test, since the thread uses done by reference and destroying a joinable std::thread ends
    // the process.
    done = true;
    closer.join();
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace zirk

/*
 * Runs literal Windows paths through the helpers that split, replace and join them, then checks
 * the search for a drive. Each table row pairs one input with the result expected from each
 * function under test, and a failed check prints that input. The drive search takes its test of a
 * drive as a callable, so the last test can record which drives were asked and in what order.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace zirk {
namespace {

TEST(Paths, FolderFileNameAndExtension) {
    // clang-format off
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* ini;
    } cases[] = {
        {"D:\\dist\\setup.exe",           "D:\\dist",       "setup.exe",     "D:\\dist\\setup.ini"},
        {"E:\\setup.exe",                 "E:",             "setup.exe",     "E:\\setup.ini"},
        {"C:\\a.b\\setup",                "C:\\a.b",        "setup",         "C:\\a.b\\setup.ini"},
        {"C:\\x\\my.setup.exe",           "C:\\x",          "my.setup.exe",  "C:\\x\\my.setup.ini"},
        {"C:\\x\\name.",                  "C:\\x",          "name.",         "C:\\x\\name.ini"},
        {"setup.exe",                     "",               "setup.exe",     "setup.ini"},
        {"C:setup.exe",                   "C:",             "setup.exe",     "C:setup.ini"},
        {"C:\\a/b.exe",                   "C:\\a",          "b.exe",         "C:\\a/b.ini"},
        {"C:\\a\\",                       "C:\\a",          "",              "C:\\a\\.ini"},
        {"\\\\srv\\share\\ZIRKInst.exe",  "\\\\srv\\share", "ZIRKInst.exe",  "\\\\srv\\share\\ZIRKInst.ini"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The separator goes from the folder even at a root, so E:\setup.exe gives E:, while the
        // colon of C:setup.exe stays with its folder. A forward slash separates too.
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        // The dot is looked for in the file name alone: C:\a.b\setup gains .ini at its end, and
        // my.setup.exe loses just .exe.
        EXPECT_EQ(ReplaceExtension(c.path, ".ini"), c.ini) << c.path;
    }
}

TEST(Paths, TrailingBackslashesAndJoining) {
    // clang-format off
    const struct {
        const char* folder;
        const char* without;  // RemoveTrailingBackslash
        const char* with;     // WithTrailingBackslash
        const char* joined;   // JoinPath(folder, "SAMPLES")
    } cases[] = {
        {"D:\\Work",    "D:\\Work",  "D:\\Work\\",   "D:\\Work\\SAMPLES"},
        {"D:\\Work\\",  "D:\\Work",  "D:\\Work\\",   "D:\\Work\\SAMPLES"},
        {"D:\\Work\\\\", "D:\\Work\\", "D:\\Work\\\\", "D:\\Work\\\\SAMPLES"},
        {"E:\\",        "E:",        "E:\\",         "E:\\SAMPLES"},
        {"",            "",          "",             "\\SAMPLES"},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveTrailingBackslash(c.folder), c.without) << c.folder;
        EXPECT_EQ(WithTrailingBackslash(c.folder), c.with) << c.folder;
        // An empty folder still gets a backslash here, giving \SAMPLES, whereas
        // WithTrailingBackslash leaves it empty.
        EXPECT_EQ(JoinPath(c.folder, "SAMPLES"), c.joined) << c.folder;
    }
}

TEST(Paths, FirstDriveAsksFromCToZInOrder) {
    std::vector<std::string> asked;
    const auto holdsAtE = [&asked](const std::string& drive) {
        asked.push_back(drive);
        return drive == "E:" || drive == "G:";
    };
    EXPECT_EQ(FirstDrive(holdsAtE), "E:");
    // The search stops at the first drive accepted, so G: is not asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"C:", "D:", "E:"}));

    asked.clear();
    EXPECT_EQ(FirstDrive([&asked](const std::string& drive) {
                  asked.push_back(drive);
                  return false;
              }),
              "");
    // 24 is the alphabet without A and B.
    ASSERT_EQ(asked.size(), 24u);
    EXPECT_EQ(asked.back(), "Z:");
}

}  // namespace
}  // namespace zirk

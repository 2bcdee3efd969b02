/*
 * Checks how a command line becomes settings for the setup program, and how a login becomes a user
 * name. SplitCommandLine drops the program's own name and returns a list of the kind
 * ParseSetupCommandLine takes. The parser receives its directory test and its full-path function
 * as callables, so the table decides which folders exist and what the current directory is.
 */
#include "core/setup_command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zirk {
namespace {

struct CommandLineCase {
    std::vector<std::string> args;
    bool fast;
    std::string importDir;
};

// Relative paths are taken against C:\Here, as the system would while that
// is the current directory.
std::string FullPathInHere(std::string_view path) {
    // A colon in second place is the whole test for an absolute path, which suffices for the paths
    // in the table.
    const bool absolute = path.size() > 1 && path[1] == ':';
    return absolute ? std::string(path) : "C:\\Here\\" + std::string(path);
}

TEST(SetupCommandLine, Table) {
    const std::set<std::string> directories = {"C:\\Old\\",   "D:\\New",  "C:\\",
                                               "E:\\Two\\\\", "Travel\\", "Travel"};
    const auto isDirectory = [&](std::string_view path) {
        return directories.count(std::string(path)) != 0;
    };
    const CommandLineCase cases[] = {
        {{}, false, ""},
        {{"-FAST"}, true, ""},
        {{"-fast"}, true, ""},
        {{"-Fast", "D:\\New"}, true, "D:\\New"},
        {{"C:\\Old\\", "D:\\New"}, false, "D:\\New"},
        {{"D:\\New", "C:\\Old\\"}, false, "C:\\Old"},
        {{"C:\\Old\\", "D:\\Missing"}, false, "C:\\Old"},
        {{"C:\\"}, false, "C:"},
        {{"E:\\Two\\\\"}, false, "E:\\Two\\"},  // only one backslash goes
        {{"--fast", "fast", "-FASTER", ""}, false, ""},
        {{"-ＦAST"}, false, ""},
        {{"Travel\\"}, false, "C:\\Here\\Travel"},  // relative: full now, not at close
        {{"Travel", "-fast"}, true, "C:\\Here\\Travel"},
    };
    for (const CommandLineCase& c : cases) {
        const SetupCommandLine parsed = ParseSetupCommandLine(c.args, isDirectory, FullPathInHere);
        std::string joined;
        for (const std::string& a : c.args) {
            joined += "[" + a + "]";
        }
        EXPECT_EQ(parsed.FastMode, c.fast) << joined;
        EXPECT_EQ(parsed.ImportDir, c.importDir) << joined;
    }
}

TEST(SetupCommandLine, FastSwitchIsNeverTakenForADirectory) {
    // The predicate accepts everything, so this passes only if the switch is recognised apart from
    // the directory test.
    const SetupCommandLine parsed = ParseSetupCommandLine(
        {"-fast"}, [](std::string_view) { return true; }, FullPathInHere);
    EXPECT_TRUE(parsed.FastMode);
    EXPECT_EQ(parsed.ImportDir, "");
}

TEST(SetupCommandLine, SplitLikeTheProgramAlwaysDid) {
    using Args = std::vector<std::string>;
    // A backslash does not escape a quote, unlike in the usual C runtime rules, so "D:\My Work\"
    // ends at its second quote and keeps the backslash. Quotes may open inside a word, an unclosed
    // one runs to the end, and "" gives an empty argument.
    const std::pair<const char*, Args> cases[] = {
        {"", {}},
        {"ZIRKSetup.exe", {}},
        {"\"C:\\Program Files\\Zirk\\ZIRKSetup.exe\" -fast", {"-fast"}},
        {"setup.exe  \"D:\\My Work\\\"  -FAST ", {"D:\\My Work\\", "-FAST"}},
        {"setup.exe D:\\Work\\ \"\"", {"D:\\Work\\", ""}},
        {"setup.exe a\"b c\"d\te", {"ab cd", "e"}},
        {"setup.exe \"open", {"open"}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(SplitCommandLine(line), expected) << line;
    }
}

TEST(SetupNames, UserNameFromLogin) {
    // A missing login gets the default name, whereas an empty one stays empty.
    EXPECT_EQ(UserNameFromLogin(std::nullopt), "ZIRK User");
    EXPECT_EQ(UserNameFromLogin(std::string("student")), "student");
    // 25 is also the width of the owner field in an identity record.
    EXPECT_EQ(UserNameFromLogin(std::string(40, 'x')), std::string(25, 'x'));
    EXPECT_EQ(UserNameFromLogin(std::string(25, 'y')), std::string(25, 'y'));
    EXPECT_EQ(UserNameFromLogin(std::string()), "");
}

}  // namespace
}  // namespace zirk

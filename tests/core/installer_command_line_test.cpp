/*
 * Checks the installer's command line in both directions. Parsing turns arguments into choices and
 * collects what it does not accept; RelaunchArguments builds the list for a second, elevated
 * instance, and JoinArguments turns such a list into one string. The parts have to agree: what is
 * built for the new instance must parse back to the same destination, window handle and relaunch
 * mark. The last test covers the default log file name.
 */
#include "core/installer_command_line.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

TEST(InstallerCommandLine, SwitchesCombineInAnyCaseAndOrder) {
    // Either "/" or "-" introduces a switch and its name ignores case, while the value after "="
    // is taken as written, spaces included.
    const InstallerCommandLine line = ParseInstallerCommandLine(
        {"/verysilent", "-Dir=C:\\Учёба\\ZIRK", "/LOG=C:\\Logs\\a b.log", "/RunSetup", "/SILENT"});
    EXPECT_EQ(line.quietness, Quietness::VerySilent);  // the quieter wins
    EXPECT_EQ(line.destination, std::optional<std::string>("C:\\Учёба\\ZIRK"));
    EXPECT_TRUE(line.log);
    EXPECT_EQ(line.logFile, "C:\\Logs\\a b.log");
    EXPECT_TRUE(line.runSetup);
    EXPECT_TRUE(line.Unattended());

    const InstallerCommandLine plain = ParseInstallerCommandLine({"/LOG", "/?"});
    EXPECT_EQ(plain.quietness, Quietness::Normal);
    EXPECT_FALSE(plain.Unattended());
    EXPECT_TRUE(plain.log);
    // /LOG without a value turns logging on and leaves the file name empty, so the two fields have
    // to be read together.
    EXPECT_EQ(plain.logFile, "");
    EXPECT_TRUE(plain.help);
    EXPECT_FALSE(ParseInstallerCommandLine({}).log);
}

TEST(InstallerCommandLine, AnythingElseIsRefusedByName) {
    // Besides unknown names, the list has a /DIR with a missing or blank value, switches given a
    // value they do not take, and an empty argument.
    const std::vector<std::string> refused = {"/QUIET",  "C:\\Dest",    "/DIR", "/DIR=",
                                              "/DIR=  ", "/SILENT=1",   "/",    "-",
                                              "",        "/RUNSETUP=no"};
    // Valid switches stand before and after the refused ones, to show that a refusal does not stop
    // the parsing.
    std::vector<std::string> args = {"/SILENT"};
    args.insert(args.end(), refused.begin(), refused.end());
    args.push_back("/LOG=C:\\l.log");
    const InstallerCommandLine line = ParseInstallerCommandLine(args);
    // Refused arguments keep their order and exact spelling.
    EXPECT_EQ(line.unknown, refused);
    // What it knows is still read, so that a quiet run says it in its log.
    EXPECT_EQ(line.quietness, Quietness::Silent);
    EXPECT_EQ(line.logFile, "C:\\l.log");
    EXPECT_EQ(UnknownArgumentText("/QUIET"),
              "Неизвестный параметр командной строки: \"/QUIET\".\r\n"
              "Список параметров выводит параметр /?.");
}

TEST(InstallerCommandLine, RelaunchCarriesTheChoiceAndTheMarkerInsteadOfTheirOwn) {
    EXPECT_TRUE(ParseInstallerCommandLine({"/elevated"}).relaunched);
    EXPECT_FALSE(ParseInstallerCommandLine({"/SILENT"}).relaunched);
    // The waiting instance's window: a decimal handle, nothing else.
    const InstallerCommandLine window = ParseInstallerCommandLine({"/ELEVATED=4063232"});
    EXPECT_TRUE(window.relaunched);
    EXPECT_EQ(window.handbackWindow, 4063232u);
    EXPECT_TRUE(window.unknown.empty());
    // Zero means that no window was named, which is why "/ELEVATED=0" is refused below.
    EXPECT_EQ(ParseInstallerCommandLine({"/elevated"}).handbackWindow, 0u);
    // A bad handle voids the whole switch, so the instance does not count as relaunched either.
    // The last value has twenty digits and does not fit in 64 bits.
    for (const char* wrong : {"/ELEVATED=0", "/ELEVATED=-5", "/ELEVATED=0x1F",
                              "/ELEVATED=", "/ELEVATED=99999999999999999999"}) {
        const InstallerCommandLine line = ParseInstallerCommandLine({wrong});
        EXPECT_FALSE(line.relaunched) << wrong;
        EXPECT_EQ(line.unknown, std::vector<std::string>{wrong});
    }

    // The old folder, log and marker are dropped whatever their prefix or case. The rest keeps its
    // order, and the new /DIR, /LOG and /ELEVATED are appended, so none of them appears twice.
    const std::vector<std::string> given = {"/silent", R"(-dir=C:\Old)", "/RUNSETUP", "/LOG",
                                            "/Elevated"};
    EXPECT_EQ(RelaunchArguments(given, R"(C:\Program Files\ZIRK)", R"(C:\Temp\z.log)"),
              (std::vector<std::string>{"/silent", "/RUNSETUP", R"(/DIR=C:\Program Files\ZIRK)",
                                        R"(/LOG=C:\Temp\z.log)", "/ELEVATED"}));
    // Without a log none is asked for; read back, the choice is the same.
    const std::vector<std::string> args = RelaunchArguments({}, R"(D:\Учёба\ZIRK)", "");
    EXPECT_EQ(args, (std::vector<std::string>{R"(/DIR=D:\Учёба\ZIRK)", "/ELEVATED"}));
    const InstallerCommandLine line = ParseInstallerCommandLine(args);
    EXPECT_EQ(line.destination, std::optional<std::string>(R"(D:\Учёба\ZIRK)"));
    EXPECT_TRUE(line.relaunched);
    EXPECT_TRUE(line.unknown.empty());

    // With the waiting window, the marker names it; the old one goes.
    const std::vector<std::string> named =
        RelaunchArguments({"/ELEVATED=77", "/VERYSILENT"}, R"(C:\Z)", "", 263718);
    // The old marker is recognised with its value attached; otherwise 77 would remain beside the
    // new handle.
    EXPECT_EQ(named, (std::vector<std::string>{"/VERYSILENT", R"(/DIR=C:\Z)", "/ELEVATED=263718"}));
    EXPECT_EQ(ParseInstallerCommandLine(named).handbackWindow, 263718u);
}

TEST(InstallerCommandLine, JoinedArgumentsSplitBackAsTheyWere) {
    // The right column is what CommandLineToArgvW reads back as the left.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/SILENT", R"(/DIR=C:\ZIRK)"}, R"(/SILENT /DIR=C:\ZIRK)"},
        {{R"(/DIR=C:\Program Files\ZIRK)"}, R"("/DIR=C:\Program Files\ZIRK")"},
        // Backslashes before the closing quote are doubled, others not.
        {{R"(/DIR=C:\Program Files\)"}, R"("/DIR=C:\Program Files\\")"},
        {{R"(a "b" c)"}, R"("a \"b\" c")"},
        {{R"(x\\"y)"}, R"("x\\\\\"y")"},
        {{"", "/ELEVATED"}, R"("" /ELEVATED)"},
        {{"tab\there"}, "\"tab\there\""},
    };
    // Quotes are added for an empty argument and for one holding a space, a tab or a quote; other
    // arguments pass unchanged, backslashes included. Backslashes before an inner quote are
    // doubled and one more escapes the quote: the two in x\\"y become five.
    for (const auto& [args, line] : cases) {
        EXPECT_EQ(JoinArguments(args), line);
    }
}

TEST(InstallerCommandLine, DefaultLogNameSortsByTime) {
    // Fields are padded with zeros and run from year to second, so 1:05:09 becomes "010509" and
    // names with the same prefix sort by time.
    EXPECT_EQ(DefaultLogName("install", 2026, 12, 18, 1, 5, 9),
              "ZIRK-install-2026-12-18-010509.log");
    EXPECT_EQ(DefaultLogName("uninstall", 2027, 1, 2, 23, 59, 0),
              "ZIRK-uninstall-2027-01-02-235900.log");
}

}  // namespace
}  // namespace zirk

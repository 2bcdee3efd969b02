/*
 * Checks the decisions an uninstallation rests on, using plain strings and no real files. The
 * command line yields the log's path, the log yields its texts and paths, and the folder above
 * UNINST becomes the installation's folder. Each path is then matched against the known places and
 * lands among the files to remove or the refused, and the folders to remove are derived from the
 * accepted files. The separate folder list passes a check of its own, and what remains at the end
 * goes into the report. A wrong answer here could mean deleting something the installation never
 * made, so the refused cases matter as much as the accepted ones.
 */
#include "core/uninstall_plan.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

using Lines = std::vector<std::string>;

// Four texts, each ended by a bar, in the order of the kUninstall... indexes used below. It has no
// line end, so the tests add their own.
const std::string kHeader = std::string(
    "Удаление Zirk Studio|Удалить систему Zirk Studio и связанные с ней компоненты?|Система Zirk "
    "Studio полностью удалена.|Система Zirk Studio удалена, за исключением следующих файлов:|");

// Filled by position: installation, the user's menu and desktop, then the all-users menu and
// desktop. All are strings, so two swapped entries would still compile.
const UninstallPlaces kPlaces{
    "C:\\Program Files\\ZIRK", "C:\\Users\\u\\Start Menu\\Programs", "C:\\Users\\u\\Desktop",
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", "C:\\Users\\Public\\Desktop"};

TEST(UninstallCommandLine, TheLogPathAndTheQuietSwitchesInAnyOrder) {
    // One bare argument is the log; without switches the run is attended and writes no log of its
    // own.
    const UninstallCommandLine shortcut = ParseUninstallCommandLine({"C:\\Z\\UNINST\\zirk.log"});
    EXPECT_EQ(shortcut.uninstallLog, "C:\\Z\\UNINST\\zirk.log");
    EXPECT_FALSE(shortcut.Unattended());
    EXPECT_FALSE(shortcut.log);
    EXPECT_TRUE(shortcut.unknown.empty());

    // Switches may start with a dash or a slash, in any letter case, before or after the path. The
    // later /Silent does not weaken the earlier -verysilent.
    const UninstallCommandLine quiet =
        ParseUninstallCommandLine({"-verysilent", "/LOG=C:\\Журналы\\удаление.log",
                                   "C:\\Учёба\\UNINST\\zirk.log", "/Silent"});
    EXPECT_EQ(quiet.uninstallLog, "C:\\Учёба\\UNINST\\zirk.log");
    EXPECT_EQ(quiet.quietness, Quietness::VerySilent);
    EXPECT_EQ(quiet.logFile, "C:\\Журналы\\удаление.log");
    EXPECT_TRUE(quiet.unknown.empty());

    // No arguments is not reported as an unknown one: the empty path is what tells a caller that
    // no log was named.
    EXPECT_TRUE(ParseUninstallCommandLine({}).uninstallLog.empty());
    EXPECT_TRUE(ParseUninstallCommandLine({"/?"}).help);
}

TEST(UninstallCommandLine, AnythingElseIsRefusedByName) {
    // C:\b.log is refused because C:\a.log has already been taken as the log. The empty argument
    // and the lone slash are reported too, and /SILENT=1 fails because that switch takes no value.
    const std::vector<std::string> refused = {"C:\\b.log", "",          "/DIR=C:\\Z", "/QUIET",
                                              "/SILENT=1", "/RUNSETUP", "/"};
    std::vector<std::string> args = {"/SILENT", "C:\\a.log"};
    args.insert(args.end(), refused.begin(), refused.end());
    const UninstallCommandLine line = ParseUninstallCommandLine(args);
    // The refused arguments come back in their order and spelling, and they do not disturb the log
    // or the switch parsed before them.
    EXPECT_EQ(line.unknown, refused);
    EXPECT_EQ(line.uninstallLog, "C:\\a.log");
    EXPECT_EQ(line.quietness, Quietness::Silent);
}

TEST(UninstallCommandLine, TheElevatedInstanceGetsTheLogItsSwitchesAndTheMarker) {
    EXPECT_FALSE(ParseUninstallCommandLine({"C:\\Z\\UNINST\\zirk.log"}).relaunched);
    // The marker counts in any letter case but not with a value, so /ELEVATED=1 ends up among the
    // unknown.
    const UninstallCommandLine marked =
        ParseUninstallCommandLine({"/elevated", "C:\\Z\\UNINST\\zirk.log", "/ELEVATED=1"});
    EXPECT_TRUE(marked.relaunched);
    EXPECT_EQ(marked.unknown, (Lines{"/ELEVATED=1"}));

    // The log as given (relative here) is replaced by its full path; a
    // default /LOG by the file the first instance opened; the marker once.
    const Lines given = {"/SILENT", "UNINST\\zirk.log", "/LOG", "-Elevated"};
    const std::string log = "C:\\Program Files\\ZIRK\\UNINST\\zirk.log";
    // The log comes first, the other switches keep their order, and the marker goes last. The
    // given -Elevated is replaced, not repeated, and the bare /LOG gains the path of the file
    // already open.
    EXPECT_EQ(UninstallRelaunchArguments(given, log, "C:\\Temp\\ZIRK-uninstall.log"),
              (Lines{log, "/SILENT", "/LOG=C:\\Temp\\ZIRK-uninstall.log", "/ELEVATED"}));
    // With no log file in use, no /LOG is added, and -verysilent keeps its spelling.
    EXPECT_EQ(UninstallRelaunchArguments({"-verysilent", log}, log, ""),
              (Lines{log, "-verysilent", "/ELEVATED"}));
    // What the new instance reads back is what this one was given.
    const UninstallCommandLine again =
        ParseUninstallCommandLine(UninstallRelaunchArguments(given, log, "C:\\a b.log"));
    EXPECT_EQ(again.uninstallLog, log);
    EXPECT_EQ(again.quietness, Quietness::Silent);
    EXPECT_EQ(again.logFile, "C:\\a b.log");
    EXPECT_TRUE(again.relaunched);
    EXPECT_TRUE(again.unknown.empty());
}

TEST(UninstallLog, ParsedInBothEncodingsIntoTextsAndPaths) {
    // Holds the untidy cases: spaces around a path, a blank line and a.txt repeated in other
    // letter case. Five lines after the header thus give three paths.
    const std::string text = kHeader + "\r\nC:\\Z\\a.txt\r\n  C:\\Z\\Папка\\b.txt \r\n\r\n" +
                             "c:\\z\\A.TXT\r\nC:\\Zoë\\李.txt\r\n";
    // 1251 cannot hold the last line: the file as the installer would write
    // it without that line, and whole in its Unicode form.
    const std::string without = kHeader + "\r\nC:\\Z\\a.txt\r\n  C:\\Z\\Папка\\b.txt \r\n";
    for (const std::string& bytes : {Utf8ToCp1251(without).value(), Utf8ToUtf16LeFile(text)}) {
        const auto log = ParseUninstallLog(bytes);
        // An ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(log.has_value());
        EXPECT_EQ(log->Texts[kUninstallTitle], std::string("Удаление Zirk Studio"));
        EXPECT_EQ(log->Texts[kUninstallQuestion],
                  std::string("Удалить систему Zirk Studio и связанные с ней компоненты?"));
        EXPECT_EQ(log->Texts[kUninstallAllRemoved],
                  std::string("Система Zirk Studio полностью удалена."));
        EXPECT_EQ(log->Texts[kUninstallRemainedLeadIn],
                  std::string("Система Zirk Studio удалена, за исключением следующих файлов:"));
        // The path that was padded with spaces is expected without them.
        Lines expected = {"C:\\Z\\a.txt", std::string("C:\\Z\\Папка\\b.txt")};
        // Only the UTF-16 file carries the mark, and only that file holds the third path.
        if (HasUtf16LeMark(bytes)) {
            expected.push_back(std::string("C:\\Zoë\\李.txt"));  // the repeated a.txt only once
        }
        EXPECT_EQ(log->Paths, expected);
    }
}

// The first line is what tells a log from any other file. Three texts, or a first line that is
// itself a path, give nullopt, so no paths are ever taken from such a file.
TEST(UninstallLog, AFirstLineWithoutFourTextsIsNoLog) {
    EXPECT_FALSE(ParseUninstallLog("").has_value());
    EXPECT_FALSE(ParseUninstallLog("T|Q|A|\r\nC:\\Z\\a.txt\r\n").has_value());
    EXPECT_FALSE(ParseUninstallLog("C:\\Z\\a.txt\r\nC:\\Z\\b.txt\r\n").has_value());
    // Four texts are enough even with no line end and no paths; the result is a log with nothing
    // listed.
    const auto bare = ParseUninstallLog("T|Q|A|R|");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->Texts[kUninstallRemainedLeadIn], "R");
    EXPECT_TRUE(bare->Paths.empty());
}

TEST(UninstallLog, InstallDirIsTheParentOfTheUninstFolder) {
    EXPECT_EQ(InstallDirOfLog("C:\\Program Files\\ZIRK\\UNINST\\zirk.log"),
              "C:\\Program Files\\ZIRK");
    // UNINST is matched in any letter case, the log's own name is free, and the result keeps the
    // spelling it was given.
    EXPECT_EQ(InstallDirOfLog("d:\\z\\uninst\\other.log"), "d:\\z");
    EXPECT_EQ(InstallDirOfLog("\\\\server\\share\\ZIRK\\UNINST\\zirk.log"),
              "\\\\server\\share\\ZIRK");
    // Each of these gives nullopt instead of a folder. The last one would resolve to C:\Z, yet a
    // path with ".." is refused outright and not worked out.
    for (const char* refused : {
             "C:\\UNINST\\zirk.log",                 // the whole drive
             "\\\\server\\share\\UNINST\\zirk.log",  // the whole share
             "C:\\Windows\\System32\\zirk.log",      // not in an UNINST folder
             "UNINST\\zirk.log",                     // relative
             "C:\\Z\\..\\UNINST\\zirk.log",          // climbing
             "C:\\Windows\\..\\Z\\UNINST\\zirk.log",
         }) {
        EXPECT_FALSE(InstallDirOfLog(refused).has_value()) << refused;
    }
}

TEST(UninstallPlaces, OnlyPlainPathsInsideThePlacesCount) {
    // ZIRK2 shares its opening letters with ZIRK, so a bare prefix comparison would let it in; the
    // match must end at a separator. Windows drops a trailing dot or space and takes a forward
    // slash as a separator, so such spellings could reach another file than the text suggests. A
    // colon names a stream, and C:Program Files is relative to the drive's current folder. The
    // bytes C2 B3 are a superscript three, which Windows accepts in the device name LPT³.
    const struct {
        const char* path;
        PathPlace place;
    } cases[] = {
        {"C:\\Program Files\\ZIRK\\ZirkQRX.exe", PathPlace::Installation},
        {"c:\\program files\\zirk\\SAMPLES\\Loops\\Euclid.pas", PathPlace::Installation},
        {"C:\\Users\\u\\Start Menu\\Programs\\Zirk Studio\\Zirk Studio.lnk",
         PathPlace::ProgramsMenu},
        {"C:\\Users\\u\\Desktop\\Zirk Studio.LNK", PathPlace::Desktop},
        // An installation for every user: the all-users folders.
        {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Zirk Studio\\Zirk "
         "Studio.lnk",
         PathPlace::AllUsersProgramsMenu},
        {"C:\\Users\\Public\\Desktop\\Zirk Studio.lnk", PathPlace::AllUsersDesktop},
        {"C:\\Users\\Public\\Desktop\\Report.doc", PathPlace::Outside},
        // Shortcuts only, outside the installation's folder.
        {"C:\\Users\\u\\Desktop\\Homework.doc", PathPlace::Outside},
        {"C:\\Users\\u\\Start Menu\\Programs\\Zirk Studio\\a.exe", PathPlace::Outside},
        // The places themselves and their neighbours.
        {"C:\\Program Files\\ZIRK", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK2\\a.txt", PathPlace::Outside},
        {"C:\\Program Files\\a.txt", PathPlace::Outside},
        {"C:\\Windows\\System32\\remzap.exe", PathPlace::Outside},
        {"D:\\Program Files\\ZIRK\\a.txt", PathPlace::Outside},
        // Paths that only look inside.
        {"C:\\Program Files\\ZIRK\\..\\..\\Windows\\win.ini", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\.\\a.txt", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\...\\a.txt", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\a.txt.", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\a.txt ", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\sub/../../x.txt", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\\\a.txt", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\a.txt:stream", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\*.txt", PathPlace::Outside},
        // Devices, whatever the extension: the archive's names obey the same check.
        {"C:\\Program Files\\ZIRK\\nul.txt", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\CONOUT$", PathPlace::Outside},
        {"C:\\Program Files\\ZIRK\\lpt\xC2\xB3.log", PathPlace::Outside},
        {"\\\\?\\C:\\Program Files\\ZIRK\\a.txt", PathPlace::Outside},
        {"ZirkQRX.exe", PathPlace::Outside},
        {"\\Program Files\\ZIRK\\a.txt", PathPlace::Outside},
        {"C:Program Files\\ZIRK\\a.txt", PathPlace::Outside},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceOf(c.path, kPlaces), c.place) << c.path;
    }
    // A place the shell could not name holds nothing.
    EXPECT_EQ(PlaceOf("C:\\x.lnk", {"C:\\Z", "", "", "", ""}), PathPlace::Outside);
}

// Folders come from the accepted files and their parents: SAMPLES is listed though no file lies
// directly in it. Counting the drive, the menu group is six parts deep, Loops and Basics five,
// SAMPLES four, so each folder is emptied of subfolders before its turn. Equal depths keep the
// order of first appearance. The installation's folder, UNINST and the desktop are not in the
// list.
TEST(UninstallPlan, FilesRefusedPathsAndFoldersDeepestFirst) {
    const std::string z = kPlaces.InstallDir;
    const std::string group = kPlaces.ProgramsMenuDir + "\\Zirk Studio";
    const Lines paths = {
        z + "\\ZirkQRX.exe",
        z + "\\SAMPLES\\Loops\\Euclid.pas",
        "C:\\Windows\\win.ini",
        z + "\\SAMPLES\\Basics\\Hello.pas",
        z + "\\UNINST\\zirk.log",  // the log itself: removed last
        z + "\\SAMPLES\\Loops\\Primes.pas",
        z + "\\UNINST\\ZIRKUninstall.lnk",
        group + "\\Zirk Studio.lnk",
        kPlaces.DesktopDir + "\\Zirk Studio.lnk",
        z + "\\..\\x.txt",
    };
    // The log is passed in other letter case than paths[4] and must still be recognised, or it
    // would be listed among the ordinary files.
    const UninstallPlan plan = PlanUninstall(paths, z + "\\uninst\\ZIRK.LOG", kPlaces);
    // The log's order is kept; paths[4], the log itself, is in neither list.
    EXPECT_EQ(plan.Files,
              (Lines{paths[0], paths[1], paths[3], paths[5], paths[6], paths[7], paths[8]}));
    // One path lies outside the places, the other climbs out of the installation with "..".
    EXPECT_EQ(plan.Refused, (Lines{paths[2], paths[9]}));
    // Deeper folders first, whichever place they are in.
    EXPECT_EQ(plan.Folders,
              (Lines{group, z + "\\SAMPLES\\Loops", z + "\\SAMPLES\\Basics", z + "\\SAMPLES"}));
}

TEST(UninstallPlan, TheInstallationAndTheAllUsersPlacesItRemovesFromAreProbed) {
    const std::string z = kPlaces.InstallDir;
    const std::string userLink = kPlaces.ProgramsMenuDir + "\\Zirk Studio\\Zirk Studio.lnk";
    const std::string sharedLink = kPlaces.AllUsersProgramsMenuDir + "\\Zirk Studio\\Z.lnk";
    const std::string sharedDesktop = kPlaces.AllUsersDesktopDir + "\\Zirk Studio.lnk";
    // The installation is probed even when no paths are given, and the user's own menu and desktop
    // are not. In the third case the shared desktop comes first and twice, yet the result names
    // each place once, with the menu ahead of the desktop.
    const struct {
        Lines paths;
        std::vector<PathPlace> probed;
    } cases[] = {
        {{}, {PathPlace::Installation}},
        {{z + "\\a.txt", userLink, kPlaces.DesktopDir + "\\Z.lnk"}, {PathPlace::Installation}},
        {{sharedDesktop, z + "\\a.txt", sharedLink, sharedDesktop},
         {PathPlace::Installation, PathPlace::AllUsersProgramsMenu, PathPlace::AllUsersDesktop}},
        // Refused paths are never touched, so never probed.
        {{kPlaces.AllUsersDesktopDir + "\\x.txt"}, {PathPlace::Installation}},
    };
    for (const auto& c : cases) {
        const UninstallPlan plan = PlanUninstall(c.paths, z + "\\UNINST\\zirk.log", kPlaces);
        // The number of paths identifies the failing case, as it differs in each: 0, 3, 4 and 1.
        EXPECT_EQ(PlacesToProbe(plan, kPlaces), c.probed) << c.paths.size();
    }
}

TEST(UninstallFolderList, ParsedInBothEncodingsEachFolderOnce) {
    // Unlike the log, this list has no header line: the first line is already a folder. Where a
    // folder is repeated in other letter case, the first spelling stays.
    const std::string text = "C:\\New\r\n  C:\\ZIRKWork \r\n\r\nc:\\new\r\nC:\\Zoë\\Новая\r\n";
    EXPECT_EQ(ParseFolderList(Utf8ToUtf16LeFile(text)),
              (Lines{"C:\\New", "C:\\ZIRKWork", std::string("C:\\Zoë\\Новая")}));
    // Bare LF and a last line without an end are accepted too.
    EXPECT_EQ(ParseFolderList(Utf8ToCp1251("C:\\Я\nC:\\B").value()),
              (Lines{std::string("C:\\Я"), "C:\\B"}));
    EXPECT_TRUE(ParseFolderList("").empty());
}

TEST(UninstallFolderList, OnlyFoldersTheInstallationCanHaveMadeAreAccepted) {
    // The destination's parents, the product's work root, and folders in
    // the places; nothing else, however it is spelt.
    const UninstallPlaces places{"C:\\Users\\u\\New\\Sub\\ZIRK", kPlaces.ProgramsMenuDir,
                                 kPlaces.DesktopDir, kPlaces.AllUsersProgramsMenuDir,
                                 kPlaces.AllUsersDesktopDir};
    const Lines productFolders = ProductCreateFolders(places.InstallDir);
    // The table below counts on C:\ZIRKWork being the one product folder, so the test stops here
    // if that changes.
    ASSERT_EQ(productFolders, Lines{"C:\\ZIRKWork"});
    // A product folder is accepted only as a whole, which is why Student below it is refused,
    // while folders below a place are accepted at some depth. The destination sits under New\Sub
    // so that it has parents an installation could have made.
    const struct {
        const char* folder;
        bool accepted;
    } cases[] = {
        {"C:\\Users\\u\\New", true},  // parents of a new destination
        {"c:\\users\\U\\NEW\\Sub", true},
        {"C:\\ZIRKWork", true},
        {"c:\\zirkwork", true},
        {"C:\\Users\\u\\New\\Sub\\ZIRK\\Extra", true},
        {"C:\\Users\\u\\Start Menu\\Programs\\Zirk Studio", true},
        {"C:\\Users\\Public\\Desktop\\Sub", true},
        {"C:\\Users\\u\\New\\Sub\\ZIRK", false},  // the uninstaller's own already
        {"C:\\", false},                          // roots, and the disk with them
        {"C:", false},
        {"\\\\server\\share\\", false},
        {"\\\\server\\share", false},
        {"C:\\Users\\u\\New\\", false},
        {"New\\Sub", false},  // relative
        {"\\Users\\u\\New", false},
        {"C:\\ZIRKWork\\..\\Windows", false},
        {"C:\\Users\\u\\New\\Sub\\ZIRK\\..\\..\\Other", false},
        {"C:\\Users\\u\\New\\.", false},
        {"C:\\ZIRKWork\\Student", false},  // below the work root: the student's
        {"C:\\Windows", false},
        {"D:\\Users\\u\\New", false},
        {"C:\\Users\\u\\New2", false},
        {"C:\\Users\\u\\Start Menu\\Programs", false},  // a place itself
        {"C:\\ZIRKWork:stream", false},
    };
    Lines listed;
    Lines refused;
    for (const auto& c : cases) {
        listed.emplace_back(c.folder);
        if (!c.accepted) {
            refused.emplace_back(c.folder);
        }
        // Taken alone, each folder must land in exactly one of the two lists.
        const ListedFoldersPlan one = PlanListedFolders({c.folder}, places, productFolders);
        EXPECT_EQ(one.Folders.size(), c.accepted ? 1u : 0u) << c.folder;
        EXPECT_EQ(one.Refused.size(), c.accepted ? 0u : 1u) << c.folder;
    }
    // Together: the refused in the list's order, the accepted deepest first.
    const ListedFoldersPlan all = PlanListedFolders(listed, places, productFolders);
    EXPECT_EQ(all.Refused, refused);
    // The depths run 7, 6, 5, 5, 4, 2, 2, counting the drive, and equal depths keep the list's
    // order. Both spellings of ZIRKWork appear: repeats are dropped when the list is parsed, not
    // here.
    EXPECT_EQ(all.Folders, (Lines{"C:\\Users\\u\\New\\Sub\\ZIRK\\Extra",
                                  "C:\\Users\\u\\Start Menu\\Programs\\Zirk Studio",
                                  "c:\\users\\U\\NEW\\Sub", "C:\\Users\\Public\\Desktop\\Sub",
                                  "C:\\Users\\u\\New", "C:\\ZIRKWork", "c:\\zirkwork"}));
}

// The program must lie directly in the folder, so its BIN subfolder does not count, nor does the
// neighbour ZIRK2. Letter case is ignored.
TEST(UninstallAssociation, OnlyACommandOfThisInstallationCounts) {
    const std::string z = "C:\\Program Files\\ZIRK";
    EXPECT_TRUE(OpenCommandPointsInto("\"" + z + "\\ZirkQRX.exe\" \"%1\"", z));
    EXPECT_TRUE(OpenCommandPointsInto("\"c:\\program files\\zirk\\ZirkQRX.exe\" \"%1\"", z));
    // The program may stand without quotes, and the folder may end with a backslash.
    EXPECT_TRUE(OpenCommandPointsInto("C:\\Zirk\\ZirkQRX.exe %1", "C:\\Zirk\\"));
    EXPECT_FALSE(OpenCommandPointsInto("\"D:\\Other\\ZirkQRX.exe\" \"%1\"", z));
    EXPECT_FALSE(OpenCommandPointsInto("\"" + z + "\\BIN\\ZirkQRX.exe\" \"%1\"", z));
    EXPECT_FALSE(OpenCommandPointsInto("\"C:\\Program Files\\ZIRK2\\ZirkQRX.exe\" \"%1\"", z));
    EXPECT_FALSE(OpenCommandPointsInto("", z));
    EXPECT_FALSE(OpenCommandPointsInto("\"\\ZirkQRX.exe\"", ""));
}

TEST(UninstallReport, AllRemovedOrTheLeadInAndOnePathPerLine) {
    // The report uses only the last two: the whole-success text and the lead-in.
    const std::array<std::string, 4> texts = {"T", "Q", "All gone.", "Left:"};
    EXPECT_EQ(UninstallReport(texts, {}), "All gone.");
    // Lines are joined by CRLF, with none after the last path.
    EXPECT_EQ(UninstallReport(texts, {"C:\\Z\\a.txt", "C:\\Windows\\win.ini"}),
              "Left:\r\nC:\\Z\\a.txt\r\nC:\\Windows\\win.ini");
    // Files left in folders closed to the user's writes: the report says why.
    EXPECT_EQ(UninstallReport(texts, {"C:\\P\\a.exe"}, {"C:\\P"}),
              "Left:\r\nC:\\P\\a.exe\r\n\r\nДля удаления файлов из каталога \"C:\\P\" нужны права "
              "администратора.");
    // Two folders need the plural form of the Russian sentence, each quoted and separated by a
    // comma.
    EXPECT_EQ(UninstallReport(texts, {"C:\\P\\a.exe", "C:\\D\\Z.lnk"}, {"C:\\P", "C:\\D"}),
              "Left:\r\nC:\\P\\a.exe\r\nC:\\D\\Z.lnk\r\n\r\nДля удаления файлов из каталогов "
              "\"C:\\P\", \"C:\\D\" нужны права администратора.");
    // The list of remaining files decides: when it is empty, the closed folders are not mentioned.
    EXPECT_EQ(UninstallReport(texts, {}, {"C:\\P"}), "All gone.");
}

}  // namespace
}  // namespace zirk

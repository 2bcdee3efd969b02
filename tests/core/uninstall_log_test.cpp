/*
 * Checks the two files an installation leaves for its uninstaller: the log, whose first line holds
 * the uninstaller's texts and whose other lines are paths, and the folder list beside it. The
 * content functions take the bytes already in the file, or nullopt when there is none, with the
 * lines of the current run, and return the whole new file. Results are compared byte for byte, so
 * line ends, order, spelling and encoding all count.
 */
#include "core/uninstall_log.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

using Lines = std::vector<std::string>;

TEST(UninstallLog, HeaderAndInitialLines) {
    InstallParams p;
    FillProductParams(p, {}, "setup.exe");
    const std::string header = std::string(
        "Удаление Zirk Studio|Удалить систему Zirk Studio и связанные с ней "
        "компоненты?|Система Zirk Studio полностью удалена.|Система Zirk Studio "
        "удалена, за исключением следующих файлов:|");
    EXPECT_EQ(InitialLogLines(p, "C:\\ZIRK"), Lines{header});
    // The placeholder is replaced by the folder passed in, so the first extra becomes
    // D:\Z\extra.txt; a line without a placeholder goes through unchanged.
    p.UninstallExtras = {"%InstallDir%\\extra.txt", "plain"};
    EXPECT_EQ(InitialLogLines(p, "D:\\Z"), (Lines{header, "D:\\Z\\extra.txt", "plain"}));
    // Expansion must leave the parameters as they were, or a second call with another folder would
    // still give the first one.
    EXPECT_EQ(p.UninstallExtras[0], "%InstallDir%\\extra.txt");
    EXPECT_EQ(UninstallLogPath("C:\\ZIRK", p.UninstallLogName), "C:\\ZIRK\\UNINST\\zirk.log");
}

TEST(UninstallLog, NewLogEveryLineEndsWithCrLf) {
    EXPECT_EQ(UninstallLogContent(std::nullopt, {"T|Q|F|P|", "C:\\Z\\a", "C:\\Z\\b"}),
              "T|Q|F|P|\r\nC:\\Z\\a\r\nC:\\Z\\b\r\n");
}

// The file's bytes of a text, as the uninstaller reads them.
std::string Cp1251(std::string_view text) {
    // The conversion can fail, so pass only letters that 1251 has; other names go through
    // Utf8ToUtf16LeFile.
    return Utf8ToCp1251(text).value();
}

TEST(UninstallLog, SecondInstallationExtendsTheLog) {
    // The old log has no line end after b.txt; unless one is added, the first new path would be
    // glued to it. Of the seven run lines the header is dropped, three match old paths once case
    // is ignored, and new.txt comes twice, so only new.txt and later.txt are appended.
    const std::string existing =
        Cp1251("Old|texts|\r\nC:\\Z\\a.txt\r\nC:\\Z\\Папка\\Ёж.txt\r\nC:\\Z\\b.txt");
    const Lines run = {"New|texts|",   "C:\\Z\\A.TXT",   "c:\\z\\ПАПКА\\ёж.TXT", "C:\\Z\\new.txt",
                       "C:\\Z\\B.txt", "C:\\Z\\new.txt", "C:\\Z\\later.txt"};
    EXPECT_EQ(UninstallLogContent(existing, run),
              Cp1251("Old|texts|\r\nC:\\Z\\a.txt\r\nC:\\Z\\Папка\\Ёж.txt\r\nC:\\Z\\b.txt\r\n"
                     "C:\\Z\\new.txt\r\nC:\\Z\\later.txt\r\n"));
}

TEST(UninstallLog, UnicodeFormOnlyWhenALineNeedsIt) {
    // Serves both as the expected bytes of a new log and as the existing log of the third case.
    const std::string unicodeLog = Utf8ToUtf16LeFile("H|\r\nC:\\Zoë\\李.txt\r\n");
    struct Case {
        const char* what;
        std::optional<std::string> existing;
        Lines run;
        std::string bytes;
    } cases[] = {
        {"a new log with a name outside 1251", std::nullopt, {"H|", "C:\\Zoë\\李.txt"}, unicodeLog},
        {"a 1251 log extended by such a name",
         Cp1251("H|\r\nC:\\Я.txt\r\n"),
         {"H|", "C:\\Zoë\\李.txt"},
         Utf8ToUtf16LeFile("H|\r\nC:\\Я.txt\r\nC:\\Zoë\\李.txt\r\n")},
        {"a Unicode log extended by 1251 names stays Unicode",
         unicodeLog,
         {"H|", "C:\\ZOË\\李.TXT", "C:\\Я.txt"},
         Utf8ToUtf16LeFile("H|\r\nC:\\Zoë\\李.txt\r\nC:\\Я.txt\r\n")},
        {"every letter in 1251: 1251",
         std::nullopt,
         {"H|", "C:\\Я.txt"},
         Cp1251("H|\r\nC:\\Я.txt\r\n")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UninstallLogContent(c.existing, c.run), c.bytes) << c.what;
    }
}

// The run's first line is taken as its header by position, not by content: in the second case "p"
// is dropped as a header and the "p" in the result is the old one. Duplicates are filtered only
// among lines being appended, so the old log's own repeats survive.
TEST(UninstallLog, MergeEdges) {
    struct Case {
        const char* what;
        Lines existing;
        Lines run;
        Lines merged;
    } cases[] = {
        {"run's header never appended", {"Old|", "x"}, {"New|", "x"}, {"Old|", "x"}},
        {"header text equal to a path of the old log", {"H|", "p"}, {"p", "q"}, {"H|", "p", "q"}},
        {"old duplicates and blank lines stay",
         {"H|", "", "a", "a"},
         {"H|", "a", "b"},
         {"H|", "", "a", "a", "b"}},
        {"empty old log gets the whole run", {}, {"H|", "a"}, {"H|", "a"}},
        {"run with only its header", {"H|", "a"}, {"H|"}, {"H|", "a"}},
        {"case of Cyrillic letters ignored",
         {"H|", std::string("Я")},
         {"H|", std::string("я"), std::string("ю")},
         {"H|", std::string("Я"), std::string("ю")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MergeUninstallLog(c.existing, c.run), c.merged) << c.what;
    }
}

TEST(UninstallFolderList, NamedAfterTheLog) {
    EXPECT_EQ(FolderListPath("C:\\Z\\UNINST\\zirk.log"), "C:\\Z\\UNINST\\zirk.folders");
    EXPECT_EQ(FolderListPath("C:\\Z\\UNINST\\zirk"), "C:\\Z\\UNINST\\zirk.folders");
    // Only the last dot of the file name counts: the dots in Z.old and after "a" stay.
    EXPECT_EQ(FolderListPath("C:\\Z.old\\UNINST\\a.b.log"), "C:\\Z.old\\UNINST\\a.b.folders");
    // Never the log itself.
    EXPECT_EQ(FolderListPath("C:\\Z\\UNINST\\x.FOLDERS"), "C:\\Z\\UNINST\\x.FOLDERS.folders");
}

TEST(UninstallFolderList, TheFoldersTheRunMadeOutsideItsDestination) {
    // Of these eleven records four are listed, in the order they were made. The destination and
    // what lies below it are left out, while its parent C:\New stays in.
    const std::vector<JournalRecord> records = {
        JournalRecord::Begin("C:\\New\\Dest"),
        JournalRecord::FolderMade("C:\\ZIRKWork"),
        JournalRecord::FolderMade("C:\\New"),
        JournalRecord::FolderMade("C:\\New\\Dest"),
        JournalRecord::FolderMade("C:\\New\\Dest\\UNINST"),
        JournalRecord::StagingMade("C:\\New\\Dest\\TEMP"),
        JournalRecord::FolderMade("c:\\new\\DEST\\SAMPLES"),
        JournalRecord::FolderMade("C:\\New\\Destination"),  // a neighbour, not inside
        JournalRecord::FolderMade("C:\\Menu\\Zirk Studio"),
        JournalRecord::FolderMade("c:\\zirkwork"),  // once
        JournalRecord::FilePlaced("C:\\Other\\a.txt", "", kPlacedLogged),
    };
    EXPECT_EQ(FoldersMadeOutside(records, "C:\\New\\Dest"),
              (Lines{"C:\\ZIRKWork", "C:\\New", "C:\\New\\Destination", "C:\\Menu\\Zirk Studio"}));
    EXPECT_EQ(FoldersMadeOutside(records, "C:\\NEW\\DEST\\"),
              FoldersMadeOutside(records, "C:\\New\\Dest"));
    EXPECT_TRUE(FoldersMadeOutside({}, "C:\\New\\Dest").empty());
}

TEST(UninstallFolderList, ALaterRunExtendsTheListInTheLogsEncoding) {
    // The list has no header, so its first line is compared and kept like the others.
    struct Case {
        const char* what;
        std::optional<std::string> existing;
        Lines folders;
        std::string bytes;
    } cases[] = {
        {"a new list", std::nullopt, {"C:\\ZIRKWork", "C:\\New"}, "C:\\ZIRKWork\r\nC:\\New\r\n"},
        {"lines kept, the new appended once",
         Cp1251("C:\\Я\r\nC:\\New\r\n"),
         {"C:\\NEW", std::string("c:\\я"), "C:\\Other"},
         Cp1251("C:\\Я\r\nC:\\New\r\nC:\\Other\r\n")},
        {"nothing new", std::string("C:\\New\n"), {}, "C:\\New\r\n"},
        {"a folder outside 1251",
         Cp1251("C:\\Я\r\n"),
         {std::string("C:\\Zoë")},
         Utf8ToUtf16LeFile("C:\\Я\r\nC:\\Zoë\r\n")},
        {"a Unicode list stays Unicode",
         Utf8ToUtf16LeFile("C:\\Zoë\r\n"),
         {"C:\\New"},
         Utf8ToUtf16LeFile("C:\\Zoë\r\nC:\\New\r\n")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderListContent(c.existing, c.folders), c.bytes) << c.what;
    }
}

TEST(UninstallLog, LfOnlyAndEmptyFiles) {
    // Bare LF is read as a line end and written back as CRLF; "A" matches the old "a".
    EXPECT_EQ(UninstallLogContent(std::string("H|\na\n"), {"X|", "A", "b"}), "H|\r\na\r\nb\r\n");
    EXPECT_EQ(UninstallLogContent(std::string(), {"H|", "a"}), "H|\r\na\r\n");
}

}  // namespace
}  // namespace zirk

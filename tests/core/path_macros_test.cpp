/*
 * Checks the three functions that replace folder macros in text. They share the matching rule,
 * which ignores the case of Latin letters and requires both percent signs, but differ in reach:
 * the Program Files macro is replaced once, the install and start folder macros wherever they
 * occur. Inserted text is not searched again, so a folder whose name contains a macro cannot cause
 * endless replacement.
 */
#include "core/path_macros.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

struct ExpandCase {
    const char* text;
    const char* folder;
    const char* expected;
};

// The second macro in a text stays literal. An empty folder still counts as a value, so the macro
// is removed and not left in place.
TEST(ExpandProgramFilesDir, OnlyTheFirstOccurrenceAnyCase) {
    const ExpandCase cases[] = {
        {"%ProgramFilesDir%\\Tools\\ZIRK", "D:\\Program Files", "D:\\Program Files\\Tools\\ZIRK"},
        {"%PROGRAMFILESDIR%\\%PROGRAMFILESDIR%", "C:\\PF", "C:\\PF\\%PROGRAMFILESDIR%"},
        {"x%programfilesdir%", "C:", "xC:"},
        {"%PROGRAMFILESDIR", "C:\\PF", "%PROGRAMFILESDIR"},
        {"no macro", "C:\\PF", "no macro"},
        {"", "C:\\PF", ""},
        {"%PROGRAMFILESDIR%", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandProgramFilesDir(c.text, c.folder), c.expected) << c.text;
    }
}

// Scanning resumes behind the inserted folder. In "%%INSTALLDIR%%" the inner pair of percent signs
// forms the macro and the outer signs remain, giving "%D%". Macros of the other functions are left
// alone.
TEST(ExpandInstallDir, EveryOccurrenceNeverRescanned) {
    const ExpandCase cases[] = {
        {"%InstallDir%\\ZIRKSetup.exe", "C:\\ZIRK", "C:\\ZIRK\\ZIRKSetup.exe"},
        {"\"%InstallDir%\\UNINST\\zirk.log\"", "C:\\ZIRK", "\"C:\\ZIRK\\UNINST\\zirk.log\""},
        {"%INSTALLDIR%\\x.txt", "C:\\ZIRK", "C:\\ZIRK\\x.txt"},
        {"%installdir%;%InstallDir%%INSTALLDIR%", "A", "A;AA"},
        // The inserted folder holds the macro itself: it stays literal.
        {"%InstallDir%\\ZIRKSetup.exe", "C:\\%installdir%", "C:\\%installdir%\\ZIRKSetup.exe"},
        {"%%INSTALLDIR%%", "D", "%D%"},
        {"%INSTALLDIR", "D", "%INSTALLDIR"},
        {"%STARTDIR%", "D", "%STARTDIR%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandInstallDir(c.text, c.folder), c.expected) << c.text;
    }
}

TEST(ExpandInstallDir, CyrillicAroundTheMacroIsKept) {
    EXPECT_EQ(ExpandInstallDir(std::string("Каталог \"%InstallDir%\" пуст"),
                               std::string("C:\\Программы")),
              std::string("Каталог \"C:\\Программы\" пуст"));
    // Cyrillic letters are not case-folded into the macro name.
    EXPECT_EQ(ExpandInstallDir(std::string("%INSTALLDIЯ%"), "X"), std::string("%INSTALLDIЯ%"));
}

// "E:" alone would mean the current folder on that drive, so it becomes "E:\" at each occurrence.
// A folder such as "E:\dist" or a network share is inserted as it is.
TEST(ExpandStartDir, BareDriveGetsItsBackslash) {
    const ExpandCase cases[] = {
        {"%STARTDIR%", "E:", "E:\\"},
        {"%STARTDIR%", "E:\\dist", "E:\\dist"},
        {"%startdir%\\a.txt", "E:\\dist", "E:\\dist\\a.txt"},
        {"%StartDir% %STARTDIR%", "E:", "E:\\ E:\\"},
        {"%STARTDIR%", "\\\\srv\\share", "\\\\srv\\share"},
        {"%STARTDIR%", "E:\\%STARTDIR%", "E:\\%STARTDIR%"},
        {"%INSTALLDIR%", "E:", "%INSTALLDIR%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandStartDir(c.text, c.folder), c.expected) << c.text << " / " << c.folder;
    }
}

}  // namespace
}  // namespace zirk

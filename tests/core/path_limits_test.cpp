/*
 * Checks the search for the longest path that exceeds the system's limits, which are 259
 * characters for a file and 247 for the folder holding it. Lengths are counted in UTF-16 units,
 * not in UTF-8 bytes. The result is the offending file or folder, or nothing when the paths fit.
 */
#include "core/path_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zirk {
namespace {

// The std::string fill constructor repeats a single char, so text of several bytes needs this
// loop.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(PathLimits, TheLongestPathBeyondItsLimitIsNamed) {
    // 3 + 240 + 1 + 8 * 2 = 260 units, one past the file limit, while its folder of 243 stays
    // within its own.
    const std::string smiles =
        "C:\\" + std::string(240, 'f') + "\\" + Repeat("\xF0\x9F\x98\x80", 8);
    const std::string folder240 = "C:\\" + std::string(237, 'f');
    const std::string folder247 = "C:\\" + std::string(244, 'f');
    // 247 + 1 + 11 = 259, so file and folder both sit exactly at their limits.
    const std::string file259 = folder247 + "\\" + std::string(11, 'n');
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::optional<std::string> longest;
    } cases[] = {
        {"nothing", {}, std::nullopt},
        {"both at their limits", {file259}, std::nullopt},
        {"a file one past", {file259 + "x"}, file259 + "x"},
        {"its folder one past", {folder247 + "x\\a"}, folder247 + "x"},
        {"the longest of several",
         {folder240 + "\\" + std::string(30, 'a'), folder240 + "\\" + std::string(25, 'b'),
          "C:\\a"},
         folder240 + "\\" + std::string(30, 'a')},
        // Counted in the system's characters: two bytes of UTF-8 are one,
        // a letter beyond the BMP is two.
        {"Cyrillic letters count once",
         {"C:\\" + std::string(122, 'f') + "\\" + Repeat("я", 133)},
         std::nullopt},
        {"letters beyond the BMP count twice", {smiles}, smiles},
    };
    // In the folder case the file has 250 units and is allowed; its folder has 248 and is the one
    // named. The Cyrillic path makes 3 + 122 + 1 + 133 = 259 units and passes, although it takes
    // 392 bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(LongestPathBeyondLimits(c.files), c.longest) << c.what;
    }
    // Three letters count one each and the emoji counts two.
    EXPECT_EQ(SystemPathLength("Zoë\xF0\x9F\x98\x80"), 5u);
}

}  // namespace
}  // namespace zirk

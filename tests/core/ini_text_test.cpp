/*
 * Pins three operations on INI text: reading a number from a value, finding a value by section and
 * key, and putting a value in. Finding and writing must agree on where a key lives, the first
 * section of that name, so each written value is also read back. Written results are compared as
 * whole texts, which makes a changed blank or line end elsewhere fail too.
 */
#include "core/ini_text.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

// A value is a number only as a whole: blanks around it are dropped, a sign may lead, and $ or 0x
// starts hexadecimal digits. One stray character, as in "12abc", or a prefix without digits gives
// nothing rather than a partial number.
TEST(ProfileInt, DecimalAndHexadecimalForms) {
    struct Case {
        const char* value;
        std::optional<int> number;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {" 3 ", 3},
        {"-1", -1},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$1F", 31},
        {"$ff", 255},
        {"0x10", 16},
        {"0XaB", 171},
        {"-$10", -16},
        {"-0x10", -16},
        {"$7FFFFFFF", 2147483647},
        {" 0x1 ", 1},
        {"yes", {}},
        {"12abc", {}},
        {"", {}},
        {"  ", {}},
        {"-", {}},
        {"$", {}},
        {"0x", {}},
        {"x10", {}},
        {"$G", {}},
        {"1F", {}},
        {"1 2", {}},
        {"$ 1", {}},
        {"1.0", {}},
        {"99999999999", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"$80000000", {}},
        {"0xFFFFFFFF", {}},
        {"$10000000000000000001", {}},
    };
    // The range is that of a signed 32-bit int for hexadecimal too: $80000000 gives nothing
    // instead of wrapping to a negative number. The 20-digit case would leave 1 in a 64-bit sum
    // that wrapped, so overflow has to be noticed while the digits are read.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseProfileInt(c.value), c.number) << "'" << c.value << "'";
    }
}

TEST(IniValue, ReadAsTheProfileReaderDoes) {
    // One text mixes CR LF, LF and lone CR line ends, and repeats both a key and a section in
    // another case. The first of each wins: Twice gives "first", and Later, which stands in the
    // second [main], is not found.
    const std::string content = std::string(
        "; комментарий\r\n"
        "Top=before any section\r\n"
        "[Main]\r\n"
        "  InstallDir =  C:\\Программы\\Зирк  \r\n"
        "Quoted=\"  spaced \"\r\n"
        "Single='x'\r\n"
        "Mixed=\"x'\r\n"
        "Lone=\"\r\n"
        "Empty=\r\n"
        "NoEquals\r\n"
        "Twice=first\r\n"
        "twice=second\r\n"
        "Eq=a=b\r\n"
        "\r\n"
        "[ Spaced ]\r\n"
        "k=spaced section\r\n"
        "[Unix]\n"
        "k=lf\n"
        "[Old]\r"
        "k=cr only\r\n"
        "[main]\r\n"
        "Later=second section of the name\r\n"
        "[Раздел]\r\n"
        "Ключ=значение\r\n"
        "[Tail]\r\n"
        "k=no line end");
    // An empty value and a missing key differ: "Empty=" gives "", while "NoEquals" gives nothing.
    // Quotes come off as a matching pair after the outer blanks are trimmed, so the blanks inside
    // them survive; a mixed pair or a lone quote stays as text. Names match in any case, Cyrillic
    // included, and a key above the first section cannot be reached even with an empty section
    // name.
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"Main", "InstallDir", std::string("C:\\Программы\\Зирк")},
        {"MAIN", "installdir", std::string("C:\\Программы\\Зирк")},
        {" Main ", " InstallDir ", std::string("C:\\Программы\\Зирк")},
        {"Main", "Quoted", "  spaced "},
        {"Main", "Single", "x"},
        {"Main", "Mixed", "\"x'"},
        {"Main", "Lone", "\""},
        {"Main", "Empty", ""},
        {"Main", "NoEquals", std::nullopt},
        {"Main", "Twice", "first"},
        {"Main", "Eq", "a=b"},
        {"Main", "Later", std::nullopt},  // only the first [Main] counts
        {"Main", "Missing", std::nullopt},
        {"Main", "Top", std::nullopt},
        {"", "Top", std::nullopt},
        {"Spaced", "k", "spaced section"},
        {" Spaced ", "k", "spaced section"},
        {"Unix", "k", "lf"},
        {"Old", "k", "cr only"},
        {"Раздел", "КЛЮЧ", std::string("значение")},
        {"РАЗДЕЛ", "ключ", std::string("значение")},
        {"Tail", "k", "no line end"},
        {"Missing", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniValue(content, std::string(c.section), std::string(c.key)), c.value)
            << c.section << "." << c.key;
    }
    const std::string longValue(3000, 'v');
    // An overlong value is cut, not refused: of 3000 characters the first 2047 come back.
    EXPECT_EQ(IniValue("[A]\r\nk=" + longValue + "\r\n", "A", "k"), longValue.substr(0, 2047));
    EXPECT_EQ(IniValue("", "A", "k"), std::nullopt);
}

TEST(IniValue, WritingChangesOnlyWhatItMust) {
    // The sample holds what a careless rewrite would lose: blanks around a value, a line without
    // =, mixed line ends, and a second section of the same name whose Label must not be taken for
    // the first one's.
    const std::string file =
        "; settings\r\n"
        "[Work Directory]\r\n"
        "Path = D:\\Old   \r\n"
        "NoEquals\r\n"
        "\r\n"
        "[EXE files]\n"
        "ZIRK1=C:\\Zirk\\ZirkQRX.exe\n"
        "\n"
        "[work directory]\r\n"
        "Label=second\r\n";
    // A new key goes after its section's last non-empty line, before the empty lines that part it
    // from the next section. Added lines end in CR LF even in an LF or CR file, and a last line
    // without an end gets one first, or the new text would run on from it. Replacing a value drops
    // the new value's leading blanks but keeps those around the old one: "Path = D:\Old   "
    // changes just between them.
    struct Case {
        const char* name;
        std::string content;
        const char* section;
        const char* key;
        std::string value;
        std::string expected;
    } cases[] = {
        {"missing file", "", "Common", "WorkDir", std::string("D:\\Работа\\"),
         std::string("[Common]\r\nWorkDir=D:\\Работа\\\r\n")},
        {"value replaced, the line's layout kept", file, "WORK DIRECTORY", "path",
         std::string("  D:\\Работа"),
         "; settings\r\n[Work Directory]\r\nPath = " + std::string("D:\\Работа") +
             "   \r\nNoEquals\r\n\r\n[EXE files]\n"
             "ZIRK1=C:\\Zirk\\ZirkQRX.exe\n\n[work directory]\r\nLabel=second\r\n"},
        {"key added after the first section's last line", file, "Work Directory", "Label", "L",
         "; settings\r\n[Work Directory]\r\nPath = D:\\Old   \r\nNoEquals\r\nLabel=L\r\n\r\n"
         "[EXE files]\n"
         "ZIRK1=C:\\Zirk\\ZirkQRX.exe\n\n[work directory]\r\nLabel=second\r\n"},
        {"key without = gets one", file, "Work Directory", "NoEquals", "1",
         "; settings\r\n[Work Directory]\r\nPath = D:\\Old   \r\nNoEquals=1\r\n\r\n"
         "[EXE files]\n"
         "ZIRK1=C:\\Zirk\\ZirkQRX.exe\n\n[work directory]\r\nLabel=second\r\n"},
        {"LF file: key added, others kept", file, "EXE files", "ZIRK2", "x",
         "; settings\r\n[Work Directory]\r\nPath = D:\\Old   \r\nNoEquals\r\n\r\n"
         "[EXE files]\n"
         "ZIRK1=C:\\Zirk\\ZirkQRX.exe\nZIRK2=x\r\n\n[work directory]\r\nLabel=second\r\n"},
        {"section added at the end", file, "Packages", "ZIRK1", "1",
         file + "[Packages]\r\nZIRK1=1\r\n"},
        {"last line without its line end", "[A]\r\nk=v", "A", "j", "w", "[A]\r\nk=v\r\nj=w\r\n"},
        {"new section after a last line without its end", "[A]\r\nk=v", "B", "k", "w",
         "[A]\r\nk=v\r\n[B]\r\nk=w\r\n"},
        {"empty section", "[A]\r\n[B]\r\nk=v\r\n", "A", "k", "w", "[A]\r\nk=w\r\n[B]\r\nk=v\r\n"},
        {"same value: nothing changes", "[A]\r\nk = v \r\n", "A", "k", "v", "[A]\r\nk = v \r\n"},
        {"empty value", "[A]\r\nk=v\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
        {"value into an empty one", "[A]\r\nk=\r\nj=1\r\n", "A", "k", "v", "[A]\r\nk=v\r\nj=1\r\n"},
        {"trailing blanks of a value kept", "", "A", "k", "v  ", "[A]\r\nk=v  \r\n"},
        {"lines ended by CR alone", "[A]\rk=v\r[B]\r", "a", "j", "w", "[A]\rk=v\rj=w\r\n[B]\r"},
        {"last line ended by CR alone", "[A]\rk=v\r", "B", "k", "w", "[A]\rk=v\r[B]\r\nk=w\r\n"},
        {"blanks inside the brackets", "[ A ]\r\nk=v\r\n", "A", "k", "w", "[ A ]\r\nk=w\r\n"},
    };
    for (const auto& c : cases) {
        // Section and key are passed as each case spells them, so "WORK DIRECTORY" and "path" must
        // find the existing line instead of adding a second one.
        const std::string written = WithIniValue(c.content, c.section, c.key, c.value);
        EXPECT_EQ(written, c.expected) << c.name;
        // What was written reads back, blanks around dropped.
        EXPECT_EQ(IniValue(written, c.section, c.key), Trim(c.value)) << c.name;
    }
}

}  // namespace
}  // namespace zirk

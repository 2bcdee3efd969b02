/*
 * Checks the text layer that converts between UTF-8, UTF-16 and the code pages 1251 and 866, and
 * that changes case, trims, cuts and splits lines. Texts are held as UTF-8, and conversions into a
 * code page return no value when a character has no place there. Most tests run a table of edge
 * cases, and the conversions are also tried in both directions. On Windows two more tests compare
 * the tables with those of the system.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zirk {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// The upper half of Windows-1251 in order, 0x98 left out.
constexpr const char* kUpperHalfUtf8 =
    "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"
    "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";

// Skips 0x98 because the literal above leaves it out too; with it, all later bytes would stand one
// place off.
std::string UpperHalfBytes() {
    std::string out;
    for (int b = 0x80; b < 0x100; ++b) {
        if (b != 0x98)
            out += static_cast<char>(b);
    }
    return out;
}

TEST(Cp1251, WholeUpperHalfBothWays) {
    EXPECT_EQ(Utf8ToCp1251(kUpperHalfUtf8), UpperHalfBytes());
    EXPECT_EQ(Cp1251ToUtf8(UpperHalfBytes()), kUpperHalfUtf8);
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string text = Cp1251ToUtf8(all);
    // Each 1251 byte becomes one UTF-16 unit, so the byte's value is also its index. In the UTF-8
    // text the offsets would differ.
    EXPECT_EQ(Utf8ToUtf16(text)[0x98], u'\u0098');  // the unassigned byte, as Windows maps it
    EXPECT_EQ(Utf8ToCp1251(text), all);
}

TEST(Cp1251, TextOutsideTheCodePageIsRefusedNotGuessed) {
    // The first three are sound texts with letters 1251 lacks, and so is the four-byte character.
    // The last three are not valid UTF-8. One bad character refuses the whole text.
    for (const std::string text :
         {"Zoë", "李", "Қазақ", "\xF0\x9F\x98\x80", "a\xD0x", "\xED\xA0\x80", "\xFF"}) {
        EXPECT_EQ(Utf8ToCp1251(text), std::nullopt) << testing::PrintToString(text);
    }
    EXPECT_EQ(Utf8ToCp1251("Ошибка"), Bytes({0xCE, 0xF8, 0xE8, 0xE1, 0xEA, 0xE0}));
    // Empty text converts to an empty value, which differs from no value.
    EXPECT_EQ(Utf8ToCp1251(""), "");
}

TEST(Utf16, RoundTripKeepsEveryUnitTheSystemMayGive) {
    struct Case {
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"C:\\Users\\Jürgen\\Рабочий стол", "C:\\Users\\Jürgen\\Рабочий стол"},
        {u"李\U0001F600", "李\xF0\x9F\x98\x80"},  // a surrogate pair is one character
        {std::u16string{u'a', char16_t{0xD800}, u'b'},
         "a\xED\xA0\x80"
         "b"},                                               // lone high surrogate
        {std::u16string{char16_t{0xDC00}}, "\xED\xB0\x80"},  // lone low surrogate
        {std::u16string{char16_t{0xDC00}, char16_t{0xD800}}, "\xED\xB0\x80\xED\xA0\x80"},
    };
    // A lone surrogate is written as three bytes, D800 as ED A0 80, although strict UTF-8 forbids
    // that form. This lets a text with such a unit come back unchanged, while IsValidUtf8 rejects
    // the same bytes. Two surrogates in the wrong order stay two separate units.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.units), c.utf8) << testing::PrintToString(c.utf8);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units) << testing::PrintToString(c.utf8);
    }
    // A byte that cannot be decoded becomes U+FFFD, so this direction loses it. The literal is
    // split because \xFFb would be read as one escape.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
}

TEST(Utf8, ValidityEdges) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC2\x80", true},           // U+0080
        {"\xDF\xBF", true},           // U+07FF
        {"\xE0\xA0\x80", true},       // U+0800
        {"\xEF\xBF\xBF", true},       // U+FFFF
        {"\xF0\x90\x80\x80", true},   // U+10000
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC0\x80", false},          // overlong NUL
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong 3-byte
        {"\xF0\x8F\xBF\xBF", false},  // overlong 4-byte
        {"\xED\xA0\x80", false},      // surrogate D800
        {"\xED\xBF\xBF", false},      // surrogate DFFF
        {"\xF4\x90\x80\x80", false},  // U+110000
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},  // stray continuation
        {"\xD0", false},  // truncated at the end
        {"\xE0\xA0", false},
        {"\xD0x", false},  // continuation missing
    };
    // The rows stand on both sides of each limit. After E0 the next byte must be at least A0 and
    // after F0 at least 90, or a shorter form would exist; after ED it must stay below A0 to avoid
    // surrogates, and after F4 below 90 to stay within U+10FFFF.
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
    }
}

TEST(Cp866, LettersSignsAndBoxDrawing) {
    // "Привет" and ЁёЄєЇїЎў°∙·√№¤■nbsp in code page 866.
    EXPECT_EQ(Cp866ToUtf8(Bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2})), "Привет");
    // The small letters lie in two pieces, A0 to AF and E0 to EF, with the box drawing between
    // them, so п and р are not neighbours.
    EXPECT_EQ(Cp866ToUtf8(Bytes({0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF})), "АЯапря");
    EXPECT_EQ(Cp866ToUtf8(Bytes({0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA,
                                 0xFB, 0xFC, 0xFD, 0xFE, 0xFF})),
              "ЁёЄєЇїЎў°∙·√№¤■\u00A0");
    EXPECT_EQ(Cp866ToUtf8(Bytes({0xB0, 0xC4, 0xDB})), "░─█");
    EXPECT_EQ(Cp866ToUtf8("plain 123"), "plain 123");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // All 256 bytes come back, so no two of them may share a character.
    EXPECT_EQ(Utf8ToCp866(Cp866ToUtf8(all)), all);
    EXPECT_EQ(Utf8ToCp866("Zoë"), std::nullopt);
}

TEST(UnicodeFile, Cp1251WhenEveryLetterFitsElseUtf16WithItsMark) {
    // A text that fits is written as bare 1251 bytes with no mark in front.
    EXPECT_EQ(Cp1251OrUnicodeFile("Путь=C:\\Работа\r\n"),
              Utf8ToCp1251("Путь=C:\\Работа\r\n").value());
    const std::string unicode = Cp1251OrUnicodeFile("Path=C:\\Zoë\\李\r\n");
    // FF FE is the mark of UTF-16 with the low byte first, which is why each Latin letter is
    // followed by its zero.
    EXPECT_EQ(unicode.substr(0, 8), Bytes({0xFF, 0xFE, 'P', 0, 'a', 0, 't', 0}));
    // Two bytes of mark and two for each UTF-16 unit.
    EXPECT_EQ(unicode.size(), 2 + 2 * std::u16string(u"Path=C:\\Zoë\\李\r\n").size());
    EXPECT_EQ(Cp1251OrUnicodeFileText(unicode), "Path=C:\\Zoë\\李\r\n");
    // With no mark at the start the bytes are read as 1251.
    EXPECT_EQ(Cp1251OrUnicodeFileText(Bytes({0xCF, 0xF3, 0xF2, 0xFC})), "Путь");
    EXPECT_EQ(Utf16LeFileToUtf8(Bytes({0xFF, 0xFE, 'a', 0, 'b'})), "a");  // a last odd byte
}

TEST(Upper, LettersOfTheFileNamesUsersHave) {
    const std::string lower =
        "abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъыьэюя"
        "ёђѓєѕіїјљњћќўџґàéëöüçñøþÿāőžșəğαβγωάқғүұһөәӑӗ";
    const std::string upper =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
        "ЁЂЃЄЅІЇЈЉЊЋЌЎЏҐÀÉËÖÜÇÑØÞŸĀŐŽȘƏĞΑΒΓΩΆҚҒҮҰҺӨӘӐӖ";
    // The second string must hold the capitals in the same order as the small letters. Some pairs
    // lie far apart, such as ÿ at U+00FF and Ÿ at U+0178, so a fixed offset would not do.
    EXPECT_EQ(UpperText(lower), upper);
    EXPECT_EQ(UpperText(upper), upper);
    // Full Unicode rules would turn ß into SS and ς into Σ.
    EXPECT_EQ(UpperText("µ ß ς 李 ÷ 1"), "µ ß ς 李 ÷ 1");  // as the system leaves them
    EXPECT_EQ(UpperText("a\xFF\xED\xA0\x80"
                        "b"),
              "A\xFF\xED\xA0\x80"
              "B");  // bytes that are no character stay
}

TEST(Upper, AsciiRulesLeaveCyrillicAlone) {
    // The same input goes through both functions to show the difference: this one changes a to z
    // and leaves the Cyrillic part as it is.
    EXPECT_EQ(UpperAscii("%installdir%\\Путь ё"), "%INSTALLDIR%\\Путь ё");
    EXPECT_EQ(UpperText("%installdir%\\Путь ё"), "%INSTALLDIR%\\ПУТЬ Ё");
}

TEST(Upper, EqualsNoCase) {
    EXPECT_TRUE(EqualsNoCase("C:\\Программы\\ёлка.TXT", "c:\\ПРОГРАММЫ\\Ёлка.txt"));
    EXPECT_TRUE(EqualsNoCase("C:\\Users\\zoë\\Société", "C:\\USERS\\ZOË\\SOCIÉTÉ"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    // Ignoring case does not merge ё with е; they are different letters.
    EXPECT_FALSE(EqualsNoCase("ёлка", "елка"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
}

TEST(Trim, BlanksAndControlCharacters) {
    struct Case {
        std::string in, both, left, right;
    } cases[] = {
        {"", "", "", ""},
        {" \t\r\n", "", "", ""},
        {"  a b \r\n", "a b", "a b \r\n", "  a b"},
        {"\x01x\x1F", "x", "x\x1F", "\x01x"},
        {"\u00A0я\u00A0", "\u00A0я\u00A0", "\u00A0я\u00A0", "\u00A0я\u00A0"},
    };
    // Control characters go along with blanks, but the no-break space stays, so a text edged with
    // it is not shortened.
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimLeft(c.in), c.left);
        EXPECT_EQ(TrimRight(c.in), c.right);
    }
}

TEST(CutText, CountsCharactersNotBytes) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string cut;
    } cases[] = {
        {"Пётр Иванов", 4, "Пётр"},
        {"ab", 5, "ab"},
        {"", 3, ""},
        {"abc", 0, ""},
        {"李\xF0\x9F\x98\x80x", 2, "李\xF0\x9F\x98\x80"},
    };
    // A cut falls between whole characters: the emoji takes four bytes but counts as one, and Пётр
    // is 4 characters in 8 bytes. A count beyond the length returns the whole text.
    for (const auto& c : cases) {
        EXPECT_EQ(CutText(c.text, c.count), c.cut) << c.text;
    }
}

TEST(TextLines, LineEnds) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\rb\r\n", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    // A line ends at CR LF, at LF or at a single CR. In a\r\r\nb the first CR ends a and the CR LF
    // after it ends an empty line. An end at the very end of the text opens no further line, so
    // a\r\n is one line, while \r\n alone is one empty line.
    for (const auto& c : cases) {
        EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace zirk

#ifdef _WIN32
#include <windows.h>

namespace zirk {
namespace {

// The system's own code-page tables, as an independent check of ours.
std::u16string SystemToWide(UINT codePage, const std::string& bytes) {
    // One wide character for each byte is enough, because both code pages asked for use single
    // bytes.
    std::wstring wide(bytes.size(), L'\0');
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    // The call returns 0 on failure, which leaves an empty text that then differs from ours.
    wide.resize(n > 0 ? n : 0);
    // wchar_t has 16 bits on Windows, so the units can be copied one by one.
    return std::u16string(wide.begin(), wide.end());
}

TEST(SystemTables, CodePagesMatchWindows) {
    // Bytes are converted one at a time so that a failure names the byte. Our result passes
    // through UTF-16 to be comparable with the system's.
    for (UINT codePage : {1251u, 866u}) {
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string ours = codePage == 1251 ? Cp1251ToUtf8(byte) : Cp866ToUtf8(byte);
            EXPECT_EQ(Utf8ToUtf16(ours), SystemToWide(codePage, byte))
                << "code page " << codePage << ", byte " << b;
        }
    }
}

TEST(SystemTables, UpperMatchesWindowsLetters) {
    // The Latin, Greek and Cyrillic blocks, as the system's own upper-casing
    // gives them.
    for (const auto& [first, last] : {std::pair{0x20, 0x24F}, {0x370, 0x3FF}, {0x400, 0x52F}}) {
        // These ranges hold no surrogates, so each code is a whole character in one UTF-16 unit.
        for (int code = first; code <= last; ++code) {
            const auto c = static_cast<char16_t>(code);
            wchar_t upper = static_cast<wchar_t>(c);
            // Works in place on a buffer of the given length, so the single character needs no
            // closing zero.
            CharUpperBuffW(&upper, 1);
            const std::u16string ours = Utf8ToUtf16(UpperText(Utf16ToUtf8(std::u16string(1, c))));
            EXPECT_EQ(ours, std::u16string(1, static_cast<char16_t>(upper)))
                << std::hex << "U+" << code;
        }
    }
}

}  // namespace
}  // namespace zirk
#endif

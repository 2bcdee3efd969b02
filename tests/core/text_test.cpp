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

std::string UpperHalfBytes() {
    std::string out;
    for (int b = 0x80; b < 0x100; ++b) {
        if (b != 0x98)
            out += static_cast<char>(b);
    }
    return out;
}

TEST(Cp1251, WholeUpperHalfBothWays) {
    bool ok = false;
    EXPECT_EQ(Utf8ToCp1251(kUpperHalfUtf8, &ok), UpperHalfBytes());
    EXPECT_TRUE(ok);
    EXPECT_EQ(Cp1251ToUtf8(UpperHalfBytes()), kUpperHalfUtf8);
}

TEST(Cp1251, Utf16RoundTripOfEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::u16string wide = Cp1251ToUtf16(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wide[0xC0], u'А');
    EXPECT_EQ(wide[0xB9], u'№');
    EXPECT_EQ(wide[0x88], u'€');
    bool lossless = false;
    EXPECT_EQ(Utf16ToCp1251(wide, &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1251, Utf16CharactersOutsideTheCodePage) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"a\u4E2Db", "a?b"},
        {u"\U0001F600x", "?x"},                                 // a surrogate pair is one character
        {std::u16string{u'a', char16_t{0xD800}, u'b'}, "a?b"},  // lone high surrogate
        {std::u16string{char16_t{0xDC00}}, "?"},                // lone low surrogate
        {u"é", "?"},
    };
    for (const auto& c : cases) {
        bool lossless = true;
        EXPECT_EQ(Utf16ToCp1251(c.in, &lossless), c.out);
        EXPECT_FALSE(lossless);
    }
    bool lossless = false;
    EXPECT_EQ(Utf16ToCp1251(u"Привет, мир", &lossless), Ru("Привет, мир"));
    EXPECT_TRUE(lossless);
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
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
        if (!c.valid) {
            bool ok = true;
            Utf8ToCp1251(c.text, &ok);
            EXPECT_FALSE(ok) << testing::PrintToString(c.text);
        }
    }
}

TEST(Utf8, InvalidBytesBecomeQuestionMarksWithoutEatingText) {
    bool ok = true;
    EXPECT_EQ(Utf8ToCp1251("a\xD0x\xE0\xA0", &ok), "a?x??");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Utf8ToCp1251("\xED\xA0\x80z", &ok), "???z");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Utf8ToCp1251("日本", &ok), "??");  // valid, but not in 1251
    EXPECT_FALSE(ok);
}

TEST(Cp866, LettersSignsAndBoxDrawing) {
    bool ok = false;
    // "Привет" and ЁёЄєЇїЎў°∙·√№¤■nbsp in code page 866.
    EXPECT_EQ(Cp866ToCp1251(Bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2}), &ok), Ru("Привет"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Cp866ToCp1251(Bytes({0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF}), &ok), Ru("АЯапря"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Cp866ToCp1251(Bytes({0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xFA, 0xFC,
                                   0xFD, 0xFF}),
                            &ok),
              Ru("ЁёЄєЇїЎў°·№¤\u00A0"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Cp866ToCp1251("plain 123", &ok), "plain 123");
    EXPECT_TRUE(ok);
    for (int b : {0xB0, 0xC4, 0xDB, 0xDF, 0xF9, 0xFB, 0xFE}) {
        EXPECT_EQ(Cp866ToCp1251(Bytes({0x41, b}), &ok), "A?") << b;
        EXPECT_FALSE(ok) << b;
    }
}

TEST(Upper, EveryByteOfTheCodePage) {
    // Lower/upper pairs of the letters 1251 holds in both cases.
    const std::string lower =
        Ru("abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъыьэюя"
           "ёђѓєѕіїјљњћќўџґ");
    const std::string upper =
        Ru("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
           "ЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ");
    ASSERT_EQ(lower.size(), upper.size());
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const auto at = lower.find(c);
        const char expected = at == std::string::npos ? c : upper[at];
        EXPECT_EQ(Upper1251(std::string(1, c)), std::string(1, expected)) << "byte " << b;
    }
    EXPECT_EQ(Upper1251(Ru("µ")), Ru("µ"));  // its capital is Greek
}

TEST(Upper, AsciiRulesLeaveCyrillicAlone) {
    EXPECT_EQ(UpperAscii(Ru("%installdir%\\Путь ё")), Ru("%INSTALLDIR%\\Путь ё"));
    EXPECT_EQ(Upper1251(Ru("%installdir%\\Путь ё")), Ru("%INSTALLDIR%\\ПУТЬ Ё"));
}

TEST(Upper, EqualsNoCase) {
    EXPECT_TRUE(EqualsNoCase1251(Ru("C:\\Программы\\ёлка.TXT"), Ru("c:\\ПРОГРАММЫ\\Ёлка.txt")));
    EXPECT_TRUE(EqualsNoCase1251("", ""));
    EXPECT_FALSE(EqualsNoCase1251(Ru("ёлка"), Ru("елка")));
    EXPECT_FALSE(EqualsNoCase1251("abc", "abcd"));
}

TEST(Trim, BlanksAndControlCharacters) {
    struct Case {
        std::string in, both, left, right;
    } cases[] = {
        {"", "", "", ""},
        {" \t\r\n", "", "", ""},
        {"  a b \r\n", "a b", "a b \r\n", "  a b"},
        {"\x01x\x1F", "x", "x\x1F", "\x01x"},
        {Ru("\u00A0я\u00A0"), Ru("\u00A0я\u00A0"), Ru("\u00A0я\u00A0"), Ru("\u00A0я\u00A0")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimLeft(c.in), c.left);
        EXPECT_EQ(TrimRight(c.in), c.right);
    }
}

TEST(Ru, ConvertsOrThrows) {
    EXPECT_EQ(Ru("Ошибка"), Bytes({0xCE, 0xF8, 0xE8, 0xE1, 0xEA, 0xE0}));
    EXPECT_EQ(Ru(""), "");
    EXPECT_THROW(Ru("中文"), std::invalid_argument);
    EXPECT_THROW(Ru("\xD0"), std::invalid_argument);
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
    std::wstring wide(bytes.size(), L'\0');
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n : 0);
    return std::u16string(wide.begin(), wide.end());
}

TEST(SystemTables, Cp1251MatchesWindows) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1251ToUtf16(byte), SystemToWide(1251, byte)) << "byte " << b;
    }
}

TEST(SystemTables, Cp866MatchesWindows) {
    for (int b = 0x80; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::wstring wide = [&] {
            const std::u16string w = SystemToWide(866, byte);
            return std::wstring(w.begin(), w.end());
        }();
        char out[8] = {};
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(),
                                          static_cast<int>(wide.size()), out, sizeof out, nullptr,
                                          &usedDefault);
        bool ok = false;
        const std::string ours = Cp866ToCp1251(byte, &ok);
        EXPECT_EQ(ok, !usedDefault) << "byte " << b;
        if (ok) {
            EXPECT_EQ(ours, std::string(out, n)) << "byte " << b;
        }
    }
}

TEST(SystemTables, UpperMatchesWindowsLetters) {
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) {
            continue;
        }
        const std::string byte(1, static_cast<char>(b));
        std::u16string wide = Cp1251ToUtf16(byte);
        wchar_t c = static_cast<wchar_t>(wide[0]);
        CharUpperBuffW(&c, 1);
        bool lossless = false;
        std::string upper = Utf16ToCp1251(std::u16string(1, static_cast<char16_t>(c)), &lossless);
        if (!lossless) {
            upper = byte;  // the capital is not in the code page
        }
        EXPECT_EQ(Upper1251(byte), upper) << "byte " << b;
    }
}

}  // namespace
}  // namespace zirk
#endif

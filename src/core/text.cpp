/*
 * Converts texts between UTF-8 and other forms: code pages 1251 and 866, UTF-16 in memory and
 * UTF-16 files with a mark. It also changes letter case, trims, cuts and splits. Characters pass
 * through DecodeUtf8 and AppendUtf8 as code points; Encode and Decode add the code page step
 * through a function given to them. The code page encoders return nullopt for text they cannot
 * represent, while UpperText and the UTF-16 functions keep encoded surrogates so that such text
 * survives. Nothing here holds state or asks the locale.
 */
#include "core/text.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace zirk {
namespace {

constexpr char16_t kNone = 0xFFFF;  // byte with no character

// Upper half of Windows-1251; 0x98 is unassigned.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kNone,  0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Upper half of code page 866.
constexpr std::array<char16_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

constexpr char16_t Cp1251Char(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    // The unassigned byte maps to the same C1 code point Windows gives it.
    const char16_t c = kCp1251High[byte - 0x80];
    return c == kNone ? char16_t{0x0098} : c;
}

constexpr char16_t Cp866Char(unsigned char byte) {
    return byte < 0x80 ? char16_t{byte} : kCp866High[byte - 0x80];
}

// The byte of a character in a code page's upper half, or -1.
int ByteOf(const std::array<char16_t, 128>& high, char32_t c) {
    // ASCII is the same in both code pages, so the tables start at 0x80.
    if (c < 0x80)
        return static_cast<int>(c);
    // The index is the byte less 0x80: U+2116 stands at 0x39 in the 1251 table, byte 0xB9, and at
    // 0x7C in the 866 table, byte 0xFC.
    for (int i = 0; i < 128; ++i) {
        if (high[i] == c)
            return 0x80 + i;
    }
    return -1;
}

int Cp1251Byte(char32_t c) {
    // A shortcut past the search that must agree with kCp1251High: U+0416 gives 0x416 - 0x410 +
    // 0xC0 = 0xC6.
    if (c >= 0x0410 && c <= 0x044F)  // А..я, the bulk of every text
        return static_cast<int>(c - 0x0410 + 0xC0);
    // The table holds kNone at this place, so the search would miss the code point that Cp1251Char
    // gives for byte 0x98.
    if (c == 0x0098)
        return 0x98;
    return ByteOf(kCp1251High, c);
}

// Pairs of capital and small letter at even and odd code points.
constexpr bool InPairedRange(char32_t c) {
    // Each range must begin at an even code point and end at an odd one, since UpperChar only
    // clears the lowest bit. U+0130 and U+0131 are left out because they are not a pair.
    return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) ||
           (c >= 0x014A && c <= 0x0177) || (c >= 0x0182 && c <= 0x0185) ||
           (c >= 0x01A0 && c <= 0x01A5) || (c >= 0x01DE && c <= 0x01EF) ||
           (c >= 0x01F8 && c <= 0x021F) || (c >= 0x0222 && c <= 0x0233) ||
           (c >= 0x03D8 && c <= 0x03EF) || (c >= 0x0460 && c <= 0x0481) ||
           (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F) ||
           (c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF);
}

// Pairs at odd and even code points.
constexpr bool InOddPairedRange(char32_t c) {
    // Here each range begins at an odd code point and ends at an even one, so that no pair is
    // split.
    return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) ||
           (c >= 0x01CD && c <= 0x01DC) || (c >= 0x04C1 && c <= 0x04CE);
}

// Small letters whose capital is not beside them, as the system maps them.
constexpr std::pair<char16_t, char16_t> kIrregularCapitals[] = {
    {0x00FF, 0x0178}, {0x0180, 0x0243}, {0x0188, 0x0187}, {0x018C, 0x018B}, {0x0192, 0x0191},
    {0x0195, 0x01F6}, {0x0199, 0x0198}, {0x019A, 0x023D}, {0x019E, 0x0220}, {0x01A8, 0x01A7},
    {0x01AD, 0x01AC}, {0x01B0, 0x01AF}, {0x01B4, 0x01B3}, {0x01B6, 0x01B5}, {0x01B9, 0x01B8},
    {0x01BD, 0x01BC}, {0x01BF, 0x01F7}, {0x01C6, 0x01C4}, {0x01C9, 0x01C7}, {0x01CC, 0x01CA},
    {0x01DD, 0x018E}, {0x01F3, 0x01F1}, {0x01F5, 0x01F4}, {0x023C, 0x023B}, {0x023F, 0x2C7E},
    {0x0240, 0x2C7F}, {0x0242, 0x0241}, {0x0247, 0x0246}, {0x0249, 0x0248}, {0x024B, 0x024A},
    {0x024D, 0x024C}, {0x024F, 0x024E}, {0x0259, 0x018F}, {0x0371, 0x0370}, {0x0373, 0x0372},
    {0x0377, 0x0376}, {0x037B, 0x03FD}, {0x037C, 0x03FE}, {0x037D, 0x03FF}, {0x03AC, 0x0386},
    {0x03AD, 0x0388}, {0x03AE, 0x0389}, {0x03AF, 0x038A}, {0x03CC, 0x038C}, {0x03CD, 0x038E},
    {0x03CE, 0x038F}, {0x03D7, 0x03CF}, {0x03F2, 0x03F9}, {0x03F3, 0x037F}, {0x03F8, 0x03F7},
    {0x03FB, 0x03FA}, {0x04CF, 0x04C0},
};

char32_t UpperChar(char32_t c) {
    if (c < 0x80)
        return c >= U'a' && c <= U'z' ? c - 0x20 : c;
    // The exceptions have no capital 0x20 lower: U+00F7 is the division sign and would become the
    // multiplication sign, and U+03C2 is the final sigma, with no character at U+03A2.
    if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) ||
        (c >= 0x03B1 && c <= 0x03CB && c != 0x03C2) || (c >= 0x0430 && c <= 0x044F) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return c - 0x20;
    // For example ё, U+0451, becomes Ё, U+0401.
    if (c >= 0x0450 && c <= 0x045F)  // ѐ..џ
        return c - 0x50;
    if (c >= 0x0561 && c <= 0x0586)  // Armenian
        return c - 0x30;
    // A capital is even already and stays; U+0491 becomes U+0490.
    if (InPairedRange(c))
        return c & ~char32_t{1};
    // The small letter is the even one here: U+017E becomes U+017D.
    if (InOddPairedRange(c))
        return c % 2 == 0 ? c - 1 : c;
    // Reached only by characters outside the ranges above, so an entry inside one of them would
    // have no effect.
    for (const auto& [small, capital] : kIrregularCapitals) {
        if (small == c)
            return capital;
    }
    return c;
}

bool IsBlank(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and Cyrillic
    // letters would be trimmed as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

// Decodes one UTF-8 character at text[pos]. Invalid sequences (overlong,
// beyond U+10FFFF, truncated) give false and advance by one byte; an encoded
// surrogate gives false too unless allowSurrogates.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& out,
                bool allowSurrogates = false) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads without a check: the caller makes sure that pos is below text.size().
    const unsigned char lead = byte(pos);
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        out = lead;
        ++pos;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        // Such a byte starts no character: 0x80 to 0xBF are continuations, 0xC0 and 0xC1 could
        // only begin overlong forms, and those from 0xF5 lie beyond U+10FFFF.
        ++pos;
        return false;
    }
    // The remainder counts the lead byte too, so it must be greater than extra; this keeps the
    // loop below inside the text.
    if (text.size() - pos <= static_cast<std::size_t>(extra)) {
        ++pos;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is given up, so a good character right after a broken sequence is
            // still found.
            ++pos;
            return false;
        }
        // Each continuation adds six bits: D0 96 starts with 0x10 and gives 0x10 * 64 + 0x16 =
        // 0x416.
        c = (c << 6) | (next & 0x3F);
    }
    // The lead alone does not rule out all bad forms: E0 80 80 gives 0, below min, and F4 90 80 80
    // gives 0x110000.
    if (c < min || c > 0x10FFFF || (!allowSurrogates && c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += extra + 1;
    out = c;
    return true;
}

// Writes the shortest form and accepts surrogates as three bytes, which UpperText and Utf16ToUtf8
// rely on.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Every character of a valid UTF-8 text mapped to a byte; nullopt when one
// has none.
template <typename ToByte>
std::optional<std::string> Encode(std::string_view text, ToByte toByte) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = 0;
        // Surrogates are not allowed here, so broken UTF-8 and an encoded surrogate both end in
        // nullopt, with no partial result.
        if (!DecodeUtf8(text, pos, c))
            return std::nullopt;
        const int b = toByte(c);
        if (b < 0)
            return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

template <typename ToChar>
std::string Decode(std::string_view bytes, ToChar toChar) {
    std::string out;
    // Two bytes per character suit Cyrillic; a character such as U+2116 takes three, and the
    // string then grows by itself.
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
        AppendUtf8(out, toChar(static_cast<unsigned char>(b)));
    return out;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of other letters are from 0x80 up in UTF-8 and stay, so this works on any text
        // without decoding it.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Changes one character at a time, so the length in characters stays, but the bytes may grow:
// U+0240 takes two and its capital U+2C7F three.
std::string UpperText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        char32_t c = 0;
        // On failure pos has moved by one byte, and that byte is copied as it was; the text
        // outside the letters is therefore kept even when it is not valid UTF-8.
        if (DecodeUtf8(text, pos, c, true))
            AppendUtf8(out, UpperChar(c));
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Compares the capitals code point by code point: ё equals Ё, but neither equals е.
    return UpperText(a) == UpperText(b);
}

std::string TrimLeft(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) {
        ++begin;
    }
    return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
    std::size_t end = text.size();
    // Going back by bytes cannot cut a character, because the bytes of a longer UTF-8 character
    // are all above 32.
    while (end > 0 && IsBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

// Accepts CR, LF and CR LF as line ends, mixed as they come. Empty lines inside are kept, but a
// break at the very end starts no further line: "a\r\n\r\nb\n" gives a, an empty line and b. Empty
// text gives no lines.
std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
        // Takes CR LF as one break; otherwise the LF would add an empty line.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    return lines;
}

// Counts characters, not bytes, and stops at the start of the one after the last allowed, so no
// character is split. АБВ with count 2 stops at byte 4; a shorter text comes back whole.
std::string CutText(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++end) {
        // A character starts at every byte that is no UTF-8 continuation.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && characters++ == count)
            break;
    }
    return std::string(text.substr(0, end));
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = 0;
        // Each byte that fails becomes one U+FFFD, since DecodeUtf8 moves on by one; encoded
        // surrogates pass, so the lone ones that Utf16ToUtf8 writes come back unchanged.
        if (!DecodeUtf8(text, pos, c, true))
            c = 0xFFFD;
        // Splits into two units of ten bits: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D
        // and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Only a high half directly followed by a low half forms a pair; the length test comes
        // first so that text[i + 1] is not read past the end.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low half is used up with the high one.
            ++i;
        } else {
            AppendUtf8(out, u);  // a lone surrogate keeps its three-byte form
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    char32_t c = 0;
    while (pos < text.size()) {
        // Uses the strict form, so an encoded surrogate makes the text invalid, although UpperText
        // and Utf8ToUtf16 accept it.
        if (!DecodeUtf8(text, pos, c)) {
            return false;
        }
    }
    return true;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    return Decode(bytes, Cp1251Char);
}

std::optional<std::string> Utf8ToCp1251(std::string_view text) {
    return Encode(text, Cp1251Byte);
}

std::string Cp866ToUtf8(std::string_view bytes) {
    return Decode(bytes, Cp866Char);
}

std::optional<std::string> Utf8ToCp866(std::string_view text) {
    // The 866 table has no gaps, so it needs no special case like that of Cp1251Byte.
    return Encode(text, [](char32_t c) { return ByteOf(kCp866High, c); });
}

bool HasUtf16LeMark(std::string_view bytes) {
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

std::string Utf8ToUtf16LeFile(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    std::string out = "\xFF\xFE";
    out.reserve(2 + units.size() * 2);
    for (char16_t u : units) {
        // The low byte goes first, by arithmetic, so the result does not depend on the machine's
        // byte order.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::string Utf16LeFileToUtf8(std::string_view bytes) {
    // The mark is optional here; without it the bytes are read as UTF-16 from the first one.
    if (HasUtf16LeMark(bytes))
        bytes.remove_prefix(2);
    // The division drops a last odd byte, which also keeps 2 * i + 1 below within the bytes.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return Utf16ToUtf8(units);
}

std::string Cp1251OrUnicodeFile(std::string_view text) {
    // One character that 1251 lacks, or one broken byte, moves the whole text to UTF-16; the two
    // forms are not mixed in a file.
    if (auto bytes = Utf8ToCp1251(text))
        return std::move(*bytes);
    return Utf8ToUtf16LeFile(text);
}

std::string Cp1251OrUnicodeFileText(std::string_view bytes) {
    return HasUtf16LeMark(bytes) ? Utf16LeFileToUtf8(bytes) : Cp1251ToUtf8(bytes);
}

}  // namespace zirk

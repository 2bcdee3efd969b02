#include "core/text.h"

#include <array>
#include <stdexcept>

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
    return byte < 0x80 ? char16_t{byte} : kCp1251High[byte - 0x80];
}

// Simple Unicode upper-case mapping for the letters 1251 can hold.
constexpr char32_t UnicodeUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return c - 0x20;
    }
    if (c >= 0x0430 && c <= 0x044F) {  // а..я
        return c - 0x20;
    }
    if (c >= 0x0450 && c <= 0x045F) {  // ѐ..џ
        return c - 0x50;
    }
    if (c == 0x0491) {  // ґ
        return 0x0490;
    }
    return c;
}

constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = static_cast<unsigned char>(b);
        const char16_t c = Cp1251Char(static_cast<unsigned char>(b));
        if (c == kNone) {
            continue;
        }
        const char32_t upper = UnicodeUpper(c);
        if (upper == c) {
            continue;
        }
        for (int u = 0; u < 256; ++u) {
            if (Cp1251Char(static_cast<unsigned char>(u)) == upper) {
                table[b] = static_cast<unsigned char>(u);
                break;
            }
        }
    }
    return table;
}

constexpr std::array<unsigned char, 256> kUpper1251 = MakeUpperTable();

// The byte of a character in 1251, or -1 when the code page has none.
// U+0098 stands for the unassigned byte, as Windows maps it.
int UnicodeToCp1251(char32_t c) {
    if (c < 0x80) {
        return static_cast<int>(c);
    }
    if (c == 0x0098) {
        return 0x98;
    }
    if (c >= 0x0410 && c <= 0x044F) {  // А..я, the bulk of every text
        return static_cast<int>(c - 0x0410 + 0xC0);
    }
    for (int i = 0; i < 64; ++i) {
        if (kCp1251High[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Decodes one UTF-8 character at text[pos]; returns false for an invalid
// sequence (overlong, surrogate, beyond U+10FFFF, truncated) and then
// advances by one byte.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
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
        ++pos;
        return false;
    }
    if (text.size() - pos <= static_cast<std::size_t>(extra)) {
        ++pos;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += extra + 1;
    out = c;
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string Upper1251(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(kUpper1251[static_cast<unsigned char>(c)]);
    }
    return out;
}

bool EqualsNoCase1251(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (kUpper1251[static_cast<unsigned char>(a[i])] !=
            kUpper1251[static_cast<unsigned char>(b[i])]) {
            return false;
        }
    }
    return true;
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
    while (end > 0 && IsBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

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
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    return lines;
}

std::u16string Cp1251ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        const char16_t u = Cp1251Char(static_cast<unsigned char>(c));
        // The unassigned byte maps to the same C1 code point Windows gives it.
        out += u == kNone ? char16_t{0x0098} : u;
    }
    return out;
}

std::string Utf16ToCp1251(std::u16string_view text, bool* lossless) {
    std::string out;
    out.reserve(text.size());
    bool all = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;  // one character beyond the BMP: one '?'
            out += '?';
            all = false;
            continue;
        }
        const int b = UnicodeToCp1251(u);
        if (b < 0) {
            out += '?';
            all = false;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (lossless != nullptr) {
        *lossless = all;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    char32_t c = 0;
    while (pos < text.size()) {
        if (!DecodeUtf8(text, pos, c)) {
            return false;
        }
    }
    return true;
}

std::string Utf8ToCp1251(std::string_view text, bool* ok) {
    std::string out;
    out.reserve(text.size());
    bool all = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = 0;
        const int b = DecodeUtf8(text, pos, c) ? UnicodeToCp1251(c) : -1;
        if (b < 0) {
            out += '?';
            all = false;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (ok != nullptr) {
        *ok = all;
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const char16_t u = Cp1251Char(static_cast<unsigned char>(c));
        AppendUtf8(out, u == kNone ? char32_t{0x0098} : char32_t{u});
    }
    return out;
}

std::string Cp866ToCp1251(std::string_view text, bool* ok) {
    std::string out;
    out.reserve(text.size());
    bool all = true;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const int b = byte < 0x80 ? byte : UnicodeToCp1251(kCp866High[byte - 0x80]);
        if (b < 0) {
            out += '?';
            all = false;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (ok != nullptr) {
        *ok = all;
    }
    return out;
}

std::string Ru(std::string_view utf8) {
    bool ok = false;
    std::string out = Utf8ToCp1251(utf8, &ok);
    if (!ok) {
        throw std::invalid_argument("text not representable in Windows-1251");
    }
    return out;
}

}  // namespace zirk

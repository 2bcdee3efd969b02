// Text helpers of the portable core. Every text inside the program is an
// 8-bit Windows-1251 string; these functions are the only place that knows
// other encodings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zirk {

// Upper case with ASCII rules: only a..z change.
std::string UpperAscii(std::string_view text);

// Upper case of Windows-1251 text: a..z, а..я (E0..FF -> C0..DF), ё -> Ё,
// and the other letters of the code page that have a capital.
std::string Upper1251(std::string_view text);
bool EqualsNoCase1251(std::string_view a, std::string_view b);

// Removes leading and trailing blanks and control characters (bytes <= 32).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// Lines of a text: a line ends with CR LF, LF alone or CR alone; the text
// after the last line break is a line when it is not empty.
std::vector<std::string> SplitTextLines(std::string_view text);

// Windows-1251 <-> UTF-16. The reverse direction maps a character that the
// code page cannot hold to '?' and reports it through *lossless (if given).
std::u16string Cp1251ToUtf16(std::string_view text);
std::string Utf16ToCp1251(std::u16string_view text, bool* lossless = nullptr);

// UTF-8 <-> Windows-1251. ok (if given) is false for invalid UTF-8 or a
// character the code page cannot hold.
bool IsValidUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text, bool* ok = nullptr);
std::string Cp1251ToUtf8(std::string_view text);

// Code page 866 (DOS Cyrillic) -> Windows-1251, exact table; ok is false when
// a character has no Windows-1251 form (box drawing and the like).
std::string Cp866ToCp1251(std::string_view text, bool* ok = nullptr);

// A Russian literal written in UTF-8 source, as the program's 1251 text.
// Throws std::invalid_argument for a text the code page cannot hold, so a
// typo fails at once in every test.
std::string Ru(std::string_view utf8);

}  // namespace zirk

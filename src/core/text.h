// Text helpers of the portable core. Every text inside the program is UTF-8
// in a std::string: paths and names keep every character the system gives.
// Code pages belong to file formats (the settings files, the uninstall log,
// the results file, archive names); their readers and writers convert here,
// and an encoder that cannot hold a character says so instead of writing '?'.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

// Upper case with ASCII rules: only a..z change.
std::string UpperAscii(std::string_view text);

// Upper case as file names compare: the simple Unicode mapping of the Latin,
// Greek and Cyrillic letters (Cyrillic beyond Russian included); every other
// character stays as it is.
std::string UpperText(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Removes leading and trailing blanks and control characters (bytes <= 32).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// The first count characters of text (all of it when shorter).
std::string CutText(std::string_view text, std::size_t count);

// Lines of a text: a line ends with CR LF, LF alone or CR alone; the text
// after the last line break is a line when it is not empty.
std::vector<std::string> SplitTextLines(std::string_view text);

// UTF-8 <-> UTF-16. A name on disk is a sequence of 16-bit units that need
// not be valid UTF-16: a lone surrogate travels as its three-byte form, so a
// name read from the system reaches it again unchanged. A byte that is no
// UTF-8 at all becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Code pages of the file formats. Decoding never fails (the one unassigned
// byte of 1251, 0x98, becomes U+0098 as on Windows); encoding gives nullopt
// when the text holds a character the code page lacks.
std::string Cp1251ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToCp1251(std::string_view text);
std::string Cp866ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToCp866(std::string_view text);

// UTF-16LE with a byte-order mark, the Unicode form of Windows' text files,
// and back. Decoding drops the mark and a last odd byte.
std::string Utf8ToUtf16LeFile(std::string_view text);
bool HasUtf16LeMark(std::string_view bytes);
std::string Utf16LeFileToUtf8(std::string_view bytes);

// A file format's text: 1251 when every character fits, else the Unicode
// form with its mark. Reading takes either.
std::string Cp1251OrUnicodeFile(std::string_view text);
std::string Cp1251OrUnicodeFileText(std::string_view bytes);

}  // namespace zirk

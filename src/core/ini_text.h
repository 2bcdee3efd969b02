// Ini files' texts, by the rules of the system's profile functions. The
// content is the file's text (UTF-8) after its code page was decoded
// (common/ini.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zirk {

// A flag or number of an ini file: blanks around, an optional sign, then
// decimal digits, or hexadecimal ones after "$" or "0x". Anything else
// (empty, "yes", "12abc", "0x", outside the 32-bit range) is not an integer.
std::optional<int> ParseProfileInt(std::string_view value);

// The value of a key as the profile reader returns it: from the first
// section of that name only, the first key of that name in it (names
// compared without regard to case, Cyrillic letters included, and without the
// blanks around them), blanks around dropped, one pair of enclosing double
// or single quotes removed, at most 2047 characters. CR LF, LF and CR alone
// end a line. nullopt when the section or the key is missing, or the key's
// line has no "=".
std::optional<std::string> IniValue(std::string_view content, std::string_view section,
                                    std::string_view key);

// The content with a key set as the profile writer sets it (blanks before
// the value dropped). Only the value of an existing key changes; a new key
// follows the last line of the first section of that name, a missing
// section is added at the end; added lines end with CR LF. Every other byte
// stays as it was.
std::string WithIniValue(std::string_view content, std::string_view section, std::string_view key,
                         std::string_view value);

}  // namespace zirk

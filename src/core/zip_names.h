// Stored names of ZIP entries: their encoding, and which of them may be
// written to disk at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zirk {

// Host systems of the "version made by" field whose unflagged names are in
// the OEM code page (866 for Russian systems).
bool IsDosZipHost(std::uint8_t host);

// The stored name as program text (UTF-8), separators untouched. The
// encoding is chosen as the common unpackers choose it: the UTF-8 flag
// (general purpose bit 11) or a Unicode path extra field whose CRC matches
// the stored name means UTF-8; otherwise a DOS or Windows host means code
// page 866, any other host UTF-8 when the bytes are valid UTF-8, else
// Windows-1251. Empty when a name said to be UTF-8 is not, or a 1251 name
// holds the byte that code page leaves unassigned.
std::optional<std::string> ZipNameToText(std::string_view stored, std::uint16_t flags,
                                         std::uint8_t host, std::string_view extra);

// True when a name (either separator) stays inside the folder it is
// unpacked into and names an ordinary file or folder on Windows: relative,
// no drive or ':', no empty, '.' or '..' part, no part made only of dots or
// blanks or ending in one, no device name, no control character and none of
// < > " | ? *. A folder entry's trailing separator is allowed.
bool IsSafeZipName(std::string_view name);

}  // namespace zirk

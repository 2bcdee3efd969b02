#include "core/zip_names.h"

#include "core/paths.h"
#include "core/text.h"
#include "core/zip_fields.h"

#include <array>
#include <zlib.h>

namespace zirk {
namespace {

constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kUnicodePathExtra = 0x7075;

// The UTF-8 name of a Unicode path extra field (version 1) that belongs to
// this stored name; a field whose CRC differs was written for an older name.
std::optional<std::string_view> UnicodePath(std::string_view stored, std::string_view extra) {
    for (const auto [id, data] : ExtraBlocks(extra)) {
        if (id != kUnicodePathExtra || data.size() < 5 || data[0] != 1)
            continue;
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size())));
        if (Le32(reinterpret_cast<const unsigned char*>(data.data()) + 1) == crc)
            return data.substr(5);
    }
    return std::nullopt;
}

std::optional<std::string> FromUtf8(std::string_view text) {
    if (!IsValidUtf8(text))
        return std::nullopt;
    return std::string(text);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

bool IsDosZipHost(std::uint8_t host) {
    // MS-DOS/FAT, OS/2 HPFS, Windows NTFS, VFAT.
    return host == 0 || host == 6 || host == 11 || host == 14;
}

std::optional<std::string> ZipNameToText(std::string_view stored, std::uint16_t flags,
                                         std::uint8_t host, std::string_view extra) {
    if (flags & kFlagUtf8)
        return FromUtf8(stored);
    if (const auto unicode = UnicodePath(stored, extra))
        return FromUtf8(*unicode);
    if (IsDosZipHost(host))
        return Cp866ToUtf8(stored);
    if (IsValidUtf8(stored))
        return std::string(stored);
    // 0x98 is the one byte without a character in Windows-1251.
    if (stored.find('\x98') != std::string_view::npos)
        return std::nullopt;
    return Cp1251ToUtf8(stored);
}

bool IsSafeZipName(std::string_view name) {
    if (!name.empty() && IsSeparator(name.back()))
        name.remove_suffix(1);
    // An empty name, a leading separator (absolute or UNC) and a doubled one
    // all show up as an empty part.
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (!IsPlainNamePart(name.substr(start, end - start)))
            return false;
        if (end == name.size())
            return true;
        start = end + 1;
    }
}

}  // namespace zirk

// Little-endian fields of a ZIP file held in a string, for tests that read
// or damage an archive's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zirk::testing {

inline std::uint32_t Get32(const std::string& zip, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(zip[at + i]);
    return v;
}

inline std::uint16_t Get16(const std::string& zip, std::size_t at) {
    return static_cast<std::uint16_t>(Get32(zip, at) & 0xFFFF);
}

inline void Put32(std::string& zip, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        zip[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace zirk::testing

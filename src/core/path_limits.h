// How long a path the system makes without long-path support: a file's
// full path below MAX_PATH (260 with its terminator), a folder's 12 less,
// the room CreateDirectory keeps for a short name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

inline constexpr std::size_t kMaxFilePathLength = 259;
inline constexpr std::size_t kMaxFolderPathLength = 247;

// A path's length in the system's 16-bit characters.
std::size_t SystemPathLength(std::string_view path);

// The longest of the files that passes kMaxFilePathLength, or of the
// folders above them (every level) that passes kMaxFolderPathLength;
// nullopt when every path fits.
std::optional<std::string> LongestPathBeyondLimits(const std::vector<std::string>& files);

}  // namespace zirk

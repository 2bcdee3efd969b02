/*
 * Measures paths in UTF-16 units and picks the longest one beyond its limit, files and folders
 * each having their own.
 */
#include "core/path_limits.h"

#include "core/paths.h"
#include "core/text.h"

namespace zirk {

std::size_t SystemPathLength(std::string_view path) {
    return Utf8ToUtf16(path).size();
}

std::optional<std::string> LongestPathBeyondLimits(const std::vector<std::string>& files) {
    std::optional<std::string> longest;
    std::size_t longestLength = 0;
    const auto consider = [&](const std::string& path, std::size_t limit) {
        const std::size_t length = SystemPathLength(path);
        // A 255-unit file in a 250-unit folder reports the folder; at 262 units the file itself
        // wins. Equal lengths keep the first found.
        if (length > limit && length > longestLength) {
            longest = path;
            longestLength = length;
        }
    };
    for (const std::string& file : files) {
        consider(file, kMaxFilePathLength);
        // Only the folder right above can be the longest folder of its line.
        consider(FolderOf(file), kMaxFolderPathLength);
    }
    return longest;
}

}  // namespace zirk

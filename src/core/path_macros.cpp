/*
 * Expands the path macros through one helper that searches the original text only, so an inserted
 * value is not expanded again.
 */
#include "core/path_macros.h"

#include "core/text.h"

namespace zirk {
namespace {

// Replaces occurrences of macro (ASCII case rules) by value, scanning only
// the original text; at most `limit` replacements.
std::string ReplaceMacro(std::string_view text, std::string_view macro, std::string_view value,
                         std::size_t limit) {
    // The upper-case copy serves the search alone, while the output is cut from text at the same
    // offsets. Both must therefore have equal length, and macro must be given in upper case.
    const std::string upper = UpperAscii(text);
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t pos = 0;
    std::size_t done = 0;
    while (done < limit) {
        const std::size_t at = upper.find(macro, pos);
        if (at == std::string::npos) {
            break;
        }
        out.append(text.substr(pos, at - pos));
        out.append(value);
        pos = at + macro.size();
        ++done;
    }
    // Without a match pos is still 0 and the whole text is copied unchanged.
    out.append(text.substr(pos));
    return out;
}

}  // namespace

std::string ExpandProgramFilesDir(std::string_view text, std::string_view programFilesDir) {
    return ReplaceMacro(text, kProgramFilesDirMacro, programFilesDir, 1);
}

std::string ExpandInstallDir(std::string_view text, std::string_view installDir) {
    // npos as the limit is larger than any possible count, so every occurrence is replaced.
    return ReplaceMacro(text, kInstallDirMacro, installDir, std::string::npos);
}

std::string ExpandStartDir(std::string_view text, std::string_view sourceDir) {
    std::string value(sourceDir);
    if (value.size() == 2 && value[1] == ':') {
        value += '\\';
    }
    return ReplaceMacro(text, kStartDirMacro, value, std::string::npos);
}

}  // namespace zirk

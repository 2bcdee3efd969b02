#include "core/path_macros.h"

#include "core/text.h"

namespace zirk {
namespace {

// Replaces occurrences of macro (ASCII case rules) by value, scanning only
// the original text; at most `limit` replacements.
std::string ReplaceMacro(std::string_view text, std::string_view macro, std::string_view value,
                         std::size_t limit) {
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
    out.append(text.substr(pos));
    return out;
}

std::size_t FileNameStart(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/:");
    return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

std::string ExpandProgramFilesDir(std::string_view text, std::string_view programFilesDir) {
    return ReplaceMacro(text, kProgramFilesDirMacro, programFilesDir, 1);
}

std::string ExpandInstallDir(std::string_view text, std::string_view installDir) {
    return ReplaceMacro(text, kInstallDirMacro, installDir, std::string::npos);
}

std::string ExpandStartDir(std::string_view text, std::string_view sourceDir) {
    std::string value(sourceDir);
    if (value.size() == 2 && value[1] == ':') {
        value += '\\';
    }
    return ReplaceMacro(text, kStartDirMacro, value, std::string::npos);
}

std::string RemoveTrailingBackslash(std::string_view path) {
    if (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    return std::string(path);
}

std::string FileNameOf(std::string_view path) {
    return std::string(path.substr(FileNameStart(path)));
}

std::string FolderOf(std::string_view path) {
    std::string_view folder = path.substr(0, FileNameStart(path));
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
        folder.remove_suffix(1);
    }
    return std::string(folder);
}

std::string ReplaceExtension(std::string_view path, std::string_view newExtension) {
    const std::size_t nameStart = FileNameStart(path);
    const std::size_t dot = path.rfind('.');
    const std::size_t end = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
    std::string out(path.substr(0, end));
    out.append(newExtension);
    return out;
}

}  // namespace zirk

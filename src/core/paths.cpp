#include "core/paths.h"

namespace zirk {
namespace {

std::size_t FileNameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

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

std::string RemoveTrailingBackslash(std::string_view path) {
    if (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    return std::string(path);
}

std::string WithTrailingBackslash(std::string_view folder) {
    std::string result(folder);
    if (!result.empty() && result.back() != '\\') {
        result += '\\';
    }
    return result;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (result.empty() || result.back() != '\\') {
        result += '\\';
    }
    result += name;
    return result;
}

std::string ReplaceExtension(std::string_view path, std::string_view newExtension) {
    const std::size_t nameStart = FileNameStart(path);
    const std::size_t dot = path.rfind('.');
    const std::size_t end = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
    std::string out(path.substr(0, end));
    out.append(newExtension);
    return out;
}

std::string FirstDrive(const std::function<bool(const std::string& drive)>& holds) {
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string drive{letter, ':'};
        if (holds(drive)) {
            return drive;
        }
    }
    return {};
}

}  // namespace zirk

/*
 * Splits, joins and checks Windows paths purely as text, without asking the disk. The splitting
 * functions share FileNameStart, so they agree on where the name begins, and IsPlainNamePart
 * judges a single part, not a whole path.
 */
#include "core/paths.h"

#include <algorithm>

#include "core/text.h"

namespace zirk {
namespace {

// A path without a separator is all name, so the start is 0; one that ends in a separator has an
// empty name.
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
    // Only a slash or backslash is removed. The colon of "E:setup.exe" stays, since it belongs to
    // the drive.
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
    // An empty folder also gets the backslash, so JoinPath("", "a") gives "\a".
    if (result.empty() || result.back() != '\\') {
        result += '\\';
    }
    result += name;
    return result;
}

std::string ReplaceExtension(std::string_view path, std::string_view newExtension) {
    const std::size_t nameStart = FileNameStart(path);
    const std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: "C:\v1.2\readme" with ".txt" becomes
    // "C:\v1.2\readme.txt", not "C:\v1.txt".
    const std::size_t end = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
    std::string out(path.substr(0, end));
    out.append(newExtension);
    return out;
}

// Tries the letters in order and stops at the first hit, so holds is not called for later drives.
std::string FirstDrive(const std::function<bool(const std::string& drive)>& holds) {
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string drive{letter, ':'};
        if (holds(drive)) {
            return drive;
        }
    }
    return {};
}

namespace {

bool IsDeviceName(std::string_view part) {
    // "CON.txt" and "CON .txt" open the device too: the base ends at the
    // first dot, blanks before it do not count.
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    const std::string upper = UpperAscii(base);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$") {
        return true;
    }
    if (!upper.starts_with("COM") && !upper.starts_with("LPT")) {
        return false;
    }
    // Exactly one digit may follow: COM1 is a device, COM10 and COMA are ordinary names. The
    // superscripts are compared as their two UTF-8 bytes.
    const std::string_view number = std::string_view(upper).substr(3);
    // The superscript digits, which the system reads as 1, 2 and 3.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool IsPlainNamePart(std::string_view part) {
    if (part.empty() || part.back() == '.' || part.back() == ' ') {
        return false;
    }
    // The cast to unsigned matters where char is signed: the bytes of a Cyrillic letter would be
    // negative there and pass for control characters.
    const bool reserved = std::any_of(part.begin(), part.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    });
    return !reserved && !IsDeviceName(part);
}

}  // namespace zirk

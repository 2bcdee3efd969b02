#include "core/setup_command_line.h"

#include "core/text.h"

namespace zirk {

SetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& args,
                                       const std::function<bool(std::string_view)>& isDirectory) {
    SetupCommandLine result;
    for (const std::string& arg : args) {
        if (UpperAscii(arg) == "-FAST") {
            result.FastMode = true;
        } else if (!arg.empty() && isDirectory(arg)) {
            result.ImportDir = arg;
            if (result.ImportDir.back() == '\\') {
                result.ImportDir.pop_back();
            }
        }
    }
    return result;
}

std::string CutText(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, count));
}

std::string UserNameFromLogin(const std::optional<std::string>& login) {
    if (!login) {
        return "ZIRK User";
    }
    return CutText(*login, kMaxUserNameLength);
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

}  // namespace zirk

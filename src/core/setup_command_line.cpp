/*
 * Cuts the raw command line into arguments and reads the settings from them. SplitCommandLine
 * drops the program's own name, and its result is what ParseSetupCommandLine expects; that one
 * asks the caller's functions about directories, so nothing here touches the disk.
 * UserNameFromLogin stands apart and turns a login into a name that results files can hold.
 */
#include "core/setup_command_line.h"

#include "core/results_record.h"
#include "core/text.h"

namespace zirk {

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> args;
    std::size_t pos = 0;
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    for (;;) {
        while (pos < commandLine.size() && blank(commandLine[pos])) {
            ++pos;
        }
        if (pos == commandLine.size()) {
            break;
        }
        std::string arg;
        bool quoted = false;
        // Quotes only switch grouping, wherever they stand: ab"c d" gives abc d, an unclosed quote
        // runs to the end, and "" leaves an empty argument.
        for (; pos < commandLine.size() && (quoted || !blank(commandLine[pos])); ++pos) {
            if (commandLine[pos] == '"') {
                quoted = !quoted;
            } else {
                arg += commandLine[pos];
            }
        }
        args.push_back(std::move(arg));
    }
    if (!args.empty()) {
        args.erase(args.begin());  // the program itself
    }
    return args;
}

SetupCommandLine ParseSetupCommandLine(
    const std::vector<std::string>& args, const std::function<bool(std::string_view)>& isDirectory,
    const std::function<std::string(std::string_view)>& fullPath) {
    SetupCommandLine result;
    for (const std::string& arg : args) {
        if (UpperAscii(arg) == "-FAST") {
            result.FastMode = true;
        } else if (!arg.empty() && isDirectory(arg)) {
            result.ImportDir = fullPath(arg);
            if (!result.ImportDir.empty() && result.ImportDir.back() == '\\') {
                result.ImportDir.pop_back();
            }
        }
    }
    return result;
}

std::string UserNameFromLogin(const std::optional<std::string>& login) {
    // The name goes into results files, which hold only the letters of
    // their code page: a login they cannot hold gets the stand-in name too.
    if (!login || !FitsResultsFile(*login)) {
        return "ZIRK User";
    }
    // The whole login was tested above, so a letter that does not fit refuses it even past the
    // cut.
    return CutText(*login, kMaxUserNameLength);
}

}  // namespace zirk

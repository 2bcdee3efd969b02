/*
 * Turns the installer's arguments into settings, and settings back into the command line of a
 * second, elevated instance. ParseInstallerCommandLine offers each argument to the shared
 * unattended switches first, then tries its own, and collects the rest in unknown instead of
 * failing. RelaunchArguments rebuilds the list for the new instance and JoinArguments quotes it
 * into one string. The new instance reads that string with the same parser, so what one writes the
 * other must accept.
 */
#include "core/installer_command_line.h"

#include "core/text.h"

namespace zirk {

namespace {

// A window handle as the installer writes it: decimal digits, not 0.
std::optional<std::uint64_t> WindowNumber(std::string_view text) {
    // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so the sum below
    // cannot overflow.
    if (text.empty() || text.size() > 19) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number != 0 ? std::optional<std::uint64_t>(number) : std::nullopt;
}

}  // namespace

InstallerCommandLine ParseInstallerCommandLine(const std::vector<std::string>& args) {
    InstallerCommandLine line;
    for (const std::string& arg : args) {
        if (TakeUnattendedSwitch(arg, line)) {
            continue;
        }
        const std::optional<CommandSwitch> given = SwitchOf(arg);
        const bool bare = given && !given->value;
        // A /DIR without a value, or with blanks alone, fails this test and ends in unknown. A
        // repeated /DIR replaces the earlier one.
        if (given && given->name == "DIR" && given->value && !Trim(*given->value).empty()) {
            line.destination = *given->value;
        } else if (bare && given->name == "RUNSETUP") {
            line.runSetup = true;
        } else if (bare && given->name == "ELEVATED") {
            line.relaunched = true;
        } else if (given && given->name == "ELEVATED" && WindowNumber(*given->value)) {
            // The branch before took the bare form, so a value is present here. /ELEVATED=0 and
            // /ELEVATED=12x give no window number and end in unknown.
            line.relaunched = true;
            line.handbackWindow = *WindowNumber(*given->value);
        } else {
            line.unknown.push_back(arg);
        }
    }
    return line;
}

std::vector<std::string> RelaunchArguments(const std::vector<std::string>& given,
                                           std::string_view destination, std::string_view logFile,
                                           std::uint64_t handbackWindow) {
    std::vector<std::string> args;
    for (const std::string& arg : given) {
        const std::optional<CommandSwitch> named = SwitchOf(arg);
        // The old three are dropped so that none stands twice beside those added below; the other
        // arguments keep their order.
        if (!named || (named->name != "DIR" && named->name != "LOG" && named->name != "ELEVATED")) {
            args.push_back(arg);
        }
    }
    args.push_back("/DIR=" + std::string(destination));
    if (!logFile.empty()) {
        args.push_back("/LOG=" + std::string(logFile));
    }
    args.push_back(handbackWindow != 0 ? "/ELEVATED=" + std::to_string(handbackWindow)
                                       : std::string("/ELEVATED"));
    return args;
}

std::string JoinArguments(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) {
            line += ' ';
        }
        // Without a quote to follow them, backslashes are literal and need no care. An empty
        // argument must be quoted or it would vanish from the line.
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
            line += arg;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled,
        // and the quote gets one of its own.
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // In a\"b the one pending backslash becomes three before the quote; before an ordinary
            // letter it stays one.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

std::string InstallerHelpText(std::string_view exeName) {
    const std::string name(exeName);
    return "Параметры командной строки программы установки:\r\n\r\n"
           "/SILENT\t\tустановка без начального окна; ход установки виден\r\n"
           "/VERYSILENT\tустановка без единого окна\r\n"
           "/DIR=\"каталог\"\tкаталог установки\r\n"
           "/LOG=\"файл\"\tжурнал установки (текст UTF-8); /LOG без имени файла\r\n"
           "\t\tпишет его во временный каталог пользователя\r\n"
           "/RUNSETUP\tпосле установки без окон запустить программу настройки\r\n"
           "/?\t\tэта справка\r\n\r\n"
           "Пример: " +
           name +
           " /VERYSILENT /DIR=\"C:\\Program Files\\ZIRK\" /LOG=\"C:\\Logs\\zirk.log\"\r\n\r\n"
           "Коды завершения:\r\n"
           "0\tустановлено\r\n"
           "1\tустановлено, но часть файлов или ярлыков не удалось создать\r\n"
           "2\tничего не установлено\r\n"
           "3\tнет файла данных\r\n"
           "5\tошибка в командной строке";
}

}  // namespace zirk

#include "core/installer_command_line.h"

#include <cstdio>

#include "core/text.h"

namespace zirk {

namespace {

// The switch's name in capitals and its value after '=', for "/NAME=value".
struct Switch {
    std::string name;
    std::optional<std::string> value;
};

std::optional<Switch> SwitchOf(std::string_view arg) {
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) {
        return std::nullopt;
    }
    arg.remove_prefix(1);
    const std::size_t equals = arg.find('=');
    Switch result{UpperAscii(arg.substr(0, equals)), std::nullopt};
    if (equals != std::string_view::npos) {
        result.value = std::string(arg.substr(equals + 1));
    }
    return result;
}

}  // namespace

InstallerCommandLine ParseInstallerCommandLine(const std::vector<std::string>& args) {
    InstallerCommandLine line;
    for (const std::string& arg : args) {
        const std::optional<Switch> given = SwitchOf(arg);
        const bool bare = given && !given->value;
        if (bare && given->name == "SILENT") {
            if (line.quietness == Quietness::Normal) {
                line.quietness = Quietness::Silent;
            }
        } else if (bare && given->name == "VERYSILENT") {
            line.quietness = Quietness::VerySilent;
        } else if (given && given->name == "DIR" && given->value && !Trim(*given->value).empty()) {
            line.destination = *given->value;
        } else if (given && given->name == "LOG") {
            line.log = true;
            line.logFile = given->value.value_or("");
        } else if (bare && given->name == "RUNSETUP") {
            line.runSetup = true;
        } else if (bare && (given->name == "?" || given->name == "HELP")) {
            line.help = true;
        } else if (bare && given->name == "ELEVATED") {
            line.relaunched = true;
        } else {
            line.unknown.push_back(arg);
        }
    }
    return line;
}

std::vector<std::string> RelaunchArguments(const std::vector<std::string>& given,
                                           std::string_view destination, std::string_view logFile) {
    std::vector<std::string> args;
    for (const std::string& arg : given) {
        const std::optional<Switch> named = SwitchOf(arg);
        if (!named || (named->name != "DIR" && named->name != "LOG" && named->name != "ELEVATED")) {
            args.push_back(arg);
        }
    }
    args.push_back("/DIR=" + std::string(destination));
    if (!logFile.empty()) {
        args.push_back("/LOG=" + std::string(logFile));
    }
    args.push_back("/ELEVATED");
    return args;
}

std::string JoinArguments(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) {
            line += ' ';
        }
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

std::string UnknownArgumentText(std::string_view argument) {
    return "Неизвестный параметр командной строки: \"" + std::string(argument) +
           "\".\r\nСписок параметров выводит параметр /?.";
}

std::string DefaultLogName(int year, int month, int day, int hour, int minute, int second) {
    char name[64];
    std::snprintf(name, sizeof name, "ZIRK-install-%04d-%02d-%02d-%02d%02d%02d.log", year, month,
                  day, hour, minute, second);
    return name;
}

}  // namespace zirk

/*
 * Splits command-line arguments into a name and value, records the shared switches, and builds the
 * matching message and log name. TakeUnattendedSwitch relies on SwitchOf for the split and changes
 * only the struct passed in. Its result tells whether the argument was taken, so a caller can try
 * switches of its own next.
 */
#include "core/unattended_switches.h"

#include <cstdio>

#include "core/text.h"

namespace zirk {

std::optional<CommandSwitch> SwitchOf(std::string_view arg) {
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) {
        return std::nullopt;
    }
    arg.remove_prefix(1);
    // Only the first '=' splits, so a value may hold more of them. "/LOG=" gives an empty value,
    // which is not the same as nullopt.
    const std::size_t equals = arg.find('=');
    CommandSwitch result{UpperAscii(arg.substr(0, equals)), std::nullopt};
    if (equals != std::string_view::npos) {
        result.value = std::string(arg.substr(equals + 1));
    }
    return result;
}

bool TakeUnattendedSwitch(std::string_view arg, UnattendedSwitches& switches) {
    const std::optional<CommandSwitch> given = SwitchOf(arg);
    if (!given) {
        return false;
    }
    const bool bare = !given->value;
    if (bare && given->name == "SILENT") {
        // /SILENT never lowers an earlier /VERYSILENT, so the two may come in either order.
        if (switches.quietness == Quietness::Normal) {
            switches.quietness = Quietness::Silent;
        }
    } else if (bare && given->name == "VERYSILENT") {
        switches.quietness = Quietness::VerySilent;
    } else if (given->name == "LOG") {
        switches.log = true;
        switches.logFile = given->value.value_or("");
    } else if (bare && (given->name == "?" || given->name == "HELP")) {
        switches.help = true;
    } else {
        return false;
    }
    return true;
}

std::string UnknownArgumentText(std::string_view argument) {
    return "Неизвестный параметр командной строки: \"" + std::string(argument) +
           "\".\r\nСписок параметров выводит параметр /?.";
}

std::string DefaultLogName(std::string_view run, int year, int month, int day, int hour, int minute,
                           int second) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", year, month, day, hour,
                  minute, second);
    return "ZIRK-" + std::string(run) + "-" + stamp + ".log";
}

}  // namespace zirk

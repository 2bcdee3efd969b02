// The switches the installer and the uninstaller share, in the conventions
// deployment tools know:
//   /SILENT       nothing is asked; the progress is shown
//   /VERYSILENT   nothing is shown
//   /LOG[="file"] a text log of the run (UTF-8)
//   /?            the help window
// Switches are taken in any letter case, with '/' or '-'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zirk {

enum class Quietness { Normal, Silent, VerySilent };

// A quiet run tries a file in use this often, this far apart, before it
// lists the file as failed.
inline constexpr int kUnattendedRetries = 3;
inline constexpr int kUnattendedRetryPauseMs = 2000;

struct UnattendedSwitches {
    Quietness quietness = Quietness::Normal;
    bool log = false;     // /LOG, with or without a file
    std::string logFile;  // /LOG=file; empty for the default
    bool help = false;    // /?

    bool Unattended() const { return quietness != Quietness::Normal; }
};

// "/NAME=value" as the name in capitals and the value after '='; nullopt
// for an argument that is no switch.
struct CommandSwitch {
    std::string name;
    std::optional<std::string> value;
};
std::optional<CommandSwitch> SwitchOf(std::string_view arg);

// Takes arg into switches when it is one of the shared switches; false for
// anything else (a shared switch with a value it does not take included).
bool TakeUnattendedSwitch(std::string_view arg, UnattendedSwitches& switches);

// "Неизвестный параметр командной строки: "{argument}"." and where help is.
std::string UnknownArgumentText(std::string_view argument);

// The log's name when /LOG names no file: "ZIRK-{run}-YYYY-MM-DD-hhmmss.log",
// run being "install" or "uninstall".
std::string DefaultLogName(std::string_view run, int year, int month, int day, int hour, int minute,
                           int second);

}  // namespace zirk

// The installer's command line, as deployment tools drive it:
//   /SILENT       no title window; the progress is shown
//   /VERYSILENT   nothing is shown
//   /DIR="folder" the destination (%ProgramFilesDir% expanded)
//   /LOG[="file"] a text log of the run (UTF-8)
//   /RUNSETUP     start the setup program after a silent run
//   /?            the help window
//   /ELEVATED     marks the instance the installer started for elevation
//                 (it never starts another); not for users
// Switches are taken in any letter case, with '/' or '-'.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

enum class Quietness { Normal, Silent, VerySilent };

struct InstallerCommandLine {
    Quietness quietness = Quietness::Normal;
    std::optional<std::string> destination;  // /DIR, as given
    bool log = false;                        // /LOG, with or without a file
    std::string logFile;                     // /LOG=file; empty for the default
    bool runSetup = false;                   // /RUNSETUP
    bool help = false;                       // /?
    bool relaunched = false;                 // /ELEVATED
    // Arguments the installer does not know (or switches without the value
    // they need), in order: nothing is installed when there is one.
    std::vector<std::string> unknown;

    bool Unattended() const { return quietness != Quietness::Normal; }
};

// args: the arguments after the program's own name, quotes removed (as
// CommandLineToArgvW splits them).
InstallerCommandLine ParseInstallerCommandLine(const std::vector<std::string>& args);

// The arguments of the instance started for elevation: those given, with
// the destination the user chose, the log's file (when there is one: the
// new instance goes on with it) and /ELEVATED in place of their own.
std::vector<std::string> RelaunchArguments(const std::vector<std::string>& given,
                                           std::string_view destination, std::string_view logFile);

// One command line of arguments, quoted so that CommandLineToArgvW gives
// them back as they are.
std::string JoinArguments(const std::vector<std::string>& args);

// The text of the /? window.
std::string InstallerHelpText(std::string_view exeName);

// "Неизвестный параметр командной строки: "{argument}"." and where help is.
std::string UnknownArgumentText(std::string_view argument);

// The log's name when /LOG names no file: "ZIRK-install-YYYY-MM-DD-hhmmss.log".
std::string DefaultLogName(int year, int month, int day, int hour, int minute, int second);

}  // namespace zirk

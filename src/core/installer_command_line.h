// The installer's command line, as deployment tools drive it:
//   /SILENT       no title window; the progress is shown
//   /VERYSILENT   nothing is shown
//   /DIR="folder" the destination (%ProgramFilesDir% expanded)
//   /LOG[="file"] a text log of the run (UTF-8)
//   /RUNSETUP     start the setup program after a silent run
//   /?            the help window
//   /ELEVATED[=window] marks the instance the installer started for
//                 elevation (it never starts another); the window, a
//                 decimal handle, is the waiting instance's, which starts
//                 the setup program in its stead; not for users
// Switches are taken in any letter case, with '/' or '-'; those it shares
// with the uninstaller are read in core/unattended_switches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unattended_switches.h"

namespace zirk {

struct InstallerCommandLine : UnattendedSwitches {
    std::optional<std::string> destination;  // /DIR, as given
    bool runSetup = false;                   // /RUNSETUP
    bool relaunched = false;                 // /ELEVATED
    std::uint64_t handbackWindow = 0;        // /ELEVATED=window, 0 when none
    // Arguments the installer does not know (or switches without the value
    // they need), in order: nothing is installed when there is one.
    std::vector<std::string> unknown;
};

// args: the arguments after the program's own name, quotes removed (as
// CommandLineToArgvW splits them).
InstallerCommandLine ParseInstallerCommandLine(const std::vector<std::string>& args);

// The arguments of the instance started for elevation: those given, with
// the destination the user chose, the log's file (when there is one: the
// new instance goes on with it) and /ELEVATED in place of their own,
// naming handbackWindow when it is not 0.
std::vector<std::string> RelaunchArguments(const std::vector<std::string>& given,
                                           std::string_view destination, std::string_view logFile,
                                           std::uint64_t handbackWindow = 0);

// One command line of arguments, quoted so that CommandLineToArgvW gives
// them back as they are.
std::string JoinArguments(const std::vector<std::string>& args);

// The text of the /? window.
std::string InstallerHelpText(std::string_view exeName);

}  // namespace zirk

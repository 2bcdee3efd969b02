// The installer's command line, as deployment tools drive it:
//   /SILENT       no title window; the progress is shown
//   /VERYSILENT   nothing is shown
//   /DIR="folder" the destination (%ProgramFilesDir% expanded)
//   /LOG[="file"] a text log of the run (UTF-8)
//   /RUNSETUP     start the setup program after a silent run
//   /?            the help window
// Switches are taken in any letter case, with '/' or '-'; those it shares
// with the uninstaller are read in core/unattended_switches.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unattended_switches.h"

namespace zirk {

struct InstallerCommandLine : UnattendedSwitches {
    std::optional<std::string> destination;  // /DIR, as given
    bool runSetup = false;                   // /RUNSETUP
    // Arguments the installer does not know (or switches without the value
    // they need), in order: nothing is installed when there is one.
    std::vector<std::string> unknown;
};

// args: the arguments after the program's own name, quotes removed (as
// CommandLineToArgvW splits them).
InstallerCommandLine ParseInstallerCommandLine(const std::vector<std::string>& args);

// The text of the /? window.
std::string InstallerHelpText(std::string_view exeName);

}  // namespace zirk

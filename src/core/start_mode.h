// Which of the programs the executable is: decided by the file name it was
// started under, and by nothing else.
#pragma once

#include <string>
#include <string_view>

namespace zirk {

enum class StartMode { Installer, Setup, Uninstaller };

// The file name part, upper-cased by ASCII rules, decides: "ZIRKSETUP.EXE"
// is the setup, "REMZAP.EXE" the uninstaller (the kit puts this executable
// into the system folder under that name), any other name the installer.
StartMode StartModeForPath(std::string_view modulePath);

}  // namespace zirk

// Which of the two programs the executable is: decided by the file name it
// was started under, and by nothing else.
#pragma once

#include <string>
#include <string_view>

namespace zirk {

enum class StartMode { Installer, Setup };

// Setup when the file name part, upper-cased by ASCII rules, is
// "ZIRKSETUP.EXE"; the installer under any other name.
StartMode StartModeForPath(std::string_view modulePath);

}  // namespace zirk

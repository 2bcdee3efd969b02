#include "core/start_mode.h"

#include "core/paths.h"
#include "core/text.h"

namespace zirk {

StartMode StartModeForPath(std::string_view modulePath) {
    return UpperAscii(FileNameOf(modulePath)) == "ZIRKSETUP.EXE" ? StartMode::Setup
                                                                 : StartMode::Installer;
}

}  // namespace zirk

/*
 * Compares the upper-cased file name of the module path with two fixed names and falls back to
 * Installer.
 */
#include "core/start_mode.h"

#include "core/paths.h"
#include "core/text.h"

namespace zirk {

StartMode StartModeForPath(std::string_view modulePath) {
    const std::string name = UpperAscii(FileNameOf(modulePath));
    if (name == "ZIRKSETUP.EXE") {
        return StartMode::Setup;
    }
    if (name == "REMZAP.EXE") {
        return StartMode::Uninstaller;
    }
    return StartMode::Installer;
}

}  // namespace zirk

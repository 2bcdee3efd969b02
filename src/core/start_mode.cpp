#include "core/start_mode.h"

#include "core/text.h"

namespace zirk {

std::string_view FileNamePart(std::string_view path) {
    const size_t separator = path.find_last_of("\\:");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

StartMode StartModeForPath(std::string_view modulePath) {
    return UpperAscii(FileNamePart(modulePath)) == "ZIRKSETUP.EXE" ? StartMode::Setup
                                                                   : StartMode::Installer;
}

}  // namespace zirk

// The login name as the system gives it, cut to the 25 characters the setup
// keeps: what a fresh setup takes as its user's name, read without the
// setup's own code.
#pragma once

#include <string>

#include "common/win32.h"

namespace zirk::testing {

inline std::string LoginName() {
    wchar_t buffer[301] = {};
    DWORD size = 301;
    if (!GetUserNameW(buffer, &size)) {
        return "ZIRK User";
    }
    return Narrow(buffer).substr(0, 25);
}

}  // namespace zirk::testing

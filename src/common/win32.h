// The one place that includes the Windows headers for src/common, with the
// settings every Win32 user of the project wants.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#include <string>
#include <string_view>

namespace zirk {

// Program text (UTF-8) to the W functions' UTF-16 and back, without loss:
// the one place where texts cross into the system. wchar_t is 16 bits on
// Windows, so the core's u16string converts one to one.
std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace zirk

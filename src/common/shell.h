// Shortcut files and starting programs through the shell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zirk {

// The longest shortcut path (in characters) that CreateShellLink accepts.
inline constexpr std::size_t kMaxShellLinkPath = 199;

// Writes the shortcut file linkPath (at most kMaxShellLinkPath characters)
// pointing to target with these arguments and working folder. True when
// the file has been written; the first failing step ends with false and
// no file. Nothing else is set on the shortcut.
bool CreateShellLink(std::string_view target, std::string_view arguments, std::string_view workDir,
                     std::string_view linkPath);

// Starts file with its default action. showMode: 0 normal, 1 maximized,
// 2 minimized, 3 minimized without activation, anything else hidden.
// True when the shell has started it; the caller does not wait for it.
bool RunProgram(std::string_view file, std::string_view parameters, std::string_view folder,
                int showMode);

// A folder the shell names by its CSIDL (CSIDL_PROGRAMS, ...); empty when
// the shell cannot name it.
std::string ShellFolder(int csidl);

// Where a user installs programs for themselves (%LOCALAPPDATA%\Programs),
// and its folder for files shared by such installations (...\Programs\Common),
// which takes the system folder's entries of a per-user installation.
// Empty when the shell names neither these nor the local application data.
std::string UserProgramsDir();
std::string UserCommonProgramsDir();

}  // namespace zirk

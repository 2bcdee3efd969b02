// The installer's path macros.
// Macro names match with ASCII case rules.
#pragma once

#include <string>
#include <string_view>

namespace zirk {

inline constexpr std::string_view kProgramFilesDirMacro = "%PROGRAMFILESDIR%";
inline constexpr std::string_view kInstallDirMacro = "%INSTALLDIR%";
inline constexpr std::string_view kStartDirMacro = "%STARTDIR%";

// Replaces only the first "%PROGRAMFILESDIR%" (any case) by programFilesDir.
std::string ExpandProgramFilesDir(std::string_view text, std::string_view programFilesDir);

// Replaces every "%INSTALLDIR%" (any case) by installDir. Only the given text
// is searched: a folder whose name holds the macro is inserted unchanged.
std::string ExpandInstallDir(std::string_view text, std::string_view installDir);

// Replaces every "%STARTDIR%" (any case) by sourceDir; a bare drive such as
// "E:" is inserted as "E:\" so that it names the root, not the drive's
// current folder.
std::string ExpandStartDir(std::string_view text, std::string_view sourceDir);

}  // namespace zirk

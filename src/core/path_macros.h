// The installer's path macros and the small path operations on folder texts.
// All texts are Windows-1251; macro names match with ASCII case rules.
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

// Removes one trailing backslash, if there is one ("E:\" -> "E:").
std::string RemoveTrailingBackslash(std::string_view path);

// The file name part of a path (after the last backslash, slash or colon).
std::string FileNameOf(std::string_view path);

// The folder part of a path without its trailing backslash; a file in a
// drive root gives the bare drive ("E:\setup.exe" -> "E:").
std::string FolderOf(std::string_view path);

// Replaces the extension of the file name part (from its last "."), or
// appends newExtension when the name has none. newExtension includes the dot.
std::string ReplaceExtension(std::string_view path, std::string_view newExtension);

}  // namespace zirk

// Windows paths as text (UTF-8): their parts, trailing backslashes,
// joining, and the first drive that holds something.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zirk {

// The file name part of a path (after the last backslash, slash or colon).
std::string FileNameOf(std::string_view path);

// The folder part of a path without its trailing backslash; a file in a
// drive root gives the bare drive ("E:\setup.exe" -> "E:").
std::string FolderOf(std::string_view path);

// Removes one trailing backslash, if there is one ("E:\" -> "E:").
std::string RemoveTrailingBackslash(std::string_view path);

// The folder with a backslash appended unless it already ends in one; empty
// stays empty.
std::string WithTrailingBackslash(std::string_view folder);

// folder + "\" + name, without doubling a backslash the folder already ends in.
std::string JoinPath(std::string_view folder, std::string_view name);

// Replaces the extension of the file name part (from its last "."), or
// appends newExtension when the name has none. newExtension includes the dot.
std::string ReplaceExtension(std::string_view path, std::string_view newExtension);

// The first of the drives "C:" to "Z:" for which holds(drive) is true;
// empty when none is.
std::string FirstDrive(const std::function<bool(const std::string& drive)>& holds);

// One part of a path (between backslashes) is an ordinary name that the
// system takes as it is and that opens a file, not a device: not empty, no
// trailing dot or blank (the system would strip them, so "." and ".." are
// refused), no control character, separator or one of <>:"|?* (a stream's
// ":" included), and no device name, with or without an extension (CON,
// PRN, AUX, NUL, COM0-9, LPT0-9, COM and LPT with a superscript 1-3,
// CONIN$, CONOUT$). Every path that comes from outside (archive names,
// uninstall logs, journals) is checked part by part with this.
bool IsPlainNamePart(std::string_view part);

}  // namespace zirk

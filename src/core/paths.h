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

}  // namespace zirk

// The setup program's command line and the small text rules of its settings.
// Pure code: the file system is asked through the caller's predicate.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

struct SetupCommandLine {
    bool FastMode = false;
    std::string ImportDir;  // empty when no argument names an existing directory
};

// The arguments of a command line after the program's own name, split as
// the program has always split them: blanks and control characters separate
// arguments, double quotes group and are removed, a backslash is an
// ordinary character (so "D:\Work\" is the folder D:\Work\).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// args without the program's own name. "-FAST" in any letter case sets
// FastMode; otherwise an argument naming an existing directory becomes
// ImportDir, a later one replacing an earlier one; everything else is
// ignored. ImportDir is the directory's full path (fullPath, taken now:
// the settings go back there at close, whatever the current directory has
// become) with one trailing backslash removed.
SetupCommandLine ParseSetupCommandLine(
    const std::vector<std::string>& args, const std::function<bool(std::string_view)>& isDirectory,
    const std::function<std::string(std::string_view)>& fullPath);

// Longest user name and results-file label the setup keeps.
inline constexpr std::size_t kMaxUserNameLength = 25;

// The user name from the system's login name; "ZIRK User" when the system
// gave none or one with a letter that results files cannot hold.
std::string UserNameFromLogin(const std::optional<std::string>& login);

}  // namespace zirk

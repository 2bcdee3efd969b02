// The setup's settings: XL.INI (read at start, rewritten at close), ZIRK.ini
// (written at close only), both in SetupDir or in the user's own copy of that
// folder when SetupDir refuses the user's writes, and XL.INI's travel to and
// from the directory named on the command line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/setup_state.h"
#include "setup/setup_user.h"

namespace zirk {

// The process's arguments without the program's own name.
std::vector<std::string> ProcessArguments();

// FastMode and ImportDir from the arguments.
void ReadCommandLine(SetupState& state, const std::vector<std::string>& args);

// The login name of the user running the program cut to 25 characters, or
// "ZIRK User" when the system gives none.
std::string DefaultUserName();

// The user's own copy of setupDir: %LOCALAPPDATA%\VirtualStore\ followed by
// setupDir without its drive. There the system's file virtualization shows
// an older program started from setupDir (the environment) its per-user
// copies of the files beside it, so the environment finds what the setup
// keeps there. Empty when the system names no local application data.
std::string UserFolderFor(const std::string& setupDir);

// A file the setup keeps beside itself, as it is read: the user's own copy
// when there is one, else the one in SetupDir.
std::string KeptFilePath(const SetupState& state, std::string_view name);

// Writes a file the setup keeps beside itself through write(path), which
// throws Win32Error on failure: into the user's own copy when there is one;
// else into SetupDir, and when SetupDir refuses for want of rights, into a
// new own copy that starts from SetupDir's file. Returns the path written,
// or nullopt once the user has been told which file could not be written.
std::optional<std::string> WriteKeptFile(SetupState& state, SetupUser& user, std::string_view name,
                                         const std::function<void(const std::string&)>& write);

// Tells the user that path could not be written and why: once a run.
void TellWriteFailure(SetupState& state, SetupUser& user, const std::string& path,
                      std::uint32_t code);

// ImportDir\xl.ini over the XL.INI this run reads, when there is one. A copy
// that cannot be put in place is told, and marks the import failed.
void ImportSettings(SetupState& state, SetupUser& user);

// Reads XL.INI: UserName, each environment's Libraries and ExePath (dropped
// when the file is gone), WorkDirectory (dropped when the folder is gone),
// WorkLabel (cut to 25). A stored working directory on a drive this process
// cannot see is kept aside for the save. On any error shows "Ошибка при втором доступе к
// файлу xl.ini." and passes the error on to the caller's start-up guard.
void LoadSettings(SetupState& state, SetupUser& user);

// Writes XL.INI, stamps the environment code into the environment's results
// file beside the setup (when it differs), copies XL.INI back to ImportDir
// and writes ZIRK.ini. A failure skips only the rest of its own group of
// writes; the first is told to the user. XL.INI goes back to ImportDir only
// when this run's XL.INI was imported (or there was nothing to import) and
// saved: a student's xl.ini is never replaced by settings that are not the
// student's.
void SaveSettings(SetupState& state, SetupUser& user);

}  // namespace zirk

// The setup's settings: XL.INI (read at start, rewritten at close), ZIRK.ini
// (written at close only), both in SetupDir, and XL.INI's travel to and from
// the directory named on the command line.
#pragma once

#include <string>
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

// ImportDir\xl.ini over SetupDir's XL.INI, when there is one. A failed copy
// goes unnoticed.
void ImportSettings(const SetupState& state);

// Reads XL.INI: UserName, each environment's Libraries and ExePath (dropped
// when the file is gone), WorkDirectory (dropped when the folder is gone),
// WorkLabel (cut to 25). On any error shows "Ошибка при втором доступе к
// файлу xl.ini." and passes the error on to the caller's start-up guard.
void LoadSettings(SetupState& state, SetupUser& user);

// Writes XL.INI, stamps the environment code into SetupDir's results file,
// copies XL.INI back to ImportDir and writes ZIRK.ini. Every failure is
// silent and skips only the rest of its own group of writes.
void SaveSettings(SetupState& state);

}  // namespace zirk

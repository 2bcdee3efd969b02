// The uninstaller mode of the executable, started as remzap.exe by the
// installation's "Удаление ..." shortcuts with the uninstall log's path.
// Its question, the retry question and the closing text are message boxes
// under the log's title. /SILENT and /VERYSILENT ask nothing and say
// everything in the log of /LOG; /SILENT shows a progress window.
#pragma once

#include <string>
#include <vector>

namespace zirk {

// args without the program's own name. Returns the process's exit code.
int RunRemzap(const std::vector<std::string>& args);

}  // namespace zirk

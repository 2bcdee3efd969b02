// The uninstaller mode of the executable, started as remzap.exe by the
// installation's "Удаление ..." shortcuts with the uninstall log's path.
// It has no window of its own: its question, the retry question and the
// closing text are message boxes under the log's title.
#pragma once

#include <string>
#include <vector>

namespace zirk {

// args without the program's own name. Returns the process's exit code.
int RunRemzap(const std::vector<std::string>& args);

}  // namespace zirk

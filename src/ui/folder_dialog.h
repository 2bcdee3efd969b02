// The framework's own folder chooser, "Выбор каталога": folder name field,
// folder list, file list, drive list, a network button where the system has
// networking, OK and Cancel.
#pragma once

#include <string>

namespace zirk {

struct FolderDialogOptions {
    // The user may name a folder that does not exist yet.
    bool allowCreate = true;
    // OK on a folder that does not exist asks whether to create it; No keeps
    // the dialog open.
    bool prompt = true;
    // After OK the dialog creates the folder with its missing parents. An
    // empty name then raises "Указанный каталог нельзя создать"; other
    // failures are silent (the caller tests the folder).
    bool performCreate = false;
};

// Shows the chooser modally, starting in folder (the process's current
// folder when folder is empty or does not exist). On OK folder gets the
// chosen folder and the result is true; on Cancel nothing changes.
bool SelectDirectory(std::string& folder, const FolderDialogOptions& options);

}  // namespace zirk

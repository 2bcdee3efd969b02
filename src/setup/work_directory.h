// The student's working directory: which of its four states it is in, the
// folder bound to the environment when it is ready (results file stamped,
// shortcut made), and the results file created or deleted in it.
#pragma once

#include <string>

#include "setup/samples.h"
#include "setup/setup_state.h"

namespace zirk {

enum class WorkState {
    NoDirectory,    // none chosen, or the chosen one is gone
    NoResultsFile,  // the folder exists without Results.qrx
    Damaged,        // Results.qrx names no owner
    Ready,
};

struct WorkDirectoryView {
    WorkState State = WorkState::NoDirectory;
    std::string Shown;  // as the page shows it: a bare drive gets its backslash
    std::string Owner;  // of the results file; empty when there is none
};

// The state of WorkDirectory; changes nothing.
WorkDirectoryView ClassifyWorkDirectory(const SetupState& state);

// Makes the environment of a ready working directory the current one,
// stamps its code into the folder's results file and makes the folder's
// shortcut. Run by the start and by the user's acts that make a folder
// ready (choosing it, creating its results file), never by a refresh.
// Failures are silent: the next such act tries again.
void BindWorkDirectory(SetupState& state);

// What the working-directory page shows after a refresh.
struct WorkPageView {
    // Taken before the refresh changes the selected environment.
    SamplesButtonView Samples;
    TemplatesGroupView Templates;
    WorkDirectoryView Work;
};

// The refresh of the working-directory page: a directory that is gone is
// forgotten with the selected environment; an existing one selects the
// environment; a ready one makes its environment the current one. Writes
// nothing.
WorkPageView RefreshWorkDirectory(SetupState& state);

// Start-up: a stored working directory without a results file gets one,
// owner UserName, already stamped. Throws InOutError when it cannot be
// written.
void CreateMissingResultsFile(SetupState& state);

// The folder the chooser opens in: to change a directory, the current one
// (or the process's current folder without one); to determine the first
// one, the first drive root, which becomes the current folder.
std::string FolderToChooseFrom(const SetupState& state, bool change);

// The chooser's folder becomes the working directory when it exists; false
// when it does not (it could not be created).
bool TakeChosenWorkDirectory(SetupState& state, const std::string& folder);

// The name the owner dialog offers: the owner last entered, else the user.
std::string OwnerToSuggest(const SetupState& state);

// The owner as typed, trimmed, is kept as WorkLabel and written into a new
// results file in the working directory. Throws InOutError when the file
// cannot be written.
void CreateWorkResultsFile(SetupState& state, const std::string& owner);

// True when the working directory's results file is gone afterwards.
bool DeleteWorkResultsFile(const SetupState& state);

}  // namespace zirk

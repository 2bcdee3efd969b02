// The environment's executable: found at start when the settings do not name
// it, its status for the environment's page, and the folder beside it made
// ready (marker file, results file).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "setup/setup_state.h"
#include "setup/setup_user.h"

namespace zirk {

// Where the executable is looked for, in order.
std::vector<std::string> ExecutableCandidates(const SetupState& state, const TEnvir& envir);

// The first candidate that is an existing file; empty when none is.
std::string SearchExecutable(const SetupState& state, const TEnvir& envir);

// Start-up: takes the search's result when the settings named no
// executable. True when the browse button is to be shown (still none).
bool SearchMissingExecutable(SetupState& state, int envNumber);

// What the environment's page shows after a refresh. Whenever the page is
// showing and the browse button is visible, the focus goes to that button.
struct EnvironmentView {
    std::optional<std::string> BrowseCaption;  // set: the button's new caption
    std::optional<std::string> PathText;       // set: the path line's new text
    StatusLine Status;                         // also kept in TEnvir::Status
    // No executable: when the working-directory page is the active page, the
    // environment's page becomes active instead.
    bool ShowEnvironmentPage = false;
};

// Sets the environment's status; writes nothing.
EnvironmentView RefreshEnvironmentStatus(SetupState& state, int envNumber);

// Start-up, for a known executable: puts the marker file and a results file
// (owner UserName) beside it when missing or empty. Beside the setup the
// results file may be the user's own copy (WriteKeptFile), and a failure is
// told; elsewhere a results file that cannot be created throws InOutError.
void PrepareEnvironmentFolder(SetupState& state, SetupUser& user, int envNumber);

// The file-open dialog of the browse button.
struct ExecutableDialog {
    std::string InitialDir;
    std::string Title;
    std::string Filter;  // "description|pattern"
    std::string DefaultExt;
};

// The browse button acts only for environment 9 and only while its
// executable is unknown (a button of no environment shows the bare message
// "Error: ButtonBrowse" instead: the window's to do). nullopt: do nothing.
std::optional<ExecutableDialog> BeginBrowse(const SetupState& state, int envNumber);

// The file chosen in that dialog: taken unless its name lacks "QRX". The
// status is not refreshed.
EnvironmentView TakeChosenExecutable(SetupState& state, int envNumber, const std::string& path);

}  // namespace zirk

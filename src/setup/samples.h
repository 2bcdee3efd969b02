// Sample programs: the folder SAMPLES beside the setup, listed at start and
// copied on request into the folder SAMPLES of the working directory.
#pragma once

#include <optional>
#include <string>

#include "setup/setup_state.h"
#include "setup/setup_user.h"

namespace zirk {

// Caption of the samples button (Button12).
std::string SamplesButtonCaption();

// True when SetupDir holds the folder SAMPLES: the samples button is shown.
bool SamplesFolderExists(const SetupState& state);

// Fills SampleFiles and SampleFolders with every file and folder below
// SetupDir\SAMPLES, at every depth, in the system's listing order, a folder
// before what it holds. Links to other folders are not entered.
void CollectSamples(SetupState& state);

struct SamplesButtonView {
    bool Hide = false;  // once hidden, the button stays hidden
    bool Enabled = false;
    std::optional<std::string> Caption;
};
// The samples button at the start of every refresh of the working-directory
// page; the refresh then enables it exactly when the working directory exists.
SamplesButtonView RefreshSamplesButton(const SetupState& state);

struct TemplatesGroupView {
    bool Visible = false;
    bool AddEnabled = false;  // Button20
};
TemplatesGroupView RefreshTemplatesGroup(const SetupState& state);

// The samples button: asks whether to overwrite samples already in the
// working directory (Cancel: nothing happens), creates the folders, copies
// the files and reports; what could not be created or copied is reported as
// an error.
void AddSamples(SetupState& state, SetupUser& user);

}  // namespace zirk

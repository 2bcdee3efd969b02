// The setup's start: the command line, the imported settings, the
// environments, the settings, the results files, the samples and the file
// type, in that order, before the main window shows anything.
#pragma once

#include <string>
#include <vector>

#include "common/win32.h"
#include "setup/environment.h"
#include "setup/setup_state.h"
#include "setup/setup_user.h"
#include "setup/work_directory.h"

namespace zirk {

enum class StartOutcome {
    GoOn,        // show the window with the view below
    EndQuietly,  // quick mode, or a missing part already reported
    Guard,       // a step failed: show GuardMessage, then end
};

struct StartUpView {
    StartOutcome Outcome = StartOutcome::EndQuietly;
    std::string GuardMessage;

    struct Environment {
        int Number = 0;
        bool BrowseVisible = false;
        EnvironmentView View;
    };
    // Each present environment, in table order.
    std::vector<Environment> Environments;
    bool SamplesVisible = false;
    WorkPageView WorkPage;  // the page's first refresh
};

// Runs the start for the program at programPath with the arguments (without
// the program's own name). The process's current folder becomes SetupDir;
// the file type goes under classesRoot (nullptr: the key FileTypeClassesKey
// chooses). Missing parts are reported through
// user; the outcome of any failure is Guard, with the text users of this
// program have always seen.
StartUpView StartUp(SetupState& state, SetupUser& user, const std::string& programPath,
                    const std::vector<std::string>& args, HKEY classesRoot = nullptr);

}  // namespace zirk

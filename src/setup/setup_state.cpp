/*
 * Fills and queries the table of environments in SetupState. FillEnvironmentTable must run first:
 * with an empty table the name lookup gives kNoEnvironment and MarkPresentEnvironments finds
 * nothing. The selection is kept as a display name and turned into a number at each call.
 */
#include "setup/setup_state.h"

#include "common/files.h"

namespace zirk {

std::string EnvironmentKey(const TEnvir& envir) {
    return envir.Code + envir.VersionText;
}

void FillEnvironmentTable(SetupState& state) {
    // Strings are moved in whole: assigning literals member by member trips
    // a false -Wrestrict of GCC 12.
    TEnvir envir;
    envir.DisplayName = std::string("Zirk Studio");
    envir.Code = std::string("ZIRK");
    envir.VersionText = std::string("1");
    envir.MarkerFile = std::string("loadzirk.dat");
    envir.Version = 1;
    envir.HasPage = true;
    state.EnvirTable[kZirkEnvironment] = std::move(envir);
}

int EnvironmentNumberByName(const SetupState& state, std::string_view displayName) {
    const auto entry = state.EnvirTable.find(kZirkEnvironment);
    if (entry != state.EnvirTable.end() && entry->second.DisplayName == displayName) {
        return kZirkEnvironment;
    }
    return kNoEnvironment;
}

int SelectedEnvNumber(const SetupState& state) {
    return EnvironmentNumberByName(state, state.SelectedEnvironment);
}

bool MarkPresentEnvironments(SetupState& state) {
    bool any = false;
    for (auto& [number, envir] : state.EnvirTable) {
        // SetupDir ends in a backslash, so the marker's name is simply appended. Each call sets
        // Present anew, and a marker that has gone turns it off again.
        envir.Present = number == kZirkEnvironment && FileExists(state.SetupDir + envir.MarkerFile);
        any = any || envir.Present;
    }
    return any;
}

}  // namespace zirk

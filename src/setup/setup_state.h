// The setup program's state: what its main window holds besides controls.
// The window owns one SetupState; the engines take it by reference and
// return what the window is to show as plain data.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/results_record.h"

namespace zirk {

// The status line of an environment's page: red for a problem.
struct StatusLine {
    std::string Text;
    bool Red = true;
};

// One programming environment the exercise collection runs in. The
// controls of its page belong to the window; their state is kept here.
struct TEnvir {
    std::string DisplayName;
    std::string Code;         // letters of the environment code
    std::string VersionText;  // digits of the environment code
    std::string MarkerFile;   // in SetupDir: the environment's parts are installed
    int Version = 0;
    bool Present = false;
    std::string Libraries;  // kept from XL.INI, nothing uses it
    std::string ExePath;    // empty while the executable is not known
    bool HasPage = false;
    // Shown by the page; the save at close reads Status.Red.
    StatusLine Status;
};

// The environment known to this system and the number that means "none".
inline constexpr int kZirkEnvironment = 9;
inline constexpr int kNoEnvironment = 8;
// The environment's program, which the setup finds, links and associates.
inline constexpr char kZirkExecutable[] = "ZirkQRX.exe";

struct SetupState {
    std::string SetupDir;  // with its trailing backslash
    // The user's own place for what the setup keeps beside itself (XL.INI,
    // ZIRK.ini, the environment's Results.qrx) when SetupDir refuses the
    // user's writes; with its trailing backslash. A file there wins over
    // the one in SetupDir. Empty: no such place.
    std::string UserDir;
    std::map<int, TEnvir> EnvirTable;
    std::string ImportDir;  // from the command line, empty for none
    bool FastMode = false;
    std::string WorkDirectory;  // without a trailing backslash, empty for none
    // A stored working directory on a drive this process cannot see (a
    // network drive mapped for another logon): not the working directory of
    // this run, but saved back as it was while no other is chosen.
    std::string UnseenWorkDirectory;
    std::string WorkLabel;  // owner last entered for a new results file
    std::string UserName;
    std::string CurrentEnvCode;              // environment code last read or set: letters
    int CurrentEnvNumber = 0;                // and number
    std::string SelectedEnvironment;         // display name, empty for none
    std::vector<std::string> SampleFiles;    // relative to SetupDir + "SAMPLES"
    std::vector<std::string> SampleFolders;  // parents before their children
    bool TemplatesAvailable = false;
    // The import at start found the student's xl.ini and could not put it
    // in place: what this run reads is not the student's, so it is not
    // copied back at close.
    bool ImportFailed = false;
    // A failed write has been told to the user: it is told once a run.
    bool WriteFailureTold = false;
    // Draws the random parts of new results files; seeded at start.
    RandomGenerator Random = RandomGenerator::SeededFromClock();
};

// The settings key and results-file code of an environment: "ZIRK1".
std::string EnvironmentKey(const TEnvir& envir);

// Puts this system's one environment, number 9, into the table.
void FillEnvironmentTable(SetupState& state);

// 9 for the display name of entry 9, 8 (none) for anything else.
int EnvironmentNumberByName(const SetupState& state, std::string_view displayName);
// The number of SelectedEnvironment.
int SelectedEnvNumber(const SetupState& state);

// Present := the environment is number 9 and its marker file lies in
// SetupDir. False when no environment is present.
bool MarkPresentEnvironments(SetupState& state);

}  // namespace zirk

// The program's exit codes. Classrooms install the product unattended from
// deployment tools that read them, so each names one way a run ended.
#pragma once

namespace zirk {

// Installed without problems, the user left before installing, or the
// setup program ended normally.
inline constexpr int kExitSuccess = 0;
// Installed, but files or shortcuts are listed in the report as failed.
inline constexpr int kExitInstalledWithProblems = 1;
// Nothing installed: the run was rolled back (damaged data, a file that
// could not be written or read, a destination that could not be prepared).
inline constexpr int kExitRolledBack = 2;
// A data volume is missing beside the installer at start.
inline constexpr int kExitDataMissing = 3;
// The setup program's start-up guard ended it.
inline constexpr int kExitSetupStartFailed = 4;
// The installer's command line holds an argument it does not know, or its
// log cannot be made: nothing installed.
inline constexpr int kExitBadCommandLine = 5;

// The uninstaller (remzap.exe). Everything the log lists is removed, or the
// user answered "No" to its question and nothing was touched:
// kExitSuccess. Removed, but files are listed as left:
inline constexpr int kExitUninstallLeftFiles = 5;
// Nothing removed: no log named, or the named file cannot be read or is no
// uninstall log.
inline constexpr int kExitUninstallNoLog = 6;
// Nothing removed: the command line holds an argument it does not know, or
// the log of the run (/LOG) cannot be made.
inline constexpr int kExitUninstallBadCommandLine = 7;

}  // namespace zirk

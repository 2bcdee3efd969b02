// What the uninstaller makes of its command line and of the uninstall log,
// and which of the log's paths it may touch. The log is outside input: it
// may be damaged or written by someone else, so only paths inside the
// places an installation uses are ever acted on. Pure code: the
// uninstaller's Win32 layer asks the disk.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unattended_switches.h"

namespace zirk {

struct UninstallCommandLine : UnattendedSwitches {
    // The shortcuts pass the log's path, quoted, as the only argument;
    // empty when none is given.
    std::string uninstallLog;
    // /ELEVATED: the instance the uninstaller started for elevation after
    // the user's "Да"; it neither asks again nor starts another. Not for users.
    bool relaunched = false;
    // A second path, a switch it does not know, an empty argument: nothing
    // is removed when there is one.
    std::vector<std::string> unknown;
};

// args without the program's own name: the log's path and the shared
// switches (/SILENT, /VERYSILENT, /LOG, /?) in any order.
UninstallCommandLine ParseUninstallCommandLine(const std::vector<std::string>& args);

// The arguments of the instance started for elevation: the uninstall log
// (full), the quiet switches given, the log of /LOG when one is open (the
// new instance goes on with it) and /ELEVATED.
std::vector<std::string> UninstallRelaunchArguments(const std::vector<std::string>& given,
                                                    std::string_view uninstallLog,
                                                    std::string_view logFile);

// The text of the uninstaller's /? window.
std::string UninstallerHelpText();

// The four texts of the log's first line, in their order there.
enum UninstallText : std::size_t {
    kUninstallTitle,           // the uninstaller's window title
    kUninstallQuestion,        // asked before anything is removed
    kUninstallAllRemoved,      // said when everything is gone
    kUninstallRemainedLeadIn,  // before the list of what stayed
};

struct UninstallLogView {
    std::array<std::string, 4> Texts;
    // Every further line that is not blank, trimmed, each path once
    // (compared without regard to case), in the log's order.
    std::vector<std::string> Paths;
};

// Reads the log's bytes (Windows-1251, or UTF-16LE with its mark). nullopt
// when the first line does not hold four texts each followed by "|".
std::optional<UninstallLogView> ParseUninstallLog(std::string_view bytes);

// The installation's folder of a log at InstallDir\UNINST\{name}; nullopt
// when the log lies elsewhere, or the folder would be a drive or share root
// (everything on the disk would then count as the installation's).
std::optional<std::string> InstallDirOfLog(std::string_view logPath);

// The places an installation writes to. Empty folders stand for none.
struct UninstallPlaces {
    std::string InstallDir;
    std::string ProgramsMenuDir;  // the Start menu's Programs folder
    std::string DesktopDir;
    // The same of all users, where an installation for every user puts them.
    std::string AllUsersProgramsMenuDir;
    std::string AllUsersDesktopDir;
};

enum class PathPlace {
    Outside,
    Installation,
    ProgramsMenu,
    Desktop,
    AllUsersProgramsMenu,
    AllUsersDesktop
};

// Where a log's path lies. A path counts only when it is absolute ("C:\"
// or "\\server\share\"), has no "." or ".." part, no empty part, no part
// ending in a dot or blank (the system would strip them), no forward slash
// and none of the characters names cannot hold (a stream's ":" included),
// and lies strictly inside a place. In the Programs folder and on the
// desktop only shortcut files (".lnk") count: the installation puts
// nothing else there.
PathPlace PlaceOf(std::string_view path, const UninstallPlaces& places);

// The place's folder of a path that lies in one.
std::string_view PlaceFolder(PathPlace place, const UninstallPlaces& places);

struct UninstallPlan {
    std::vector<std::string> Files;    // to remove, in the log's order
    std::vector<std::string> Refused;  // outside the places: left, and reported
    // The folders above Files inside their place, each once, deepest first:
    // removed when they have become empty. The log's UNINST folder and the
    // installation's folder are not among them; they go last, after the log.
    std::vector<std::string> Folders;
};

// logPath itself is left out of Files: the log is removed last.
UninstallPlan PlanUninstall(const std::vector<std::string>& paths, std::string_view logPath,
                            const UninstallPlaces& places);

// The folder list beside the log (FolderListPath), in the log's encodings:
// every line that is not blank, trimmed, each folder once (compared without
// regard to case), in the list's order. Outside input like the log: what
// it names is checked by PlanListedFolders.
std::vector<std::string> ParseFolderList(std::string_view bytes);

// The folders the product's installer makes for any destination
// (CreateFolders, with %InstallDir% expanded as installDir).
std::vector<std::string> ProductCreateFolders(std::string_view installDir);

struct ListedFoldersPlan {
    // Removed when empty, after the installation's folder: deepest first.
    std::vector<std::string> Folders;
    std::vector<std::string> Refused;  // left alone, said in the run's log only
};

// Which listed folders may go. A folder counts only when it is a plain
// absolute path as PlaceOf takes it, not a drive or share root, and lies
// strictly inside one of the places, or holds the installation's folder
// (a parent the installer made for a new destination), or is one of
// productFolders.
ListedFoldersPlan PlanListedFolders(const std::vector<std::string>& listed,
                                    const UninstallPlaces& places,
                                    const std::vector<std::string>& productFolders);

// The places whose folders must take this process's writes for the plan:
// the installation (the log lies there) and the all-users Programs folder
// and desktop when the plan removes something from them. The user's own
// places are the user's to write.
std::vector<PathPlace> PlacesToProbe(const UninstallPlan& plan, const UninstallPlaces& places);

// The file type's open command as the setup writes it ("\"{exe}\" \"%1\"",
// or an unquoted program path before the first blank) starts a program
// that lies directly in installDir.
bool OpenCommandPointsInto(std::string_view command, std::string_view installDir);

// The retry question for a file that could not be removed because it is in use.
std::string UninstallRetryQuestion(std::string_view path);

// The closing text: the third text when nothing stayed, else the fourth
// text followed by one remaining path per line; then, when files stayed in
// folders closed to this user's writes (closedFolders), a line that says
// so, for otherwise nothing tells the user why.
std::string UninstallReport(const std::array<std::string, 4>& texts,
                            const std::vector<std::string>& remained,
                            const std::vector<std::string>& closedFolders = {});

}  // namespace zirk

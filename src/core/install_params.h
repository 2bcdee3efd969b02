// The installer's parameter set: everything particular to the product being
// installed, plus the values of the installer's settings file. The engine
// and the windows read it; only the fields named in ExpandForExtraction and
// the placement's CreateFolders change after start-up.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

// One shortcut to create. Target, Params, WorkDir and Folder may hold
// "%InstallDir%"; Name never is expanded.
struct TLink {
    std::string Target;
    std::string Params;
    std::string WorkDir;
    std::string Folder;  // where the shortcut file is made
    std::string Name;    // shortcut file name without ".lnk"

    bool operator==(const TLink&) const = default;
};

// Folders the installer determines at run time, without trailing backslash.
struct InstallerFolders {
    std::string SourceDir;        // folder of the running installer
    std::string ProgramFilesDir;  // may be a bare drive ("C:") or empty
    std::string InstallDir;       // known only once Install is pressed
    std::string SystemDir;
    std::string ProgramsMenuDir;  // empty when the shell cannot name it
    std::string DesktopDir;       // empty when the shell cannot name it
};

// Capacities of the original fixed lists; vectors hold the entries and their
// size is the count. Only the settings file's ExcludeDir list is bounded.
inline constexpr int kMaxExcludeDirs = 20;
inline constexpr int kMaxComponents = 21;

struct InstallParams {
    std::string ProductName;
    std::string ProductKind;     // nominative, inside messages
    std::string ProductKindGen;  // genitive, inside messages
    std::string InstallTitle;    // prefix of the progress window's captions
    std::string ProgramGroup;    // below ProgramsMenuDir, with a leading backslash

    std::string DataFileName;  // first data volume's file name
    int VolumeCount = 1;

    std::string OldVersionMarker;  // folder whose existence blocks installing
    std::string OldVersionMessage;

    std::vector<std::string> RequiredFiles;  // relative to the destination
    std::string BaseVersionMessage;          // may hold "%InstallDir%"

    std::vector<std::string> KeptFiles;      // archive root names never replaced
    std::vector<std::string> CreateFolders;  // grows during placement

    std::string SetupExeName;
    std::string PostInstallFile;
    std::string PostInstallParams;
    std::string PostInstallDir;
    std::string PostInstallNotice;  // begins with its own line break

    std::vector<TLink> LinkTable;

    std::string UninstallLogName;
    // Uninstaller title, question, full-success and partial-success texts.
    std::array<std::string, 4> UninstallTexts;
    std::vector<std::string> UninstallExtras;  // expanded only when logged

    // Optional components: display text and top-level archive folder of
    // each; both lists have the same size (at most kMaxComponents).
    std::vector<std::string> ComponentTexts;
    std::vector<std::string> ComponentDirs;
    std::string ComponentDialogCaption;
    std::string ComponentDialogText;
    int ComponentListHeight = 0;  // pixels
    bool AllowNoComponent = false;

    // Values of the settings file, with their defaults.
    std::string IniInstallDir;
    bool AutoRun = false;
    bool SelectDialog = true;
    bool FinalMessage = true;
    bool StartMenuLinks = true;
    bool DesktopLinks = true;
    bool RunSetup = true;
    std::string SetupParams;
    std::vector<std::string> ExcludeDirs;  // as written, at most kMaxExcludeDirs

    // Upper-cased (UpperText) top-level archive folders not to install; built
    // when Install is pressed.
    std::vector<std::string> ExcludedTopDirs;

    int ComponentCount() const { return static_cast<int>(ComponentDirs.size()); }
    int LinkCount() const { return static_cast<int>(LinkTable.size()); }
};

// "setup.exe" -> "setup.dat"; a path is reduced to its file name first.
std::string DataFileNameFor(std::string_view exeFileName);

// File name of data volume n (from 1): the data file name, then nothing for
// volume 1 and the decimal n after it ("setup.dat", "setup.dat2", ...).
std::string VolumeFileName(std::string_view dataFileName, int volume);

// SourceDir + "\" + VolumeFileName.
std::string VolumePath(std::string_view sourceDir, std::string_view dataFileName, int volume);

// The installer settings file beside the executable: its extension becomes
// ".ini" (D:\dist\setup.exe -> D:\dist\setup.ini).
std::string InstallerSettingsPath(std::string_view exePath);

// Fills the product values of "Zirk Studio" (names, texts, volumes, kept
// files, shortcuts, uninstaller texts). The settings-file fields are left as
// they are. exeFileName is the installer's own file name (or full path).
void FillProductParams(InstallParams& params, const InstallerFolders& folders,
                       std::string_view exeFileName);

// Resets the settings-file fields to their defaults.
void ResetInstallerSettings(InstallParams& params);

// A flag of the settings file: 0 is off, any other integer (ParseProfileInt)
// on; a missing key or a value that is no integer leaves the default.
bool ParseProfileFlag(std::optional<std::string_view> value, bool defaultValue);

// Reads a value of the settings file: nullopt when the key is missing. The
// reader gets section and key names; it may throw, which ends the reading.
using ProfileReader =
    std::function<std::optional<std::string>(std::string_view section, std::string_view key)>;

// Reads the settings file's keys into params (after ResetInstallerSettings).
// The first "%PROGRAMFILESDIR%" of Main.InstallDir is expanded. ExcludeDir
// keys "1".."20" are read in order up to the first missing or empty one.
// An error from the reader ends the reading silently: values read so far
// stay, the rest keep their defaults.
void ApplyInstallerSettings(InstallParams& params, const ProfileReader& read,
                            std::string_view programFilesDir);

// Expands the macros once, when the extraction starts: PostInstallFile,
// PostInstallDir, SetupParams (then %STARTDIR%, then trimmed), which replaces
// PostInstallParams when not empty (else PostInstallParams is expanded),
// CreateFolders and the first four fields of every shortcut.
void ExpandForExtraction(InstallParams& params, std::string_view installDir,
                         std::string_view sourceDir);

// Initial check marks of the component list: checked unless the component's
// folder equals (case ignored) one of the ExcludeDirs.
std::vector<bool> InitialComponentChecks(const InstallParams& params);

// ExcludedTopDirs when Install is pressed: the upper-cased folders of the
// unchecked components in list order, then every ExcludeDirs entry that
// names no component, upper-cased (case ignored).
std::vector<std::string> BuildExcludedTopDirs(const InstallParams& params,
                                              const std::vector<bool>& checked);

}  // namespace zirk

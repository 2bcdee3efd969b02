// The installer's engine: the run that the progress window starts (folders,
// staging, the data volumes, placement of every file, shortcuts, uninstall
// log, report, the setup program) and the rollback when the data cannot be
// read. It never touches a control: what it shows or asks goes through
// InstallerUi, which the progress window implements and a test scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/install_params.h"
#include "core/install_report.h"
#include "installer/install_file_error.h"
#include "installer/run_journal.h"

namespace zirk {

// The progress bar gives each data volume 100 units and each shortcut
// record 5.
inline constexpr int kProgressUnitsPerVolume = 100;
inline constexpr int kProgressUnitsPerLink = 5;

enum class MessageKind { Error, Warning, Information };

class InstallerUi {
public:
    virtual ~InstallerUi() = default;
    // The status line of the progress window.
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgress(int position, int maximum) = 0;
    // Lets the window paint and answer while the run works.
    virtual void ProcessMessages() = 0;
    // The retry question: a warning with "Повтор" (default) and "Далее".
    // True to try again (Повтор; also Esc or closing the box), false for Далее.
    virtual bool AskRetry(const std::string& text) = 0;
    // A modal message with an OK button.
    virtual void ShowMessage(MessageKind kind, const std::string& text) = 0;
    // Hides the progress window before the final report.
    virtual void HideWindow() = 0;
    // Asks the application to end; the run returns afterwards.
    virtual void Terminate() = 0;
    // A line of the administrator's log of the run (/LOG); nothing by default.
    virtual void Log(const std::string& /*line*/) {}
};

// Starts the post-installation program (file, parameters, working folder).
using ProgramStarter =
    std::function<void(const std::string& file, const std::string& params, const std::string& dir)>;

// The old version of a file the run replaced, kept in the staging folder
// until the run is through.
struct KeptCopy {
    std::string path;
    std::uint32_t attributes = 0;  // of the file it was kept from
    bool moved = false;            // renamed away, not linked or copied
};

// What one run gathers. What it changed on the disk, and the uninstall
// log's lines, are in its journal.
struct InstallRunState {
    InstallFailures Failures;  // for the report
    // The destination folder of the last placed file: entries of one folder
    // follow each other, so it is looked for once.
    std::string LastFolder;
    bool Finished = false;  // the uninstall log has been written

    std::string StagingDir;       // InstallDir\TEMP, or TEMP1... when TEMP is taken
    bool StagingCreated = false;  // only a staging folder this run made is removed
    // Kept copies that could not be put back: the staging folder keeps them.
    std::vector<StrandedCopy> Stranded;
    int KeptNumber = 0;  // of the last old version kept, which names it
    int CurrentVolume = 0;
    int ProgressPosition = 0;
    int ProgressMaximum = 0;
    bool Aborted = false;    // the run was rolled back
    std::string ReportText;  // the completion report as built
};

// One installation. The progress window makes it when it becomes active:
//   InstallEngine engine(params, folders, journal, *this, GetModuleFilePath(), kArchivePassword);
//   engine.Run();
// Run returns after the engine has asked the application to terminate (on
// success, after damaged data, or when the destination cannot be prepared).
class InstallEngine {
public:
    // params and folders (with InstallDir set) are read and, where the run
    // expands macros or records folders it makes, changed. exePath is the
    // running executable, copied as the setup program; password opens the
    // data volumes. journal is the run's, begun by the title window (which
    // records the destination it made); the run ends it.
    InstallEngine(InstallParams& params, const InstallerFolders& folders, RunJournal& journal,
                  InstallerUi& ui, std::string exePath, std::string password);

    // Replaces how the setup program is started (tests record it instead).
    void SetProgramStarter(ProgramStarter starter) { starter_ = std::move(starter); }

    // The whole run, from the first message pump to the terminate request.
    void Run();

    // Moves one unpacked file (its stored name, backslash-separated) from the
    // staging folder to its destination and records the outcome.
    void PlaceFile(const std::string& storedName);
    // A file entry that could not be unpacked intact: listed as failed unless
    // placement would have passed it over anyway. storedTime is the entry's
    // modification time in FILETIME units (UTC).
    void RecordDamagedEntry(const std::string& storedName, std::uint64_t storedTime);

    // The program's exit code for how the run ended (core/exit_codes.h).
    int ExitCode() const;

    InstallRunState& State() { return state_; }
    const InstallRunState& State() const { return state_; }
    const InstallParams& Params() const { return params_; }

    // Texts the engine shows, built from the parameters.
    std::string RetryQuestion(const std::string& destination) const;
    std::string DamagedDataMessage() const;

private:
    // The run's steps (install_engine.cpp). Prepare makes the destination's
    // folders and the staging folder; when it cannot, it has ended the run.
    bool Prepare();
    bool MakeStaging();
    void StageSetupProgram();
    bool ExtractVolume(int volume);
    // The damaged-data path: says which volume, then ends without installing.
    void AbortInstallation();
    void EndWithoutInstalling(const std::string& message);
    void RollBack();
    // Removes the staging folder, but never a kept copy stranded in it;
    // says which those are.
    void RemoveStaging();

    // Placement's steps (placement.cpp).
    std::string Destination(const std::string& storedName) const;
    void MakeFolderOf(const std::string& destination);
    bool ReplaceAsking(const std::string& staged, const std::string& destination, bool system);
    // Puts staged over destination in one step; the system's error code, 0
    // on success.
    std::uint32_t ReplaceWith(const std::string& staged, const std::string& destination,
                              std::uint32_t flags);
    bool CreateUnlessPresent(const std::string& staged, const std::string& destination,
                             bool system);
    // Keeps a file the run is about to replace (its attributes just read)
    // in the staging folder, so that a rollback can bring it back. A hard
    // link or a rename costs no disk space; a copy is made only where
    // neither works (another volume); each way is announced in the journal
    // before it is tried. linkAllowed is false for a file that
    // is then written in place, which a link would share. nullopt when
    // there is no staging folder of the run's own (error 0), or when the
    // file is in use or refused (error says how); any other failure to
    // write the copy throws InstallFileError.
    std::optional<KeptCopy> KeepOld(const std::string& path, std::uint32_t attributes,
                                    bool linkAllowed, std::uint32_t& error);
    // Undoes KeepOld after the file could not be replaced.
    void PutBack(const KeptCopy& kept, const std::string& path);

    // The completion's steps (completion.cpp).
    void FinishInstallation();
    void MakeShortcuts();
    void WriteUninstallLog();
    // The folders the run made outside the destination, in a list beside
    // the log; written only when there is one to list or a list already.
    void WriteFolderList();
    // Replaces a file of the UNINST folder with contentOf(its old bytes),
    // journaled so that a rollback brings the old file back and removes a
    // new one. False, and nothing changed, when contentOf gives nothing.
    // Throws InstallFileError.
    bool WriteUninstallFile(
        const std::string& path,
        const std::function<std::optional<std::string>(std::optional<std::string_view>)>&
            contentOf);
    void Report();

    InstallParams& params_;
    const InstallerFolders& folders_;
    RunJournal& journal_;
    InstallerUi& ui_;
    std::string exePath_;
    std::string password_;
    ProgramStarter starter_;
    InstallRunState state_;
};

// The staging folder a run into installDir makes: TEMP, or TEMP1... when
// something of that name is there already (it may hold someone's files).
std::string StagingFolderFor(std::string_view installDir);

// The longest path an installation into folders.InstallDir would make (a
// file unpacked into the staging folder, a file placed, the shortcut in the
// destination) that the system cannot make, or nullopt when all fit or the
// system takes long paths. Reads the volumes' directories; a damaged or
// missing volume is left to the run, which reports it.
std::optional<std::string> PathBeyondSystemLimits(const InstallParams& params,
                                                  const InstallerFolders& folders);

// Whether a data volume holds entries for the system folder (SYSTEM\...).
// A damaged or missing volume counts as holding none: the run reports it.
bool HasSystemEntries(const InstallParams& params, const InstallerFolders& folders);

// The error says that a file is in use (shared, locked or mapped by a
// program): what closing programs may cure, so the user is asked to retry.
bool IsInUseError(std::uint32_t code);
// The file at path, which an operation failed on with error, is held by a
// running program rather than closed to the user: an in-use error, or
// access denied where a look at the file shows that a program holds it.
bool IsHeldByAProgram(const std::string& path, std::uint32_t error);

// The first part of a stored name is in ExcludedTopDirs. folder is the
// stored name's folder part; only the text before its first backslash counts.
bool IsExcludedEntry(std::string_view folder, const std::vector<std::string>& excludedTopDirs);
// The stored name begins with "SYSTEM\" (ASCII case rules).
bool IsSystemEntry(std::string_view storedName);
// The whole stored name is one of keptFiles (case ignored).
bool IsKeptFile(std::string_view storedName, const std::vector<std::string>& keptFiles);

}  // namespace zirk

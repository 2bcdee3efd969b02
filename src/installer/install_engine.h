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

// Placement announces the intents of the files to come in groups, read
// from the volume's directory, and flushes the journal once per group
// before the first of them is placed; each file is still placed as soon as
// it is unpacked. A flush writes the volume's metadata through to the disk
// (milliseconds on an SSD, tens on a hard disk), while placing one file is
// a rename of well under a millisecond: 128 files make the flush a small
// part of a group's time and its intents about 40 KB. The byte bound keeps
// a group to what is unpacked in a fraction of a second, so that the look
// at a destination that its intent rests on is never old.
inline constexpr std::size_t kAnnouncedFiles = 128;
inline constexpr std::uint64_t kAnnouncedBytes = 8 * 1024 * 1024;

// A file entry of a volume as its directory lists it.
struct UpcomingFile {
    std::string storedName;
    std::uint64_t size = 0;
};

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
    bool LastFolderIsNew = false;  // announced by the run, made when needed
    bool Finished = false;         // the uninstall log has been written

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

    // The file entries of the volume about to be unpacked, in order.
    // Placement looks at their destinations and announces its intents for
    // them a group at a time; a file it was not told of is announced alone.
    void ExpectFiles(std::vector<UpcomingFile> files);
    // Moves one unpacked file (its stored name, backslash-separated) from the
    // staging folder to its destination and records the outcome. A file
    // that does not go as announced (held, refused, on another volume,
    // changed since the look) takes the step-by-step way, each step
    // announced and flushed on its own.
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
    std::string UninstallDir() const;  // InstallDir\UNINST
    // Makes the staging folder whose intent made announced.
    bool MakeStaging(std::uint32_t made);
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
    // How one announced file goes in place.
    struct PlannedFile {
        enum class Route {
            Excluded,    // a component not chosen: passed over
            UsersFile,   // a kept file already there: it stays as it is
            CreateOnly,  // a kept file not there: created, never over another
            New,         // nothing there: moved in, never over another
            OverOld,     // an old file: kept by a second name, then replaced
            StepByStep,  // anything else, and the system folder's files
        };
        std::string storedName;
        Route route = Route::StepByStep;
        std::string destination;
        bool system = false;
        bool inNewFolder = false;      // its folder is among the announced
        std::uint32_t attributes = 0;  // OverOld: of the old file
        std::string kept;              // OverOld: the old file's second name
        std::uint32_t keepIntent = 0;
        std::uint32_t placeIntent = 0;
    };
    // Announces the group of expected files that begins with storedName
    // (or that file alone) and flushes the journal.
    void AnnounceFrom(const std::string& storedName);
    PlannedFile PlanFile(const std::string& storedName, std::vector<std::string>& announced);
    void CarryOut(const PlannedFile& file);
    std::string Destination(const std::string& storedName) const;
    // Announces the missing levels of destination's folder, not yet made.
    void AnnounceFolderOf(const std::string& destination, std::vector<std::string>& announced);
    std::string NextKeptName();
    bool ReplaceAsking(const std::string& staged, const std::string& destination, bool system);
    // Puts staged over destination in one step; the system's error code, 0
    // on success.
    std::uint32_t ReplaceWith(const std::string& staged, const std::string& destination,
                              std::uint32_t flags);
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
    // The outcome of a file placed over an old one (or not) in the run log.
    void LogPlacement(const std::string& destination, bool existed, bool placed);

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
    std::vector<UpcomingFile> upcoming_;
    std::size_t nextUpcoming_ = 0;    // the first not yet announced
    std::vector<PlannedFile> plans_;  // the announced group
    std::size_t nextPlan_ = 0;        // the first of it not yet placed
    std::string lastMadeFolder_;      // the folder the last new-folder file needed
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

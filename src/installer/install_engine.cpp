// The run as a sequence of steps: prepare the destination and the staging
// folder, unpack and place each data volume, then complete, or roll back
// what the journal recorded when the data cannot be read to the end.
#include "installer/install_engine.h"

#include <algorithm>

#include "common/files.h"
#include "common/shell.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "common/handles.h"
#include "core/exit_codes.h"
#include "core/path_limits.h"
#include "core/path_macros.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/uninstall_log.h"
#include "core/zip_reader.h"
#include "installer/staging_sink.h"
#include "installer/volume_source.h"

namespace zirk {

namespace {

std::string FolderFailureMessage(const std::string& folder, DWORD code) {
    return std::string("Невозможно создать каталог \"") + folder + "\".\r\n" + SystemMessage(code) +
           std::string("\r\nПродолжение установки невозможно.");
}

std::string FileFailureMessage(const InstallFileError& error) {
    const char* const doing = error.Operation() == InstallFileError::Access::Read
                                  ? "Ошибка при чтении файла \""
                                  : "Ошибка при записи файла \"";
    return std::string(doing) + error.Path() + "\".\r\n" + SystemMessage(error.Code()) +
           std::string("\r\nПродолжение установки невозможно.");
}

}  // namespace

InstallEngine::InstallEngine(InstallParams& params, const InstallerFolders& folders,
                             RunJournal& journal, InstallerUi& ui, std::string exePath,
                             std::string password)
    : params_(params),
      folders_(folders),
      journal_(journal),
      ui_(ui),
      exePath_(std::move(exePath)),
      password_(std::move(password)),
      starter_([](const std::string& file, const std::string& parameters, const std::string& dir) {
          RunProgram(file, parameters, dir, 0);
      }) {}

void InstallEngine::Run() {
    ui_.ProcessMessages();
    std::string fileFailure;
    try {
        if (!Prepare()) {
            return;
        }
        StageSetupProgram();
        bool lastEntryPlaced = false;
        for (int volume = 1; volume <= params_.VolumeCount; ++volume) {
            state_.CurrentVolume = volume;
            lastEntryPlaced = ExtractVolume(volume);
        }
        // Volumes that end before their last file was placed are damaged.
        if (lastEntryPlaced) {
            FinishInstallation();
        }
    } catch (const InstallFileError& error) {
        fileFailure = FileFailureMessage(error);
    } catch (...) {
        // Damaged or unreadable data, or a failure while completing before
        // the log was written: the rollback below says so.
    }
    if (state_.Finished) {
        return;
    }
    if (fileFailure.empty()) {
        AbortInstallation();
    } else {
        EndWithoutInstalling(fileFailure);
    }
}

bool InstallEngine::Prepare() {
    ExpandForExtraction(params_, folders_.InstallDir, folders_.SourceDir);
    state_ = InstallRunState{};
    state_.ProgressMaximum =
        params_.VolumeCount * kProgressUnitsPerVolume + params_.LinkCount() * kProgressUnitsPerLink;
    ui_.SetProgress(0, state_.ProgressMaximum);
    // The folders are announced together, with one flush.
    std::vector<std::string> announced;
    std::vector<std::vector<std::string>> listed;
    for (const std::string& folder : params_.CreateFolders) {
        listed.push_back(journal_.AnnounceFolders(folder, announced));
    }
    const std::string uninstallDir = UninstallDir();
    const std::vector<std::string> uninstallLevels =
        journal_.AnnounceFolders(uninstallDir, announced);
    state_.StagingDir = StagingFolderFor(folders_.InstallDir);
    const std::uint32_t staging = journal_.Announce(JournalRecord::StagingMade(state_.StagingDir));
    journal_.Flush();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        MakeAnnouncedFolders(listed[i], params_.CreateFolders[i]);  // a failure is ignored
    }
    if (!MakeAnnouncedFolders(uninstallLevels, uninstallDir)) {
        EndWithoutInstalling(FolderFailureMessage(uninstallDir, GetLastError()));
        return false;
    }
    if (!MakeStaging(staging)) {
        EndWithoutInstalling(FolderFailureMessage(state_.StagingDir, GetLastError()));
        return false;
    }
    for (std::string& line : InitialLogLines(params_, folders_.InstallDir)) {
        journal_.LogLine(std::move(line));
    }
    return true;
}

std::string InstallEngine::UninstallDir() const {
    return FolderOf(UninstallLogPath(folders_.InstallDir, params_.UninstallLogName));
}

std::string StagingFolderFor(std::string_view installDir) {
    // A TEMP that is already there may hold someone else's files: the run
    // stages beside it and never removes it.
    std::string staging = std::string(installDir) + "\\TEMP";
    for (int n = 1; FileAttributes(staging).has_value(); ++n) {
        staging = std::string(installDir) + "\\TEMP" + std::to_string(n);
    }
    return staging;
}

bool HasSystemEntries(const InstallParams& params, const InstallerFolders& folders) {
    bool found = false;
    for (int volume = 1; volume <= params.VolumeCount && !found; ++volume) {
        try {
            VolumeSource source(VolumePath(folders.SourceDir, params.DataFileName, volume));
            ZipReader(source).Scan(
                [&](const ZipEntryInfo& entry) { found = found || IsSystemEntry(entry.name); });
        } catch (const std::exception&) {
            // The run says which volume is damaged.
        }
    }
    return found;
}

std::optional<std::string> PathBeyondSystemLimits(const InstallParams& params,
                                                  const InstallerFolders& folders) {
    if (SystemTakesLongPaths()) {
        return std::nullopt;
    }
    const std::string staging = StagingFolderFor(folders.InstallDir);
    std::vector<std::string> paths;
    for (int volume = 1; volume <= params.VolumeCount; ++volume) {
        try {
            VolumeSource source(VolumePath(folders.SourceDir, params.DataFileName, volume));
            ZipReader(source).Scan([&](const ZipEntryInfo& entry) {
                paths.push_back(staging + "\\" + entry.name);
                if (IsSystemEntry(entry.name)) {
                    paths.push_back(folders.SystemDir + "\\" +
                                    entry.name.substr(entry.name.find('\\') + 1));
                }
            });
        } catch (const std::exception&) {
            // The run says which volume is damaged.
        }
    }
    // Shortcuts elsewhere do not depend on the destination; the report
    // lists those that fail.
    for (const TLink& link : params.LinkTable) {
        if (UpperAscii(link.Folder).find(kInstallDirMacro) != std::string::npos) {
            paths.push_back(ExpandInstallDir(link.Folder, folders.InstallDir) + "\\" + link.Name +
                            ".lnk");
        }
    }
    const std::string log = UninstallLogPath(folders.InstallDir, params.UninstallLogName);
    paths.push_back(log);
    paths.push_back(FolderListPath(log));
    return LongestPathBeyondLimits(paths);
}

bool InstallEngine::MakeStaging(std::uint32_t made) {
    state_.StagingCreated = CreateDir(state_.StagingDir);
    if (state_.StagingCreated) {
        // What goes into the staging folder is not recorded file by file:
        // a recovery removes it whole, which it does only for a staging
        // folder known to be the run's.
        journal_.Done(made);
        journal_.Flush();
    }
    return state_.StagingCreated;
}

void InstallEngine::StageSetupProgram() {
    if (params_.SetupExeName.empty()) {
        return;
    }
    // The setup program is placed with the data at the end. A copy cut
    // short is removed, so placement lists the setup program as failed; on
    // a full disk the next write ends the run.
    const std::string copy = state_.StagingDir + "\\" + params_.SetupExeName;
    if (!CopyFileOver(exePath_, copy)) {
        RemoveFile(copy);
        return;
    }
    ClearReadOnly(copy);
    // The copy took the downloaded kit's internet mark with it; the setup
    // program is the user's own from now on. A mark that stays costs only
    // the shell's warning, so a failure here is not the run's.
    RemoveInternetMark(copy);
}

bool InstallEngine::ExtractVolume(int volume) {
    const std::string path = VolumePath(folders_.SourceDir, params_.DataFileName, volume);
    ui_.Log("Чтение тома " + path);
    VolumeSource source(path);
    ZipReader reader(source);
    StagingSink sink(*this, ui_, reader.EntryCount(), volume == params_.VolumeCount, volume,
                     state_.ProgressMaximum);
    reader.Extract(password_, sink);
    return sink.LastEntryPlaced();
}

void InstallEngine::AbortInstallation() {
    EndWithoutInstalling(DamagedDataMessage());
}

void InstallEngine::EndWithoutInstalling(const std::string& message) {
    ui_.ShowMessage(MessageKind::Error, message);
    RollBack();
    ui_.Log("Установка отменена, сделанные ею изменения возвращены.");
}

void InstallEngine::RollBack() {
    state_.Aborted = true;
    // The kept copies are in the staging folder, which goes after they
    // are back; so does every folder the run made but the uninstall folder,
    // which stays whatever the fault, and with it the destination.
    RecoveryOutcome outcome = journal_.RollBack({UninstallDir()});
    state_.StagingCreated = false;
    state_.Stranded = std::move(outcome.stranded);
    if (!state_.Stranded.empty()) {
        ui_.ShowMessage(MessageKind::Warning, StrandedCopiesText(state_.Stranded));
    }
    ui_.Terminate();
}

void InstallEngine::RemoveStaging() {
    if (!state_.StagingCreated) {
        return;
    }
    state_.StagingCreated = false;
    // The user's only version of these files: everything else goes.
    std::vector<std::string> spared;
    for (const StrandedCopy& copy : state_.Stranded) {
        spared.push_back(copy.copy);
    }
    RemoveStagingFolder(state_.StagingDir, spared);
    if (!state_.Stranded.empty()) {
        ui_.ShowMessage(MessageKind::Warning, StrandedCopiesText(state_.Stranded));
    }
}

int InstallEngine::ExitCode() const {
    if (state_.Aborted) {
        return kExitRolledBack;
    }
    if (!state_.Finished) {
        return kExitSuccess;  // no run
    }
    return state_.Failures.HasProblems() || !state_.Stranded.empty() ? kExitInstalledWithProblems
                                                                     : kExitSuccess;
}

std::string InstallEngine::DamagedDataMessage() const {
    return std::string("Ошибка при чтении данных. Вероятно, испорчен файл ") +
           VolumeFileName(params_.DataFileName, std::max(state_.CurrentVolume, 1)) +
           std::string(".\r\nПродолжение установки невозможно.");
}

}  // namespace zirk

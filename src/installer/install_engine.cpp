// The run as a sequence of steps: prepare the destination and the staging
// folder, unpack and place each data volume, then complete, or roll back
// what the journal recorded when the data cannot be read to the end.
#include "installer/install_engine.h"

#include <algorithm>

#include "common/files.h"
#include "common/shell.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/uninstall_log.h"
#include "core/zip_reader.h"
#include "installer/staging_sink.h"
#include "installer/volume_source.h"

namespace zirk {

namespace {

std::string FolderFailureMessage(const std::string& folder, DWORD code) {
    return Ru("Невозможно создать каталог \"") + folder + "\".\r\n" + SystemMessage(code) +
           Ru("\r\nПродолжение установки невозможно.");
}

std::string WriteFailureMessage(const StagingWriteError& error) {
    return Ru("Ошибка при записи файла \"") + error.Path() + "\".\r\n" +
           SystemMessage(error.Code()) + Ru("\r\nПродолжение установки невозможно.");
}

}  // namespace

StagingWriteError::StagingWriteError(std::string path, std::uint32_t code)
    : std::runtime_error("cannot write " + path), path_(std::move(path)), code_(code) {}

InstallEngine::InstallEngine(InstallParams& params, const InstallerFolders& folders,
                             InstallerUi& ui, std::string exePath, std::string password)
    : params_(params),
      folders_(folders),
      ui_(ui),
      exePath_(std::move(exePath)),
      password_(std::move(password)),
      starter_([](const std::string& file, const std::string& parameters, const std::string& dir) {
          RunProgram(file, parameters, dir, 0);
      }) {}

void InstallEngine::Run() {
    ui_.ProcessMessages();
    if (!Prepare()) {
        return;
    }
    std::string writeFailure;
    try {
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
    } catch (const StagingWriteError& error) {
        writeFailure = WriteFailureMessage(error);
    } catch (...) {
        // Damaged or unreadable data, or a failure while completing before
        // the log was written: the rollback below says so.
    }
    if (state_.Finished) {
        return;
    }
    if (writeFailure.empty()) {
        AbortInstallation();
    } else {
        EndWithoutInstalling(writeFailure);
    }
}

bool InstallEngine::Prepare() {
    ExpandForExtraction(params_, folders_.InstallDir, folders_.SourceDir);
    state_ = InstallRunState{};
    state_.ProgressMaximum =
        params_.VolumeCount * kProgressUnitsPerVolume + params_.LinkCount() * kProgressUnitsPerLink;
    ui_.SetProgress(0, state_.ProgressMaximum);
    for (const std::string& folder : params_.CreateFolders) {
        MakeFolders(folder);
    }
    const std::string uninstallDir = folders_.InstallDir + "\\UNINST";
    if (!DirectoryExists(uninstallDir) && !CreateDir(uninstallDir)) {
        EndWithoutInstalling(FolderFailureMessage(uninstallDir, GetLastError()));
        return false;
    }
    if (!MakeStaging()) {
        EndWithoutInstalling(FolderFailureMessage(state_.StagingDir, GetLastError()));
        return false;
    }
    state_.LogLines = InitialLogLines(params_, folders_.InstallDir);
    return true;
}

bool InstallEngine::MakeStaging() {
    // A TEMP that is already there may hold someone else's files: the run
    // stages beside it and never removes it.
    std::string staging = folders_.InstallDir + "\\TEMP";
    for (int n = 1; FileAttributes(staging).has_value(); ++n) {
        staging = folders_.InstallDir + "\\TEMP" + std::to_string(n);
    }
    state_.StagingDir = staging;
    state_.StagingCreated = CreateDir(staging);
    return state_.StagingCreated;
}

void InstallEngine::StageSetupProgram() {
    if (params_.SetupExeName.empty()) {
        return;
    }
    // The setup program is placed with the data at the end: a copy cut
    // short by a full disk must stop the run, not be installed.
    const std::string copy = state_.StagingDir + "\\" + params_.SetupExeName;
    if (!CopyFileOver(exePath_, copy)) {
        const DWORD code = GetLastError();
        RemoveFile(copy);
        throw StagingWriteError(copy, code);
    }
    ClearReadOnly(copy);
}

bool InstallEngine::ExtractVolume(int volume) {
    VolumeSource source(VolumePath(folders_.SourceDir, params_.DataFileName, volume));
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
}

void InstallEngine::RollBack() {
    state_.Aborted = true;
    state_.LogLines.clear();
    state_.Undo.Undo();
    // The kept copies are in the staging folder: it goes after they are back.
    if (state_.StagingCreated) {
        DeleteTree(state_.StagingDir);
        state_.StagingCreated = false;
    }
    // The window made the destination for this run; left empty, it goes too.
    RemoveDir(folders_.InstallDir);
    ui_.Terminate();
}

void InstallEngine::MakeFolders(const std::string& folder) {
    std::vector<std::string> missing;  // deepest first
    for (std::string level = folder; !level.empty() && !DirectoryExists(level);
         level = FolderOf(level)) {
        missing.push_back(level);
        if (level.find('\\') == std::string::npos) {
            break;
        }
    }
    ForceDirectories(folder);
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        if (DirectoryExists(*level)) {
            state_.Undo.FolderMade(*level);
        }
    }
}

std::string InstallEngine::DamagedDataMessage() const {
    return Ru("Ошибка при чтении данных. Вероятно, испорчен файл ") +
           VolumeFileName(params_.DataFileName, std::max(state_.CurrentVolume, 1)) +
           Ru(".\r\nПродолжение установки невозможно.");
}

}  // namespace zirk

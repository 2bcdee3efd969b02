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

std::string StrandedMessage(const std::vector<StrandedCopy>& stranded) {
    std::string text = std::string("Не удалось вернуть на место прежние версии следующих файлов:");
    for (const StrandedCopy& file : stranded) {
        text +=
            "\r\n\"" + file.destination + std::string("\" (сохранена как \"") + file.copy + "\")";
    }
    return text + ".";
}

}  // namespace

InstallFileError::InstallFileError(std::string path, std::uint32_t code, Access access)
    : std::runtime_error((access == Access::Read ? "cannot read " : "cannot write ") + path),
      path_(std::move(path)),
      code_(code),
      access_(access) {}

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
    std::string fileFailure;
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

std::string StagingFolderFor(std::string_view installDir) {
    // A TEMP that is already there may hold someone else's files: the run
    // stages beside it and never removes it.
    std::string staging = std::string(installDir) + "\\TEMP";
    for (int n = 1; FileAttributes(staging).has_value(); ++n) {
        staging = std::string(installDir) + "\\TEMP" + std::to_string(n);
    }
    return staging;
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
    paths.push_back(UninstallLogPath(folders.InstallDir, params.UninstallLogName));
    return LongestPathBeyondLimits(paths);
}

bool InstallEngine::MakeStaging() {
    const std::string staging = StagingFolderFor(folders_.InstallDir);
    state_.StagingDir = staging;
    state_.StagingCreated = CreateDir(staging);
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
    for (StrandedCopy& stranded : state_.Undo.Undo()) {
        state_.Stranded.push_back(std::move(stranded));
    }
    // The kept copies are in the staging folder: it goes after they are back.
    RemoveStaging();
    // The window made the destination for this run; left empty, it goes too.
    RemoveDir(folders_.InstallDir);
    ui_.Terminate();
}

void InstallEngine::RemoveStaging() {
    if (!state_.StagingCreated) {
        return;
    }
    state_.StagingCreated = false;
    if (state_.Stranded.empty()) {
        DeleteTree(state_.StagingDir);
        return;
    }
    // The user's only version of these files: everything else goes.
    WIN32_FIND_DATAW entry;
    const FindHandle listing(FindFirstFileW((Wide(state_.StagingDir) + L"\\*").c_str(), &entry));
    if (listing) {
        do {
            const std::string path = state_.StagingDir + "\\" + Narrow(entry.cFileName);
            const bool stranded = std::any_of(
                state_.Stranded.begin(), state_.Stranded.end(),
                [&](const StrandedCopy& copy) { return EqualsNoCase(copy.copy, path); });
            if (stranded || wcscmp(entry.cFileName, L".") == 0 ||
                wcscmp(entry.cFileName, L"..") == 0) {
                continue;
            }
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(path);
            } else {
                RemoveFile(path);
            }
        } while (FindNextFileW(listing.Get(), &entry));
    }
    ui_.ShowMessage(MessageKind::Warning, StrandedMessage(state_.Stranded));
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
    return std::string("Ошибка при чтении данных. Вероятно, испорчен файл ") +
           VolumeFileName(params_.DataFileName, std::max(state_.CurrentVolume, 1)) +
           std::string(".\r\nПродолжение установки невозможно.");
}

}  // namespace zirk

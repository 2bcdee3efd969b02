// The run: preparing the destination and the staging folder, unpacking the
// data volumes one entry at a time into staging, placing each intact file,
// and rolling back when the data cannot be read to the end.
#include <algorithm>

#include "common/files.h"
#include "common/handles.h"
#include "common/shell.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "core/path_macros.h"
#include "core/text.h"
#include "core/uninstall_log.h"
#include "core/zip_reader.h"
#include "installer/install_engine.h"
#include "installer/volume_source.h"

namespace zirk {

namespace {

// Rollback tries the recorded folders this many times, so that nested empty
// folders go even when a parent comes before its child in the list.
constexpr int kFolderRemovalPasses = 4;

}  // namespace

StagingWriteError::StagingWriteError(std::string path, std::uint32_t code)
    : std::runtime_error("cannot write " + path), path_(std::move(path)), code_(code) {}

std::uint64_t DosTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(1980 + (dosDate >> 9));
    local.wMonth = static_cast<WORD>((dosDate >> 5) & 0x0F);
    local.wDay = static_cast<WORD>(dosDate & 0x1F);
    local.wHour = static_cast<WORD>(dosTime >> 11);
    local.wMinute = static_cast<WORD>((dosTime >> 5) & 0x3F);
    local.wSecond = static_cast<WORD>((dosTime & 0x1F) * 2);
    FILETIME localTime{};
    FILETIME utc{};
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc)) {
        return 0;
    }
    return (static_cast<std::uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

namespace {

// Writes the reader's entries under the staging folder and hands every
// intact file to placement; the last entry of the last volume completes
// the installation.
class StagingSink final : public ZipSink {
public:
    StagingSink(InstallEngine& engine, InstallerUi& ui, std::uint64_t entryCount, bool lastVolume,
                int volume, int maximum)
        : engine_(engine),
          ui_(ui),
          entryCount_(entryCount),
          lastVolume_(lastVolume),
          volume_(volume),
          maximum_(maximum) {}

    void BeginEntry(const ZipEntryInfo& entry) override {
        path_ = engine_.State().StagingDir + "\\" + entry.name;
        if (entry.isFolder) {
            ForceDirectories(path_);
            return;
        }
        // Entries of one folder follow each other: the folder is made once.
        std::string folder = FolderOf(path_);
        if (folder != lastFolder_) {
            ForceDirectories(folder);
            lastFolder_ = std::move(folder);
        }
        // The staging folder is new, so the file is too; only a name the
        // archive holds twice meets a read-only file here. Looking first
        // would cost every file a failed lookup.
        const std::wstring path = Wide(path_);
        file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_ && GetLastError() == ERROR_ACCESS_DENIED) {
            ClearReadOnly(path_);
            file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        }
        if (!file_) {
            throw StagingWriteError(path_, GetLastError());
        }
    }

    void WriteData(const unsigned char* data, std::size_t size) override {
        while (size > 0) {
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
            DWORD written = 0;
            if (!WriteFile(file_.Get(), data, piece, &written, nullptr) || written != piece) {
                const DWORD code = GetLastError();
                throw StagingWriteError(path_, code != 0 ? code : ERROR_DISK_FULL);
            }
            data += piece;
            size -= piece;
        }
    }

    void EndEntry(const ZipEntryInfo& entry, ZipFault fault) override {
        if (entry.isFolder) {
            return;
        }
        if (fault != ZipFault::None) {
            file_.Reset();
            RemoveFile(path_);
            if (fault != ZipFault::Aborted) {
                engine_.RecordDamagedEntry(entry.name,
                                           DosTimeToFileTime(entry.dosDate, entry.dosTime));
            }
            return;
        }
        const std::uint64_t stored = DosTimeToFileTime(entry.dosDate, entry.dosTime);
        if (stored != 0) {
            FILETIME time{static_cast<DWORD>(stored & 0xFFFFFFFFu),
                          static_cast<DWORD>(stored >> 32)};
            SetFileTime(file_.Get(), nullptr, nullptr, &time);
        }
        const HANDLE handle = file_.Release();
        if (!CloseHandle(handle)) {
            throw StagingWriteError(path_, GetLastError());
        }
        const std::uint32_t kept = entry.attributes & (kZipAttrReadOnly | kZipAttrHidden |
                                                       kZipAttrSystem | kZipAttrArchive);
        if (kept != 0) {
            SetFileAttrs(path_, kept);
        }

        // The text is the same for every file; setting it again would
        // repaint the window once per file.
        if (!statusShown_) {
            const InstallParams& params = engine_.Params();
            ui_.SetStatus(params.InstallTitle + Ru(": копирование файлов..."));
            statusShown_ = true;
        }
        engine_.PlaceFile(entry.name);
        if (entry.index + 1 == entryCount_ && lastVolume_) {
            engine_.FinishInstallation();
        }
    }

    void SkipEntry(const ZipEntryInfo& entry, ZipFault /*fault*/) override {
        if (!entry.isFolder) {
            engine_.RecordDamagedEntry(entry.name, DosTimeToFileTime(entry.dosDate, entry.dosTime));
        }
    }

    void Progress(int percent) override {
        if (engine_.State().Finished) {
            return;
        }
        engine_.State().ProgressPosition = (volume_ - 1) * kProgressUnitsPerVolume + percent;
        ui_.SetProgress(engine_.State().ProgressPosition, maximum_);
    }

    // Under Wine every look at the message queue is a request to its
    // server; some thirty times a second keeps the window as lively.
    void Tick() override {
        const ULONGLONG now = GetTickCount64();
        if (now - lastPump_ >= kPumpIntervalMs) {
            lastPump_ = now;
            ui_.ProcessMessages();
        }
    }

private:
    InstallEngine& engine_;
    InstallerUi& ui_;
    std::uint64_t entryCount_;
    bool lastVolume_;
    int volume_;
    int maximum_;
    std::string path_;
    UniqueHandle file_;
    std::string lastFolder_;
    bool statusShown_ = false;
    static constexpr ULONGLONG kPumpIntervalMs = 30;
    ULONGLONG lastPump_ = 0;
};

std::string FolderFailureMessage(const std::string& folder, DWORD code) {
    return Ru("Невозможно создать каталог \"") + folder + "\".\r\n" + SystemMessage(code) +
           Ru("\r\nПродолжение установки невозможно.");
}

}  // namespace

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

std::string InstallEngine::DamagedDataMessage() const {
    return Ru("Ошибка при чтении данных. Вероятно, испорчен файл ") +
           VolumeFileName(params_.DataFileName, std::max(state_.CurrentVolume, 1)) +
           Ru(".\r\nПродолжение установки невозможно.");
}

bool InstallEngine::ChooseAndCreateStaging() {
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

void InstallEngine::Prepare() {
    ExpandForExtraction(params_, folders_.InstallDir, folders_.SourceDir);
    state_ = InstallRunState{};
    state_.ProgressMaximum =
        params_.VolumeCount * kProgressUnitsPerVolume + params_.LinkCount() * kProgressUnitsPerLink;
    ui_.SetProgress(0, state_.ProgressMaximum);
    for (const std::string& folder : params_.CreateFolders) {
        ForceDirectories(folder);
    }
}

void InstallEngine::Run() {
    ui_.ProcessMessages();
    Prepare();

    const std::string uninstallDir = folders_.InstallDir + "\\UNINST";
    if (!DirectoryExists(uninstallDir) && !CreateDir(uninstallDir)) {
        EndWithoutInstalling(FolderFailureMessage(uninstallDir, GetLastError()));
        return;
    }
    if (!ChooseAndCreateStaging()) {
        EndWithoutInstalling(FolderFailureMessage(state_.StagingDir, GetLastError()));
        return;
    }
    state_.LogLines = InitialLogLines(params_, folders_.InstallDir);
    state_.Finished = false;

    std::string writeFailure;
    try {
        if (!params_.SetupExeName.empty()) {
            // The setup program is placed with the data at the end: a copy
            // cut short by a full disk must stop the run, not be installed.
            const std::string copy = state_.StagingDir + "\\" + params_.SetupExeName;
            if (!CopyFileOver(exePath_, copy)) {
                const DWORD code = GetLastError();
                RemoveFile(copy);
                throw StagingWriteError(copy, code);
            }
            ClearReadOnly(copy);
        }
        for (int volume = 1; volume <= params_.VolumeCount; ++volume) {
            state_.CurrentVolume = volume;
            ExtractVolume(volume);
        }
    } catch (const StagingWriteError& error) {
        writeFailure = Ru("Ошибка при записи файла \"") + error.Path() + "\".\r\n" +
                       SystemMessage(error.Code()) + Ru("\r\nПродолжение установки невозможно.");
    } catch (...) {
        // Damaged or unreadable data, or a failure while completing before
        // the log was written: the rollback below says so.
    }
    if (!state_.Finished) {
        if (!writeFailure.empty()) {
            ui_.ShowMessage(MessageKind::Error, writeFailure);
            RollBack();
        } else {
            AbortInstallation();
        }
    }
}

void InstallEngine::ExtractVolume(int volume) {
    VolumeSource source(VolumePath(folders_.SourceDir, params_.DataFileName, volume));
    ZipReader reader(source);
    StagingSink sink(*this, ui_, reader.EntryCount(), volume == params_.VolumeCount, volume,
                     state_.ProgressMaximum);
    reader.Extract(password_, sink);
}

void InstallEngine::AbortInstallation() {
    ui_.ShowMessage(MessageKind::Error, DamagedDataMessage());
    RollBack();
}

void InstallEngine::RollBack() {
    state_.Aborted = true;
    for (const std::string& file : state_.WrittenFiles) {
        ClearReadOnly(file);
        RemoveFile(file);
    }
    state_.WrittenFiles.clear();
    // The files the run replaced come back where they were.
    for (const InstallRunState::ReplacedFile& old : state_.ReplacedFiles) {
        const std::wstring to = Wide(old.Destination);
        if (MoveFileExW(Wide(old.Backup).c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
            SetFileAttributesW(to.c_str(), old.Attributes);
        }
    }
    state_.ReplacedFiles.clear();
    state_.LogLines.clear();
    if (state_.StagingCreated) {
        DeleteTree(state_.StagingDir);
        state_.StagingCreated = false;
    }
    for (const std::string& folder : state_.MadeFolders) {
        RemoveDir(folder);
    }
    RemoveDir(folders_.InstallDir);
    for (int pass = 0; pass < kFolderRemovalPasses; ++pass) {
        for (const std::string& folder : params_.CreateFolders) {
            RemoveDir(folder);
        }
    }
    ui_.Terminate();
}

void InstallEngine::EndWithoutInstalling(const std::string& message) {
    ui_.ShowMessage(MessageKind::Error, message);
    RollBack();
}

}  // namespace zirk

// Placing one unpacked file: destination, exclusions, kept and system files,
// and the replacement of an old file that may be in use.
#include <algorithm>

#include "common/files.h"
#include "common/win32.h"
#include "core/path_macros.h"
#include "core/text.h"
#include "installer/install_engine.h"

namespace zirk {

namespace {

constexpr std::string_view kSystemPrefix = "SYSTEM\\";
// At most this much of a system entry's name below SYSTEM\ is used.
constexpr std::size_t kMaxSystemName = 200;

std::string FolderPart(std::string_view storedName) {
    const std::size_t slash = storedName.rfind('\\');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(storedName.substr(0, slash));
}

// Puts staged over destination in one step: the old file stays until the
// new one has taken its place. Across drives (a system folder elsewhere) the
// new file is first copied beside the destination, then swapped in.
bool ReplaceWith(const std::string& staged, const std::string& destination, DWORD flags) {
    const std::wstring from = Wide(staged);
    const std::wstring to = Wide(destination);
    if (MoveFileExW(from.c_str(), to.c_str(), flags)) {
        return true;
    }
    if (GetLastError() != ERROR_NOT_SAME_DEVICE) {
        return false;
    }
    const std::wstring beside = to + L".zirk-new";
    if (!CopyFileW(from.c_str(), beside.c_str(), FALSE)) {
        DeleteFileW(beside.c_str());
        return false;
    }
    if (!MoveFileExW(beside.c_str(), to.c_str(), flags)) {
        DeleteFileW(beside.c_str());
        return false;
    }
    DeleteFileW(from.c_str());
    return true;
}

}  // namespace

bool IsExcludedEntry(std::string_view folder, const std::vector<std::string>& excludedTopDirs) {
    const std::size_t slash = folder.find('\\');
    if (slash != std::string_view::npos) {
        folder = folder.substr(0, slash);
    }
    const std::string top = Trim(Upper1251(folder));
    return std::any_of(excludedTopDirs.begin(), excludedTopDirs.end(),
                       [&](const std::string& dir) { return EqualsNoCase1251(dir, top); });
}

bool IsSystemEntry(std::string_view storedName) {
    return UpperAscii(storedName.substr(0, kSystemPrefix.size())) == kSystemPrefix;
}

bool IsKeptFile(std::string_view storedName, const std::vector<std::string>& keptFiles) {
    return std::any_of(keptFiles.begin(), keptFiles.end(),
                       [&](const std::string& kept) { return EqualsNoCase1251(kept, storedName); });
}

std::string InstallEngine::Destination(const std::string& storedName) const {
    if (IsSystemEntry(storedName)) {
        return folders_.SystemDir + "\\" + storedName.substr(kSystemPrefix.size(), kMaxSystemName);
    }
    return folders_.InstallDir + "\\" + storedName;
}

std::string InstallEngine::RetryQuestion(const std::string& destination) const {
    return Ru("Ошибка при обновлении файла \"") + destination +
           Ru("\". Возможно, прежняя версия файла используется в одном из работающих "
              "приложений. Закройте все приложения, кроме программы установки ") +
           params_.ProductName +
           Ru(", и повторите попытку обновления, нажав кнопку \"Повтор\".\r\nПри повторном "
              "возникновении ошибки нажмите кнопку \"Далее\".");
}

void InstallEngine::PlaceFile(const std::string& storedName) {
    if (IsExcludedEntry(FolderPart(storedName), params_.ExcludedTopDirs)) {
        return;
    }
    const std::string staged = state_.StagingDir + "\\" + storedName;
    const bool system = IsSystemEntry(storedName);
    const std::string destination = Destination(storedName);
    if (system && FileExists(destination)) {
        const auto stagedTime = FileWriteTime(staged);
        const auto existingTime = FileWriteTime(destination);
        if (stagedTime && existingTime && *stagedTime <= *existingTime) {
            return;
        }
    }

    const std::string folder = FolderOf(destination);
    if (folder != state_.LastFolder && !DirectoryExists(folder)) {
        std::vector<std::string> missing;
        for (std::string level = folder; !level.empty() && !DirectoryExists(level);
             level = FolderOf(level)) {
            missing.push_back(level);
            if (level.find('\\') == std::string::npos) {
                break;
            }
        }
        ForceDirectories(folder);
        for (const std::string& level : missing) {
            if (DirectoryExists(level)) {
                state_.MadeFolders.push_back(level);
            }
        }
        std::string upper = UpperAscii(folder);
        const bool known =
            std::any_of(params_.CreateFolders.begin(), params_.CreateFolders.end(),
                        [&](const std::string& entry) { return UpperAscii(entry) == upper; });
        if (!known) {
            params_.CreateFolders.push_back(std::move(upper));
        }
    }
    state_.LastFolder = folder;

    bool written = false;
    if (!IsKeptFile(storedName, params_.KeptFiles)) {
        if (!FileExists(staged)) {
            // Nothing to put in place: the old file stays as it is.
            state_.Failures.FailedUpdates.push_back(destination);
            return;
        }
        std::optional<InstallRunState::ReplacedFile> old;
        for (;;) {
            // One look at the old file serves both the copy and its attributes.
            const auto existing = FileAttributes(destination);
            if (existing && (*existing & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                if (!system && !old) {
                    old = KeepOldCopy(destination, *existing);
                }
                ClearReadOnly(destination, *existing);
            }
            if (ReplaceWith(staged, destination, MOVEFILE_REPLACE_EXISTING)) {
                written = true;
                if (old) {
                    state_.ReplacedFiles.push_back(std::move(*old));
                }
                break;
            }
            if (!ui_.AskRetry(RetryQuestion(destination))) {
                state_.Failures.FailedUpdates.push_back(destination);
                RemoveFile(staged);
                if (old) {
                    RemoveFile(old->Backup);
                }
                return;
            }
        }
    } else if (FileExists(destination)) {
        RemoveFile(staged);
    } else {
        if (!ReplaceWith(staged, destination, 0)) {
            state_.Failures.FailedCreations.push_back(destination);
            RemoveFile(staged);
            return;
        }
        written = true;
    }

    if (!system) {
        state_.LogLines.push_back(destination);
        if (written) {
            state_.WrittenFiles.push_back(destination);
        }
    }
}

std::optional<InstallRunState::ReplacedFile> InstallEngine::KeepOldCopy(
    const std::string& path, std::uint32_t attributes) const {
    if (!state_.StagingCreated) {
        return std::nullopt;
    }
    InstallRunState::ReplacedFile old{
        path, state_.StagingDir + "\\.zirk-old-" + std::to_string(state_.ReplacedFiles.size() + 1),
        attributes};
    if (!CopyFileOver(path, old.Backup)) {
        return std::nullopt;
    }
    // Read-only would keep the copy in the staging folder after the run.
    ClearReadOnly(old.Backup);
    return old;
}

void InstallEngine::RecordDamagedEntry(const std::string& storedName, std::uint64_t storedTime) {
    if (IsExcludedEntry(FolderPart(storedName), params_.ExcludedTopDirs)) {
        return;
    }
    const std::string destination = Destination(storedName);
    const bool exists = FileExists(destination);
    if (IsSystemEntry(storedName) && exists) {
        const auto existingTime = FileWriteTime(destination);
        if (existingTime && storedTime <= *existingTime) {
            return;
        }
    }
    if (IsKeptFile(storedName, params_.KeptFiles)) {
        if (!exists) {
            state_.Failures.FailedCreations.push_back(destination);
        }
        return;
    }
    state_.Failures.FailedUpdates.push_back(destination);
}

}  // namespace zirk

// Placing one unpacked file, step by step: its destination, its folder, the
// replacement of an old file that may be in use (or, for a kept file, only
// where none is), and the record of what was done.
#include <algorithm>

#include "common/files.h"
#include "common/win32.h"
#include "core/paths.h"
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

// A system file is only ever updated: one as new as the staged one stays.
bool PresentIsAsNew(const std::string& staged, const std::string& destination) {
    if (!FileExists(destination)) {
        return false;
    }
    const auto stagedTime = FileWriteTime(staged);
    const auto existingTime = FileWriteTime(destination);
    return stagedTime && existingTime && *stagedTime <= *existingTime;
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
    if (system && PresentIsAsNew(staged, destination)) {
        return;
    }
    MakeFolderOf(destination);
    const bool inPlace = IsKeptFile(storedName, params_.KeptFiles)
                             ? CreateUnlessPresent(staged, destination, system)
                             : ReplaceAsking(staged, destination, system);
    // The system folder is not the product's: its files stay out of the log.
    if (inPlace && !system) {
        state_.LogLines.push_back(destination);
    }
}

std::string InstallEngine::Destination(const std::string& storedName) const {
    if (IsSystemEntry(storedName)) {
        return folders_.SystemDir + "\\" + storedName.substr(kSystemPrefix.size(), kMaxSystemName);
    }
    return folders_.InstallDir + "\\" + storedName;
}

void InstallEngine::MakeFolderOf(const std::string& destination) {
    const std::string folder = FolderOf(destination);
    if (folder != state_.LastFolder && !DirectoryExists(folder)) {
        MakeFolders(folder);
        std::string upper = UpperAscii(folder);
        const bool known =
            std::any_of(params_.CreateFolders.begin(), params_.CreateFolders.end(),
                        [&](const std::string& entry) { return UpperAscii(entry) == upper; });
        if (!known) {
            params_.CreateFolders.push_back(std::move(upper));
        }
    }
    state_.LastFolder = folder;
}

// True when the staged file took the destination's place; false when there
// was nothing to place or the user gave the file up (both listed).
bool InstallEngine::ReplaceAsking(const std::string& staged, const std::string& destination,
                                  bool system) {
    if (!FileExists(staged)) {
        // Nothing to put in place: the old file stays as it is.
        state_.Failures.FailedUpdates.push_back(destination);
        return false;
    }
    std::optional<KeptCopy> old;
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
            break;
        }
        if (!ui_.AskRetry(RetryQuestion(destination))) {
            state_.Failures.FailedUpdates.push_back(destination);
            RemoveFile(staged);
            if (old) {
                RemoveFile(old->path);
            }
            return false;
        }
    }
    if (!system) {
        state_.Undo.FileWritten(destination, std::move(old));
    }
    return true;
}

// A kept file (the user's settings) is written only where none is. True
// when one is in place afterwards.
bool InstallEngine::CreateUnlessPresent(const std::string& staged, const std::string& destination,
                                        bool system) {
    if (FileExists(destination)) {
        RemoveFile(staged);
        return true;
    }
    if (!ReplaceWith(staged, destination, 0)) {
        state_.Failures.FailedCreations.push_back(destination);
        RemoveFile(staged);
        return false;
    }
    if (!system) {
        state_.Undo.FileWritten(destination);
    }
    return true;
}

std::optional<KeptCopy> InstallEngine::KeepOldCopy(const std::string& path,
                                                   std::uint32_t attributes) const {
    if (!state_.StagingCreated) {
        return std::nullopt;
    }
    KeptCopy old{state_.StagingDir + "\\.zirk-old-" + std::to_string(state_.Undo.KeptCopies() + 1),
                 attributes};
    if (!CopyFileOver(path, old.path)) {
        return std::nullopt;
    }
    // Read-only would keep the copy in the staging folder after the run.
    ClearReadOnly(old.path);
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

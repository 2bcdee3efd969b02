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

}  // namespace

bool IsInUseError(std::uint32_t code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_ACCESS_DENIED || code == ERROR_USER_MAPPED_FILE;
}

bool IsExcludedEntry(std::string_view folder, const std::vector<std::string>& excludedTopDirs) {
    const std::size_t slash = folder.find('\\');
    if (slash != std::string_view::npos) {
        folder = folder.substr(0, slash);
    }
    const std::string top = Trim(UpperText(folder));
    return std::any_of(excludedTopDirs.begin(), excludedTopDirs.end(),
                       [&](const std::string& dir) { return EqualsNoCase(dir, top); });
}

bool IsSystemEntry(std::string_view storedName) {
    return UpperAscii(storedName.substr(0, kSystemPrefix.size())) == kSystemPrefix;
}

bool IsKeptFile(std::string_view storedName, const std::vector<std::string>& keptFiles) {
    return std::any_of(keptFiles.begin(), keptFiles.end(),
                       [&](const std::string& kept) { return EqualsNoCase(kept, storedName); });
}

std::string InstallEngine::RetryQuestion(const std::string& destination) const {
    return std::string("Ошибка при обновлении файла \"") + destination +
           std::string(
               "\". Возможно, прежняя версия файла используется в одном из работающих "
               "приложений. Закройте все приложения, кроме программы установки ") +
           params_.ProductName +
           std::string(
               ", и повторите попытку обновления, нажав кнопку \"Повтор\".\r\nПри повторном "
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
    if (IsKeptFile(storedName, params_.KeptFiles)) {
        CreateUnlessPresent(staged, destination, system);
    } else {
        ReplaceAsking(staged, destination, system);
    }
}

// Across drives (a system folder elsewhere) the new file is first copied
// beside the destination, then swapped in.
std::uint32_t InstallEngine::ReplaceWith(const std::string& staged, const std::string& destination,
                                         std::uint32_t flags) {
    const std::wstring from = Wide(staged);
    const std::wstring to = Wide(destination);
    if (MoveFileExW(from.c_str(), to.c_str(), flags)) {
        return ERROR_SUCCESS;
    }
    DWORD error = GetLastError();
    if (error != ERROR_NOT_SAME_DEVICE) {
        return error;
    }
    const std::string beside = destination + ".zirk-new";
    journal_.Intend(JournalRecord::FilePlaced(beside, std::string(), 0));
    if (!CopyFileW(from.c_str(), Wide(beside).c_str(), FALSE) ||
        !MoveFileExW(Wide(beside).c_str(), to.c_str(), flags)) {
        error = GetLastError();
        DeleteFileW(Wide(beside).c_str());
        return error;
    }
    DeleteFileW(from.c_str());
    return ERROR_SUCCESS;
}

std::string InstallEngine::Destination(const std::string& storedName) const {
    if (IsSystemEntry(storedName)) {
        return folders_.SystemDir + "\\" +
               CutText(storedName.substr(kSystemPrefix.size()), kMaxSystemName);
    }
    return folders_.InstallDir + "\\" + storedName;
}

void InstallEngine::MakeFolderOf(const std::string& destination) {
    const std::string folder = FolderOf(destination);
    if (folder != state_.LastFolder && !DirectoryExists(folder)) {
        journal_.MakeFolders(folder);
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
// was nothing to place, it could not be put there, or the user gave the
// file up (all listed). The user is asked only when an old file is in use
// or refused: for anything else asking again would never help. The system
// folder is not the product's: its files stay out of the uninstall log,
// but their old versions are kept for a rollback like any other.
bool InstallEngine::ReplaceAsking(const std::string& staged, const std::string& destination,
                                  bool system) {
    if (!FileExists(staged)) {
        // Nothing to put in place: the old file stays as it is.
        state_.Failures.FailedUpdates.push_back(destination);
        return false;
    }
    for (;;) {
        // One look at the old file serves both the copy and its attributes.
        const auto existing = FileAttributes(destination);
        const bool oldFile = existing && (*existing & FILE_ATTRIBUTE_DIRECTORY) == 0;
        std::optional<KeptCopy> old;
        std::uint32_t error = 0;
        if (oldFile) {
            old = KeepOld(destination, *existing, true, error);
        }
        if (error == 0) {
            if (oldFile) {
                ClearReadOnly(destination, *existing);
            }
            std::uint8_t flags = system ? 0 : kPlacedLogged;
            if (oldFile && !old) {
                flags |= kPlacedOverUnkept;
            }
            const std::uint32_t placed = journal_.Intend(
                JournalRecord::FilePlaced(destination, old ? old->path : std::string(), flags));
            error = ReplaceWith(staged, destination, MOVEFILE_REPLACE_EXISTING);
            if (error == 0) {
                journal_.Done(placed);
                return true;
            }
            if (old) {
                PutBack(*old, destination);
            } else if (oldFile) {
                SetFileAttrs(destination, *existing);
            }
        }
        if (!oldFile || !IsInUseError(error) || !ui_.AskRetry(RetryQuestion(destination))) {
            state_.Failures.FailedUpdates.push_back(destination);
            RemoveFile(staged);
            return false;
        }
    }
}

// A kept file (the user's settings) is written only where none is. True
// when one is in place afterwards.
bool InstallEngine::CreateUnlessPresent(const std::string& staged, const std::string& destination,
                                        bool system) {
    if (FileExists(destination)) {
        RemoveFile(staged);
        if (!system) {
            journal_.LogLine(destination);
        }
        return true;
    }
    const std::uint32_t placed = journal_.Intend(
        JournalRecord::FilePlaced(destination, std::string(), system ? 0 : kPlacedLogged));
    if (ReplaceWith(staged, destination, 0) != ERROR_SUCCESS) {
        state_.Failures.FailedCreations.push_back(destination);
        RemoveFile(staged);
        return false;
    }
    journal_.Done(placed);
    return true;
}

std::optional<KeptCopy> InstallEngine::KeepOld(const std::string& path, std::uint32_t attributes,
                                               bool linkAllowed, std::uint32_t& error) {
    error = 0;
    if (!state_.StagingCreated) {
        return std::nullopt;
    }
    // A name of the archive's own may stand where the next number would.
    std::string name;
    do {
        name = state_.StagingDir + "\\.zirk-old-" + std::to_string(++state_.KeptNumber);
    } while (FileAttributes(name).has_value());
    KeptCopy kept{name, attributes};
    const std::wstring from = Wide(path);
    const std::wstring to = Wide(kept.path);
    const auto announce = [&](KeepMethod method) {
        return journal_.Intend(JournalRecord::FileKept(path, kept.path, attributes, method));
    };
    // A link shares the file: it stays whole when the name is given to the
    // new one.
    if (linkAllowed) {
        const std::uint32_t linking = announce(KeepMethod::HardLink);
        if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) {
            journal_.Done(linking);
            return kept;
        }
    }
    const std::uint32_t renaming = announce(KeepMethod::Rename);
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) {
        journal_.Done(renaming);
        kept.moved = true;
        ClearReadOnly(kept.path);
        return kept;
    }
    error = GetLastError();
    if (IsInUseError(error)) {
        return std::nullopt;
    }
    const std::uint32_t copying = announce(KeepMethod::Copy);
    if (CopyFileW(from.c_str(), to.c_str(), TRUE)) {
        journal_.Done(copying);
        error = 0;
        // Read-only would keep the copy in the staging folder after the run.
        ClearReadOnly(kept.path);
        return kept;
    }
    error = GetLastError();
    DeleteFileW(to.c_str());
    if (IsInUseError(error)) {
        return std::nullopt;
    }
    // A copy that does not fit: the run cannot keep what it replaces.
    throw InstallFileError(kept.path, error);
}

void InstallEngine::PutBack(const KeptCopy& kept, const std::string& path) {
    if (kept.moved) {
        // Whatever a failed attempt left at the path is the run's own.
        if (!MoveFileExW(Wide(kept.path).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
            state_.Stranded.push_back({path, kept.path});
            return;
        }
    } else {
        RemoveFile(kept.path);
    }
    SetFileAttrs(path, kept.attributes);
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

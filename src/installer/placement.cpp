// Placing one unpacked file, step by step: its destination, its folder, the
// replacement of an old file that may be in use (or, for a kept file, only
// where none is), and the record of what was done.
#include <algorithm>

#include "common/files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "common/win32_error.h"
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

// The old file cannot be moved from its place: held, or refused.
bool BlocksReplacement(std::uint32_t code) {
    return IsInUseError(code) || code == ERROR_ACCESS_DENIED;
}

}  // namespace

bool IsInUseError(std::uint32_t code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_USER_MAPPED_FILE;
}

bool IsHeldByAProgram(const std::string& path, std::uint32_t error) {
    if (IsInUseError(error)) {
        return true;
    }
    if (error != ERROR_ACCESS_DENIED) {
        return false;
    }
    // Access denied comes for a running program's file, and for one held
    // open without the sharing a replacement needs, as well as for a file
    // the user has no right to replace. Opened for writing and deleting with
    // every kind of sharing allowed, only a held file gives a sharing
    // violation (the user's rights are checked first); nothing is written
    // or deleted through the handle.
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    return !file && IsInUseError(GetLastError());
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

void InstallEngine::ExpectFiles(std::vector<UpcomingFile> files) {
    upcoming_ = std::move(files);
    nextUpcoming_ = 0;
    plans_.clear();
    nextPlan_ = 0;
}

void InstallEngine::PlaceFile(const std::string& storedName) {
    // Files announced but never unpacked (damaged) are passed: their
    // intents stay undone, which undoes nothing that happened.
    while (nextPlan_ < plans_.size() && plans_[nextPlan_].storedName != storedName) {
        ++nextPlan_;
    }
    if (nextPlan_ == plans_.size()) {
        AnnounceFrom(storedName);
    }
    CarryOut(plans_[nextPlan_++]);
}

void InstallEngine::AnnounceFrom(const std::string& storedName) {
    plans_.clear();
    nextPlan_ = 0;
    std::size_t first = nextUpcoming_;
    while (first < upcoming_.size() && upcoming_[first].storedName != storedName) {
        ++first;
    }
    std::vector<std::string> announced;
    if (first == upcoming_.size()) {
        plans_.push_back(PlanFile(storedName, announced));
    } else {
        std::uint64_t bytes = 0;
        std::size_t next = first;
        while (next < upcoming_.size() && plans_.size() < kAnnouncedFiles &&
               (plans_.empty() || bytes < kAnnouncedBytes)) {
            bytes += upcoming_[next].size;
            plans_.push_back(PlanFile(upcoming_[next++].storedName, announced));
        }
        nextUpcoming_ = next;
    }
    journal_.Flush();
}

InstallEngine::PlannedFile InstallEngine::PlanFile(const std::string& storedName,
                                                   std::vector<std::string>& announced) {
    using Route = PlannedFile::Route;
    PlannedFile file;
    file.storedName = storedName;
    file.destination = Destination(storedName);
    file.system = IsSystemEntry(storedName);
    if (IsExcludedEntry(FolderPart(storedName), params_.ExcludedTopDirs)) {
        file.route = Route::Excluded;
        return file;
    }
    // The system folder's files are few, and whether one goes in depends
    // on the unpacked file's time: each takes the step-by-step way.
    if (file.system) {
        return file;
    }
    AnnounceFolderOf(file.destination, announced);
    file.inNewFolder = state_.LastFolderIsNew;
    // In a folder the run makes there is nothing to look at.
    const std::optional<std::uint32_t> existing =
        file.inNewFolder ? std::nullopt : FileAttributes(file.destination);
    const bool oldFile = existing && (*existing & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (IsKeptFile(storedName, params_.KeptFiles)) {
        file.route = oldFile ? Route::UsersFile : Route::CreateOnly;
        // In the uninstall log where the archive has it, among the others.
        if (oldFile) {
            journal_.LogLine(file.destination);
        }
    } else if (!existing) {
        file.route = Route::New;
    } else if (oldFile && state_.StagingCreated) {
        file.route = Route::OverOld;
        file.attributes = *existing;
        file.kept = NextKeptName();
        file.keepIntent = journal_.Announce(JournalRecord::FileKept(
            file.destination, file.kept, file.attributes, KeepMethod::HardLink));
    }
    if (file.route == Route::CreateOnly || file.route == Route::New ||
        file.route == Route::OverOld) {
        file.placeIntent = journal_.Announce(
            JournalRecord::FilePlaced(file.destination, file.kept, kPlacedLogged));
    }
    return file;
}

void InstallEngine::CarryOut(const PlannedFile& file) {
    using Route = PlannedFile::Route;
    if (file.route == Route::Excluded) {
        ui_.Log("Пропущен (компонент не выбран): " + file.storedName);
        return;
    }
    const std::string staged = state_.StagingDir + "\\" + file.storedName;
    if (file.system && PresentIsAsNew(staged, file.destination)) {
        ui_.Log("Оставлен (имеющийся файл не старее): " + file.destination);
        return;
    }
    const std::string folder = FolderOf(file.destination);
    if (file.inNewFolder && folder != lastMadeFolder_) {
        // Every missing level was announced with this group or before it.
        // One that cannot be made fails the move below, which says so.
        ForceDirectories(folder);
        lastMadeFolder_ = folder;
    }
    switch (file.route) {
        case Route::Excluded:
            return;
        case Route::UsersFile:
            RemoveFile(staged);
            ui_.Log("Оставлен (файл пользователя): " + file.destination);
            return;
        case Route::CreateOnly:
            if (ReplaceWith(staged, file.destination, 0) == ERROR_SUCCESS) {
                journal_.Done(file.placeIntent);
                ui_.Log("Установлен: " + file.destination);
            } else {
                state_.Failures.FailedCreations.push_back(file.destination);
                RemoveFile(staged);
                ui_.Log("Не создан: " + file.destination);
            }
            return;
        case Route::New:
            // Never over a file that came meanwhile: that one is not the run's.
            if (ReplaceWith(staged, file.destination, 0) == ERROR_SUCCESS) {
                journal_.Done(file.placeIntent);
                LogPlacement(file.destination, false, true);
                return;
            }
            break;
        case Route::OverOld:
            if (CreateHardLinkW(Wide(file.kept).c_str(), Wide(file.destination).c_str(), nullptr)) {
                journal_.Done(file.keepIntent);
                ClearReadOnly(file.destination, file.attributes);
                if (ReplaceWith(staged, file.destination, MOVEFILE_REPLACE_EXISTING) ==
                    ERROR_SUCCESS) {
                    journal_.Done(file.placeIntent);
                    LogPlacement(file.destination, true, true);
                    return;
                }
                PutBack(KeptCopy{file.kept, file.attributes, false}, file.destination);
            }
            break;
        case Route::StepByStep:
            if (!file.inNewFolder && folder != state_.LastFolder && !DirectoryExists(folder)) {
                journal_.MakeFolders(folder);
            }
            break;
    }
    // Held, refused, on another volume, or changed since the look: each
    // step announced and flushed on its own, the user asked where it helps.
    const bool existed = FileExists(file.destination);
    LogPlacement(file.destination, existed, ReplaceAsking(staged, file.destination, file.system));
}

void InstallEngine::LogPlacement(const std::string& destination, bool existed, bool placed) {
    if (placed) {
        ui_.Log((existed ? "Заменён: " : "Установлен: ") + destination);
        return;
    }
    const FailedUpdate& failed = state_.Failures.FailedUpdates.back();
    ui_.Log("Не установлен: " + destination +
            (failed.reason.empty() ? std::string() : " (" + failed.reason + ")"));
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

void InstallEngine::AnnounceFolderOf(const std::string& destination,
                                     std::vector<std::string>& announced) {
    const std::string folder = FolderOf(destination);
    // Entries of one folder follow each other: it is looked for once.
    if (folder == state_.LastFolder) {
        return;
    }
    state_.LastFolder = folder;
    // Announced earlier in the group, it may not be made yet either.
    const bool announcedBefore =
        std::any_of(announced.begin(), announced.end(),
                    [&](const std::string& level) { return EqualsNoCase(level, folder); });
    state_.LastFolderIsNew =
        !journal_.AnnounceFolders(folder, announced).empty() || announcedBefore;
    if (state_.LastFolderIsNew) {
        std::string upper = UpperAscii(folder);
        const bool known =
            std::any_of(params_.CreateFolders.begin(), params_.CreateFolders.end(),
                        [&](const std::string& entry) { return UpperAscii(entry) == upper; });
        if (!known) {
            params_.CreateFolders.push_back(std::move(upper));
        }
    }
}

std::string InstallEngine::NextKeptName() {
    // A name of the archive's own may stand where the next number would.
    std::string name;
    do {
        name = state_.StagingDir + "\\.zirk-old-" + std::to_string(++state_.KeptNumber);
    } while (FileAttributes(name).has_value());
    return name;
}

// True when the staged file took the destination's place; false when there
// was nothing to place, it could not be put there, or the user gave the
// file up (all listed). The user is asked only when a program holds the old
// file: for anything else (no right to replace it, among others) asking
// again would never help, and the report says why instead. The system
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
        bool held = false;
        if (oldFile) {
            old = KeepOld(destination, *existing, true, error);
            held = error != 0 && IsHeldByAProgram(destination, error);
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
            // Asked while the old file's read-only mark is off, which would
            // refuse the look for itself.
            held = oldFile && IsHeldByAProgram(destination, error);
            if (old) {
                PutBack(*old, destination);
            } else if (oldFile) {
                SetFileAttrs(destination, *existing);
            }
        }
        if (!held || !ui_.AskRetry(RetryQuestion(destination))) {
            // Only what no closing of programs cures is worth its reason;
            // a file given up at the question is known to be in use.
            std::string reason = oldFile && !held ? SystemMessage(error) : std::string();
            state_.Failures.FailedUpdates.push_back({destination, std::move(reason)});
            RemoveFile(staged);
            return false;
        }
    }
}

std::optional<KeptCopy> InstallEngine::KeepOld(const std::string& path, std::uint32_t attributes,
                                               bool linkAllowed, std::uint32_t& error) {
    error = 0;
    if (!state_.StagingCreated) {
        return std::nullopt;
    }
    KeptCopy kept{NextKeptName(), attributes};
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
    if (BlocksReplacement(error)) {
        // A copy would not help: the file cannot give up its place.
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
    if (BlocksReplacement(error)) {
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

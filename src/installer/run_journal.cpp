#include "installer/run_journal.h"

#include <shlobj.h>

#include <algorithm>

#include "common/files.h"
#include "common/win32.h"
#include "core/paths.h"
#include "core/text.h"
#include "installer/install_file_error.h"

namespace zirk {

namespace {

std::string LocalAppDataDir() {
    // The variable first: it is what the user's session says, and what a
    // process started with another one is meant to use.
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size > 1) {
        std::wstring value(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
        if (length > 0 && length < size) {
            value.resize(length);
            return Narrow(value);
        }
    }
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(
            SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
        return std::string();
    }
    return Narrow(buffer);
}

}  // namespace

// A link to another folder is removed without entering it.
void RemoveStagingFolder(const std::string& folder, const std::vector<std::string>& spared) {
    WIN32_FIND_DATAW entry;
    const FindHandle listing(FindFirstFileW((Wide(folder) + L"\\*").c_str(), &entry));
    if (listing) {
        do {
            if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) {
                continue;
            }
            const std::string path = folder + "\\" + Narrow(entry.cFileName);
            if (std::any_of(spared.begin(), spared.end(),
                            [&](const std::string& copy) { return EqualsNoCase(copy, path); })) {
                continue;
            }
            const std::wstring wide = Wide(path);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                SetFileAttributesW(wide.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            }
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveStagingFolder(path, spared);
            } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryW(wide.c_str());
            } else {
                DeleteFileW(wide.c_str());
            }
        } while (FindNextFileW(listing.Get(), &entry));
    }
    RemoveDirectoryW(Wide(folder).c_str());
}

namespace {

void RestoreKept(const RecoveryStep& step, RecoveryOutcome& outcome) {
    if (FileAttributes(step.kept)) {
        ClearReadOnly(step.path);
        ClearReadOnly(step.kept);
        const bool back = SameFile(step.path, step.kept)
                              ? DeleteFileW(Wide(step.kept).c_str()) != 0
                              : MoveFileExW(Wide(step.kept).c_str(), Wide(step.path).c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
        if (!back) {
            outcome.stranded.push_back({step.path, step.kept});
        }
    }
    // Also when the copy is gone: a restore cut short before this line is
    // finished by the next recovery.
    if (FileExists(step.path)) {
        SetFileAttrs(step.path, step.attributes);
    }
}

std::string ReadAll(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 64 * 1024 * 1024) {
        return std::string();
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t at = 0;
    while (at < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &read,
                      nullptr) ||
            read == 0) {
            break;
        }
        at += read;
    }
    bytes.resize(at);
    return bytes;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

std::string JournalFolder() {
    return LocalAppDataDir() + "\\ZIRK\\Journal";
}

// The folders exist only while a journal is in them: a finished run leaves
// nothing of itself in the user's profile. A folder with anything in it
// stays.
void RemoveJournalFolderIfEmpty() {
    const std::string folder = JournalFolder();
    if (RemoveDirectoryW(Wide(folder).c_str())) {
        RemoveDirectoryW(Wide(FolderOf(folder)).c_str());
    }
}

RunJournal::RunJournal(std::string destination) : destination_(std::move(destination)) {
    const std::string folder = JournalFolder();
    path_ = folder + "\\" + JournalFileName(destination_);
    // Held for this run alone until it ends: a start of the installer
    // meanwhile must not take the run for an interrupted one. Another run
    // that ends meanwhile removes the folder and the one above it while they
    // are empty, which may take either from under this one more than once.
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts && !file_; ++attempt) {
        ForceDirectories(folder);
        file_ = UniqueHandle(CreateFileW(Wide(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        const DWORD error = GetLastError();
        if (!file_ && error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND) {
            break;
        }
    }
    if (!file_) {
        throw InstallFileError(path_, GetLastError());
    }
    // On the disk with the first intent: a journal cut short before it
    // names no change, which is all there is to know.
    unwritten_ = encoder_.Start(destination_);
    records_.push_back(JournalRecord::Begin(destination_));
}

std::uint32_t RunJournal::Intend(JournalRecord record) {
    const std::uint32_t sequence = Append(std::move(record));
    Flush();
    return sequence;
}

std::uint32_t RunJournal::Announce(JournalRecord record) {
    return Append(std::move(record));
}

void RunJournal::Done(std::uint32_t intent) {
    Append(JournalRecord::Done(intent));
}

std::vector<std::string> RunJournal::AnnounceFolders(const std::string& folder,
                                                     std::vector<std::string>& announced) {
    const auto isAnnounced = [&](const std::string& level) {
        return std::any_of(announced.begin(), announced.end(),
                           [&](const std::string& a) { return EqualsNoCase(a, level); });
    };
    std::vector<std::string> missing;  // deepest first
    for (std::string level = folder;
         !level.empty() && !isAnnounced(level) && !FileAttributes(level).has_value();
         level = FolderOf(level)) {
        missing.push_back(level);
        if (level.find('\\') == std::string::npos) {
            break;
        }
    }
    std::reverse(missing.begin(), missing.end());
    for (const std::string& level : missing) {
        Announce(JournalRecord::FolderMade(level));
        announced.push_back(level);
    }
    return missing;
}

bool MakeAnnouncedFolders(const std::vector<std::string>& levels, const std::string& folder) {
    for (const std::string& level : levels) {
        if (!CreateDirectoryW(Wide(level).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    if (!DirectoryExists(folder)) {
        // A file of that name: what making the folder would have said.
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    return true;
}

bool RunJournal::MakeFolders(const std::string& folder) {
    std::vector<std::string> announced;
    const std::vector<std::string> levels = AnnounceFolders(folder, announced);
    Flush();
    return MakeAnnouncedFolders(levels, folder);
}

void RunJournal::LogLine(std::string line) {
    Append(JournalRecord::LogLine(std::move(line)));
}

void RunJournal::Commit() {
    Intend(JournalRecord::Commit());
}

std::uint32_t RunJournal::Append(JournalRecord record) {
    JournalEncoder::Appended appended = encoder_.Append(record);
    unwritten_ += appended.bytes;
    record.sequence = appended.sequence;
    records_.push_back(std::move(record));
    return appended.sequence;
}

void RunJournal::Flush() {
    if (!file_) {
        throw InstallFileError(path_, ERROR_INVALID_HANDLE);
    }
    if (unwritten_.empty()) {
        return;
    }
    if (!WriteAll(file_.Get(), unwritten_) || !FlushFileBuffers(file_.Get())) {
        const DWORD error = GetLastError();
        throw InstallFileError(path_, error == ERROR_SUCCESS ? ERROR_DISK_FULL : error);
    }
    unwritten_.clear();
    ++flushes_;
}

RecoveryOutcome RunJournal::RollBack(const std::vector<std::string>& foldersToLeave) {
    RecoveryPlan plan = PlanRecovery(records_);
    std::erase_if(plan.steps, [&](const RecoveryStep& step) {
        return step.action == RecoveryStep::Action::RemoveEmptyFolder &&
               std::any_of(
                   foldersToLeave.begin(), foldersToLeave.end(),
                   [&](const std::string& folder) { return EqualsNoCase(folder, step.path); });
    });
    const RecoveryOutcome outcome = ExecuteRecovery(plan);
    End();
    return outcome;
}

void RunJournal::End() {
    if (!file_) {
        return;
    }
    // Not flushed, as the file goes next: should neither reach the disk,
    // the next start finds the run's work done already, every step of its
    // recovery finding nothing to do.
    Append(JournalRecord::End());
    WriteAll(file_.Get(), unwritten_);
    unwritten_.clear();
    file_.Reset();
    DeleteFileW(Wide(path_).c_str());
    RemoveJournalFolderIfEmpty();
}

RecoveryOutcome ExecuteRecovery(const RecoveryPlan& plan) {
    RecoveryOutcome outcome;
    outcome.unrestorable = plan.unrestorable;
    for (const RecoveryStep& step : plan.steps) {
        switch (step.action) {
            case RecoveryStep::Action::RestoreKept:
                RestoreKept(step, outcome);
                break;
            case RecoveryStep::Action::RemoveFile:
                if (FileExists(step.path)) {
                    ClearReadOnly(step.path);
                    if (!DeleteFileW(Wide(step.path).c_str())) {
                        outcome.unrestorable.push_back(step.path);
                    }
                }
                break;
            case RecoveryStep::Action::RemoveEmptyFolder:
                RemoveDirectoryW(Wide(step.path).c_str());
                break;
            case RecoveryStep::Action::RemoveStaging:
                if (DirectoryExists(step.path)) {
                    RemoveStagingFolder(step.path, step.spared);
                }
                break;
        }
    }
    return outcome;
}

std::vector<RecoveredRun> RecoverInterruptedRuns() {
    std::vector<RecoveredRun> recovered;
    const std::string folder = JournalFolder();
    WIN32_FIND_DATAW entry;
    const FindHandle listing(FindFirstFileW((Wide(folder) + L"\\*.zjr").c_str(), &entry));
    if (!listing) {
        RemoveJournalFolderIfEmpty();
        return recovered;
    }
    std::vector<std::string> journals;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            journals.push_back(folder + "\\" + Narrow(entry.cFileName));
        }
    } while (FindNextFileW(listing.Get(), &entry));

    for (const std::string& path : journals) {
        // Not shared: a running installer holds its journal, and is passed over.
        UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            continue;
        }
        const JournalContents contents = ReadJournal(ReadAll(file.Get()));
        if (contents.tail == JournalTail::Foreign) {
            continue;  // a later version's, which knows what to do with it
        }
        const RecoveryPlan plan = PlanRecovery(contents.records);
        if (plan.ending == RunEnding::Interrupted || plan.ending == RunEnding::Committed) {
            RecoveryOutcome outcome = ExecuteRecovery(plan);
            // Ended after the records it trusts, so that a journal torn by
            // the crash reads to its end.
            LARGE_INTEGER at{};
            at.QuadPart = static_cast<LONGLONG>(contents.trustedSize);
            JournalEncoder encoder = JournalEncoder::After(contents.records);
            if (SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()) &&
                WriteAll(file.Get(), encoder.Append(JournalRecord::End()).bytes)) {
                FlushFileBuffers(file.Get());
            }
            if (plan.ending == RunEnding::Interrupted) {
                recovered.push_back({plan.destination, std::move(outcome)});
            }
        }
        file.Reset();
        DeleteFileW(Wide(path).c_str());
    }
    RemoveJournalFolderIfEmpty();
    return recovered;
}

}  // namespace zirk

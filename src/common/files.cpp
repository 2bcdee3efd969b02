/*
 * Puts Win32 file and folder calls behind narrow-string paths, which Wide converts on the way in
 * and Narrow on the way out. Queries and simple changes report failure through a bool, an empty
 * optional or an error code, while the whole-file readers and WriteFileReplacing throw. The
 * existence checks rest on Attributes, and both readers open the file with their own sharing rules
 * and then share one read loop. Nothing is remembered between calls; only QuietDriveErrors holds
 * state, the calling thread's error mode, for as long as the object lives.
 */
#include "common/files.h"

#include "common/handles.h"
#include "common/win32.h"
#include "common/win32_error.h"

namespace zirk {

namespace {

// Empty for a missing path, but also when the attributes cannot be read for another reason, so the
// existence checks answer false in both cases.
std::optional<DWORD> Attributes(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return attributes;
}

// True for "." and ".." alone, not for ".git" or "...". The tests stop at the first mismatch, so
// nothing past the terminator is read.
bool IsDots(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Depth first, since RemoveDirectoryW takes only empty folders. Failures are not reported: an
// entry that cannot be deleted stays, and so do the folders above it.
void DeleteTreeWide(const std::wstring& folder) {
    {
        WIN32_FIND_DATAW entry;
        // This block ends before the folder is removed, because an open search handle keeps the
        // folder in use.
        FindHandle listing(FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
        if (listing) {
            do {
                if (IsDots(entry.cFileName)) {
                    // In a do-while loop this still runs FindNextFileW, so the listing moves on.
                    continue;
                }
                const std::wstring path = folder + L"\\" + entry.cFileName;
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    DeleteFileW(path.c_str());
                } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                    // Removes the link itself, not the folder it points to.
                    RemoveDirectoryW(path.c_str());
                } else {
                    DeleteTreeWide(path);
                }
            } while (FindNextFileW(listing.Get(), &entry));
        }
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

bool FileExists(std::string_view path) {
    const auto attributes = Attributes(Wide(path));
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(std::string_view path) {
    const auto attributes = Attributes(Wide(path));
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// False when the folder is already there; ForceDirectories makes up for that with a second check.
bool CreateDir(std::string_view path) {
    return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

// Creates missing parents first by recursion. For "C:\A\B" it goes to "C:\A", whose parent "C:" is
// only a drive and is skipped, then creates "C:\A" and "C:\A\B". An empty path gives false.
bool ForceDirectories(std::string_view path) {
    // Without this "C:\A\" would count "C:\A" as its parent. A lone separator is kept.
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) {
        path.remove_suffix(1);
    }
    if (path.empty()) {
        return false;
    }
    if (DirectoryExists(path)) {
        return true;
    }
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos && slash > 0) {
        const std::string_view parent = path.substr(0, slash);
        const bool driveOnly = parent.size() == 2 && parent[1] == ':';
        if (!driveOnly) {
            ForceDirectories(parent);  // the last step reports the outcome
        }
    }
    // The second test counts a folder that someone else created in the meantime as success.
    return CreateDir(path) || DirectoryExists(path);
}

bool RemoveDir(std::string_view path) {
    return RemoveDirectoryW(Wide(path).c_str()) != 0;
}

bool RemoveFile(std::string_view path) {
    return DeleteFileW(Wide(path).c_str()) != 0;
}

// The mark is an alternate data stream of the file, so only the stream is deleted and the contents
// stay. True means no mark is left, which includes a file that had none or does not exist.
bool RemoveInternetMark(std::string_view path) {
    if (DeleteFileW((Wide(path) + L":Zone.Identifier").c_str())) {
        return true;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// FALSE allows an existing target to be overwritten; a read-only target still makes the copy fail.
bool CopyFileOver(std::string_view from, std::string_view to) {
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != 0;
}

std::optional<std::uint32_t> FileAttributes(std::string_view path) {
    const auto attributes = Attributes(Wide(path));
    if (!attributes) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*attributes);
}

// Replaces the whole set of attributes, so flags to be kept must be passed in again.
bool SetFileAttrs(std::string_view path, std::uint32_t attributes) {
    return SetFileAttributesW(Wide(path).c_str(), attributes) != 0;
}

// A FILETIME as one number, 100-nanosecond steps since 1601 in UTC, so times compare as integers.
// A high half of 1 and a low half of 0 give 4294967296.
std::optional<std::uint64_t> FileWriteTime(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

// The function is looked up at run time because older Windows lacks it; its absence means no long
// paths.
bool SystemTakesLongPaths() {
    using Query = BOOLEAN(WINAPI*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll == nullptr ? nullptr
                                        : reinterpret_cast<Query>(reinterpret_cast<void*>(
                                              GetProcAddress(ntdll, "RtlAreLongPathsEnabled")));
    return query != nullptr && query() != FALSE;
}

std::string GetModuleFilePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::string();
        }
        // A truncated path returns the full buffer size, so only a smaller length is a whole path.
        // Otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// Reads until a successful read of zero bytes, the end of the file. The limit is checked before
// appending: with 20000, reads of 16384 and 3616 pass, and one byte more throws.
std::string ReadOpenFile(HANDLE file, const std::string& path, std::uint64_t limit) {
    std::string bytes;
    char buffer[16384];
    DWORD read = 0;
    do {
        if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
            ThrowLastError("ReadFile " + path);
        }
        if (bytes.size() + read > limit) {
            throw Win32Error(ERROR_FILE_TOO_LARGE, "ReadFile " + path);
        }
        bytes.append(buffer, read);
    } while (read > 0);
    return bytes;
}

}  // namespace

// Sharing only for reading makes the open fail while another program has the file open for
// writing, so the bytes do not change during the read.
std::string ReadWholeFile(const std::string& path, std::uint64_t limit) {
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        ThrowLastError("CreateFile " + path);
    }
    return ReadOpenFile(file.Get(), path, limit);
}

// Lets others write, rename or delete the file meanwhile. Only a missing file gives an empty
// result; a missing folder throws like other errors.
std::optional<std::string> ReadSharedFile(const std::string& path) {
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return std::nullopt;
        }
        ThrowLastError("CreateFile " + path);
    }
    return ReadOpenFile(file.Get(), path, std::numeric_limits<std::uint64_t>::max());
}

// Writes a neighbour named ".new" and then renames it over the target, so a failed write leaves
// the old contents alone. The neighbour is in the same folder because this rename does not cross
// volumes.
void WriteFileReplacing(const std::string& path, const std::string& bytes) {
    const std::wstring target = Wide(path);
    const std::wstring temporary = target + L".new";
    DWORD failure = ERROR_SUCCESS;
    {
        // The block closes the handle before the rename or the deletion; opened without sharing,
        // the file would refuse both.
        UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            ThrowLastError("CreateFile " + path);
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr)) {
            failure = GetLastError();
        } else if (written != bytes.size()) {
            // A short write succeeds and leaves the last error as it was.
            failure = ERROR_DISK_FULL;
        } else if (!CloseHandle(file.Release())) {
            failure = GetLastError();
        }
    }
    if (failure == ERROR_SUCCESS &&
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        failure = GetLastError();
    }
    // The code was saved earlier because DeleteFileW may change the last error.
    if (failure != ERROR_SUCCESS) {
        DeleteFileW(temporary.c_str());
        throw Win32Error(failure, "write " + path);
    }
}

// Zero when the folder takes files, or could be created; otherwise the Windows error that stands
// in the way. It finds out by trying, with a probe that is removed again.
std::uint32_t WriteRefusal(std::string_view folder) {
    const bool exists = DirectoryExists(folder);
    std::string parent(folder);
    // Climbs to the nearest existing folder: for "C:\A\B\C" with only "C:\A" present, the probe
    // goes into "C:\A".
    while (!exists && !parent.empty() && !DirectoryExists(parent)) {
        const std::size_t slash = parent.find_last_of('\\');
        parent.resize(slash == std::string::npos ? 0 : slash);
    }
    if (parent.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    // Also turns "C:" into "C:\"; without the backslash the probe would land in the drive's
    // current folder.
    if (parent.back() != '\\') {
        parent += '\\';
    }
    if (exists) {
        const std::wstring probe = Wide(parent + "$$tfile$.tmp");
        // CREATE_NEW never touches an existing file, and closing the handle on return deletes the
        // probe.
        const UniqueHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                            nullptr));
        const DWORD error = file ? 0 : GetLastError();
        // One left by an earlier probe still says the folder takes files.
        return error == ERROR_FILE_EXISTS ? 0 : error;
    }
    // The missing folder would have to be created here, so the right tested is that of creating a
    // folder, not a file.
    const std::wstring probe = Wide(parent + "$$tdir$.tmp");
    if (!CreateDirectoryW(probe.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        return error == ERROR_ALREADY_EXISTS ? 0 : error;
    }
    RemoveDirectoryW(probe.c_str());
    return 0;
}

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        // When the buffer is too small the returned length includes the terminator, so the next
        // round fits unless the directory changed in between.
        buffer.resize(length);
    }
}

// Compares volume and file index, so two spellings or hard links of one file match. If either path
// cannot be opened the answer is false, even for equal texts.
bool SameFile(const std::string& first, const std::string& second) {
    const auto identity = [](const std::string& path) -> std::optional<BY_HANDLE_FILE_INFORMATION> {
        // No access rights are requested, which is enough for reading the identity and works on
        // files others hold open.
        const UniqueHandle file(CreateFileW(Wide(path).c_str(), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file || !GetFileInformationByHandle(file.Get(), &info)) {
            return std::nullopt;
        }
        return info;
    };
    const auto a = identity(first);
    const auto b = identity(second);
    return a && b && a->dwVolumeSerialNumber == b->dwVolumeSerialNumber &&
           a->nFileIndexHigh == b->nFileIndexHigh && a->nFileIndexLow == b->nFileIndexLow;
}

// Resolves against the current directory without needing the file to exist. On failure the path
// comes back as given.
std::string FullPath(std::string_view path) {
    const std::wstring wide = Wide(path);
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) {
            return std::string(path);
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length);
    }
    std::string full = Narrow(buffer);
    // Strips "C:\A\" to "C:\A" but keeps "C:\", since "C:" alone means the drive's current folder.
    while (full.size() > 3 && full.back() == '\\') {
        full.pop_back();
    }
    return full;
}

// Makes calls on an unready drive fail with an error instead of showing a system dialog. The mode
// belongs to the thread, so the object must be destroyed on the thread that made it.
QuietDriveErrors::QuietDriveErrors() noexcept {
    ok_ = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_) != 0;
}

QuietDriveErrors::~QuietDriveErrors() {
    if (ok_) {
        SetThreadErrorMode(previous_, nullptr);
    }
}

void ClearReadOnly(std::string_view path) {
    const auto attributes = Attributes(Wide(path));
    if (attributes) {
        ClearReadOnly(path, *attributes);
    }
}

// For callers that already know the attributes, which saves the lookup. 0x21 becomes 0x20; 0x01
// leaves nothing, and FILE_ATTRIBUTE_NORMAL is the value that stands for no attributes.
void ClearReadOnly(std::string_view path, std::uint32_t attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        const DWORD rest = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(Wide(path).c_str(), rest == 0 ? FILE_ATTRIBUTE_NORMAL : rest);
    }
}

void DeleteTree(std::string_view folder) {
    // An empty folder name would list the root of the current drive.
    if (folder.empty()) {
        return;
    }
    DeleteTreeWide(Wide(folder));
}

}  // namespace zirk

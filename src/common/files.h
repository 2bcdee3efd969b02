// File and folder operations on paths, shared by both modes.
// Results instead of exceptions: the callers' rules decide what a failure
// means, and most of them ignore it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zirk {

bool FileExists(std::string_view path);       // exists and is not a folder
bool DirectoryExists(std::string_view path);  // exists and is a folder

// Creates one folder; its parent must exist.
bool CreateDir(std::string_view path);
// Creates a folder with all its missing parents. True when the folder
// exists afterwards (also when it existed before).
bool ForceDirectories(std::string_view path);
// Removes an empty folder.
bool RemoveDir(std::string_view path);
bool RemoveFile(std::string_view path);
// Copies a file, replacing a file of that name.
bool CopyFileOver(std::string_view from, std::string_view to);

// The attribute bits (FILE_ATTRIBUTE_*), or nullopt when the path does not exist.
std::optional<std::uint32_t> FileAttributes(std::string_view path);
bool SetFileAttrs(std::string_view path, std::uint32_t attributes);

// Last write time in FILETIME units (100 ns since 1601, UTC), or nullopt
// when the file cannot be read.
std::optional<std::uint64_t> FileWriteTime(std::string_view path);

// Critical-error boxes ("insert a disk in drive A:") off for this thread
// while the object lives: probing drives and folders must not stop on them.
class QuietDriveErrors {
public:
    QuietDriveErrors() noexcept;
    ~QuietDriveErrors();
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

private:
    unsigned long previous_ = 0;
    bool ok_ = false;
};

// The system makes paths longer than MAX_PATH for this program: its manifest
// says it can, and the machine allows it (Windows 10 1607 and later, when
// long paths are enabled).
bool SystemTakesLongPaths();

// Full path of the running executable, as the system reports it.
std::string GetModuleFilePath();

// The whole content of a file; throws Win32Error when it cannot be read or
// is larger than limit bytes (ERROR_FILE_TOO_LARGE).
std::string ReadWholeFile(const std::string& path,
                          std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// The whole content of a file that others may hold open for anything
// meanwhile, as a settings file; nothing when there is no such file. Other
// failures throw Win32Error.
std::optional<std::string> ReadSharedFile(const std::string& path);

// Writes bytes to path through a file beside it (path + ".new") that then
// replaces it, so that an old file stays whole until the new one is complete.
// Throws Win32Error; the file beside it does not stay behind.
void WriteFileReplacing(const std::string& path, const std::string& bytes);

// Whether this process may write into folder: 0 when a file can be made
// there (or, while the folder does not exist, a folder in its nearest
// existing parent), else the system's error (ERROR_ACCESS_DENIED for a
// folder the user has no rights to). The probe is removed again.
std::uint32_t WriteRefusal(std::string_view folder);

// The process's current directory, however long; empty when it cannot be read.
std::string CurrentDirectory();

// The full form of a path, taken against the current directory, without "."
// and ".." parts; a drive root keeps its backslash, other folders lose
// theirs. The path as given when the system cannot complete it.
std::string FullPath(std::string_view path);

// Both names are one existing file (the same name, another spelling of it,
// or a hard link). False when either cannot be opened.
bool SameFile(const std::string& first, const std::string& second);

// Removes the mark that a file came from the internet (its Zone.Identifier
// stream), which makes the shell warn at every start of a program. True
// when no mark is left, also when there was none.
bool RemoveInternetMark(std::string_view path);

// Removes the read-only attribute of a file and keeps the others. Nothing
// happens when the file does not exist.
void ClearReadOnly(std::string_view path);
// The same for a file whose attributes were just read.
void ClearReadOnly(std::string_view path, std::uint32_t attributes);

// Deletes a folder with everything in it, hidden and system entries
// included. Attributes are not changed, so a read-only file (and the
// folders above it) stays; failures are ignored. A link to another folder
// (junction, symbolic link) is removed without entering it: what it points
// to is not ours. An empty path does nothing.
void DeleteTree(std::string_view folder);

}  // namespace zirk

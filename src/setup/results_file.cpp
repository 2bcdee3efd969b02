/*
 * Creates, reads, stamps, measures and deletes the results file, a sequence of records of
 * kRecordSize bytes that begins with kHeaderRecords header records. Record 0 holds the owner text
 * that ReadResultsHeader parses and SetResultsEnvironment rewrites in place, while
 * ReadResultsOwner takes the name from record 2. Work on record 0 opens the file exclusively; the
 * owner and size queries share it. Failures come back as result codes, empty values, zero or
 * false, except that CreateResultsFile throws InOutError.
 */
#include "setup/results_file.h"

#include "common/files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "core/paths.h"

namespace zirk {
namespace {

// OPEN_EXISTING makes a missing file a failure instead of creating one. A share of 0 keeps out
// other opens while the handle lives.
UniqueHandle OpenResults(const std::string& path, DWORD access, DWORD share) {
    return UniqueHandle(CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Counts whole records only: a file of 2 * kRecordSize + 1 bytes gives 2. A failed size query
// gives 0, which callers then treat as too short.
std::uint64_t RecordCount(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(size.QuadPart) / kRecordSize;
}

// Records are numbered from 0 and the offset is taken from the start of the file, so the earlier
// position does not matter.
bool SeekRecord(HANDLE file, std::size_t index) {
    LARGE_INTEGER offset{};
    offset.QuadPart = static_cast<LONGLONG>(index * kRecordSize);
    return SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) != 0;
}

bool ReadRecord(HANDLE file, std::size_t index, std::string& record) {
    record.assign(kRecordSize, '\0');
    DWORD read = 0;
    // ReadFile also succeeds with fewer bytes at the end of the file, so the count is compared to
    // reject a partial record.
    return SeekRecord(file, index) &&
           ReadFile(file, record.data(), static_cast<DWORD>(kRecordSize), &read, nullptr) &&
           read == kRecordSize;
}

// Writes at the current position. SetResultsEnvironment seeks first; CreateResultsFile relies on
// the position moving on from record to record.
bool WriteRecord(HANDLE file, std::string_view record) {
    DWORD written = 0;
    return WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
           written == record.size();
}

// Folder as the read and set operations take it: empty is the current
// directory, one trailing backslash is dropped.
std::string HeaderFolder(std::string_view folder) {
    if (folder.empty()) {
        return RemoveTrailingBackslash(CurrentDirectory());
    }
    return RemoveTrailingBackslash(folder);
}

struct OwnerRecordRead {
    int result = kResultsNoFile;
    std::string text;  // stored text, code page 866
};

// The checks run from the folder to the file, the open and the length, so each failure gets its
// own code; a read that fails after a good open is reported as kResultsCannotOpen too.
OwnerRecordRead ReadOwnerRecord(const std::string& folder) {
    if (!DirectoryExists(folder)) {
        return {kResultsNoFolder, {}};
    }
    const std::string path = ResultsFilePath(folder);
    if (!FileExists(path)) {
        return {kResultsNoFile, {}};
    }
    // Reading asks for no right to write, so a file marked read-only (or in
    // a folder the user may only read) is read as it is. Exclusive, like
    // every open for writing: the exercise collection must not change the
    // header while we read or stamp it.
    const UniqueHandle file = OpenResults(path, GENERIC_READ, 0);
    if (!file) {
        return {kResultsCannotOpen, {}};
    }
    // Tested before the read, so a cut-off file is told apart from one that cannot be opened.
    if (RecordCount(file.Get()) < kHeaderRecords) {
        return {kResultsTooShort, {}};
    }
    std::string record;
    if (!ReadRecord(file.Get(), 0, record)) {
        return {kResultsCannotOpen, {}};
    }
    return {kResultsOk, RecordText(record)};
}

}  // namespace

InOutError::InOutError(std::uint32_t code, std::string path)
    : Win32Error(code, "results file"), path_(std::move(path)) {}

// "C:\\Work" and "C:\\Work\\" give the same path. An empty folder gives the bare file name, which
// Windows resolves against the current directory.
std::string ResultsFilePath(std::string_view folder) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    return path + kResultsFileName;
}

ResultsHeader ReadResultsHeader(std::string_view folder) {
    const OwnerRecordRead read = ReadOwnerRecord(HeaderFolder(folder));
    if (read.result != kResultsOk) {
        // On failure the number is still set, to kDefaultResultsNumber, but the owner and the code
        // are empty; result must be checked to tell the cases apart.
        return {read.result, {}, kDefaultResultsNumber, {}};
    }
    const OwnerFields fields = ParseOwnerRecord(read.text);
    return {kResultsOk, fields.owner, fields.number, fields.envCode};
}

int SetResultsEnvironment(std::string_view folder, int number, std::string_view envCode) {
    const std::string dir = HeaderFolder(folder);
    // The read's exclusive handle is closed when this call returns. It has to be, or the open for
    // writing below would fail with a sharing violation.
    const OwnerRecordRead read = ReadOwnerRecord(dir);
    if (read.result != kResultsOk) {
        return read.result;
    }
    const std::string record = MakeRecord(StampedOwnerRecordText(read.text, number, envCode));

    const std::string path = ResultsFilePath(dir);
    // Windows refuses write access to a file with the read-only attribute, so it is cleared before
    // the open.
    ClearReadOnly(path);
    const UniqueHandle file = OpenResults(path, GENERIC_READ | GENERIC_WRITE, 0);
    // Only record 0 is overwritten, with a record made from the old text, so the records after it
    // stay untouched. The tests stop at the first failure and nothing is written after a failed
    // seek.
    if (!file || !SeekRecord(file.Get(), 0) || !WriteRecord(file.Get(), record)) {
        return kResultsCannotOpen;
    }
    return kResultsOk;
}

EnvironmentCode ReadResultsEnvironment(std::string_view folder) {
    const ResultsHeader header = ReadResultsHeader(folder);
    if (header.result != kResultsOk) {
        return {};
    }
    return SplitEnvironmentCode(header.envCode);
}

std::string ReadResultsOwner(std::string_view folder) {
    // Here an empty folder means no owner, unlike ReadResultsHeader, where it stands for the
    // current directory.
    if (folder.empty()) {
        return {};
    }
    const std::string path = ResultsFilePath(folder);
    // Reading alone needs no write access: a file on a read-only medium
    // still shows its owner, and so does one that the exercise collection
    // holds open for writing while a student works.
    const UniqueHandle file =
        OpenResults(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    std::string record;
    // The handle is tested first because the other two calls need it, and the length before the
    // read so that record 2 is not sought in a file without a full header.
    if (!file || RecordCount(file.Get()) < kHeaderRecords || !ReadRecord(file.Get(), 2, record)) {
        return {};
    }
    return IdentityOwner(record);
}

void CreateResultsFile(std::string_view folder, std::string_view owner, std::string_view suffix,
                       std::string_view setupDir, RandomGenerator& random) {
    const std::string setupFolder = RemoveTrailingBackslash(setupDir);
    // Built completely before the file is opened: CREATE_ALWAYS empties an existing file, so an
    // exception while building leaves the old one intact.
    const std::string header = BuildResultsHeader(
        owner, suffix, FolderRecordText(ShortPathName(setupFolder), setupFolder), random);

    const std::string path = ResultsFilePath(folder);
    ClearReadOnly(path);
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        throw InOutError(GetLastError(), path);
    }
    // Goes forward one record at a time, so a failed write is noticed at its record; the throw
    // closes the handle through UniqueHandle.
    for (std::size_t offset = 0; offset < header.size(); offset += kRecordSize) {
        if (!WriteRecord(file.Get(), std::string_view(header).substr(offset, kRecordSize))) {
            throw InOutError(GetLastError(), path);
        }
    }
}

bool DeleteResultsFile(std::string_view folder) {
    // No folder would mean the current one, which is the setup's own.
    if (folder.empty()) {
        return false;
    }
    const std::string path = ResultsFilePath(folder);
    ClearReadOnly(path);
    DeleteFileW(Wide(path).c_str());
    // Some file systems report success and keep the file.
    return !FileExists(path);
}

// Returns 0 for a missing file, one that cannot be opened or measured, and an empty one; callers
// cannot tell these apart.
std::uint64_t ResultsFileSize(std::string_view path) {
    const std::string file(path);
    if (!FileExists(file)) {
        return 0;
    }
    // Sharing reads and writes lets the size be taken while another program has the file open,
    // provided that program shares it too.
    const UniqueHandle handle = OpenResults(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    LARGE_INTEGER size{};
    if (!handle || !GetFileSizeEx(handle.Get(), &size) || size.QuadPart < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::string ShortPathName(std::string_view path) {
    constexpr DWORD kBufferSize = 70;
    wchar_t buffer[kBufferSize] = {};
    const DWORD length = GetShortPathNameW(Wide(path).c_str(), buffer, kBufferSize);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed. So up to 69 characters fit, while 70 or more, like the 0 of a failure, gives an
    // empty string.
    if (length == 0 || length >= kBufferSize) {
        return {};
    }
    return Narrow(std::wstring_view(buffer, length));
}

}  // namespace zirk

#include "installer/staging_sink.h"

#include <algorithm>

#include "common/files.h"
#include "common/win32.h"
#include "core/paths.h"
#include "core/text.h"
#include "installer/install_engine.h"

namespace zirk {

namespace {

// Under Wine every look at the message queue is a request to its server;
// some thirty times a second keeps the window as lively.
constexpr ULONGLONG kPumpIntervalMs = 30;

}  // namespace

namespace {

// What LocalFileTimeToFileTime adds to a local time: the system's present
// distance from UTC, the same for every entry of a run. Asked once: under
// Wine every call reads the time zones from the registry.
std::int64_t LocalToUtcOffset() {
    static const std::int64_t offset = [] {
        const std::uint64_t reference = 130'000'000'000'000'000ull;  // any time will do
        const FILETIME local{static_cast<DWORD>(reference & 0xFFFFFFFFu),
                             static_cast<DWORD>(reference >> 32)};
        FILETIME utc{};
        if (!LocalFileTimeToFileTime(&local, &utc)) {
            return std::int64_t{0};
        }
        const std::uint64_t converted =
            (static_cast<std::uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
        return static_cast<std::int64_t>(converted - reference);
    }();
    return offset;
}

}  // namespace

std::uint64_t DosTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(1980 + (dosDate >> 9));
    local.wMonth = static_cast<WORD>((dosDate >> 5) & 0x0F);
    local.wDay = static_cast<WORD>(dosDate & 0x1F);
    local.wHour = static_cast<WORD>(dosTime >> 11);
    local.wMinute = static_cast<WORD>((dosTime >> 5) & 0x3F);
    local.wSecond = static_cast<WORD>((dosTime & 0x1F) * 2);
    FILETIME localTime{};
    if (!SystemTimeToFileTime(&local, &localTime)) {
        return 0;
    }
    const std::uint64_t localUnits =
        (static_cast<std::uint64_t>(localTime.dwHighDateTime) << 32) | localTime.dwLowDateTime;
    return localUnits + static_cast<std::uint64_t>(LocalToUtcOffset());
}

StagingSink::StagingSink(InstallEngine& engine, InstallerUi& ui, std::uint64_t entryCount,
                         bool lastVolume, int volume, int maximum)
    : engine_(engine),
      ui_(ui),
      entryCount_(entryCount),
      lastVolume_(lastVolume),
      volume_(volume),
      maximum_(maximum) {}

void StagingSink::Listed(const ZipEntryInfo& entry) {
    if (!entry.isFolder) {
        upcoming_.push_back({entry.name, entry.size});
    }
    if (entry.index + 1 == entryCount_) {
        // The installer's own copy follows the last volume's files.
        if (lastVolume_ && !engine_.Params().SetupExeName.empty()) {
            upcoming_.push_back({engine_.Params().SetupExeName, 0});
        }
        engine_.ExpectFiles(std::move(upcoming_));
    }
}

void StagingSink::BeginEntry(const ZipEntryInfo& entry) {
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
    // archive holds twice meets a read-only file here. Looking first would
    // cost every file a failed lookup.
    const std::wstring path = Wide(path_);
    file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_ && GetLastError() == ERROR_ACCESS_DENIED) {
        ClearReadOnly(path_);
        file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!file_) {
        throw InstallFileError(path_, GetLastError());
    }
}

void StagingSink::WriteData(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file_.Get(), data, piece, &written, nullptr)) {
            throw InstallFileError(path_, GetLastError());
        }
        // A short write succeeds and leaves the last error as it was.
        if (written != piece) {
            throw InstallFileError(path_, ERROR_DISK_FULL);
        }
        data += piece;
        size -= piece;
    }
}

void StagingSink::EndEntry(const ZipEntryInfo& entry, ZipFault fault) {
    if (entry.isFolder) {
        return;
    }
    if (fault != ZipFault::None) {
        file_.Reset();
        RemoveFile(path_);
        if (fault != ZipFault::Aborted) {
            engine_.RecordDamagedEntry(entry.name, DosTimeToFileTime(entry.dosDate, entry.dosTime));
        }
        return;
    }
    const std::uint64_t stored = DosTimeToFileTime(entry.dosDate, entry.dosTime);
    if (stored != 0) {
        FILETIME time{static_cast<DWORD>(stored & 0xFFFFFFFFu), static_cast<DWORD>(stored >> 32)};
        SetFileTime(file_.Get(), nullptr, nullptr, &time);
    }
    const HANDLE handle = file_.Release();
    if (!CloseHandle(handle)) {
        throw InstallFileError(path_, GetLastError());
    }
    const std::uint32_t kept =
        entry.attributes & (kZipAttrReadOnly | kZipAttrHidden | kZipAttrSystem | kZipAttrArchive);
    if (kept != 0) {
        SetFileAttrs(path_, kept);
    }

    // The text is the same for every file; setting it again would repaint
    // the window once per file.
    if (!statusShown_) {
        ui_.SetStatus(engine_.Params().InstallTitle + std::string(": копирование файлов..."));
        statusShown_ = true;
    }
    engine_.PlaceFile(entry.name);
    if (entry.index + 1 == entryCount_) {
        lastEntryPlaced_ = true;
    }
}

void StagingSink::SkipEntry(const ZipEntryInfo& entry, ZipFault /*fault*/) {
    if (!entry.isFolder) {
        engine_.RecordDamagedEntry(entry.name, DosTimeToFileTime(entry.dosDate, entry.dosTime));
    }
}

void StagingSink::Progress(int percent) {
    // After the last file of the last volume the bar is the completion's.
    if (lastVolume_ && lastEntryPlaced_) {
        return;
    }
    engine_.State().ProgressPosition = (volume_ - 1) * kProgressUnitsPerVolume + percent;
    ui_.SetProgress(engine_.State().ProgressPosition, maximum_);
}

void StagingSink::Tick() {
    const ULONGLONG now = GetTickCount64();
    if (now - lastPump_ >= kPumpIntervalMs) {
        lastPump_ = now;
        ui_.ProcessMessages();
    }
}

}  // namespace zirk

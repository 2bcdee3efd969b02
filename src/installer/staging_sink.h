// Where the archive reader writes one data volume: every entry under the
// staging folder, every intact file handed to placement as soon as it is
// whole, damaged ones listed. Placement is told beforehand which files
// come, from the volume's directory. It notes whether the volume's last
// entry was placed, which is what lets the run complete after the last
// volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/handles.h"
#include "core/zip_reader.h"
#include "installer/install_engine.h"

namespace zirk {

class StagingSink final : public ZipSink {
public:
    // entryCount: the volume's entries; lastVolume: the completion follows
    // this volume; volume and maximum place it on the progress bar.
    StagingSink(InstallEngine& engine, InstallerUi& ui, std::uint64_t entryCount, bool lastVolume,
                int volume, int maximum);

    void BeginEntry(const ZipEntryInfo& entry) override;
    void WriteData(const unsigned char* data, std::size_t size) override;
    void EndEntry(const ZipEntryInfo& entry, ZipFault fault) override;
    void SkipEntry(const ZipEntryInfo& entry, ZipFault fault) override;
    void Progress(int percent) override;
    void Tick() override;

    void Listed(const ZipEntryInfo& entry) override;

    // The volume's last entry was a file, intact and placed.
    bool LastEntryPlaced() const { return lastEntryPlaced_; }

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
    std::vector<UpcomingFile> upcoming_;  // the files Listed so far
    bool statusShown_ = false;
    bool lastEntryPlaced_ = false;
    unsigned long long lastPump_ = 0;
};

// A ZIP entry's local DOS time as FILETIME units (UTC); 0 when invalid.
std::uint64_t DosTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime);

}  // namespace zirk

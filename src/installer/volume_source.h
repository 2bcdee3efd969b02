// A data volume read through the Win32 file API, so that any path opens
// whatever the process code page is.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "common/handles.h"
#include "core/zip_source.h"

namespace zirk {

// The reader asks for small pieces (a local header, a name, an encryption
// header, a small file's data), mostly in the order they lie: each is
// served from a window read ahead in one call, so a volume of small files
// costs a read per window instead of several seeks and reads per file.
class VolumeSource final : public ZipSource {
public:
    explicit VolumeSource(const std::string& path);  // throws ZipError(Open)
    std::uint64_t Size() const override { return size_; }
    std::size_t Read(std::uint64_t offset, void* buffer, std::size_t size) override;

    // Calls to the system's read so far.
    int SystemReads() const { return systemReads_; }

private:
    // Reads size bytes at offset from the file, moving the file position
    // only when it is elsewhere. Throws ZipError(Read).
    std::size_t ReadFromFile(std::uint64_t offset, unsigned char* buffer, std::size_t size);

    UniqueHandle file_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;  // of the file, after the last read
    std::vector<unsigned char> window_;
    std::uint64_t windowOffset_ = 0;
    std::size_t windowSize_ = 0;  // bytes in window_ that hold data
    int systemReads_ = 0;
    // The reader may read from two threads; the file position is shared.
    std::mutex mutex_;
};

}  // namespace zirk

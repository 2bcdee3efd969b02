// A data volume read through the Win32 file API, so that any path opens
// whatever the process code page is.
#pragma once

#include <mutex>
#include <string>

#include "common/handles.h"
#include "core/zip_source.h"

namespace zirk {

class VolumeSource final : public ZipSource {
public:
    explicit VolumeSource(const std::string& path);  // throws ZipError(Open)
    std::uint64_t Size() const override { return size_; }
    std::size_t Read(std::uint64_t offset, void* buffer, std::size_t size) override;

private:
    UniqueHandle file_;
    std::uint64_t size_ = 0;
    // The reader may read from two threads; the file position is shared.
    std::mutex mutex_;
};

}  // namespace zirk

#include "installer/volume_source.h"

#include <algorithm>
#include <cstring>

namespace zirk {

VolumeSource::VolumeSource(const std::string& path)
    : file_(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
    LARGE_INTEGER size{};
    if (!file_ || !GetFileSizeEx(file_.Get(), &size)) {
        throw ZipError(ZipErrorKind::Open, "cannot open " + path);
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

namespace {

// Large enough to hold a few small files with their headers, small enough
// that reading ahead past one large file's header costs little.
constexpr std::size_t kWindowSize = 256 * 1024;

}  // namespace

std::size_t VolumeSource::Read(std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset >= size_) {
        return 0;
    }
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    auto* out = static_cast<unsigned char*>(buffer);
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool inWindow = offset >= windowOffset_ && offset + size <= windowOffset_ + windowSize_;
    if (!inWindow) {
        if (size >= kWindowSize) {
            return ReadFromFile(offset, out, size);
        }
        window_.resize(kWindowSize);
        windowOffset_ = offset;
        windowSize_ = 0;
        windowSize_ = ReadFromFile(
            offset, window_.data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, size_ - offset)));
        size = std::min(size, windowSize_);
    }
    std::memcpy(out, window_.data() + (offset - windowOffset_), size);
    return size;
}

std::size_t VolumeSource::ReadFromFile(std::uint64_t offset, unsigned char* buffer,
                                       std::size_t size) {
    // A read at an offset given in an OVERLAPPED costs Wine a request to its
    // server (is a completion port bound?); moving the position does not,
    // and reading on from where the last read ended needs neither.
    if (offset != position_) {
        LARGE_INTEGER position{};
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(file_.Get(), position, nullptr, FILE_BEGIN)) {
            throw ZipError(ZipErrorKind::Read, "read failed");
        }
        position_ = offset;
    }
    std::size_t done = 0;
    while (done < size) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD read = 0;
        ++systemReads_;
        if (!ReadFile(file_.Get(), buffer + done, piece, &read, nullptr)) {
            // Where the file position is now is not known.
            position_ = ~std::uint64_t{0};
            throw ZipError(ZipErrorKind::Read, "read failed");
        }
        if (read == 0) {
            break;
        }
        done += read;
        position_ += read;
    }
    return done;
}

}  // namespace zirk

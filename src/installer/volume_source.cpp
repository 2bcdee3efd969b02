#include "installer/volume_source.h"

#include <algorithm>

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

std::size_t VolumeSource::Read(std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset >= size_) {
        return 0;
    }
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    // A read at an offset given in an OVERLAPPED costs Wine a request to its
    // server (is a completion port bound?); moving the position does not.
    const std::lock_guard<std::mutex> lock(mutex_);
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_.Get(), position, nullptr, FILE_BEGIN)) {
        throw ZipError(ZipErrorKind::Read, "read failed");
    }
    std::size_t done = 0;
    while (done < size) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD read = 0;
        if (!ReadFile(file_.Get(), static_cast<unsigned char*>(buffer) + done, piece, &read,
                      nullptr)) {
            throw ZipError(ZipErrorKind::Read, "read failed");
        }
        if (read == 0) {
            break;
        }
        done += read;
    }
    return done;
}

}  // namespace zirk

/*
 * Serves bounded reads at a given offset, from a C stdio file or from the caller's memory, under
 * one contract: a short count means the data end there, and a failing file throws. The file side
 * remembers where the stream stands, so consecutive reads need no seek.
 */
#include "core/zip_source.h"

#include <algorithm>
#include <cstring>

namespace zirk {
namespace {

int Seek(std::FILE* file, std::uint64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), origin);
#else
    return fseeko(file, static_cast<off_t>(offset), origin);
#endif
}

long long Tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

}  // namespace

ZipFileSource::ZipFileSource(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        throw ZipError(ZipErrorKind::Open, "cannot open archive " + path);
    const long long end = Seek(file_, 0, SEEK_END) == 0 ? Tell(file_) : -1;
    if (end < 0) {
        // A constructor that throws gets no destructor call, so the handle is closed here.
        std::fclose(file_);
        throw ZipError(ZipErrorKind::Read, "cannot find the size of archive " + path);
    }
    size_ = static_cast<std::uint64_t>(end);
    // Finding the size left the stream at its end, so a first read at 0 seeks.
    position_ = size_;
}

ZipFileSource::~ZipFileSource() {
    std::fclose(file_);
}

std::size_t ZipFileSource::Read(std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset >= size_ || size == 0)
        return 0;
    // Sequential reads of one entry skip the seek.
    if (offset != position_) {
        if (Seek(file_, offset, SEEK_SET) != 0)
            throw ZipError(ZipErrorKind::Read, "cannot seek in the archive");
        position_ = offset;
    }
    const std::size_t got = std::fread(buffer, 1, size, file_);
    position_ += got;
    // Short without an error is the end: 20 bytes asked at 90 of 100 give 10.
    if (got < size && std::ferror(file_))
        throw ZipError(ZipErrorKind::Read, "cannot read the archive");
    return got;
}

std::size_t ZipMemorySource::Read(std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset >= data_.size())
        return 0;
    // The check above keeps the subtraction from wrapping; min compares in 64 bits before the
    // narrowing.
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, data_.size() - offset));
    std::memcpy(buffer, data_.data() + offset, n);
    return n;
}

}  // namespace zirk

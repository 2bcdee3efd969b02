// Where the ZIP reader takes its bytes from, and the error that a damaged or
// unreadable archive raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zirk {

enum class ZipErrorKind {
    Open,           // the archive cannot be opened
    Read,           // reading failed
    Truncated,      // the archive ends before a structure it promises
    Malformed,      // a structure is wrong or disagrees with another
    UnknownMethod,  // a compression method or encryption the reader lacks
    BadName,        // a stored name that may not be written
};

// A fault of the archive as a whole: extraction stops.
class ZipError : public std::runtime_error {
public:
    ZipError(ZipErrorKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    ZipErrorKind kind() const { return kind_; }

private:
    ZipErrorKind kind_;
};

// Random access to the archive's bytes. The reader asks for bounded pieces
// only, so an implementation never needs the whole archive in memory.
class ZipSource {
public:
    virtual ~ZipSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads up to size bytes at offset and returns how many it read; fewer
    // only at the end of the data. Throws ZipError on a read failure.
    virtual std::size_t Read(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

// An archive file read through the C library (native tools and tests).
class ZipFileSource final : public ZipSource {
public:
    explicit ZipFileSource(const std::string& path);  // throws ZipError(Open)
    ~ZipFileSource() override;
    ZipFileSource(const ZipFileSource&) = delete;
    ZipFileSource& operator=(const ZipFileSource&) = delete;

    std::uint64_t Size() const override { return size_; }
    std::size_t Read(std::uint64_t offset, void* buffer, std::size_t size) override;

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// An archive held in memory by the caller (tests, fuzzing).
class ZipMemorySource final : public ZipSource {
public:
    explicit ZipMemorySource(std::string_view data) : data_(data) {}
    std::uint64_t Size() const override { return data_.size(); }
    std::size_t Read(std::uint64_t offset, void* buffer, std::size_t size) override;

private:
    std::string_view data_;
};

}  // namespace zirk

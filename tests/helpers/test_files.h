// Whole files as the tests write and read them: paths in Windows-1251 (or
// wide), opened through the W functions. Reading shares everything, so a
// file another program holds open, or has just renamed into place, reads
// all the same; a file that is missing or cannot be opened reads as nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/handles.h"
#include "common/win32.h"

namespace zirk::testing {

inline std::optional<std::string> ReadBytes(const std::wstring& path) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return bytes;
}

inline std::optional<std::string> ReadBytes(const std::string& path) {
    return ReadBytes(Wide(path));
}

// The bytes of a file the test cannot go on without: a missing one throws
// (GoogleTest reports it as the test's failure, naming the file).
inline std::string ReadExistingBytes(const std::string& path) {
    std::optional<std::string> bytes = ReadBytes(path);
    if (!bytes) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::move(*bytes);
}

// Creates or overwrites the file; a test cannot go on without it, so a
// failure throws (GoogleTest reports it as the test's failure).
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file.Valid() ||
        !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline void SetWriteTime(const std::string& path, std::uint64_t time) {
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const FILETIME written{static_cast<DWORD>(time & 0xFFFFFFFFu), static_cast<DWORD>(time >> 32)};
    if (!file.Valid() || !SetFileTime(file.Get(), nullptr, nullptr, &written)) {
        throw std::runtime_error("cannot set the time of " + path);
    }
}

}  // namespace zirk::testing

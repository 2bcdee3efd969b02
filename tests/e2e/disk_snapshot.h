// A folder's files taken down one by one (size, content hash, attributes),
// so that a test can tell whether a run lost or changed anything whatever
// the program says about it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "../helpers/test_files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "core/text.h"

namespace zirk::e2e {

using zirk::testing::ReadBytes;
using zirk::testing::ReadExistingBytes;
using zirk::testing::WriteBytes;

struct FileState {
    bool folder = false;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;  // FNV-1a of the content
    DWORD attributes = 0;
    bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<std::string, FileState>;  // relative path -> state

inline std::uint64_t HashOf(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

// Bytes with no structure, which deflate cannot shrink; the same for the
// same seed on every run.
inline std::string NoiseBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state);
    }
    return bytes;
}

inline void Walk(const std::string& root, const std::string& relative, Snapshot& out) {
    WIN32_FIND_DATAW found{};
    const std::string folder = relative.empty() ? root : root + "\\" + relative;
    HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = relative.empty() ? name : relative + "\\" + name;
        FileState state;
        state.attributes = found.dwFileAttributes;
        state.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!state.folder) {
            const std::string bytes = ReadExistingBytes(root + "\\" + path);
            state.size = bytes.size();
            state.hash = HashOf(bytes);
        }
        out[path] = state;
        if (state.folder) {
            Walk(root, path, out);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

inline Snapshot Take(const std::string& root) {
    Snapshot snapshot;
    Walk(root, "", snapshot);
    return snapshot;
}

// What differs between two snapshots, one line per path, for the failure text.
inline std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::string text;
    for (const auto& [path, state] : before) {
        const auto now = after.find(path);
        if (now == after.end()) {
            text += "gone: " + path + "\n";
        } else if (!(now->second == state)) {
            text += "changed: " + path + "\n";
        }
    }
    for (const auto& [path, state] : after) {
        if (!before.contains(path)) {
            text += "new: " + path + "\n";
        }
    }
    return text;
}

}  // namespace zirk::e2e

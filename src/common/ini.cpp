#include "common/ini.h"

#include <optional>

#include "common/files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "core/ini_text.h"

namespace zirk {

namespace {

// The file's bytes, or nullopt when there is no such file. Others may hold
// it open for anything meanwhile, as they may with the profile functions.
std::optional<std::string> ReadIniBytes(const std::string& path) {
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return std::nullopt;
        }
        ThrowLastError("CreateFile " + path);
    }
    std::string bytes;
    char buffer[16384];
    DWORD read = 0;
    do {
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) {
            ThrowLastError("ReadFile " + path);
        }
        bytes.append(buffer, read);
    } while (read > 0);
    return bytes;
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    std::optional<std::string> value;
    try {
        if (const std::optional<std::string> bytes = ReadIniBytes(path_)) {
            value = IniValue(*bytes, section, key);
        }
    } catch (const Win32Error&) {
        // The profile reader gives the default for a file it cannot read.
    }
    if (value) {
        return std::move(*value);
    }
    while (!def.empty() && def.back() == ' ') {
        def.remove_suffix(1);
    }
    return std::string(def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    return ParseProfileInt(ReadString(section, key, "")).value_or(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::optional<std::string> bytes = ReadIniBytes(path_);
    const std::string content = bytes.value_or(std::string());
    const std::string updated = WithIniValue(content, section, key, value);
    if (bytes && updated == content) {
        return;
    }
    WriteFileReplacing(path_, updated);
}

}  // namespace zirk

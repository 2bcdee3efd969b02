#include "common/ini.h"

#include <optional>

#include "common/files.h"
#include "common/win32_error.h"
#include "core/ini_text.h"
#include "core/text.h"

namespace zirk {

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    std::optional<std::string> value;
    try {
        if (const std::optional<std::string> bytes = ReadSharedFile(path_)) {
            value = IniValue(Cp1251OrUnicodeFileText(*bytes), section, key);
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
    const std::optional<std::string> bytes = ReadSharedFile(path_);
    const std::string content = bytes ? Cp1251OrUnicodeFileText(*bytes) : std::string();
    const std::string updated = WithIniValue(content, section, key, value);
    if (bytes && updated == content) {
        return;
    }
    // A file once in the Unicode form stays in it; a 1251 file changes to it
    // only when a value needs a letter that 1251 lacks.
    WriteFileReplacing(path_, bytes && HasUtf16LeMark(*bytes) ? Utf8ToUtf16LeFile(updated)
                                                              : Cp1251OrUnicodeFile(updated));
}

}  // namespace zirk

#include "common/ini.h"

#include <limits>

#include "common/win32.h"
#include "common/win32_error.h"

namespace zirk {

namespace {

// The reader's limit: 2047 characters and the terminator.
constexpr DWORD kValueBuffer = 2048;

}  // namespace

bool ParseInteger(std::string_view text, int& value) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos == text.size()) {
        return false;
    }
    long long result = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        result = result * base + digit;
        if (result > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            return false;
        }
    }
    if (negative) {
        result = -result;
    }
    if (result > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(result);
    return true;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    std::wstring buffer(kValueBuffer, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(def).c_str(),
                                 buffer.data(), kValueBuffer, Wide(path_).c_str());
    buffer.resize(length);
    return Narrow(buffer);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    int value = def;
    if (!ParseInteger(ReadString(section, key, ""), value)) {
        return def;
    }
    return value;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                    Wide(path_).c_str())) {
        ThrowLastError("WritePrivateProfileString");
    }
}

}  // namespace zirk

// An ini file read and written through the system's private-profile
// functions. Texts are Windows-1251.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace zirk {

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const noexcept { return path_; }

    // The value (at most 2047 characters; the reader drops blanks around
    // it and one pair of enclosing quotes), or def when the file, section
    // or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // The value as a decimal (or $/0x hexadecimal) integer; def when it is
    // missing, empty, not wholly an integer or out of range.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;

    // Throw Win32Error when the file cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string path_;
};

// The integer rules of ReadInteger, for values that come from elsewhere.
bool ParseInteger(std::string_view text, int& value);

}  // namespace zirk

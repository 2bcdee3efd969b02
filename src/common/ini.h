// An ini file read and written on its bytes by the profile functions' rules
// (core/ini_text.h). Its bytes are Windows-1251 whatever the system's code
// page (which the profile functions would use instead), or, when a value
// needs a letter that 1251 lacks, the Unicode form the profile functions
// know: UTF-16LE with a byte-order mark. Either form is read.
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
    // it and one pair of enclosing quotes), or def without its trailing
    // blanks when the file, section or key is missing or the file cannot be
    // read.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // The value as an integer (ParseProfileInt); def when it is missing or
    // no integer.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;

    // Rewrites the file through a file beside it, so that it is never left
    // half written; nothing is written when the value is stored already.
    // Throws Win32Error when the file cannot be read or written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string path_;
};

}  // namespace zirk

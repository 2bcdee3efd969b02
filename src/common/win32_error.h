// The exception the Win32 layer throws where an operation must not fail
// silently: the system's error code and its message text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zirk {

class Win32Error : public std::runtime_error {
public:
    // what() is the system's message for code (in the user's language),
    // or "Системная ошибка {code}" when the system has none.
    explicit Win32Error(std::uint32_t code);
    // The failed operation, e.g. "WritePrivateProfileString", for logs and tests.
    Win32Error(std::uint32_t code, std::string operation);

    std::uint32_t Code() const noexcept { return code_; }
    const std::string& Operation() const noexcept { return operation_; }

private:
    std::uint32_t code_;
    std::string operation_;
};

// The system's message text for an error code, without
// the trailing line break.
std::string SystemMessage(std::uint32_t code);

// Throws Win32Error with GetLastError().
[[noreturn]] void ThrowLastError(std::string operation);

}  // namespace zirk

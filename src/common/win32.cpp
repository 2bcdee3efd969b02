/*
 * Carries text, error codes and registry values between the program's UTF-8 strings and the
 * system's UTF-16 calls. Text goes in through Wide and comes back through Narrow. An error code
 * becomes a Win32Error, whose message SystemMessage looks up while the exception is being built.
 * For registry keys, opening and reading report failure in their result, while creating and
 * writing throw.
 */
#include "common/win32.h"

#include <algorithm>

#include "common/handles.h"
#include "common/win32_error.h"
#include "core/text.h"

namespace zirk {

std::wstring Wide(std::string_view text) {
    const std::u16string utf16 = Utf8ToUtf16(text);
    return std::wstring(utf16.begin(), utf16.end());
}

std::string Narrow(std::wstring_view text) {
    return Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string SystemMessage(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence
    // the cast; LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1 as they
    // are, since no arguments are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) {
        text.assign(buffer, length);
    }
    LocalFree(buffer);
    // System messages usually end in a line break, which would break up a log line or a longer
    // sentence.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        return std::string("Системная ошибка ") + std::to_string(code);
    }
    return Narrow(text);
}

Win32Error::Win32Error(std::uint32_t code) : Win32Error(code, std::string()) {}

Win32Error::Win32Error(std::uint32_t code, std::string operation)
    : std::runtime_error(SystemMessage(code)), code_(code), operation_(std::move(operation)) {}

void ThrowLastError(std::string operation) {
    // The thread's last error is read only here, so call this before another API call can replace
    // it.
    throw Win32Error(GetLastError(), std::move(operation));
}

RegKey RegKey::Open(HKEY root, std::string_view subKey, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, Wide(subKey).c_str(), 0, access, &key) != ERROR_SUCCESS) {
        return RegKey();
    }
    return RegKey(key);
}

RegKey RegKey::Create(HKEY root, std::string_view subKey, REGSAM access) {
    HKEY key = nullptr;
    // Registry functions return their error code instead of setting the last error, so
    // ThrowLastError would not fit here.
    const LSTATUS status = RegCreateKeyExW(root, Wide(subKey).c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        throw Win32Error(static_cast<std::uint32_t>(status), "RegCreateKeyEx");
    }
    return RegKey(key);
}

bool RegKey::ReadString(std::string_view name, std::string& value) const {
    if (key_ == nullptr) {
        return false;
    }
    const std::wstring wideName = Wide(name);
    // The size is asked first and the data read second; a value that grows in between gives
    // ERROR_MORE_DATA and a new round, at most four in all.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type, nullptr, &bytes) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return false;
        }
        // Room for a terminator the stored data may lack.
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = RegQueryValueExW(key_, wideName.c_str(), nullptr, &type,
                                                reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (status == ERROR_MORE_DATA) {
            continue;  // changed in between
        }
        if (status != ERROR_SUCCESS) {
            return false;
        }
        // size is now the bytes really read. "ab" stored with its terminator is 6 bytes: the
        // buffer has 4 characters, shrinks to 3, and the cut at the first null leaves 2.
        buffer.resize(std::min<std::size_t>(buffer.size(), size / sizeof(wchar_t)));
        const std::size_t end = buffer.find(L'\0');
        if (end != std::wstring::npos) {
            buffer.resize(end);
        }
        value = Narrow(buffer);
        return true;
    }
    return false;
}

void RegKey::WriteString(std::string_view name, std::string_view value) {
    const std::wstring wideValue = Wide(value);
    // The size is in bytes and includes the terminator: "ab" is written as 6.
    const LSTATUS status = RegSetValueExW(
        key_, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue.c_str()),
        static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) {
        throw Win32Error(static_cast<std::uint32_t>(status), "RegSetValueEx");
    }
}

}  // namespace zirk

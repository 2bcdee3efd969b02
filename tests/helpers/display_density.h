// The display density that programs started while it lives get (Wine reads
// it from the registry when a program starts); the one before comes back
// after.
#pragma once

#include <stdexcept>

#include "common/win32.h"

namespace zirk::testing {

class DisplayDensity {
public:
    explicit DisplayDensity(int dpi) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot open Control Panel\\Desktop");
        }
        DWORD size = sizeof(before_);
        had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                reinterpret_cast<BYTE*>(&before_), &size) == ERROR_SUCCESS;
        Set(static_cast<DWORD>(dpi));
    }
    ~DisplayDensity() {
        if (had_) {
            Set(before_);
        } else {
            RegDeleteValueW(key_, L"LogPixels");
        }
        RegCloseKey(key_);
    }
    DisplayDensity(const DisplayDensity&) = delete;
    DisplayDensity& operator=(const DisplayDensity&) = delete;

private:
    void Set(DWORD dpi) {
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof(dpi));
    }
    HKEY key_ = nullptr;
    DWORD before_ = 0;
    bool had_ = false;
};

}  // namespace zirk::testing

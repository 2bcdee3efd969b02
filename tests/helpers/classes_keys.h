// Keys under HKEY_CLASSES_ROOT that a test (or the setup program it starts)
// writes, put back as they were when the object goes: every test program of
// a run shares one Wine prefix, and the next one must find the file types
// as the run began with them.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace zirk::testing {

class ClassesKeysRestored {
public:
    explicit ClassesKeysRestored(std::vector<std::wstring> names) : names_(std::move(names)) {
        backupName_ = L"Software\\ZirkTestBackup-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(GetTickCount64());
        for (const std::wstring& name : names_) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) !=
                ERROR_SUCCESS) {
                saved_.push_back(false);
                continue;
            }
            HKEY copy = nullptr;
            const std::wstring backup = backupName_ + L"\\" + name;
            saved_.push_back(RegCreateKeyExW(HKEY_CURRENT_USER, backup.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &copy,
                                             nullptr) == ERROR_SUCCESS &&
                             RegCopyTreeW(key, nullptr, copy) == ERROR_SUCCESS);
            if (copy != nullptr) {
                RegCloseKey(copy);
            }
            RegCloseKey(key);
        }
    }
    ~ClassesKeysRestored() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, names_[i].c_str());
            if (!saved_[i]) {
                continue;
            }
            HKEY copy = nullptr;
            HKEY key = nullptr;
            const std::wstring backup = backupName_ + L"\\" + names_[i];
            if (RegOpenKeyExW(HKEY_CURRENT_USER, backup.c_str(), 0, KEY_READ, &copy) ==
                    ERROR_SUCCESS &&
                RegCreateKeyExW(HKEY_CLASSES_ROOT, names_[i].c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) == ERROR_SUCCESS) {
                RegCopyTreeW(copy, nullptr, key);
            }
            if (key != nullptr) {
                RegCloseKey(key);
            }
            if (copy != nullptr) {
                RegCloseKey(copy);
            }
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, backupName_.c_str());
    }
    ClassesKeysRestored(const ClassesKeysRestored&) = delete;
    ClassesKeysRestored& operator=(const ClassesKeysRestored&) = delete;

private:
    std::vector<std::wstring> names_;
    std::vector<bool> saved_;
    std::wstring backupName_;
};

// The file type the setup program registers.
inline std::vector<std::wstring> PascalFileType() {
    return {L".pas", L"pas"};
}

}  // namespace zirk::testing

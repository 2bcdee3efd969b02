// A fresh folder under the system's temporary folder for one test, removed
// with everything in it (read-only files included) when the test ends.
#pragma once

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace zirk::testing {

class TestFolder {
public:
    TestFolder() {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        std::wstring base(temp, length);
        if (!base.empty() && base.back() == L'\\') {
            base.pop_back();
        }
        static std::atomic<int> counter{0};
        for (;;) {
            path_ = base + L"\\zirk-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++counter);
            if (CreateDirectoryW(path_.c_str(), nullptr)) {
                break;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS) {
                throw std::runtime_error("cannot create a test folder");
            }
        }
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder() { Remove(path_); }

    const std::wstring& Wide() const { return path_; }
    // The folder as the program's code takes it: UTF-8.
    std::string Path() const {
        const int size = WideCharToMultiByte(
            CP_UTF8, 0, path_.data(), static_cast<int>(path_.size()), nullptr, 0, nullptr, nullptr);
        std::string result(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, path_.data(), static_cast<int>(path_.size()), result.data(),
                            size, nullptr, nullptr);
        return result;
    }
    std::string operator/(const std::string& name) const { return Path() + "\\" + name; }

private:
    static void Remove(const std::wstring& folder) {
        WIN32_FIND_DATAW entry;
        HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (listing != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") {
                    continue;
                }
                const std::wstring path = folder + L"\\" + name;
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                    (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                    Remove(path);
                } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                    RemoveDirectoryW(path.c_str());
                } else {
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(listing, &entry));
            FindClose(listing);
        }
        RemoveEmptyFolder(folder);
    }

    // A program the test started may still be ending with its current
    // folder in here (the shell's mail helper that the setup's address
    // label starts outlives the setup): the folder cannot go until it has,
    // so wait for that, up to a deadline.
    static void RemoveEmptyFolder(const std::wstring& folder) {
        for (int waited = 0; !RemoveDirectoryW(folder.c_str()) &&
                             GetLastError() == ERROR_SHARING_VIOLATION && waited < 10000;
             waited += 50) {
            Sleep(50);
        }
    }

    std::wstring path_;
};

}  // namespace zirk::testing

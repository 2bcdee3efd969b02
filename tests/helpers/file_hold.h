// FileHold keeps a file open in another process (tests/helpers/
// file_holder.cpp), as a running program would.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

#include "argv_record.h"

namespace zirk::testing {

// While it lives, file_holder.exe keeps path open with this share mode
// ("none", "read", "write", "readwrite", "delete", "writing": see
// file_holder.cpp); path must exist.
class FileHold {
public:
    explicit FileHold(const std::wstring& path, const std::wstring& share = L"none") : path_(path) {
        const std::wstring program = HelperProgram(L"file_holder.exe");
        std::wstring commandLine = L"\"" + program + L"\" \"" + path + L"\" " + share;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (program.empty() ||
            !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &info)) {
            throw std::runtime_error("cannot start file_holder.exe (ZIRK_TEST_BIN?)");
        }
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        const std::wstring held = path + L".held";
        for (int waited = 0; GetFileAttributesW(held.c_str()) == INVALID_FILE_ATTRIBUTES;
             waited += 20) {
            if (waited >= 10000 || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
                Release();
                throw std::runtime_error("file_holder.exe could not open the file");
            }
            Sleep(20);
        }
    }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    ~FileHold() { Release(); }

    // Lets go of the file and waits until the holder has ended.
    void Release() {
        if (process_ == nullptr) {
            return;
        }
        const std::wstring release = path_ + L".release";
        HANDLE marker = CreateFileW(release.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE) {
            CloseHandle(marker);
        }
        if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
        process_ = nullptr;
        DeleteFileW(release.c_str());
        DeleteFileW((path_ + L".held").c_str());
    }

private:
    std::wstring path_;
    HANDLE process_ = nullptr;
};

}  // namespace zirk::testing

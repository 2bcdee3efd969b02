#include "common/run_log.h"

#include <cstdio>

#include "common/win32.h"
#include "common/win32_error.h"
#include "core/unattended_switches.h"

namespace zirk {

RunLog::RunLog(std::string path, bool append) : path_(std::move(path)) {
    file_ = UniqueHandle(CreateFileW(Wide(path_).c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                                     FILE_SHARE_READ, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        ThrowLastError("CreateFile " + path_);
    }
    if (append && GetLastError() == ERROR_ALREADY_EXISTS) {
        return;
    }
    // The mark lets editors that guess the code page read it as UTF-8.
    DWORD written = 0;
    WriteFile(file_.Get(), "\xEF\xBB\xBF", 3, &written, nullptr);
}

void RunLog::Line(const std::string& text) {
    if (!file_) {
        return;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u ", now.wHour, now.wMinute, now.wSecond);
    std::string line = stamp + text;
    // Message texts carry their own line breaks: each goes on a line of
    // its own, under the text of the first.
    for (std::size_t at = 0; (at = line.find("\r\n", at)) != std::string::npos; at += 11) {
        line.replace(at, 2, "\r\n         ");
    }
    line += "\r\n";
    DWORD written = 0;
    WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string DefaultLogPath(std::string_view run) {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    std::string folder = Narrow(std::wstring_view(temp, length));
    if (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return folder + "\\" +
           DefaultLogName(run, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                          now.wSecond);
}

}  // namespace zirk

// Test helper: records how it was started, for tests of programs that start
// other programs. Copy it under any name; it writes, in UTF-8, to its own
// path with ".args.txt" appended (or to %ZIRK_RECORD_FILE% when set):
//   cwd=<current folder>
//   cmdline=<whole command line>
//   show=<wShowWindow of the start-up info, or -1 when none was given>
//   acp=<the ANSI code page it runs under>
//   arg=<argument>            one line per argument after the program name
// The file is written to a temporary name and renamed, so a reader that sees
// it sees all of it.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

}  // namespace

int main() {
    std::wstring module(32768, L'\0');
    module.resize(GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));
    std::wstring output = module + L".args.txt";
    wchar_t overridePath[32768];
    const DWORD overrideLength = GetEnvironmentVariableW(L"ZIRK_RECORD_FILE", overridePath, 32768);
    if (overrideLength > 0 && overrideLength < 32768) {
        output.assign(overridePath, overrideLength);
    }

    std::wstring cwd(32768, L'\0');
    cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1;

    std::string record = "cwd=" + Utf8(cwd) + "\n";
    record += "cmdline=" + Utf8(GetCommandLineW()) + "\n";
    record += "show=" + std::to_string(show) + "\n";
    record += "acp=" + std::to_string(GetACP()) + "\n";
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; args != nullptr && i < count; ++i) {
        record += "arg=" + Utf8(args[i]) + "\n";
    }
    LocalFree(args);

    const std::wstring temporary = output + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 2;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return 3;
    }
    return 0;
}

// Test helper: holds a file open, as another program would, until told to
// let go.
//   file_holder <file> [none|read|write|readwrite|delete|writing] [seconds]
// Opens <file> (which must exist) for reading with that share mode (default
// none); "writing" opens it for reading and writing, sharing both, as the
// exercise collection keeps its results file while a student works. Then it
// creates <file>.held. It lets go when <file>.release appears, when the
// seconds (default 120) have passed, or when it is killed; on a normal end
// it removes both marker files. Exit code 0, or 2 when the file could not
// be opened (<file>.failed is created then, holding the error code).
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

void Touch(const std::wstring& path, const std::string& content = std::string()) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr || count < 2) {
        return 1;
    }
    const std::wstring path = args[1];
    const std::wstring mode = count > 2 ? args[2] : L"none";
    const int seconds = count > 3 ? _wtoi(args[3]) : 120;
    LocalFree(args);

    DWORD access = GENERIC_READ;
    DWORD share = 0;
    if (mode == L"read") {
        share = FILE_SHARE_READ;
    } else if (mode == L"write") {
        share = FILE_SHARE_WRITE;
    } else if (mode == L"readwrite") {
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else if (mode == L"delete") {
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    } else if (mode == L"writing") {
        access = GENERIC_READ | GENERIC_WRITE;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Touch(path + L".failed", std::to_string(GetLastError()));
        return 2;
    }
    const std::wstring held = path + L".held";
    const std::wstring release = path + L".release";
    Touch(held);
    for (int waited = 0; waited < seconds * 50; ++waited) {
        if (GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES) {
            break;
        }
        Sleep(20);
    }
    CloseHandle(file);
    DeleteFileW(held.c_str());
    DeleteFileW(release.c_str());
    return 0;
}

// The floor for placing files under Wine: creates every file of a list in a
// staging folder (written from memory, with a stored time, as the installer
// writes them) and then moves each into the destination, timing both.
//
//   wine_floor.exe LIST STAGING DESTINATION
//
// LIST holds one file per line: its size in bytes, a space, its path below
// the destination with backslashes (UTF-8). Prints the seconds of each half.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
    return out;
}

void MakeFolders(const std::wstring& path) {
    for (std::size_t slash = path.find(L'\\', 3);; slash = path.find(L'\\', slash + 1)) {
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::wstring::npos)
            return;
    }
}

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: wine_floor LIST STAGING DESTINATION\n");
        return 64;
    }
    std::ifstream list(argv[1]);
    struct File {
        unsigned long long size;
        std::wstring name;
    };
    std::vector<File> files;
    unsigned long long size;
    std::string name;
    while (list >> size && std::getline(list >> std::ws, name))
        files.push_back({size, Wide(name)});
    const std::wstring staging = argv[2];
    const std::wstring destination = argv[3];
    MakeFolders(staging);
    std::vector<char> data(256 * 1024, 'x');
    FILETIME stamp{0xD53E8000u, 0x01DA0000u};

    const double start = Now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::wstring path = staging + L"\\" + std::to_wstring(i);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 1;
        for (unsigned long long left = files[i].size; left > 0;) {
            const DWORD n = static_cast<DWORD>(left < data.size() ? left : data.size());
            DWORD written = 0;
            WriteFile(file, data.data(), n, &written, nullptr);
            left -= n;
        }
        SetFileTime(file, nullptr, nullptr, &stamp);
        CloseHandle(file);
    }
    const double created = Now();
    std::wstring lastFolder;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::wstring target = destination + L"\\" + files[i].name;
        const std::wstring folder = target.substr(0, target.rfind(L'\\'));
        if (folder != lastFolder) {
            MakeFolders(folder);
            lastFolder = folder;
        }
        const std::wstring path = staging + L"\\" + std::to_wstring(i);
        if (!MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
            return 1;
    }
    const double moved = Now();
    std::printf("files %zu create %.3f move %.3f\n", files.size(), created - start,
                moved - created);
    return 0;
}

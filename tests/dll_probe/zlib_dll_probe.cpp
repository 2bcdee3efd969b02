// Needs zlib1.dll, as every program linked against MinGW's import library
// libz.dll.a does. Windows has no such DLL and would not start this program;
// Wine has one, so the tests' launcher must refuse it. Started all the same,
// it exits with 0 if the DLL really answered.
#include <windows.h>
#include <zlib.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const char* version = zlibVersion();
    return version != nullptr && version[0] != '\0' ? 0 : 1;
}

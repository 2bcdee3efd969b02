/*
 * Turns UTF-16 request fields into one call of the common open dialog and returns the chosen path
 * narrowed. The strings converted from the options are locals because the request holds bare
 * pointers into them, so they must live until the call returns.
 */
#include "ui/open_file_dialog.h"

#include <commdlg.h>

#include "common/win32.h"

namespace zirk {

std::optional<std::string> ChooseFileToOpen(HWND owner, const OpenFileOptions& options) {
    // The filter as the system wants it: pairs ended by zeros, the list by
    // one more.
    std::wstring filter = Wide(options.filter);
    for (wchar_t& c : filter) {
        if (c == L'|') {
            c = L'\0';
        }
    }
    // "Text|*.txt" becomes Text, zero, *.txt, zero, zero. Without the double zero the system would
    // read past the list.
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    const std::wstring initialDir = Wide(options.initialDir);
    const std::wstring title = Wide(options.title);
    const std::wstring defaultExt = Wide(options.defaultExt);
    // The zero fill also means that no file name is proposed at first.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = owner;
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrInitialDir = initialDir.c_str();
    request.lpstrTitle = title.c_str();
    request.lpstrDefExt = defaultExt.c_str();
    request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING |
                    OFN_EXPLORER | OFN_NOCHANGEDIR;
    // Zero comes back for a failure as well as for a cancel, and both give nullopt.
    if (!GetOpenFileNameW(&request)) {
        return std::nullopt;
    }
    // Cuts the buffer at the first zero, or the result would carry the unused tail.
    file.resize(wcsnlen(file.c_str(), file.size()));
    return Narrow(file);
}

}  // namespace zirk

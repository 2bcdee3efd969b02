#include "common/shell.h"

#include "common/handles.h"
#include "common/win32.h"
#include "core/path_limits.h"

#include <shellapi.h>
#include <shlobj.h>

#include <memory>

namespace zirk {

std::string ShellFolder(int csidl) {
    // The shell's limit for these folders is MAX_PATH; the buffer is larger.
    wchar_t buffer[1000] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
        return std::string();
    }
    return Narrow(buffer);
}

namespace {

// A known folder by its id, or fallback below the local application data
// where the system does not know the id (before Windows 7).
std::string KnownFolder(const KNOWNFOLDERID& id, std::string_view fallback) {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(path, &CoTaskMemFree);
    if (SUCCEEDED(result) && path != nullptr) {
        return Narrow(path);
    }
    const std::string local = ShellFolder(CSIDL_LOCAL_APPDATA);
    return local.empty() ? local : local + "\\" + std::string(fallback);
}

}  // namespace

std::string UserProgramsDir() {
    return KnownFolder(FOLDERID_UserProgramFiles, "Programs");
}

std::string UserCommonProgramsDir() {
    return KnownFolder(FOLDERID_UserProgramFilesCommon, "Programs\\Common");
}

bool CreateShellLink(std::string_view target, std::string_view arguments, std::string_view workDir,
                     std::string_view linkPath) {
    // Longer paths never reach the save, as they never have: the shortcut
    // counts as failed and no file appears.
    if (linkPath.empty() || SystemPathLength(linkPath) > kMaxShellLinkPath) {
        return false;
    }
    const ComInit com;
    if (!com.Ok()) {
        return false;
    }
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.PutVoid()))) {
        return false;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(file))) {
        return false;
    }
    if (FAILED(link->SetPath(Wide(target).c_str())) ||
        FAILED(link->SetArguments(Wide(arguments).c_str())) ||
        FAILED(link->SetWorkingDirectory(Wide(workDir).c_str()))) {
        return false;
    }
    return SUCCEEDED(file->Save(Wide(linkPath).c_str(), TRUE));
}

bool RunProgram(std::string_view file, std::string_view parameters, std::string_view folder,
                int showMode) {
    static constexpr int kShow[] = {SW_SHOW, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED,
                                    SW_SHOWMINNOACTIVE};
    const std::wstring wideFile = Wide(file);
    const std::wstring wideParameters = Wide(parameters);
    const std::wstring wideFolder = Wide(folder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = nullptr;
    info.lpFile = wideFile.c_str();
    info.lpParameters = wideParameters.empty() ? nullptr : wideParameters.c_str();
    info.lpDirectory = wideFolder.empty() ? nullptr : wideFolder.c_str();
    info.nShow = showMode >= 0 && showMode <= 3 ? kShow[showMode] : SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        return false;
    }
    // Nobody waits for the program; the handle only has to be closed.
    UniqueHandle process(info.hProcess);
    return true;
}

}  // namespace zirk

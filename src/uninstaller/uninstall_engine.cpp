#include "uninstaller/uninstall_engine.h"

#include <shlobj.h>

#include <algorithm>

#include "common/files.h"
#include "common/handles.h"
#include "common/shell.h"
#include "common/win32_error.h"
#include "core/exit_codes.h"
#include "core/install_rights.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/uninstall_log.h"
#include "core/uninstall_plan.h"

namespace zirk {
namespace {

// Logs are a few hundred lines; anything far larger is not one.
constexpr std::uint64_t kMaxLogSize = 16 * 1024 * 1024;
// The folder list holds a handful of folders.
constexpr std::uint64_t kMaxFolderListSize = 1024 * 1024;

// Deleting a file another program holds open fails with a sharing
// violation, a running program's file with access denied: closing the
// program may cure either, so the user is asked to retry.
bool MayBeInUse(std::uint32_t error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

bool IsLink(std::uint32_t attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A folder between the place and the file is a junction or a symbolic
// link: the file's real home may be anywhere on the disk.
bool PassesThroughLink(const std::string& path, std::string_view placeFolder) {
    const std::string top = UpperText(RemoveTrailingBackslash(placeFolder));
    for (std::string folder = FolderOf(path); UpperText(folder) != top && !folder.empty();
         folder = FolderOf(folder)) {
        if (const auto attributes = FileAttributes(folder); attributes && IsLink(*attributes)) {
            return true;
        }
    }
    return false;
}

// What became of a listed file, and why it stayed.
struct Removal {
    enum class Result { Removed, Absent, Left } result;
    std::string reason;
};

// rightsLacking: the file's place refused the probe, so "access denied"
// there is the missing right, which no retry cures.
Removal RemoveListedFile(const std::string& path, const std::string& title, UninstallUser& user,
                         bool rightsLacking) {
    for (;;) {
        const auto attributes = FileAttributes(path);
        if (!attributes) {
            return {Removal::Result::Absent, {}};
        }
        if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // The log lists files only; a folder is not ours.
            return {Removal::Result::Left, "на этом месте каталог"};
        }
        // A read-only file the installation placed is still its own.
        ClearReadOnly(path, *attributes);
        std::uint32_t error = 0;
        if (!RemoveFile(path)) {
            error = GetLastError();
        } else if (!FileAttributes(path)) {
            return {Removal::Result::Removed, {}};
        }
        // A disk that says yes and keeps the file (a read-only mount).
        SetFileAttrs(path, *attributes);
        if (error == 0) {
            return {Removal::Result::Left, "файл остался на диске после удаления"};
        }
        if (!MayBeInUse(error) || (rightsLacking && error == ERROR_ACCESS_DENIED) ||
            !user.AskRetry(title, UninstallRetryQuestion(path))) {
            return {Removal::Result::Left, SystemMessage(error)};
        }
    }
}

// True when the file is gone; each outcome goes to the log.
bool RemoveAndLog(const std::string& path, const std::string& title, UninstallUser& user,
                  bool rightsLacking) {
    const Removal removal = RemoveListedFile(path, title, user, rightsLacking);
    switch (removal.result) {
        case Removal::Result::Removed:
            user.Log("Удалён: " + path);
            return true;
        case Removal::Result::Absent:
            user.Log("Уже отсутствует: " + path);
            return true;
        case Removal::Result::Left:
            break;
    }
    user.Log("Не удалён: " + path + " (" + removal.reason + ")");
    return false;
}

void RemoveEmptyFolder(const std::string& folder, UninstallUser& user) {
    const auto attributes = FileAttributes(folder);
    if (!attributes) {
        return;
    }
    // A link in the folder's place is not a folder the installation made.
    if (IsLink(*attributes)) {
        user.Log("Оставлен каталог: " + folder + " (это ссылка на другой каталог)");
    } else if (RemoveDir(folder)) {
        user.Log("Удалён каталог: " + folder);
    } else {
        // Mostly the user's files in it.
        user.Log("Оставлен каталог: " + folder + " (" + SystemMessage(GetLastError()) + ")");
    }
}

// The setup associates ".pas" with the environment in the installation's
// folder (the keys its shell integration writes). Another installation's
// association, or another program's, stays.
// True when the association was this installation's and is gone.
bool RemovePascalFileType(HKEY root, std::string_view installDir) {
    std::string command;
    if (!RegKey::Open(root, "pas\\Shell\\Open\\command").ReadString("", command) ||
        !OpenCommandPointsInto(command, installDir)) {
        return false;
    }
    RegDeleteTreeW(root, L"pas");
    RegKey extension = RegKey::Open(root, ".pas", KEY_READ | KEY_WRITE);
    std::string type;
    if (!extension.ReadString("", type) || !EqualsNoCase(type, "pas")) {
        return true;
    }
    RegDeleteValueW(extension.Get(), nullptr);
    DWORD subKeys = 0;
    DWORD values = 0;
    const bool empty =
        RegQueryInfoKeyW(extension.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                         &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        subKeys == 0 && values == 0;
    extension.Reset();
    // What other programs keep under the extension (their "open with"
    // lists) stays with it.
    if (empty) {
        RegDeleteKeyW(root, L".pas");
    }
    return true;
}

// The listed folders of the list beside the log; none, said in the run's
// log, when the list cannot be read.
std::vector<std::string> ReadFolderList(const std::string& path, UninstallUser& user) {
    try {
        return ParseFolderList(ReadWholeFile(path, kMaxFolderListSize));
    } catch (const Win32Error& error) {
        user.Log("Не прочитан список каталогов: " + path + " (" + error.what() + ")");
        return {};
    }
}

}  // namespace

UninstallSystem CurrentUninstallSystem() {
    return {ShellFolder(CSIDL_PROGRAMS),
            ShellFolder(CSIDL_DESKTOPDIRECTORY),
            {{HKEY_CURRENT_USER, "Software\\Classes"}, {HKEY_LOCAL_MACHINE, "Software\\Classes"}},
            ShellFolder(CSIDL_COMMON_PROGRAMS),
            ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY)};
}

UninstallOutcome Uninstall(const std::string& logPath, const UninstallSystem& system,
                           UninstallUser& user, bool relaunched) {
    const std::string log = FullPath(logPath);
    user.Log("Журнал удаления: " + log);
    std::string bytes;
    try {
        bytes = ReadWholeFile(log, kMaxLogSize);
    } catch (const Win32Error& error) {
        user.ShowError(std::string("Не удаётся прочитать журнал удаления \"") + log + "\".\r\n" +
                       error.what());
        return {kExitUninstallNoLog, {}};
    }
    const std::optional<UninstallLogView> view = ParseUninstallLog(bytes);
    const std::optional<std::string> installDir = InstallDirOfLog(log);
    if (!view || !installDir) {
        user.ShowError(std::string("Файл \"") + log +
                       std::string("\" не является журналом удаления."));
        return {kExitUninstallNoLog, {}};
    }
    const std::string& title = view->Texts[kUninstallTitle];
    user.Log(title + ", каталог установки: " + *installDir);
    if (relaunched) {
        user.Log("Удаление подтверждено до запуска с правами администратора.");
    } else if (!user.Confirm(title, view->Texts[kUninstallQuestion])) {
        user.Log("Удаление отменено, ничего не удалено.");
        return {kExitSuccess, {}};
    }

    const UninstallPlaces places{*installDir, system.ProgramsMenuDir, system.DesktopDir,
                                 system.AllUsersProgramsMenuDir, system.AllUsersDesktopDir};
    const UninstallPlan plan = PlanUninstall(view->Paths, log, places);
    const std::string folderList = FolderListPath(log);
    const auto folderListAttributes = FileAttributes(folderList);
    const bool hasFolderList =
        folderListAttributes && (*folderListAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const ListedFoldersPlan listedFolders = PlanListedFolders(
        hasFolderList ? ReadFolderList(folderList, user) : std::vector<std::string>{}, places,
        ProductCreateFolders(*installDir));
    // Only a lack of rights is for elevation; other failures are said file
    // by file.
    std::vector<PathPlace> refused;
    for (const PathPlace place : PlacesToProbe(plan, places)) {
        const std::string folder(PlaceFolder(place, places));
        if (WriteRefusal(folder) == ERROR_ACCESS_DENIED) {
            user.Log("Каталог закрыт на запись: " + folder);
            refused.push_back(place);
        }
    }
    RightsFacts facts;
    facts.destinationRefused = !refused.empty();
    facts.relaunched = relaunched;
    switch (NextRightsStep(facts)) {
        case RightsStep::Elevate:
            if (const std::optional<int> exitCode = user.RunElevated()) {
                return {*exitCode, {}};
            }
            break;
        case RightsStep::OfferPerUser:
            user.Log("Права администратора не открыли каталоги на запись.");
            break;
        case RightsStep::Install:
            break;
    }
    const auto lacksRights = [&](const std::string& path) {
        return std::find(refused.begin(), refused.end(), PlaceOf(path, places)) != refused.end();
    };
    user.Begin(title);
    for (const std::string& path : plan.Refused) {
        user.Log("Не удалён: " + path + " (вне каталогов установки)");
    }
    for (const std::string& folder : listedFolders.Refused) {
        user.Log("Оставлен каталог из списка: " + folder + " (вне каталогов установки)");
    }
    UninstallOutcome outcome;
    const int total = static_cast<int>(plan.Files.size());
    for (int done = 0; done < total; ++done) {
        const std::string& path = plan.Files[static_cast<std::size_t>(done)];
        user.ShowProgress(path, done, total);
        if (PassesThroughLink(path, PlaceFolder(PlaceOf(path, places), places))) {
            user.Log("Не удалён: " + path + " (путь проходит через ссылку на другой каталог)");
            outcome.Remained.push_back(path);
        } else if (!RemoveAndLog(path, title, user, lacksRights(path))) {
            outcome.Remained.push_back(path);
        }
    }
    user.ShowProgress(log, total, total);
    for (const std::string& folder : plan.Folders) {
        RemoveEmptyFolder(folder, user);
    }
    for (const UninstallSystem::ClassesKey& classes : system.Classes) {
        // A key the user may not change keeps its file type.
        const RegKey root = RegKey::Open(classes.root, classes.path, KEY_ALL_ACCESS);
        if (root.Valid() && RemovePascalFileType(root.Get(), *installDir)) {
            user.Log("Удалена связь файлов .pas с этой установкой.");
        }
    }
    if (!RemoveAndLog(log, title, user, lacksRights(log))) {
        outcome.Remained.push_back(log);
    }
    if (hasFolderList && !RemoveAndLog(folderList, title, user, lacksRights(folderList))) {
        outcome.Remained.push_back(folderList);
    }
    RemoveEmptyFolder(FolderOf(log), user);
    RemoveEmptyFolder(*installDir, user);
    // Folders the installation made outside its own, such as the parents of
    // a new destination: only while empty.
    for (const std::string& folder : listedFolders.Folders) {
        RemoveEmptyFolder(folder, user);
    }

    // The closed folders that kept something, each named once.
    std::vector<std::string> closedFolders;
    for (const PathPlace place : refused) {
        if (std::any_of(outcome.Remained.begin(), outcome.Remained.end(),
                        [&](const std::string& path) { return PlaceOf(path, places) == place; })) {
            closedFolders.emplace_back(PlaceFolder(place, places));
        }
    }
    outcome.Remained.insert(outcome.Remained.end(), plan.Refused.begin(), plan.Refused.end());
    outcome.ExitCode = outcome.Remained.empty() ? kExitSuccess : kExitUninstallLeftFiles;
    user.ShowReport(title, UninstallReport(view->Texts, outcome.Remained, closedFolders),
                    outcome.Remained.empty());
    return outcome;
}

}  // namespace zirk

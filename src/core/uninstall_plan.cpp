/*
 * Reads the uninstaller's command line and logs, and decides which of the listed files and folders
 * may be removed. ParseUninstallLog yields the paths, InstallDirOfLog derives the installation
 * folder from the log's own location, and PlanUninstall sorts each path by PlaceOf into files to
 * delete or refused ones. PlanListedFolders does the same for the folder list under its own rules.
 * Both plans rest on IsPlainAbsolutePath and IsInside, and both order folders so that children
 * come before their parents. The remaining functions build the texts shown to the user and answer
 * smaller questions for the caller.
 */
#include "core/uninstall_plan.h"

#include <algorithm>
#include <unordered_set>

#include "core/install_params.h"
#include "core/path_macros.h"
#include "core/paths.h"
#include "core/text.h"

namespace zirk {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the root: "C:\" (3) or "\\server\share\" (to its last
// backslash); 0 when the path has neither.
std::size_t RootLength(std::string_view path) {
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\') {
        return 3;
    }
    if (path.starts_with("\\\\")) {
        // For "\\srv\share\x" the server ends at index 5 and the share at 11, so the root is 12
        // characters long. An empty server or share name gives 0, as does a share without its
        // closing backslash.
        const std::size_t serverEnd = path.find('\\', 2);
        if (serverEnd == std::string_view::npos || serverEnd == 2) {
            return 0;
        }
        const std::size_t shareEnd = path.find('\\', serverEnd + 1);
        if (shareEnd == std::string_view::npos || shareEnd == serverEnd + 1) {
            return 0;
        }
        return shareEnd + 1;
    }
    return 0;
}

// Absolute, and every part after the root an ordinary name. A root alone
// is plain too ("C:\" has no parts).
bool IsPlainAbsolutePath(std::string_view path) {
    const std::size_t root = RootLength(path);
    if (root == 0) {
        return false;
    }
    // Only a root may end in a backslash: "C:\" passes, "C:\ZIRK\" does not.
    if (path.size() > root && path.back() == '\\') {
        return false;
    }
    // The server and share names obey the same rules as the parts.
    std::string_view rest = path.substr(path[0] == '\\' ? 2 : root);
    if (!rest.empty() && rest.back() == '\\') {
        rest.remove_suffix(1);  // a share root's own backslash
    }
    if (rest.empty()) {
        return true;
    }
    for (std::size_t start = 0;;) {
        const std::size_t end = rest.find('\\', start);
        // In the last part end is npos; the count end - start is then larger than what is left,
        // and substr stops at the end of rest.
        if (!IsPlainNamePart(rest.substr(start, end - start))) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

// path lies strictly inside folder (both plain, compared without regard to case).
bool IsInside(std::string_view path, std::string_view folder) {
    // A place that is empty or not plain contains nothing, so an unset folder in UninstallPlaces
    // can never admit a path.
    if (folder.empty() || !IsPlainAbsolutePath(folder)) {
        return false;
    }
    // Ending the prefix with a backslash makes the match stop at a whole name: "C:\ZIRK2\a" is not
    // inside "C:\ZIRK". The size test then leaves out the folder itself.
    const std::string prefix = UpperText(WithTrailingBackslash(folder));
    const std::string upper = UpperText(path);
    return upper.size() > prefix.size() && upper.starts_with(prefix);
}

bool IsShortcutFile(std::string_view path) {
    return path.size() > 4 && UpperAscii(path.substr(path.size() - 4)) == ".LNK";
}

// Counts backslashes. A folder inside another has more of them than its parent, which is all that
// SortDeepestFirst needs: "C:\A\B" has 2, "C:\A" has 1.
std::size_t Depth(std::string_view path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\'));
}

// Folders must be removed from the bottom up, since a parent is not empty while a child remains.
// The stable sort keeps the given order among folders of equal depth.
void SortDeepestFirst(std::vector<std::string>& folders) {
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
}

// Every line that is not blank, trimmed, each once (compared without
// regard to case), from the first line on.
std::vector<std::string> DistinctLines(const std::vector<std::string>& lines, std::size_t first) {
    std::vector<std::string> distinct;
    std::unordered_set<std::string> seen;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string line = Trim(lines[i]);
        if (!line.empty() && seen.insert(UpperText(line)).second) {
            distinct.push_back(std::move(line));
        }
    }
    return distinct;
}

}  // namespace

UninstallCommandLine ParseUninstallCommandLine(const std::vector<std::string>& args) {
    UninstallCommandLine line;
    for (const std::string& arg : args) {
        // The shared switches go first; what they leave, such as "/SILENT=1", is tried as
        // /ELEVATED and otherwise ends up in unknown.
        if (TakeUnattendedSwitch(arg, line)) {
            continue;
        }
        const std::optional<CommandSwitch> named = SwitchOf(arg);
        if (named && named->name == "ELEVATED" && !named->value) {
            // The mark that UninstallRelaunchArguments puts at the end of the new command line.
            line.relaunched = true;
        } else if (line.uninstallLog.empty() && !arg.empty() && !named) {
            // Only the first argument that is no switch becomes the log's path. A second one, or
            // an empty argument, is reported as unknown.
            line.uninstallLog = arg;
        } else {
            line.unknown.push_back(arg);
        }
    }
    return line;
}

// The given switches are passed on as typed, but /LOG and /ELEVATED are dropped and added anew, so
// neither appears twice. Arguments that are no switch are dropped as well, because uninstallLog
// takes their place in front. Given "zirk.log" /SILENT /LOG, with the logFile "C:\a.log", the
// result is uninstallLog, "/SILENT", "/LOG=C:\a.log", "/ELEVATED". With an empty logFile no /LOG
// is passed on.
std::vector<std::string> UninstallRelaunchArguments(const std::vector<std::string>& given,
                                                    std::string_view uninstallLog,
                                                    std::string_view logFile) {
    std::vector<std::string> args{std::string(uninstallLog)};
    for (const std::string& arg : given) {
        const std::optional<CommandSwitch> named = SwitchOf(arg);
        if (named && named->name != "LOG" && named->name != "ELEVATED") {
            args.push_back(arg);
        }
    }
    if (!logFile.empty()) {
        args.push_back("/LOG=" + std::string(logFile));
    }
    args.push_back("/ELEVATED");
    return args;
}

std::string UninstallerHelpText() {
    return "Программа удаления (remzap.exe) получает путь к журналу удаления "
           "UNINST\\zirk.log в каталоге установки:\r\n\r\n"
           "remzap.exe \"журнал\" [/SILENT | /VERYSILENT] [/LOG[=\"файл\"]]\r\n\r\n"
           "/SILENT\t\tудаление без вопросов; ход удаления виден\r\n"
           "/VERYSILENT\tудаление без единого окна\r\n"
           "/LOG=\"файл\"\tпротокол удаления (текст UTF-8); /LOG без имени файла\r\n"
           "\t\tпишет его во временный каталог пользователя\r\n"
           "/?\t\tэта справка\r\n\r\n"
           "Пример: remzap.exe \"C:\\Program Files\\ZIRK\\UNINST\\zirk.log\" /VERYSILENT "
           "/LOG=\"C:\\Logs\\zirk-remove.log\"\r\n\r\n"
           "Коды завершения:\r\n"
           "0\tвсё удалено (или на вопрос об удалении дан ответ \"Нет\")\r\n"
           "5\tудалено, но часть файлов осталась\r\n"
           "6\tничего не удалено: журнал не указан, не читается или не является журналом "
           "удаления\r\n"
           "7\tничего не удалено: ошибка в командной строке";
}

std::optional<UninstallLogView> ParseUninstallLog(std::string_view bytes) {
    const std::vector<std::string> lines = SplitTextLines(Cp1251OrUnicodeFileText(bytes));
    if (lines.empty()) {
        return std::nullopt;
    }
    UninstallLogView log;
    std::string_view header = lines.front();
    for (std::string& text : log.Texts) {
        const std::size_t bar = header.find('|');
        // Each text needs its own closing bar, so a first line with too few of them marks the file
        // as no uninstall log. Anything after the last expected bar is ignored.
        if (bar == std::string_view::npos) {
            return std::nullopt;
        }
        text = std::string(header.substr(0, bar));
        header.remove_prefix(bar + 1);
    }
    log.Paths = DistinctLines(lines, 1);
    return log;
}

std::vector<std::string> ParseFolderList(std::string_view bytes) {
    return DistinctLines(SplitTextLines(Cp1251OrUnicodeFileText(bytes)), 0);
}

// Fills a fresh InstallParams with nothing but the installation folder set, then takes its
// CreateFolders with the macro expanded. The result is meant to be compared with full paths, as
// PlanListedFolders does with its productFolders.
std::vector<std::string> ProductCreateFolders(std::string_view installDir) {
    InstallParams params;
    InstallerFolders folders;
    folders.InstallDir = std::string(installDir);
    FillProductParams(params, folders, "");
    for (std::string& folder : params.CreateFolders) {
        folder = ExpandInstallDir(folder, installDir);
    }
    return params.CreateFolders;
}

ListedFoldersPlan PlanListedFolders(const std::vector<std::string>& listed,
                                    const UninstallPlaces& places,
                                    const std::vector<std::string>& productFolders) {
    const auto accepted = [&](const std::string& folder) {
        // A root alone counts as plain, so it needs its own refusal: for "C:\" the root length 3
        // equals the size.
        if (!IsPlainAbsolutePath(folder) || RootLength(folder) >= folder.size()) {
            return false;
        }
        for (const std::string& place :
             {places.InstallDir, places.ProgramsMenuDir, places.DesktopDir,
              places.AllUsersProgramsMenuDir, places.AllUsersDesktopDir}) {
            if (IsInside(folder, place)) {
                return true;
            }
        }
        // Beyond the known places, a folder that contains the installation is accepted, such as
        // "C:\Firm" for "C:\Firm\ZIRK", and so is one that equals a product folder. A folder
        // merely inside a product folder does not pass by this last test.
        return IsInside(places.InstallDir, folder) ||
               std::any_of(productFolders.begin(), productFolders.end(),
                           [&](const std::string& own) { return EqualsNoCase(own, folder); });
    };
    ListedFoldersPlan plan;
    for (const std::string& folder : listed) {
        (accepted(folder) ? plan.Folders : plan.Refused).push_back(folder);
    }
    SortDeepestFirst(plan.Folders);
    return plan;
}

// Climbs two levels: "C:\ZIRK\UNINST\zirk.log" gives "C:\ZIRK". The log's own name is free, but
// its folder must be called UNINST in any letter case.
std::optional<std::string> InstallDirOfLog(std::string_view logPath) {
    if (!IsPlainAbsolutePath(logPath)) {
        return std::nullopt;
    }
    const std::string uninstDir = FolderOf(logPath);
    if (UpperAscii(FileNameOf(uninstDir)) != "UNINST") {
        return std::nullopt;
    }
    std::string installDir = FolderOf(uninstDir);
    // A drive or share root would make the whole disk the installation's.
    const std::size_t root = RootLength(installDir + "\\");
    if (root == 0 || root > installDir.size()) {
        return std::nullopt;
    }
    return installDir;
}

// The first match wins. Inside the installation any file qualifies, shortcuts included; in the
// menu and desktop folders only a .lnk file does, so a log line naming another file there is
// Outside.
PathPlace PlaceOf(std::string_view path, const UninstallPlaces& places) {
    if (!IsPlainAbsolutePath(path)) {
        return PathPlace::Outside;
    }
    if (IsInside(path, places.InstallDir)) {
        return PathPlace::Installation;
    }
    if (!IsShortcutFile(path)) {
        return PathPlace::Outside;
    }
    if (IsInside(path, places.ProgramsMenuDir)) {
        return PathPlace::ProgramsMenu;
    }
    if (IsInside(path, places.DesktopDir)) {
        return PathPlace::Desktop;
    }
    if (IsInside(path, places.AllUsersProgramsMenuDir)) {
        return PathPlace::AllUsersProgramsMenu;
    }
    if (IsInside(path, places.AllUsersDesktopDir)) {
        return PathPlace::AllUsersDesktop;
    }
    return PathPlace::Outside;
}

// The view points into places, which must outlive it. Outside has no folder and gives an empty
// view.
std::string_view PlaceFolder(PathPlace place, const UninstallPlaces& places) {
    switch (place) {
        case PathPlace::Installation:
            return places.InstallDir;
        case PathPlace::ProgramsMenu:
            return places.ProgramsMenuDir;
        case PathPlace::Desktop:
            return places.DesktopDir;
        case PathPlace::AllUsersProgramsMenu:
            return places.AllUsersProgramsMenuDir;
        case PathPlace::AllUsersDesktop:
            return places.AllUsersDesktopDir;
        case PathPlace::Outside:
            break;
    }
    return {};
}

UninstallPlan PlanUninstall(const std::vector<std::string>& paths, std::string_view logPath,
                            const UninstallPlaces& places) {
    UninstallPlan plan;
    const std::string upperLog = UpperText(logPath);
    const std::string upperUninst = UpperText(FolderOf(logPath));
    std::unordered_set<std::string> folders;
    for (const std::string& path : paths) {
        // The log being read is neither a file to delete nor a refused path; it is left out of the
        // plan altogether, and below so is its folder.
        if (UpperText(path) == upperLog) {
            continue;
        }
        const PathPlace place = PlaceOf(path, places);
        if (place == PathPlace::Outside) {
            plan.Refused.push_back(path);
            continue;
        }
        plan.Files.push_back(path);
        const std::string top = UpperText(RemoveTrailingBackslash(PlaceFolder(place, places)));
        // Climbs from the file to the folder of its place, which is itself not listed:
        // "C:\ZIRK\bin\x\a.dll" adds "C:\ZIRK\bin\x" and "C:\ZIRK\bin". The loop ends because
        // PlaceOf has found the path strictly inside that folder, so Outside must be sorted out
        // before this point.
        for (std::string folder = FolderOf(path); UpperText(folder) != top;
             folder = FolderOf(folder)) {
            const std::string upper = UpperText(folder);
            if (upper != upperUninst && folders.insert(upper).second) {
                plan.Folders.push_back(folder);
            }
        }
    }
    SortDeepestFirst(plan.Folders);
    return plan;
}

// Takes the program from a command such as "C:\ZIRK\zirk.exe" "%1": up to the closing quote when
// it starts with one, else up to the first space. The program must lie directly in installDir; one
// in a subfolder gives false, and an empty installDir matches nothing.
bool OpenCommandPointsInto(std::string_view command, std::string_view installDir) {
    const std::string trimmed = Trim(command);
    std::string_view program = trimmed;
    if (program.starts_with('"')) {
        program.remove_prefix(1);
        program = program.substr(0, program.find('"'));
    } else {
        program = program.substr(0, program.find(' '));
    }
    return !installDir.empty() &&
           EqualsNoCase(FolderOf(program), RemoveTrailingBackslash(installDir));
}

std::string UninstallRetryQuestion(std::string_view path) {
    return std::string("Не удаётся удалить файл \"") + std::string(path) +
           std::string(
               "\". Возможно, он используется одним из работающих приложений. Закройте его и "
               "повторите попытку, нажав кнопку \"Повтор\".\r\nЧтобы оставить этот файл, "
               "нажмите кнопку \"Отмена\".");
}

std::string UninstallReport(const std::array<std::string, 4>& texts,
                            const std::vector<std::string>& remained,
                            const std::vector<std::string>& closedFolders) {
    // With nothing left over, closedFolders is not looked at; the note on administrator rights
    // appears only below a list of remaining files.
    if (remained.empty()) {
        return texts[kUninstallAllRemoved];
    }
    std::string text = texts[kUninstallRemainedLeadIn];
    for (const std::string& path : remained) {
        text += "\r\n";
        text += path;
    }
    if (!closedFolders.empty()) {
        text += closedFolders.size() == 1 ? "\r\n\r\nДля удаления файлов из каталога "
                                          : "\r\n\r\nДля удаления файлов из каталогов ";
        for (std::size_t i = 0; i < closedFolders.size(); ++i) {
            text += (i == 0 ? "\"" : ", \"") + closedFolders[i] + "\"";
        }
        text += " нужны права администратора.";
    }
    return text;
}

// The installation always comes first. An all-users place is added only when the plan has a file
// there, and the break keeps it from being added twice. The user's own menu and desktop are never
// in the result.
std::vector<PathPlace> PlacesToProbe(const UninstallPlan& plan, const UninstallPlaces& places) {
    std::vector<PathPlace> probed{PathPlace::Installation};
    for (const PathPlace shared : {PathPlace::AllUsersProgramsMenu, PathPlace::AllUsersDesktop}) {
        for (const std::string& path : plan.Files) {
            if (PlaceOf(path, places) == shared) {
                probed.push_back(shared);
                break;
            }
        }
    }
    return probed;
}

}  // namespace zirk

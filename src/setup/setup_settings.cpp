/*
 * Reads the setup's kept files at start and writes them back at close, choosing for each file
 * between the setup folder and the user's own folder. Reading picks the place through KeptFilePath
 * and writing through WriteKeptFile; both prefer an own copy that exists, so a later read finds
 * what an earlier write left. ReadCommandLine has to come before ImportSettings, which needs
 * ImportDir, and ImportSettings before LoadSettings, which reads the imported values. SaveSettings
 * relies on what these steps left in SetupState, among it ImportFailed and UnseenWorkDirectory.
 */
#include "setup/setup_settings.h"

#include <shlobj.h>

#include <optional>

#include "common/files.h"
#include "common/ini.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "core/paths.h"
#include "core/setup_command_line.h"
#include "core/text.h"
#include "setup/results_file.h"

namespace zirk {

namespace {

constexpr char kSettingsFile[] = "XL.INI";
constexpr char kImportedFile[] = "xl.ini";
constexpr char kCommonFile[] = "ZIRK.ini";

constexpr char kExeSection[] = "EXE files";
constexpr char kPackagesSection[] = "Packages";
constexpr char kLibrariesSection[] = "Libraries";
constexpr char kWorkSection[] = "Work Directory";
constexpr char kCommonSection[] = "Common";

// Room the system is given for the login name.
constexpr DWORD kLoginNameRoom = 300;

std::string TravelPath(const SetupState& state) {
    return JoinPath(state.ImportDir, kImportedFile);
}

// The errors of a folder that does not let this user write: a standard
// user's program folder, a write-protected medium, a read-only share.
bool RefusedForRights(std::uint32_t code) {
    // Only these codes send WriteKeptFile on to the own copy. Other errors, such as a full disk or
    // a file locked by another program, are told as failures of the file in SetupDir.
    return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT ||
           code == ERROR_NETWORK_ACCESS_DENIED;
}

// A drive letter whose root the system does not know in this process: a
// network drive mapped in another logon session (an elevated process does
// not see the user's), or a removable drive not attached now.
bool OnUnseenDrive(const std::string& path) {
    // A network path such as \\server\share has no drive letter and is never taken for an unseen
    // drive.
    if (path.size() < 2 || path[1] != ':') {
        return false;
    }
    // GetDriveTypeW wants the root with its backslash: "Z:\work" is asked about as "Z:\".
    const std::string root = path.substr(0, 2) + "\\";
    return GetDriveTypeW(Wide(root).c_str()) == DRIVE_NO_ROOT_DIR;
}

std::string StoredWorkDirectory(const SetupState& state) {
    // A directory chosen in this run wins; the one set aside by LoadSettings is saved again only
    // while there is none.
    return state.WorkDirectory.empty() ? state.UnseenWorkDirectory : state.WorkDirectory;
}

}  // namespace

std::vector<std::string> ProcessArguments() {
    return SplitCommandLine(Narrow(GetCommandLineW()));
}

void ReadCommandLine(SetupState& state, const std::vector<std::string>& args) {
    const SetupCommandLine parsed = ParseSetupCommandLine(
        args, [](std::string_view path) { return DirectoryExists(path); }, FullPath);
    state.FastMode = parsed.FastMode;
    state.ImportDir = parsed.ImportDir;
}

std::string DefaultUserName() {
    std::wstring buffer(kLoginNameRoom + 1, L'\0');
    DWORD size = kLoginNameRoom + 1;
    std::optional<std::string> login;
    if (GetUserNameW(buffer.data(), &size)) {
        // The buffer is longer than the name. Cutting it at the first null keeps the unused rest
        // out of the converted string.
        buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
        login = Narrow(buffer);
    }
    return UserNameFromLogin(login);
}

std::string UserFolderFor(const std::string& setupDir) {
    wchar_t local[MAX_PATH] = {};
    if (FAILED(
            SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local))) {
        return {};
    }
    // For "C:\Programs\Zirk\" the drive goes first, then the leading backslash, leaving
    // "Programs\Zirk\" to be placed below VirtualStore. A network path loses both of its leading
    // backslashes in the same way.
    std::string rest = setupDir;
    if (rest.size() >= 2 && rest[1] == ':') {
        rest.erase(0, 2);
    }
    while (!rest.empty() && rest.front() == '\\') {
        rest.erase(0, 1);
    }
    return WithTrailingBackslash(JoinPath(JoinPath(Narrow(local), "VirtualStore"), rest));
}

std::string KeptFilePath(const SetupState& state, std::string_view name) {
    if (!state.UserDir.empty()) {
        std::string own = state.UserDir + std::string(name);
        if (FileExists(own)) {
            return own;
        }
    }
    return state.SetupDir + std::string(name);
}

void TellWriteFailure(SetupState& state, SetupUser& user, const std::string& path,
                      std::uint32_t code) {
    // Later failures stay silent, but WriteKeptFile still returns nullopt for them, so its callers
    // must go by the result and not by the message.
    if (state.WriteFailureTold) {
        return;
    }
    state.WriteFailureTold = true;
    user.ShowMessage(SetupMessageKind::Error, std::string("Не удалось записать файл \"") + path +
                                                  std::string("\".\r\n") + SystemMessage(code));
}

std::optional<std::string> WriteKeptFile(SetupState& state, SetupUser& user, std::string_view name,
                                         const std::function<void(const std::string&)>& write) {
    const std::string shared = state.SetupDir + std::string(name);
    const std::string own =
        state.UserDir.empty() ? std::string() : state.UserDir + std::string(name);
    // write may run twice, first for the shared path and then for the own one, so it must take the
    // path from its argument and be able to start afresh. Only Win32Error becomes a code here;
    // other exceptions pass through to the caller.
    auto attempt = [&](const std::string& path) -> std::optional<std::uint32_t> {
        try {
            write(path);
            return std::nullopt;
        } catch (const Win32Error& error) {
            return error.Code();
        }
    };
    // Once an own copy exists the shared file is not tried, even if it has become writable:
    // KeptFilePath would go on reading the own copy and miss the change.
    if (own.empty() || !FileExists(own)) {
        const std::optional<std::uint32_t> refused = attempt(shared);
        if (!refused) {
            return shared;
        }
        if (own.empty() || !RefusedForRights(*refused)) {
            TellWriteFailure(state, user, shared, *refused);
            return std::nullopt;
        }
        ForceDirectories(state.UserDir);
        // The own copy starts as the shared one: keys this write does not
        // touch keep their values.
        if (FileExists(shared)) {
            CopyFileOver(shared, own);
        }
    }
    // Reached with an own copy from an earlier write or with the one just prepared. There is no
    // third place, so a failure here is final.
    if (const std::optional<std::uint32_t> refused = attempt(own)) {
        TellWriteFailure(state, user, own, *refused);
        return std::nullopt;
    }
    return own;
}

void ImportSettings(SetupState& state, SetupUser& user) {
    if (state.ImportDir.empty() || !FileExists(TravelPath(state))) {
        return;
    }
    const std::string travel = TravelPath(state);
    state.ImportFailed = !WriteKeptFile(state, user, kSettingsFile, [&](const std::string& path) {
                              // The exception carries the error code to WriteKeptFile, which
                              // decides by it whether to repeat the copy into the user's folder.
                              if (!CopyFileOver(travel, path)) {
                                  ThrowLastError("CopyFile");
                              }
                          }).has_value();
}

void LoadSettings(SetupState& state, SetupUser& user) {
    try {
        const IniFile settings(KeptFilePath(state, kSettingsFile));
        state.UserName = DefaultUserName();
        // The table must be filled before this loop, since only environments already in it are
        // read.
        for (auto& [number, envir] : state.EnvirTable) {
            const std::string key = EnvironmentKey(envir);
            envir.Libraries = settings.ReadString(kLibrariesSection, key, "");
            envir.ExePath = settings.ReadString(kExeSection, key, "");
            if (!FileExists(envir.ExePath)) {
                envir.ExePath.clear();
            }
        }
        state.WorkDirectory = settings.ReadString(kWorkSection, "Path", "");
        state.UnseenWorkDirectory.clear();
        if (!DirectoryExists(state.WorkDirectory)) {
            // Has to be tested before the path is cleared below. With "Z:\work" stored and Z:
            // unknown to this process, the run has no working directory, but SaveSettings writes
            // "Z:\work" back.
            if (OnUnseenDrive(state.WorkDirectory)) {
                state.UnseenWorkDirectory = state.WorkDirectory;
            }
            state.WorkDirectory.clear();
        }
        state.WorkLabel =
            CutText(settings.ReadString(kWorkSection, "Label", ""), kMaxUserNameLength);
    } catch (...) {
        user.ShowMessage(SetupMessageKind::Plain,
                         std::string("Ошибка при втором доступе к файлу xl.ini."));
        throw;
    }
}

void SaveSettings(SetupState& state, SetupUser& user) {
    // Each group stops at its first failure and the next one still runs.
    const std::optional<std::string> settings =
        WriteKeptFile(state, user, kSettingsFile, [&](const std::string& path) {
            IniFile ini(path);
            for (const auto& [number, envir] : state.EnvirTable) {
                const std::string key = EnvironmentKey(envir);
                // An empty path is skipped, not written, so an entry LoadSettings dropped because
                // the file was gone stays in XL.INI and counts again when the file returns.
                if (!envir.ExePath.empty()) {
                    ini.WriteString(kExeSection, key, envir.ExePath);
                }
                // The entry of an environment that is not present keeps its stored value.
                if (envir.Present) {
                    ini.WriteString(kPackagesSection, key, envir.Status.Red ? "0" : "1");
                }
            }
            ini.WriteString(kWorkSection, "Path", StoredWorkDirectory(state));
            ini.WriteString(kWorkSection, "Label", state.WorkLabel);
        });

    // Without a code read at start or bound since, writing would store the
    // bare number as the code: leave the file as it is. A file that holds
    // the code already is left alone too.
    const std::string code = state.CurrentEnvCode + std::to_string(state.CurrentEnvNumber);
    const std::string results = KeptFilePath(state, kResultsFileName);
    // SetResultsEnvironment stores the code in upper case, so the comparison needs the same form.
    // An unreadable header yields an empty code, which differs, and the stamp is then attempted.
    if (!state.CurrentEnvCode.empty() &&
        ReadResultsHeader(FolderOf(results)).envCode != UpperText(code)) {
        WriteKeptFile(state, user, kResultsFileName, [&](const std::string& path) {
            // Only this result becomes an error. A missing or too short results file raises
            // nothing, so neither a message nor an own copy follows.
            if (SetResultsEnvironment(FolderOf(path), 0, code) == kResultsCannotOpen) {
                const DWORD error = GetLastError();
                // With no system error set, access denied stands in; it also counts as a refusal
                // for rights, so WriteKeptFile goes on to the own copy.
                throw Win32Error(error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED,
                                 "results file");
            }
        });
    }

    if (!state.ImportDir.empty() && settings && !state.ImportFailed) {
        if (!CopyFileOver(*settings, TravelPath(state))) {
            TellWriteFailure(state, user, TravelPath(state), GetLastError());
        }
    }

    WriteKeptFile(state, user, kCommonFile, [&](const std::string& path) {
        IniFile common(path);
        // ZIRK.ini gets the directory with a trailing backslash, while XL.INI gets it as the state
        // holds it.
        common.WriteString(kCommonSection, "WorkDir",
                           WithTrailingBackslash(StoredWorkDirectory(state)));
        common.WriteString(kCommonSection, "UserName", state.UserName);
    });
}

}  // namespace zirk

#include "setup/setup_settings.h"

#include <optional>

#include "common/files.h"
#include "common/ini.h"
#include "common/win32.h"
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

std::string SettingsPath(const SetupState& state) {
    return state.SetupDir + kSettingsFile;
}

std::string TravelPath(const SetupState& state) {
    return JoinPath(state.ImportDir, kImportedFile);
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
        buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
        login = Narrow(buffer);
    }
    return UserNameFromLogin(login);
}

void ImportSettings(const SetupState& state) {
    if (state.ImportDir.empty() || !FileExists(TravelPath(state))) {
        return;
    }
    CopyFileOver(TravelPath(state), SettingsPath(state));
}

void LoadSettings(SetupState& state, SetupUser& user) {
    try {
        const IniFile settings(SettingsPath(state));
        state.UserName = DefaultUserName();
        for (auto& [number, envir] : state.EnvirTable) {
            const std::string key = EnvironmentKey(envir);
            envir.Libraries = settings.ReadString(kLibrariesSection, key, "");
            envir.ExePath = settings.ReadString(kExeSection, key, "");
            if (!FileExists(envir.ExePath)) {
                envir.ExePath.clear();
            }
        }
        state.WorkDirectory = settings.ReadString(kWorkSection, "Path", "");
        if (!DirectoryExists(state.WorkDirectory)) {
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

void SaveSettings(SetupState& state) {
    // Each group stops at its first failure and the next one still runs:
    // a settings folder that cannot be written costs the user nothing.
    try {
        IniFile settings(SettingsPath(state));
        for (const auto& [number, envir] : state.EnvirTable) {
            const std::string key = EnvironmentKey(envir);
            if (!envir.ExePath.empty()) {
                settings.WriteString(kExeSection, key, envir.ExePath);
            }
            if (envir.Present) {
                settings.WriteString(kPackagesSection, key, envir.Status.Red ? "0" : "1");
            }
        }
        settings.WriteString(kWorkSection, "Path", state.WorkDirectory);
        settings.WriteString(kWorkSection, "Label", state.WorkLabel);
        // Without a code read at start or bound since, writing would store
        // the bare number as the code: leave the file as it is.
        if (!state.CurrentEnvCode.empty()) {
            SetResultsEnvironment(state.SetupDir, 0,
                                  state.CurrentEnvCode + std::to_string(state.CurrentEnvNumber));
        }
    } catch (...) {
    }

    if (!state.ImportDir.empty()) {
        CopyFileOver(SettingsPath(state), TravelPath(state));
    }

    try {
        IniFile common(state.SetupDir + kCommonFile);
        common.WriteString(kCommonSection, "WorkDir", WithTrailingBackslash(state.WorkDirectory));
        common.WriteString(kCommonSection, "UserName", state.UserName);
    } catch (...) {
    }
}

}  // namespace zirk

/*
 * Finds the environment's executable, describes its status for the page and prepares the folder it
 * lies in. TEnvir::ExePath in the shared state drives all of it: while it is empty the search and
 * the browse dialog are open, and once it is set the status turns positive and the folder can be
 * prepared. The functions return views and leave the controls to the window.
 */
#include "setup/environment.h"

#include "common/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "setup/results_file.h"
#include "setup/setup_settings.h"

namespace zirk {

namespace {

std::string ResetCaption() {
    return std::string("Сброс");
}

}  // namespace

// The order is the priority, because SearchExecutable stops at the first existing file: the
// setup's own folder, then its subfolder named by code and version, then fixed places. SetupDir is
// joined without a separator, so it must end in a backslash.
std::vector<std::string> ExecutableCandidates(const SetupState& state, const TEnvir& envir) {
    return {
        state.SetupDir + kZirkExecutable,
        state.SetupDir + envir.Code + envir.VersionText + "\\" + kZirkExecutable,
        "C:\\Program files\\ZIRK\\ZirkQRX.exe",
        "D:\\Program files\\ZIRK\\ZirkQRX.exe",
        "C:\\ZirkQRX\\ZirkQRX.exe",
        "D:\\ZirkQRX\\ZirkQRX.exe",
        "C:\\Program files\\ZirkQRX\\ZirkQRX.exe",
        "D:\\Program files\\ZirkQRX\\ZirkQRX.exe",
    };
}

std::string SearchExecutable(const SetupState& state, const TEnvir& envir) {
    for (const std::string& candidate : ExecutableCandidates(state, envir)) {
        if (FileExists(candidate)) {
            return candidate;
        }
    }
    return {};
}

bool SearchMissingExecutable(SetupState& state, int envNumber) {
    TEnvir& envir = state.EnvirTable.at(envNumber);
    // Only an empty path starts the search; one that is already set is kept without testing that
    // the file exists.
    if (envir.ExePath.empty()) {
        const std::string found = SearchExecutable(state, envir);
        if (FileExists(found)) {
            envir.ExePath = found;
        }
    }
    return envir.ExePath.empty();
}

EnvironmentView RefreshEnvironmentStatus(SetupState& state, int envNumber) {
    TEnvir& envir = state.EnvirTable.at(envNumber);
    EnvironmentView view;
    // BrowseCaption and PathText stay unset in this case, so the button and the path line keep
    // what they show.
    if (envir.ExePath.empty()) {
        envir.Status = {std::string("Исполняемый файл среды программирования ") +
                            envir.DisplayName +
                            std::string(" не найден.\r\nПопробуйте найти требуемый файл с помощью "
                                        "кнопки \"Обзор\"."),
                        true};
        view.Status = envir.Status;
        view.ShowEnvironmentPage = true;
        return view;
    }

    view.BrowseCaption = ResetCaption();
    view.PathText = envir.ExePath;
    envir.Status = {
        std::string("\r\nЗадачник настроен для использования в среде программирования ") +
            envir.DisplayName + ".",
        false};
    view.Status = envir.Status;
    return view;
}

// The folder is the path minus its file name: "C:\\ZirkQRX\\ZirkQRX.exe" has 22 characters, the
// name 11, and the first 11 remain with the backslash. Files that already have content are not
// replaced.
void PrepareEnvironmentFolder(SetupState& state, SetupUser& user, int envNumber) {
    const TEnvir& envir = state.EnvirTable.at(envNumber);
    if (envNumber != kZirkEnvironment || envir.ExePath.empty()) {
        return;
    }
    // The executable's folder with its separator, so that names append.
    const std::string folder =
        envir.ExePath.substr(0, envir.ExePath.size() - FileNameOf(envir.ExePath).size());
    if (!FileExists(folder + envir.MarkerFile)) {
        CopyFileOver(state.SetupDir + envir.MarkerFile, folder + envir.MarkerFile);
    }
    // Takes a full path, as WriteKeptFile gets it as its callback, and cuts it back to the folder
    // that CreateResultsFile expects.
    auto create = [&](const std::string& path) {
        CreateResultsFile(WithTrailingBackslash(FolderOf(path)), state.UserName,
                          "|10" + EnvironmentKey(envir), state.SetupDir, state.Random);
    };
    // Letter case is ignored as in Windows paths. Both sides need their trailing backslash, or the
    // same folder would count as a different one.
    if (!EqualsNoCase(folder, state.SetupDir)) {
        // ResultsFileSize returns 0 for a missing file as well as an empty one, so one test covers
        // both.
        if (ResultsFileSize(folder + kResultsFileName) == 0) {
            create(folder + kResultsFileName);
        }
        return;
    }
    // Beside the setup the file may be the user's own copy: a student may
    // not write the program's folder.
    if (ResultsFileSize(KeptFilePath(state, kResultsFileName)) == 0) {
        WriteKeptFile(state, user, kResultsFileName, create);
    }
}

std::optional<ExecutableDialog> BeginBrowse(const SetupState& state, int envNumber) {
    // find instead of at: an unknown number gives nullopt, not an exception.
    const auto entry = state.EnvirTable.find(envNumber);
    if (envNumber != kZirkEnvironment || entry == state.EnvirTable.end() ||
        !entry->second.ExePath.empty()) {
        return std::nullopt;
    }
    return ExecutableDialog{
        state.SetupDir, std::string("Выбор исполняемого файла среды ") + entry->second.DisplayName,
        std::string("Исполняемые файлы (*.exe)|*.exe"), "exe"};
}

EnvironmentView TakeChosenExecutable(SetupState& state, int envNumber, const std::string& path) {
    TEnvir& envir = state.EnvirTable.at(envNumber);
    envir.ExePath = path;
    // Only the file name counts, in any letter case: "zirkqrx.exe" passes, while
    // "C:\\QRX\\app.exe" is rejected and the path emptied.
    if (UpperText(FileNameOf(path)).find("QRX") == std::string::npos) {
        envir.ExePath.clear();
    }
    EnvironmentView view;
    // Set even after a rejection, so the path line then goes blank; the button's caption changes
    // only for an accepted file.
    view.PathText = envir.ExePath;
    if (!envir.ExePath.empty()) {
        view.BrowseCaption = ResetCaption();
    }
    view.Status = envir.Status;
    return view;
}

}  // namespace zirk

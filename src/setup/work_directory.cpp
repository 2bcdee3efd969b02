/*
 * Tracks the working directory kept in SetupState and the results file inside it.
 * ClassifyWorkDirectory derives the folder's state from the disk, and RefreshWorkDirectory applies
 * that state to the selected and current environment. BindWorkDirectory goes further and writes to
 * the folder, so it is meant for one already found ready. The remaining functions choose a folder
 * and create or delete its results file; they do not refresh, so the caller does that afterwards.
 */
#include "setup/work_directory.h"

#include "common/files.h"
#include "common/win32.h"
#include "core/paths.h"
#include "core/setup_command_line.h"
#include "core/text.h"
#include "setup/results_file.h"
#include "setup/shell_integration.h"

namespace zirk {

namespace {

// Drive roots are probed without the system's "no disk" box.
std::string FirstDriveRoot() {
    const QuietDriveErrors quiet;
    // The backslash matters: "D:" alone means the current folder on drive D, while "D:\" is its
    // root.
    const std::string drive =
        FirstDrive([](const std::string& drive) { return DirectoryExists(drive + "\\"); });
    return drive.empty() ? drive : drive + "\\";
}

}  // namespace

WorkDirectoryView ClassifyWorkDirectory(const SetupState& state) {
    WorkDirectoryView view;
    if (!DirectoryExists(state.WorkDirectory)) {
        // The view's defaults already describe this case: NoDirectory with empty texts.
        return view;
    }
    view.Shown = state.WorkDirectory;
    if (!view.Shown.empty() && view.Shown.back() == ':') {
        view.Shown += '\\';
    }
    view.Owner = ReadResultsOwner(view.Shown);
    // The missing file is tested before the empty owner, because both cases have no owner and
    // would otherwise look equally damaged.
    if (!FileExists(ResultsFilePath(state.WorkDirectory))) {
        view.State = WorkState::NoResultsFile;
    } else if (view.Owner.empty()) {
        view.State = WorkState::Damaged;
    } else {
        view.State = WorkState::Ready;
    }
    return view;
}

namespace {

// The environment of a ready working directory becomes the current one.
void SelectBoundEnvironment(SetupState& state) {
    // at() throws std::out_of_range when the selected number is not in the table. The current
    // number is taken from the entry's Version, not from its key in the table.
    const TEnvir& envir = state.EnvirTable.at(SelectedEnvNumber(state));
    state.CurrentEnvCode = envir.Code;
    state.CurrentEnvNumber = envir.Version;
}

}  // namespace

void BindWorkDirectory(SetupState& state) {
    SelectBoundEnvironment(state);
    SetResultsEnvironment(state.WorkDirectory, 0,
                          EnvironmentKey(state.EnvirTable.at(SelectedEnvNumber(state))));
    CreateWorkShortcut(state);
}

WorkPageView RefreshWorkDirectory(SetupState& state) {
    WorkPageView page;
    page.Samples = RefreshSamplesButton(state);
    page.Templates = RefreshTemplatesGroup(state);
    page.Work = ClassifyWorkDirectory(state);
    // Only the folder and the selection are forgotten; CurrentEnvCode and CurrentEnvNumber keep
    // their earlier values.
    if (page.Work.State == WorkState::NoDirectory) {
        state.WorkDirectory.clear();
        state.SelectedEnvironment.clear();
        return page;
    }
    // The selection is made for any existing folder, even one whose results file is missing or
    // damaged. Only a ready folder also changes the current environment below.
    state.SelectedEnvironment = state.EnvirTable.at(kZirkEnvironment).DisplayName;
    if (page.Work.State == WorkState::Ready) {
        SelectBoundEnvironment(state);
    }
    return page;
}

void CreateMissingResultsFile(SetupState& state) {
    // An existing results file is never replaced here, even a damaged one.
    if (DirectoryExists(state.WorkDirectory) && !FileExists(ResultsFilePath(state.WorkDirectory))) {
        CreateResultsFile(WithTrailingBackslash(state.WorkDirectory), state.UserName,
                          "|10" + EnvironmentKey(state.EnvirTable.at(kZirkEnvironment)),
                          state.SetupDir, state.Random);
    }
}

std::string FolderToChooseFrom(const SetupState& state, bool change) {
    if (change) {
        return state.WorkDirectory.empty() ? CurrentDirectory() : state.WorkDirectory;
    }
    const std::string root = FirstDriveRoot();
    if (root.empty()) {
        return CurrentDirectory();
    }
    SetCurrentDirectoryW(Wide(root).c_str());
    return root;
}

bool TakeChosenWorkDirectory(SetupState& state, const std::string& folder) {
    bool exists = false;
    {
        // The inner block limits the quiet error mode to this one probe, which may hit a drive
        // without a disk.
        const QuietDriveErrors quiet;
        exists = DirectoryExists(folder);
    }
    if (exists) {
        state.WorkDirectory = folder;
    }
    // On false the previous working directory is still in place.
    return exists;
}

std::string OwnerToSuggest(const SetupState& state) {
    // An owner that trims to nothing leaves WorkLabel empty, so the user's name is offered again.
    return state.WorkLabel.empty() ? state.UserName : state.WorkLabel;
}

void CreateWorkResultsFile(SetupState& state, const std::string& owner) {
    // Kept also when the file cannot be written: the next dialog offers it.
    state.WorkLabel = Trim(owner);
    CreateResultsFile(WithTrailingBackslash(state.WorkDirectory), state.WorkLabel, "",
                      state.SetupDir, state.Random);
}

bool DeleteWorkResultsFile(const SetupState& state) {
    return DeleteResultsFile(state.WorkDirectory);
}

}  // namespace zirk

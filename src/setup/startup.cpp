/*
 * Carries out the setup's start as one guarded sequence. StartUp calls RunSteps and turns an
 * exception from any step into a message for the user. RunSteps fills the shared SetupState and
 * the view as it goes, so later steps build on what earlier ones left there. Two early exits
 * report a missing component and keep the view's default outcome.
 */
#include "setup/startup.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "common/files.h"
#include "common/win32.h"
#include "core/paths.h"
#include "core/text.h"
#include "setup/results_file.h"
#include "setup/samples.h"
#include "setup/setup_settings.h"
#include "setup/shell_integration.h"

namespace zirk {

namespace {

// The name users of this program have always seen for each kind of error.
std::string ErrorTypeName(const std::exception_ptr& error) {
    // Rethrowing is how the stored exception's type is recovered. The first matching clause wins,
    // and a type without a clause of its own ends in the last one as plain "Exception".
    try {
        std::rethrow_exception(error);
    } catch (const InOutError&) {
        return InOutError::TypeName();
    } catch (const Win32Error&) {
        return "EOSError";
    } catch (const std::out_of_range&) {
        return "ERangeError";
    } catch (const std::bad_alloc&) {
        return "EOutOfMemory";
    } catch (...) {
        return "Exception";
    }
}

std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        // Something thrown that is not a std::exception has no text, so the message shows empty
        // quotes.
        return {};
    }
}

std::string GuardMessage(const std::exception_ptr& error) {
    return std::string("При загрузке программы ZIRKSetup возникла системная ошибка ") +
           ErrorTypeName(error) + std::string("\r\nс диагностикой \"") + ErrorText(error) +
           std::string(
               "\".\r\nВозможно, программа запущена с носителя, недоступного для записи "
               "(например, с компакт-диска).");
}

// The steps under the guard.
void RunSteps(StartUpView& view, SetupState& state, SetupUser& user, const std::string& programPath,
              const std::vector<std::string>& args, HKEY classesRoot) {
    // The separator is kept: "C:\Z\Setup.exe" gives "C:\Z\". Without any separator npos + 1 wraps
    // to 0 and SetupDir becomes empty.
    state.SetupDir = programPath.substr(0, programPath.find_last_of("\\/:") + 1);
    if (!FileExists(state.SetupDir + kZirkExecutable)) {
        user.ShowMessage(SetupMessageKind::Error,
                         std::string("Не найдена программа ZirkQRX.exe.\r\nНеобходимо повторить "
                                     "процедуру установки."));
        // Outcome is still EndQuietly here, its default, so the caller ends without a second
        // message.
        return;
    }
    // A UserDir the caller has already set is respected.
    if (state.UserDir.empty()) {
        state.UserDir = UserFolderFor(state.SetupDir);
    }
    FillEnvironmentTable(state);
    ReadCommandLine(state, args);
    ImportSettings(state, user);
    if (!MarkPresentEnvironments(state)) {
        user.ShowMessage(
            SetupMessageKind::Error,
            std::string("Не найдены компоненты, необходимые для правильной работы\r\n"
                        "системы Zirk Studio. Необходимо повторить процедуру установки."));
        return;
    }

    SetCurrentDirectoryW(Wide(state.SetupDir).c_str());
    LoadSettings(state, user);

    const EnvironmentCode code =
        ReadResultsEnvironment(FolderOf(KeptFilePath(state, kResultsFileName)));
    state.CurrentEnvCode = code.letters;
    state.CurrentEnvNumber = code.number;

    for (auto& [number, environment] : state.EnvirTable) {
        if (!environment.Present) {
            // Absent environments get no entry in the view, so a position in view.Environments is
            // not a table number; Number carries that.
            continue;
        }
        StartUpView::Environment shown;
        shown.Number = number;
        shown.BrowseVisible = SearchMissingExecutable(state, number);
        shown.View = RefreshEnvironmentStatus(state, number);
        PrepareEnvironmentFolder(state, user, number);
        view.Environments.push_back(std::move(shown));
    }

    view.SamplesVisible = SamplesFolderExists(state);
    if (view.SamplesVisible) {
        CollectSamples(state);
    }

    // Must come before the refresh: a folder that just received its results file can then be
    // classified as ready and bound in this same start.
    CreateMissingResultsFile(state);
    view.WorkPage = RefreshWorkDirectory(state);
    if (view.WorkPage.Work.State == WorkState::Ready) {
        BindWorkDirectory(state);
    }

    if (FileExists(state.SetupDir + kZirkExecutable)) {
        // chosen owns the handle that root merely borrows, so it has to live until
        // RegisterFileType returns. With a classesRoot from the caller it stays an empty key.
        const RegKey chosen =
            classesRoot == nullptr ? FileTypeClassesKey(state.SetupDir) : RegKey();
        const HKEY root = classesRoot == nullptr ? chosen.Get() : classesRoot;
        // Without a usable classes key the file type is skipped and the start goes on.
        if (root != nullptr) {
            RegisterFileType("pas", state.SetupDir, kZirkExecutable, "Pascal program", root);
        }
    }
    // Reached only when no step returned early or threw.
    view.Outcome = state.FastMode ? StartOutcome::EndQuietly : StartOutcome::GoOn;
}

}  // namespace

StartUpView StartUp(SetupState& state, SetupUser& user, const std::string& programPath,
                    const std::vector<std::string>& args, HKEY classesRoot) {
    StartUpView view;
    try {
        RunSteps(view, state, user, programPath, args, classesRoot);
    } catch (...) {
        // The view is filled by reference, so whatever was set before the failure remains in it,
        // and changes to state are not rolled back. Outcome is what tells the caller to disregard
        // the rest.
        view.Outcome = StartOutcome::Guard;
        view.GuardMessage = GuardMessage(std::current_exception());
    }
    return view;
}

}  // namespace zirk

#include "uninstaller/remzap.h"

#include "core/exit_codes.h"
#include "core/uninstall_plan.h"
#include "ui/application.h"
#include "ui/message_dialog.h"
#include "uninstaller/uninstall_engine.h"

namespace zirk {
namespace {

class MessageBoxUser : public UninstallUser {
public:
    bool Confirm(const std::string& title, const std::string& question) override {
        App().SetTitle(title);
        return MessageDlg(question, mtConfirmation, mbYes | mbNo, title) == ModalResult::Yes;
    }
    bool AskRetry(const std::string& title, const std::string& question) override {
        // Esc and the close box answer "Отмена": the file stays.
        return MessageDlg(question, mtWarning, mbRetry | mbCancel, title) == ModalResult::Retry;
    }
    void ShowReport(const std::string& title, const std::string& text, bool complete) override {
        MessageDlg(text, complete ? mtInformation : mtWarning, mbOK, title);
    }
    void ShowError(const std::string& text) override { MessageDlg(text, mtError, mbOK); }
};

}  // namespace

int RunRemzap(const std::vector<std::string>& args) {
    MessageBoxUser user;
    const std::optional<UninstallCommandLine> commandLine = ParseUninstallCommandLine(args);
    if (!commandLine) {
        user.ShowError(
            "Программа удаления запускается ярлыком удаления и получает один параметр: путь к "
            "журналу удаления (UNINST\\zirk.log в каталоге установки).");
        return kExitUninstallNoLog;
    }
    return Uninstall(commandLine->LogPath, CurrentUninstallSystem(), user).ExitCode;
}

}  // namespace zirk

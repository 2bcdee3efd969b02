#include "uninstaller/remzap.h"

#include <map>

#include "common/files.h"
#include "common/handles.h"
#include "common/run_log.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "core/exit_codes.h"
#include "core/installer_command_line.h"
#include "core/uninstall_plan.h"
#include "ui/application.h"
#include "ui/elevated_run.h"
#include "ui/message_dialog.h"
#include "uninstaller/uninstall_engine.h"
#include "uninstaller/uninstall_progress.h"

namespace zirk {
namespace {

// What the elevated instance is given: the arguments of this one and the
// uninstall log's full path.
struct RelaunchSource {
    const std::vector<std::string>& args;
    std::string uninstallLog;
};

// Starts this executable again with the runas verb and waits for it; its
// exit code, or nullopt when it did not start.
std::optional<int> RunSelfElevated(const RelaunchSource& source, RunLog& log) {
    const std::string logPath = log.Open() ? log.Path() : std::string();
    const std::string arguments =
        JoinArguments(UninstallRelaunchArguments(source.args, source.uninstallLog, logPath));
    log.Line("Запуск программы удаления с правами администратора, параметры: " + arguments);
    const ElevatedRun run = zirk::RunSelfElevated(arguments, nullptr, log);
    if (!run.Started()) {
        // Declined (ERROR_CANCELLED) or impossible: this instance goes on
        // without the rights and lists what stays.
        log.Line("Права администратора не получены: " + SystemMessage(run.error));
        return std::nullopt;
    }
    log.Line("Программа удаления с правами администратора завершилась с кодом " +
             std::to_string(run.exitCode) + ".");
    return static_cast<int>(run.exitCode);
}

// Either way of answering keeps the run's log when /LOG asked for one.
class LoggingUser : public UninstallUser {
public:
    LoggingUser(RunLog& log, const RelaunchSource& source) : log_(log), source_(source) {}
    void Log(const std::string& line) override { log_.Line(line); }
    std::optional<int> RunElevated() override { return RunSelfElevated(source_, log_); }

private:
    RunLog& log_;
    const RelaunchSource& source_;
};

class MessageBoxUser : public LoggingUser {
public:
    using LoggingUser::LoggingUser;

    bool Confirm(const std::string& title, const std::string& question) override {
        App().SetTitle(title);
        const bool yes =
            MessageDlg(question, mtConfirmation, mbYes | mbNo, title) == ModalResult::Yes;
        Log(question + (yes ? " Да" : " Нет"));
        return yes;
    }
    bool AskRetry(const std::string& title, const std::string& question) override {
        // Esc and the close box answer "Отмена": the file stays.
        const bool retry =
            MessageDlg(question, mtWarning, mbRetry | mbCancel, title) == ModalResult::Retry;
        Log(question + (retry ? " Повтор" : " Отмена"));
        return retry;
    }
    void ShowReport(const std::string& title, const std::string& text, bool complete) override {
        Log(text);
        MessageDlg(text, complete ? mtInformation : mtWarning, mbOK, title);
    }
    void ShowError(const std::string& text) override {
        Log(text);
        MessageDlg(text, mtError, mbOK);
    }
};

// Nobody is there to answer: the question is taken as "Да", a file in use
// is tried again a few times, a while apart, and then left; every text goes
// to the log only. /SILENT shows the progress window meanwhile.
class UnattendedUser : public LoggingUser {
public:
    UnattendedUser(RunLog& log, const RelaunchSource& source, TUninstF1* progress)
        : LoggingUser(log, source), progress_(progress) {}

    bool Confirm(const std::string& /*title*/, const std::string& question) override {
        Log(question + " Да (без вопроса: /SILENT или /VERYSILENT)");
        return true;
    }
    void Begin(const std::string& title) override {
        if (progress_ != nullptr) {
            App().SetTitle(title);
            progress_->SetCaption(title);
            progress_->Show();
        }
    }
    bool AskRetry(const std::string& /*title*/, const std::string& question) override {
        Log(question);
        if (++retries_[question] > kUnattendedRetries) {
            return false;
        }
        Log("Повтор через " + std::to_string(kUnattendedRetryPauseMs / 1000) + " с.");
        const ULONGLONG until = GetTickCount64() + kUnattendedRetryPauseMs;
        while (GetTickCount64() < until) {
            App().ProcessMessages();
            Sleep(50);
        }
        return true;
    }
    void ShowReport(const std::string& /*title*/, const std::string& text,
                    bool /*complete*/) override {
        Log(text);
    }
    void ShowError(const std::string& text) override { Log(text); }
    void ShowProgress(const std::string& path, int done, int total) override {
        if (progress_ != nullptr) {
            progress_->ShowStep(path, done, total);
        }
    }

private:
    TUninstF1* progress_;
    std::map<std::string, int> retries_;  // of each retry question
};

int Run(const std::vector<std::string>& args, const UninstallCommandLine& line, RunLog& log) {
    TUninstF1* progress = nullptr;
    if (line.quietness == Quietness::Silent && line.unknown.empty() && !line.help) {
        progress = &App().CreateForm<TUninstF1>();
    }
    const RelaunchSource source{args, FullPath(line.uninstallLog)};
    MessageBoxUser boxes(log, source);
    UnattendedUser unattended(log, source, progress);
    UninstallUser& user = line.Unattended() ? static_cast<UninstallUser&>(unattended) : boxes;

    if (!line.unknown.empty()) {
        user.ShowError(UnknownArgumentText(line.unknown.front()));
        return kExitUninstallBadCommandLine;
    }
    if (line.help) {
        log.Line(UninstallerHelpText());
        if (!line.Unattended()) {
            MessageDlg(UninstallerHelpText(), mtInformation, mbOK);
        }
        return kExitSuccess;
    }
    if (line.uninstallLog.empty()) {
        user.ShowError(
            "Программа удаления запускается ярлыком удаления и получает один параметр: путь к "
            "журналу удаления (UNINST\\zirk.log в каталоге установки).");
        return kExitUninstallNoLog;
    }
    return Uninstall(line.uninstallLog, CurrentUninstallSystem(), user, line.relaunched).ExitCode;
}

}  // namespace

int RunRemzap(const std::vector<std::string>& args) {
    const UninstallCommandLine line = ParseUninstallCommandLine(args);
    RunLog log;
    if (line.log) {
        const std::string path =
            line.logFile.empty() ? DefaultLogPath("uninstall") : FullPath(line.logFile);
        // Its own log written over the uninstall log would lose the list of
        // what to remove before it is read.
        if (!line.uninstallLog.empty() && SameFile(path, line.uninstallLog)) {
            if (!line.Unattended()) {
                MessageDlg(std::string("Файл \"") + path +
                               "\" — журнал удаления. Укажите для параметра /LOG другой файл.",
                           mtError, mbOK);
            }
            return kExitUninstallBadCommandLine;
        }
        try {
            // The elevated instance goes on with the log the first one began.
            log = RunLog(path, line.relaunched);
        } catch (const Win32Error& error) {
            if (!line.Unattended()) {
                MessageDlg(
                    std::string("Невозможно создать файл \"") + path + "\".\r\n" + error.what(),
                    mtError, mbOK);
            }
            return kExitUninstallBadCommandLine;
        }
        std::string given;
        for (const std::string& arg : args) {
            given += (given.empty() ? "" : " ") + arg;
        }
        log.Line("Программа удаления " + GetModuleFilePath() + ", параметры: " + given);
    }
    const int exitCode = Run(args, line, log);
    log.Line("Код завершения: " + std::to_string(exitCode));
    return exitCode;
}

}  // namespace zirk

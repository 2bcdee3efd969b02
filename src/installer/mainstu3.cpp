/*
 * Runs an installation from inside the window's own activation. Prepare stores pointers to the
 * caller's objects, FormShow arms the run, and the next FormActivate calls RunInstallation, which
 * returns only after the engine's Run does. Meanwhile the engine calls back into this object for
 * status, progress, questions and the log. The objects given to Prepare must therefore outlive the
 * run.
 */
#include "installer/mainstu3.h"

#include "archive_password.h"
#include "common/files.h"
#include "core/text.h"
#include "forms/tinstf3_layout.h"
#include "ui/application.h"
#include "ui/message_dialog.h"

namespace zirk {

TInstF3::TInstF3() : Form(kTInstF3Layout) {}

void TInstF3::Prepare(const Form& title, InstallParams& params, InstallerFolders& folders,
                      RunJournal& journal, RunLog& log) {
    SetBounds(title.Left(), title.Top() + title.Height(), title.Width(), Height());
    ProgressBar1.SetBounds(Scale(5), ProgressBar1.Top(), title.Width() - Scale(10),
                           ProgressBar1.Height());
    SetStatus(params.InstallTitle + std::string(": чтение данных..."));
    params_ = &params;
    folders_ = &folders;
    journal_ = &journal;
    log_ = &log;
}

void TInstF3::FormShow() {
    runPending_ = true;
}

void TInstF3::FormActivate() {
    if (!runPending_) {
        return;
    }
    runPending_ = false;
    RunInstallation();
}

void TInstF3::RunUnseen() {
    // Disarmed here too, so that an activation after an earlier show cannot start a second run.
    runPending_ = false;
    RunInstallation();
}

void TInstF3::RunInstallation() {
    // Without Prepare nothing runs and the exit code stays untouched; log_ is not required, since
    // Log skips a null one.
    if (params_ == nullptr || folders_ == nullptr || journal_ == nullptr) {
        return;
    }
    InstallEngine engine(*params_, *folders_, *journal_, *this, GetModuleFilePath(),
                         kArchivePassword);
    if (starter_) {
        engine.SetProgramStarter(starter_);
    }
    engine.Run();
    App().SetExitCode(engine.ExitCode());
}

void TInstF3::SetStatus(const std::string& text) {
    Label1.SetCaption(text);
}

void TInstF3::SetProgress(int position, int maximum) {
    if (ProgressBar1.Max() != maximum) {
        ProgressBar1.SetMax(maximum);
    }
    ProgressBar1.SetPosition(position);
}

void TInstF3::ProcessMessages() {
    App().ProcessMessages();
}

// True sends ReplaceAsking round its loop again; false makes it list the file as failed and remove
// the staged one.
bool TInstF3::AskRetry(const std::string& text) {
    Log(text);
    // Esc and the close box answer Retry: only "Далее" gives up the file.
    const bool retry = MessageDlg(text, mtWarning, mbRetry | mbIgnore) != ModalResult::Ignore;
    Log(retry ? "Повтор" : "Далее");
    return retry;
}

void TInstF3::ShowMessage(MessageKind kind, const std::string& text) {
    const MsgDlgType type = kind == MessageKind::Error     ? mtError
                            : kind == MessageKind::Warning ? mtWarning
                                                           : mtInformation;
    // Logged first, so the log is handed the text even while the box still waits for an answer.
    Log(text);
    MessageDlg(text, type, mbOK);
}

void TInstF3::HideWindow() {
    Hide();
}

void TInstF3::Terminate() {
    App().Terminate();
}

void TInstF3::Log(const std::string& line) {
    if (log_ != nullptr) {
        log_->Line(line);
    }
}

}  // namespace zirk

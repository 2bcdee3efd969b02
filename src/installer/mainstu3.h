// TInstF3, the progress window: a status line and a bar below the title
// window. Once it has been shown and become active it runs the installation
// through the engine, answering the engine's questions with message boxes.
// It cannot be closed; every run ends with the application terminating.
#pragma once

#include <string>
#include <utility>

#include "core/install_params.h"
#include "installer/install_engine.h"
#include "common/run_log.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/progress.h"

namespace zirk {

class TInstF3 : public Form, public InstallerUi {
public:
    TInstF3();

    Panel Panel1{*this, "Panel1"};
    Label Label1{*this, "Label1"};  // status line
    ProgressBar ProgressBar1{*this, "ProgressBar1"};

    // The run to come, of this parameter set and these folders (InstallDir
    // set), recorded in journal: the window goes below the title window, as
    // wide as it, its bar across, and says that the data is being read.
    void Prepare(const Form& title, InstallParams& params, InstallerFolders& folders,
                 RunJournal& journal, RunLog& log);
    // Runs the prepared installation without showing the window (/VERYSILENT).
    void RunUnseen();
    // How the run starts the setup program, when not itself.
    void SetProgramStarter(ProgramStarter starter) { starter_ = std::move(starter); }

    // InstallerUi
    void SetStatus(const std::string& text) override;
    void SetProgress(int position, int maximum) override;
    void ProcessMessages() override;
    bool AskRetry(const std::string& text) override;
    void ShowMessage(MessageKind kind, const std::string& text) override;
    void HideWindow() override;
    void Terminate() override;
    void Log(const std::string& line) override;

protected:
    void FormShow() override;
    void FormActivate() override;
    bool FormCloseQuery() override { return false; }

private:
    void RunInstallation();

private:
    InstallParams* params_ = nullptr;
    InstallerFolders* folders_ = nullptr;
    RunJournal* journal_ = nullptr;
    RunLog* log_ = nullptr;
    // Set when the window is shown, cleared when the run starts: activation
    // comes back after every message box, the run must not.
    bool runPending_ = false;
    ProgramStarter starter_;  // empty: the run's own
};

}  // namespace zirk

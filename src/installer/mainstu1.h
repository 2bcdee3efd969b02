// TInstF1, the installer's title window: product texts, the data date, the
// destination with Browse, the two documents, Install and Exit. Creating it
// determines the folders, reads the settings file, fills the parameter set
// and creates the companion windows.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/install_params.h"
#include "core/installer_command_line.h"
#include "core/setup_handoff.h"
#include "common/run_log.h"
#include "installer/run_journal.h"
#include "ui/message_dialog.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TInstF1 : public Form {
public:
    TInstF1();
    ~TInstF1() override;

    Label Label1{*this, "Label1"};  // title
    Label Label2{*this, "Label2"};  // the title's shadow
    Label Label3{*this, "Label3"};
    Label Label4{*this, "Label4"};  // credit of the environment
    Label Label5{*this, "Label5"};
    Label Label6{*this, "Label6"};     // version line
    Label Label7{*this, "Label7"};     // credit of the exercise collection
    Edit Edit1{*this, "Edit1"};        // destination
    Button Button1{*this, "Button1"};  // Browse
    Button Button2{*this, "Button2"};  // description (readme.txt)
    Button Button3{*this, "Button3"};  // agreement (license.txt)
    Button Button4{*this, "Button4"};  // Install
    Button Button5{*this, "Button5"};  // Exit
    Timer Timer1{*this, "Timer1"};     // AutoRun

    InstallParams& Params() { return params_; }
    InstallerFolders& Folders() { return folders_; }

    // Whether a file can be created in folder: "$$tfile$.tmp" is written
    // and deleted again.
    static bool IsFolderWritable(std::string_view folder);

protected:
    void FormCreate() override;
    bool FormCopyData(ULONG_PTR kind, std::string_view bytes) override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose(CloseAction& action) override;
    void FormKeyDown(unsigned short& key, unsigned shift) override;
    void FormKeyPress(char& key) override;

private:
    void Timer1Timer();
    void Button1Click();
    void DocumentButtonClick(const Button& button);
    void Button4Click();
    bool CheckVolumes();
    // Reads the command line; false when the program ends at once (help,
    // an unknown argument, a log that cannot be made).
    bool ReadCommandLine();
    // A message box of the title window, also written to the log.
    ModalResult Tell(const std::string& text, MsgDlgType type, unsigned buttons);
    // The answer of an unattended run to a box nobody sees.
    ModalResult AnswerUnattended(std::string_view text, unsigned buttons);
    // Undoes interrupted runs found at start, and says so.
    void RecoverInterruptedRuns();
    // The folders made for a run that then does not start go again.
    void AbandonRun();
    // True when the run goes on here. False when an elevated instance took
    // it over, or the user answered the per-user offer (a Yes has started
    // the per-user installation through Install again).
    bool ClaimRights();
    // Starts this installer again with the runas verb and the user's
    // choice, then waits for it and ends with its exit code. False when it
    // did not start (the user declined elevation, among others).
    bool RelaunchElevated();
    // The elevated instance's end of the setup program's start: handed to
    // the waiting instance's window, or started here when that fails.
    void StartSetupOrHandBack(const ProgramStart& start);
    // The waiting instance's end: what the elevated instance handed over,
    // started when it is the setup program of an installation this user
    // could have asked for; anything else is only logged.
    void StartHandedSetup();
    // The Start-menu group and the desktop shortcut of an installation for
    // every user go where every user sees them.
    void ChooseShortcutFolders();
    void ShowVersionDate();

    InstallParams params_;
    InstallerFolders folders_;
    // The run's journal, begun before the destination is made.
    std::unique_ptr<RunJournal> journal_;
    std::vector<std::string> arguments_;  // as given, for a relaunch
    InstallerCommandLine commandLine_;
    // What the elevated instance sent while this one waited, as sent.
    std::optional<std::string> handedSetup_;
    bool waitingForElevated_ = false;
    bool perUser_ = false;  // the user took the installation for themselves alone
    RunLog log_;
    std::map<std::string, int> retries_;  // of each retry question, unattended
};

}  // namespace zirk

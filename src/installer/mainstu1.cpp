/*
 * Takes an installation from the command line to its exit code. FormCreate parses the arguments,
 * recovers interrupted runs, fills params_ and folders_ and checks the data volumes, and it stops
 * early when one of these steps ends the program. Runs go through Button4Click, whether by a click
 * or through Timer1 for AutoRun, unattended and relaunched starts. It checks the destination, lets
 * ClaimRights settle elevation or a per-user installation, opens journal_ and hands over to the
 * progress window. Between opening the journal and that handover, each early return goes through
 * AbandonRun, which rolls back what was made.
 */
#include "installer/mainstu1.h"

#include <shellapi.h>

#include <cstdio>

#include "common/files.h"
#include "common/handles.h"
#include "common/shell.h"
#include "common/win32_error.h"
#include "core/exit_codes.h"
#include "core/install_rights.h"
#include "core/installer_command_line.h"
#include "core/path_macros.h"
#include "core/paths.h"
#include "core/text.h"
#include "forms/tinstf1_layout.h"
#include "installer/install_engine.h"
#include "installer/installer_folders.h"
#include "installer/mainstu2.h"
#include "installer/mainstu3.h"
#include "installer/mainstu4.h"
#include "installer/setup_handback.h"
#include "ui/application.h"
#include "ui/elevated_run.h"
#include "ui/folder_dialog.h"
#include "ui/message_dialog.h"

namespace zirk {

TInstF1::TInstF1() : Form(kTInstF1Layout) {
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Button1.OnClick = [this] { Button1Click(); };
    // Button2 and Button3 share one handler, which tells them apart by their Tag.
    Button2.OnClick = [this] { DocumentButtonClick(Button2); };
    Button3.OnClick = [this] { DocumentButtonClick(Button3); };
    Button4.OnClick = [this] { Button4Click(); };
    Button5.OnClick = [this] { Close(); };
}

void TInstF1::FormCreate() {
    // First of all, because this opens the log and installs the unattended answers that Tell
    // depends on in the steps below. On false the program has already been told to terminate.
    if (!ReadCommandLine()) {
        return;
    }
    // Before anything is offered: the disk as it was before a run that
    // did not end.
    RecoverInterruptedRuns();
    const std::string exePath = GetModuleFilePath();
    folders_.SourceDir = SourceDirOf(exePath);
    // Detected before the settings are read, since ReadInstallerSettings takes this folder as an
    // argument.
    folders_.ProgramFilesDir = DetectProgramFilesDir();
    ReadInstallerSettings(params_, InstallerSettingsPath(exePath), folders_.ProgramFilesDir);
    folders_.SystemDir = SystemDir();
    folders_.ProgramsMenuDir = ProgramsMenuDir();
    folders_.DesktopDir = DesktopDir();

    // The layout carries the colours and texts of the title, the subtitle
    // and the credits; the title of the task bar is the application's.
    App().SetTitle("ZIRK Install");
    // "C:\Program Files" gives "C:\Program Files\ZIRK", and a bare "D:" gives "D:\ZIRK". This is
    // only the default: the settings file and then the command line may replace it below.
    Edit1.SetText(folders_.ProgramFilesDir + "\\ZIRK");
    FillProductParams(params_, folders_, FileNameOf(exePath));

    // The field starts 20 pixels after the label, whose width follows its
    // text, and keeps its right edge.
    const int right = Edit1.Left() + Edit1.Width();
    const int left = Label5.Left() + Label5.Width() + Scale(20);
    // The right edge was taken before the move. A label at 16 that is 100 wide, with 20 for the
    // gap, puts the field at 136; a right edge at 400 then leaves it 264 wide.
    Edit1.SetBounds(left, Edit1.Top(), right - left, Edit1.Height());

    // Needs SourceDir and the volume names in params_, so it cannot move above the settings. When
    // it fails, the companion windows are not created.
    if (!CheckVolumes()) {
        return;
    }
    Label2.SetCaption(Label1.Caption());
    ShowVersionDate();
    Button2.SetCaption(std::string("Описание ") + params_.ProductKindGen);
    // Without a readme the agreement button moves into the free place. The visibility set here
    // also decides which document F1 opens.
    if (!FileExists(folders_.SourceDir + "\\readme.txt")) {
        Button2.SetVisible(false);
        Button3.SetLeft(Button2.Left());
    }
    if (!FileExists(folders_.SourceDir + "\\license.txt")) {
        Button3.SetVisible(false);
    }

    // Button4Click and DocumentButtonClick look these windows up with FindForm, so they have to
    // exist before the first click or timer tick. Prepare needs params_ as filled above.
    App().CreateForm<TInstF2>();
    App().CreateForm<TInstF3>();
    auto& selection = App().CreateForm<TInstF4>();
    selection.Prepare(params_);

    // Edit1 carries the destination: Button4Click reads the field and not the settings, so the
    // last text set here is what gets installed to.
    if (!params_.IniInstallDir.empty()) {
        Edit1.SetText(params_.IniInstallDir);
    }
    // The command line wins over the settings file.
    if (commandLine_.destination) {
        Edit1.SetText(ExpandProgramFilesDir(*commandLine_.destination, folders_.ProgramFilesDir));
    }
    if (commandLine_.runSetup) {
        params_.RunSetup = true;
    }
    if (commandLine_.Unattended()) {
        // No title window, no components to choose, no setup program
        // unless asked: the run starts at once.
        params_.SelectDialog = false;
        // Assigned, not just raised as above: a RunSetup that came from the settings file does not
        // count in an unattended run.
        params_.RunSetup = commandLine_.runSetup;
        App().SetShowMainForm(false);
        Timer1.SetEnabled(true);
    }
    if (commandLine_.relaunched) {
        // The user pressed Install in the instance that started this one.
        Timer1.SetEnabled(true);
    }
    log_.Line("Каталог установки: " + Edit1.Text());
}

TInstF1::~TInstF1() {
    // The answerer's lambda holds this object's pointer and must not outlive it.
    SetMessageAnswerer(nullptr);
    log_.Line("Код завершения: " + std::to_string(App().ExitCode()));
}

bool TInstF1::ReadCommandLine() {
    std::vector<std::string> args;
    int count = 0;
    // The first element is the program itself, hence the start at 1. The whole array is one block,
    // released by a single LocalFree. If the split fails, args stays empty and the program goes on
    // as if started without parameters.
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            args.push_back(Narrow(argv[i]));
        }
        LocalFree(argv);
    }
    commandLine_ = ParseInstallerCommandLine(args);
    arguments_ = args;
    // The log is opened before unknown arguments and help are dealt with, so that those messages
    // reach it too.
    if (commandLine_.log) {
        const std::string path = commandLine_.logFile.empty() ? DefaultLogPath("install")
                                                              : FullPath(commandLine_.logFile);
        try {
            log_ = RunLog(path, commandLine_.relaunched);
        } catch (const Win32Error& error) {
            // The unattended answers are not installed yet at this point, so a box would wait for
            // someone. An unattended run therefore reports this by the exit code alone.
            if (!commandLine_.Unattended()) {
                MessageDlg(
                    std::string("Невозможно создать файл \"") + path + "\".\r\n" + error.what(),
                    mtError, mbOK);
            }
            App().SetExitCode(kExitBadCommandLine);
            App().Terminate();
            return false;
        }
        std::string given;
        for (const std::string& arg : args) {
            // Joined with plain spaces and without quoting, for reading in the log. The relaunch
            // builds its command line from arguments_ through JoinArguments instead.
            given += (given.empty() ? "" : " ") + arg;
        }
        log_.Line("Программа установки " + GetModuleFilePath() + ", параметры: " + given);
    }
    if (commandLine_.Unattended()) {
        // Nobody is there to answer: each box is answered here and goes
        // to the log.
        SetMessageAnswerer([this](std::string_view text, MsgDlgType, unsigned buttons) {
            return AnswerUnattended(text, buttons);
        });
    }
    // Comes after the answerer is installed, so an unattended run does not stop at this box. Only
    // the first unknown argument is named.
    if (!commandLine_.unknown.empty()) {
        Tell(UnknownArgumentText(commandLine_.unknown.front()), mtError, mbOK);
        App().SetExitCode(kExitBadCommandLine);
        App().Terminate();
        return false;
    }
    // Asking for help is no failure, so no exit code is set before terminating.
    if (commandLine_.help) {
        Tell(InstallerHelpText(FileNameOf(GetModuleFilePath())), mtInformation, mbOK);
        App().Terminate();
        return false;
    }
    return true;
}

ModalResult TInstF1::Tell(const std::string& text, MsgDlgType type, unsigned buttons) {
    // Logged before the box opens, so the text is on record while the box still waits for its
    // answer.
    log_.Line(text);
    return MessageDlg(text, type, buttons);
}

ModalResult TInstF1::AnswerUnattended(std::string_view text, unsigned buttons) {
    if (buttons & mbRetry) {
        // A file in use: tried again a few times, a while apart, then
        // given up and listed as failed.
        int& tries = retries_[std::string(text)];
        if (++tries <= kUnattendedRetries) {
            log_.Line("Повтор через " + std::to_string(kUnattendedRetryPauseMs / 1000) + " с.");
            const ULONGLONG until = GetTickCount64() + kUnattendedRetryPauseMs;
            // Waits in steps of 50 ms and handles messages in between, so the program stays
            // responsive and a Terminate ends the wait early.
            while (GetTickCount64() < until && !App().Terminated()) {
                App().ProcessMessages();
                Sleep(50);
            }
            return ModalResult::Retry;
        }
        return ModalResult::Ignore;
    }
    // Confirmations are taken as agreed, which includes the offer of a per-user installation in
    // ClaimRights.
    if (buttons & mbYes) {
        return ModalResult::Yes;
    }
    return ModalResult::OK;
}

bool TInstF1::CheckVolumes() {
    // Volumes count from 1, so a VolumeCount of 3 looks for volumes 1, 2 and 3. The first one
    // missing ends the program; a count of 0 passes.
    for (int volume = 1; volume <= params_.VolumeCount; ++volume) {
        const std::string name = VolumeFileName(params_.DataFileName, volume);
        if (!FileExists(folders_.SourceDir + "\\" + name)) {
            Tell(std::string("Не найден файл ") + name + std::string(".\r\nВыполнить установку ") +
                     params_.ProductKindGen + " " + params_.ProductName +
                     std::string(" невозможно."),
                 mtError, mbOK);
            Minimize();
            App().SetExitCode(kExitDataMissing);
            App().Terminate();
            return false;
        }
    }
    return true;
}

void TInstF1::ShowVersionDate() {
    // The date shown is the last write time of the first volume. If it cannot be read or
    // converted, Label6 keeps its present caption.
    const auto written = FileWriteTime(VolumePath(folders_.SourceDir, params_.DataFileName, 1));
    if (!written) {
        return;
    }
    // The 64-bit time is split into the halves FILETIME wants: the first cast keeps the low 32
    // bits, the shift brings down the high ones.
    FILETIME utc{static_cast<DWORD>(*written), static_cast<DWORD>(*written >> 32)};
    FILETIME local{};
    SYSTEMTIME date{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &date)) {
        return;
    }
    char text[16];
    // A date such as "05.03.2024" takes 10 characters and the terminator, which fits the 16 bytes.
    std::snprintf(text, sizeof(text), "%02u.%02u.%04u", date.wDay, date.wMonth, date.wYear);
    Label6.SetCaption(std::string("Версия от ") + text);
}

void TInstF1::FormShow() {
    // AutoRun waits until the window is shown, while unattended and relaunched starts enable the
    // timer in FormCreate.
    if (params_.AutoRun) {
        Timer1.SetEnabled(true);
    }
}

void TInstF1::Timer1Timer() {
    // Switched off before the click, because Button4Click can open modal windows that keep
    // handling messages, and another tick would start a second run inside the first.
    Timer1.SetEnabled(false);
    Button4.Click();
    // Unattended, a run that did not start (its reason is in the log) must
    // not leave a program behind without a window.
    if (commandLine_.Unattended() && !App().Terminated()) {
        // The same code is given for each early return of Button4Click, whether or not anything
        // had been made by then.
        App().SetExitCode(kExitRolledBack);
        App().Terminate();
    }
}

void TInstF1::FormKeyDown(unsigned short& key, unsigned /*shift*/) {
    if (key != VK_F1) {
        return;
    }
    if (Button2.Visible()) {
        DocumentButtonClick(Button2);
    } else if (Button3.Visible()) {
        DocumentButtonClick(Button3);
    }
    // F1 counts as handled even when both documents are missing and nothing opens.
    key = 0;
}

void TInstF1::FormKeyPress(char& key) {
    if (key == '\x1B') {
        key = 0;
        Close();
    }
}

bool TInstF1::FormCloseQuery() {
    return Tell(std::string("Вы хотите выйти из программы,\r\nне выполнив установку ") +
                    params_.ProductKindGen + "?",
                mtConfirmation, mbYes | mbNo) == ModalResult::Yes;
}

void TInstF1::FormClose(CloseAction& /*action*/) {
    params_.ExcludedTopDirs.clear();
}

void TInstF1::DocumentButtonClick(const Button& button) {
    // Tag is the document kind LoadDocument takes: 1 is the readme, other values the licence.
    // Without a viewer window the click does nothing.
    if (auto* viewer = App().FindForm<TInstF2>()) {
        viewer->LoadDocument(button.Tag(), params_, folders_);
    }
}

void TInstF1::Button1Click() {
    std::string folder = Edit1.Text();
    // The destination often does not exist before an installation, so the chooser then starts at
    // Program Files. SelectDirectory returns the choice in the same variable.
    if (!DirectoryExists(folder)) {
        folder = folders_.ProgramFilesDir;
    }
    // The chooser may name a new folder and asks about it; Install creates it.
    FolderDialogOptions options;
    options.allowCreate = true;
    options.prompt = true;
    options.performCreate = false;
    if (SelectDirectory(folder, options)) {
        Edit1.SetText(folder);
    }
}

bool TInstF1::IsFolderWritable(std::string_view folder) {
    const std::string probe = std::string(folder) + "\\$$tfile$.tmp";
    // Rights are tested by really creating a file. CREATE_ALWAYS replaces a leftover probe of the
    // same name. A folder that does not exist also counts as not writable, so Button4Click calls
    // this only after making the folders.
    UniqueHandle file(CreateFileW(Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    // The file was opened without sharing, so it has to be closed before it can be deleted.
    file.Reset();
    RemoveFile(probe);
    return true;
}

void TInstF1::Button4Click() {
    const std::string& kindGen = params_.ProductKindGen;
    // An empty marker switches this check off; otherwise the mere existence of that folder stops
    // the installation.
    if (!params_.OldVersionMarker.empty() && DirectoryExists(params_.OldVersionMarker)) {
        Tell(params_.OldVersionMessage, mtWarning, mbOK);
        return;
    }
    folders_.InstallDir = RemoveTrailingBackslash(Edit1.Text());
    // A reference to the field, not a copy. When ClaimRights starts a per-user run, the nested
    // call changes it, and this call then returns without using it again.
    const std::string& installDir = folders_.InstallDir;
    // Each listed file must already be in the destination, as for a product that builds on a base
    // version. An empty list passes.
    for (const std::string& required : params_.RequiredFiles) {
        if (!FileExists(installDir + "\\" + required)) {
            Tell(ExpandInstallDir(params_.BaseVersionMessage, installDir), mtError, mbOK);
            return;
        }
    }
    // Said before anything is written, rather than by a rollback half way.
    if (const auto tooLong = PathBeyondSystemLimits(params_, folders_)) {
        Tell(std::string("Путь \"") + *tooLong +
                 "\" длиннее, чем допускает Windows.\r\nВыберите для установки " + kindGen +
                 " каталог с более коротким путём.",
             mtError, mbOK);
        return;
    }
    if (installDir.empty()) {
        Tell(std::string("Невозможно создать каталог \"\".\r\nВыберите другой каталог для "
                         "установки ") +
                 kindGen + ".",
             mtError, mbOK);
        return;
    }
    // Settled before the journal is opened, so that this instance has no run of its own begun when
    // an elevated one takes over. False needs no message here: the matter has been dealt with
    // inside.
    if (!ClaimRights()) {
        return;
    }
    try {
        journal_ = std::make_unique<RunJournal>(installDir);
    } catch (const InstallFileError& error) {
        Tell(std::string("Ошибка при записи файла \"") + error.Path() + "\".\r\n" +
                 SystemMessage(error.Code()) + std::string("\r\nПродолжение установки невозможно."),
             mtError, mbOK);
        return;
    }
    bool made = false;
    std::uint32_t reason = 0;
    try {
        made = journal_->MakeFolders(installDir);
        // Read at once, since the rollback and the message box below make system calls that can
        // overwrite the last error.
        reason = made ? 0 : GetLastError();
    } catch (const InstallFileError& error) {
        // The journal could not announce the folder, which was not made.
        reason = error.Code();
    }
    if (!made) {
        // Rolled back before the box opens, so nothing half made remains on disk while the user
        // reads it.
        AbandonRun();
        Tell(std::string("Невозможно создать каталог \"") + installDir + "\".\r\n" +
                 SystemMessage(reason) + std::string("\r\nВыберите другой каталог для установки ") +
                 kindGen + ".",
             mtError, mbOK);
        return;
    }
    // Making the folders succeeds for a destination that already exists, even one that takes no
    // files, so writing is tested separately.
    if (!IsFolderWritable(installDir)) {
        AbandonRun();
        Tell(std::string("Каталог \"") + installDir +
                 std::string("\" закрыт на запись.\r\nВыберите другой каталог для установки ") +
                 kindGen + ".",
             mtError, mbOK);
        return;
    }
    auto* selection = App().FindForm<TInstF4>();
    auto* progress = App().FindForm<TInstF3>();
    if (selection == nullptr || progress == nullptr) {
        AbandonRun();
        return;
    }
    // An unattended run has cleared SelectDialog and skips the window; the checks are then used as
    // the selection window holds them.
    if (params_.ComponentCount() > 0 && params_.SelectDialog &&
        selection->ShowModal() != ModalResult::OK) {
        AbandonRun();
        return;
    }
    params_.ExcludedTopDirs = BuildExcludedTopDirs(params_, selection->Checks());

    progress->Prepare(*this, params_, folders_, *journal_, log_);
    // A window to hand back to means another instance waits without administrator rights. The
    // setup program is then offered to it, so that it need not inherit the rights of this one.
    if (commandLine_.handbackWindow != 0) {
        progress->SetProgramStarter(
            [this](const std::string& file, const std::string& parameters, const std::string& dir) {
                StartSetupOrHandBack(ProgramStart{file, parameters, dir});
            });
    }
    if (commandLine_.quietness == Quietness::VerySilent) {
        progress->RunUnseen();
    } else {
        progress->ShowModal();
    }
}

void TInstF1::AbandonRun() {
    // Resetting the journal makes a second call do nothing.
    if (journal_) {
        journal_->RollBack();
        journal_.reset();
    }
}

bool TInstF1::ClaimRights() {
    const std::string& installDir = folders_.InstallDir;
    RightsFacts facts;
    facts.relaunched = commandLine_.relaunched;
    facts.perUser = perUser_;
    // On the second pass, after the user accepted the per-user offer, the folders are not probed
    // again.
    if (!perUser_) {
        // Only a lack of rights is for elevation; any other failure of the
        // folder is said by the checks that follow.
        facts.destinationRefused = WriteRefusal(installDir) == ERROR_ACCESS_DENIED;
        // The system folder matters only if the product puts entries there. Only error 5, access
        // denied, counts as refusal; a path not found, error 3, leaves both facts false.
        facts.systemFolderRefused = HasSystemEntries(params_, folders_) &&
                                    WriteRefusal(folders_.SystemDir) == ERROR_ACCESS_DENIED;
    }
    const RightsStep step = NextRightsStep(facts);
    if (step == RightsStep::Install) {
        ChooseShortcutFolders();
        return true;
    }
    // A relaunch that did not start, for instance because elevation was declined, falls through to
    // the per-user offer. So does a step that is neither Install nor Elevate.
    if (step == RightsStep::Elevate && RelaunchElevated()) {
        return false;
    }
    const std::string destination = PerUserDestination(facts, installDir, UserProgramsDir());
    // When both folders are refused, the message names the destination.
    const std::string& refused = facts.destinationRefused ? installDir : folders_.SystemDir;
    if (Tell(PerUserOfferText(params_, refused, destination), mtConfirmation, mbYes | mbNo) !=
        ModalResult::Yes) {
        return false;
    }
    // The user's own places: the system folder's entries go to the folder
    // such installations share, and the shortcuts that start the
    // uninstaller name it there.
    perUser_ = true;
    folders_.SystemDir = UserCommonProgramsDir();
    // Filled again because the parameters were derived from the old system folder.
    FillProductParams(params_, folders_, FileNameOf(GetModuleFilePath()));
    Edit1.SetText(destination);
    log_.Line("Установка для текущего пользователя: " + destination);
    // Runs all checks again for the new destination, which it reads from Edit1; perUser_ and the
    // field must be set before this. The false below keeps the outer call from installing a second
    // time.
    Button4Click();
    return false;
}

void TInstF1::ChooseShortcutFolders() {
    const std::string programs = AllUsersProgramsMenuDir();
    const std::string desktop = AllUsersDesktopDir();
    // Both folders must be known and writable. If either fails, the group and the desktop shortcut
    // go to the current user together and are not split between scopes.
    const bool writable = !programs.empty() && !desktop.empty() && WriteRefusal(programs) == 0 &&
                          WriteRefusal(desktop) == 0;
    const bool allUsers = ChooseInstallScope(perUser_, writable) == InstallScope::AllUsers;
    folders_.ProgramsMenuDir = allUsers ? programs : ProgramsMenuDir();
    folders_.DesktopDir = allUsers ? desktop : DesktopDir();
    FillProductParams(params_, folders_, FileNameOf(GetModuleFilePath()));
    log_.Line(std::string(allUsers ? "Ярлыки для всех пользователей: "
                                   : "Ярлыки для текущего пользователя: ") +
              folders_.ProgramsMenuDir + ", " + folders_.DesktopDir);
}

bool TInstF1::RelaunchElevated() {
    const std::string logPath = log_.Open() ? log_.Path() : std::string();
    // The window waits, hidden, for the setup program's start.
    const std::string arguments = JoinArguments(RelaunchArguments(
        arguments_, folders_.InstallDir, logPath, reinterpret_cast<std::uintptr_t>(Handle())));
    log_.Line("Запуск программы установки с правами администратора, параметры: " + arguments);
    // The elevated instance is the installation now: this one waits out
    // of sight, so that whoever started it gets the outcome.
    const ElevatedRun run = RunSelfElevated(arguments, Handle(), log_, [this] {
        Hide();
        waitingForElevated_ = true;
    });
    // Closes the time in which FormCopyData accepts anything.
    waitingForElevated_ = false;
    if (!run.Started()) {
        log_.Line("Права администратора не получены: " + SystemMessage(run.error));
        return false;
    }
    log_.Line("Программа установки с правами администратора завершилась.");
    // Done only after the elevated instance has ended and before this one terminates. The exit
    // code is passed on unchanged, so a caller that started this instance sees the result of the
    // real run.
    StartHandedSetup();
    App().SetExitCode(static_cast<int>(run.exitCode));
    App().Terminate();
    return true;
}

bool TInstF1::FormCopyData(ULONG_PTR kind, std::string_view bytes) {
    // Only the instance this one waits for has anything to hand over, and
    // only once.
    if (kind != kSetupStartData || !waitingForElevated_ || handedSetup_) {
        return false;
    }
    // Copied, because the data of WM_COPYDATA is valid only while the message is handled. Starting
    // waits for StartHandedSetup.
    handedSetup_ = std::string(bytes);
    return true;
}

void TInstF1::StartSetupOrHandBack(const ProgramStart& start) {
    const HWND waiting =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(commandLine_.handbackWindow));
    // If the waiting window does not accept, the setup program is started here and runs with this
    // instance's rights.
    if (HandSetupStartBack(waiting, start)) {
        log_.Line(
            "Запуск программы настройки передан программе установки без прав "
            "администратора: " +
            start.file);
        return;
    }
    log_.Line(
        "Программа установки без прав администратора не приняла запуск программы "
        "настройки; она запускается здесь.");
    RunProgram(start.file, start.parameters, start.folder, 0);
}

void TInstF1::StartHandedSetup() {
    if (!handedSetup_) {
        return;
    }
    const std::optional<ProgramStart> start = DecodeProgramStart(*handedSetup_);
    handedSetup_.reset();
    // The data comes from another process: only the setup program of the
    // destination this instance chose, or of this user's own installation,
    // is started.
    RightsFacts refused;
    // Set by hand only to make PerUserDestination name the per-user folder; nothing was probed
    // here.
    refused.destinationRefused = true;
    const std::vector<std::string> allowed = {
        folders_.InstallDir, PerUserDestination(refused, folders_.InstallDir, UserProgramsDir())};
    // The test for an unreadable start stands first, since the later ones dereference it.
    if (!start || !IsSetupStartIn(*start, allowed, params_.SetupExeName) ||
        !FileExists(start->file)) {
        log_.Line(
            "Запуск программы, переданный программой установки с правами администратора, "
            "отклонён: " +
            (start ? start->file : std::string("данные не прочитаны")));
        return;
    }
    try {
        StartProgram(*start);
        log_.Line("Программа настройки запущена без прав администратора: " + start->file);
    } catch (const Win32Error& error) {
        log_.Line("Программа настройки не запущена: " + start->file + ": " + error.what());
    }
}

void TInstF1::RecoverInterruptedRuns() {
    // The qualifier is needed: without it the name would find this member function, which returns
    // nothing. Each recovered run gets its own box, a warning if its recovery was not complete.
    for (const RecoveredRun& run : zirk::RecoverInterruptedRuns()) {
        Tell(InterruptedRunText(run.destination, run.outcome),
             run.outcome.Complete() ? mtInformation : mtWarning, mbOK);
    }
}

}  // namespace zirk

// The uninstaller's work: the log read, the question asked, every listed
// file and shortcut removed that lies where the installation puts things,
// the folders that became empty, the file type of ".pas" when it is still
// this installation's, the log with its folder, and last the empty folders
// the installation made outside its own (listed beside the log). What it
// needs of the user it asks through UninstallUser, which the message boxes
// implement and a test can script; what it does it tells the same way,
// line by line, for the log of an unattended run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/win32.h"

namespace zirk {

class UninstallUser {
public:
    virtual ~UninstallUser() = default;
    // The log's question under the log's title; true for "Да".
    virtual bool Confirm(const std::string& title, const std::string& question) = 0;
    // The installation's folders refuse this process's writes: the
    // uninstaller started again elevated to remove them, and its exit code;
    // nothing when it did not start (the user declined elevation).
    virtual std::optional<int> RunElevated() { return std::nullopt; }
    // The removal begins under the log's title (in the elevated instance
    // without the question).
    virtual void Begin(const std::string& /*title*/) {}
    // A file in use; true to try again, false to leave it.
    virtual bool AskRetry(const std::string& title, const std::string& question) = 0;
    // The closing text; complete when nothing stayed.
    virtual void ShowReport(const std::string& title, const std::string& text, bool complete) = 0;
    // No usable log: nothing is touched.
    virtual void ShowError(const std::string& text) = 0;
    // The file about to be removed, the count of the listed ones done and
    // their number.
    virtual void ShowProgress(const std::string& /*path*/, int /*done*/, int /*total*/) {}
    // One step for the administrator's log: what was read, every file,
    // shortcut and folder removed, left or failed with the reason.
    virtual void Log(const std::string& /*line*/) {}
};

// The places of the system the uninstaller reads; a test points them at
// its own folders and a scratch registry key.
struct UninstallSystem {
    // A key that holds file types: the user's or the machine's classes.
    struct ClassesKey {
        HKEY root;
        std::string path;
    };
    std::string ProgramsMenuDir;
    std::string DesktopDir;
    std::vector<ClassesKey> Classes;
    std::string AllUsersProgramsMenuDir;
    std::string AllUsersDesktopDir;
};

// The Start menu's Programs folder and the desktop of the current user and
// of all users; the user's and the machine's classes, where the setup
// writes the file type (the merged view of both would reach only one).
UninstallSystem CurrentUninstallSystem();

struct UninstallOutcome {
    int ExitCode = 0;  // kExitSuccess, kExitUninstallLeftFiles, kExitUninstallNoLog
    std::vector<std::string> Remained;  // as listed in the closing text
};

// logPath as the command line gives it (made full against the current
// folder here). relaunched: this is the instance started for elevation
// after the user's "Да"; it asks nothing and never starts another.
UninstallOutcome Uninstall(const std::string& logPath, const UninstallSystem& system,
                           UninstallUser& user, bool relaunched = false);

}  // namespace zirk

// The texts of the installer's completion report, built from the failures
// collected during the run.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/install_journal.h"
#include "core/install_params.h"

namespace zirk {

// A destination that was not replaced. reason is the system's message when
// the user can do nothing about it by closing programs (no right to replace
// the file, a full disk); empty when the user gave the file up at the retry
// question or there was nothing to put there.
struct FailedUpdate {
    std::string path;
    std::string reason;

    FailedUpdate(std::string path, std::string reason = {})
        : path(std::move(path)), reason(std::move(reason)) {}
    bool operator==(const FailedUpdate&) const = default;
};

// Failures collected while files are placed and shortcuts are made.
struct InstallFailures {
    std::vector<FailedUpdate> FailedUpdates;   // destinations not replaced
    std::vector<std::string> FailedCreations;  // kept files that could not be created
    std::vector<std::string> FailedLinks;      // shortcut paths without ".lnk"
    bool GroupFailed = false;                  // the Start-menu group was not created

    bool HasProblems() const {
        return !FailedUpdates.empty() || !FailedCreations.empty() || !FailedLinks.empty() ||
               GroupFailed;
    }
};

// The program group as the user sees it: without its leading backslash, at
// most 100 characters.
std::string ProgramGroupDisplayName(std::string_view programGroup);

// "Не удалось создать программную группу "{group}".\r\n"
std::string GroupFailureText(std::string_view programGroup);

// heading + "\"p1\", \"p2\"" + ".\r\n"; empty for an empty list. A failed
// update with a reason reads "\"p1\" (reason)", the reason without its
// closing full stop.
std::string FailedUpdatesParagraph(const std::vector<FailedUpdate>& updates);
std::string FailedCreationsParagraph(const std::vector<std::string>& paths);
std::string FailedLinksParagraph(const std::vector<std::string>& paths);

struct CompletionReport {
    std::string Text;
    bool Show = false;            // problems, or the settings ask for the final message
    bool RunPostInstall = false;  // start the post-installation program afterwards
};

// postInstallFileExists: whether params.PostInstallFile (expanded) exists.
CompletionReport BuildCompletionReport(const InstallParams& params, const InstallFailures& failures,
                                       bool postInstallFileExists);

// The kept copies a rollback could not put back, and where they lie:
// "Не удалось вернуть на место прежние версии следующих файлов:\r\n"
// "\"{file}\" (сохранена как \"{copy}\")" each on its line, then "."
std::string StrandedCopiesText(const std::vector<StrandedCopy>& stranded);

// What the start says after undoing an interrupted run into destination:
// that it was undone, then what could not be restored.
std::string InterruptedRunText(std::string_view destination, const RecoveryOutcome& outcome);

}  // namespace zirk

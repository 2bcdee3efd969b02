// Completing an installation after its last file: the setup copy, the
// program group and the shortcuts, the uninstall log and its folder list,
// the report and the setup program.
#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include "common/files.h"
#include "common/shell.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "common/handles.h"
#include "core/text.h"
#include "core/uninstall_log.h"
#include "installer/install_engine.h"

namespace zirk {

void InstallEngine::FinishInstallation() {
    if (!params_.SetupExeName.empty()) {
        PlaceFile(params_.SetupExeName);
    }
    ui_.SetStatus(params_.InstallTitle + std::string(": создание ярлыков..."));
    MakeShortcuts();
    WriteUninstallLog();
    WriteFolderList();
    journal_.Commit();

    state_.Finished = true;
    // The staging folder keeps the old versions of the files the run
    // replaced, which a rollback needs until the log is written.
    RemoveStaging();
    journal_.End();
    Report();
    ui_.Terminate();
}

void InstallEngine::Report() {
    ui_.SetStatus(params_.InstallTitle);
    ui_.HideWindow();
    const CompletionReport report = BuildCompletionReport(
        params_, state_.Failures,
        !params_.PostInstallFile.empty() && FileExists(params_.PostInstallFile));
    state_.ReportText = report.Text;
    if (report.Show) {
        ui_.ShowMessage(MessageKind::Information, report.Text);
    } else {
        ui_.Log(report.Text);
    }
    if (report.RunPostInstall) {
        starter_(params_.PostInstallFile, params_.PostInstallParams, params_.PostInstallDir);
    }
}

void InstallEngine::MakeShortcuts() {
    const std::string group = folders_.ProgramsMenuDir + params_.ProgramGroup;
    if (params_.StartMenuLinks && !DirectoryExists(group)) {
        // Without the shell's Programs folder the group would land in the
        // root of the current drive.
        if (folders_.ProgramsMenuDir.empty()) {
            state_.Failures.GroupFailed = true;
        } else {
            journal_.Intend(JournalRecord::FolderMade(group));
            state_.Failures.GroupFailed = !CreateDir(group);
        }
    }
    const std::string desktop = UpperText(folders_.DesktopDir);
    const std::string programs = UpperText(folders_.ProgramsMenuDir);
    for (const TLink& link : params_.LinkTable) {
        const std::string folder = UpperText(link.Folder);
        if (!params_.DesktopLinks && folder == desktop) {
            continue;
        }
        if (!params_.StartMenuLinks && !programs.empty() &&
            folder.find(programs) != std::string::npos) {
            continue;
        }
        if (FileExists(link.Target)) {
            const std::string path = link.Folder + "\\" + link.Name;
            const std::string linkFile = path + ".lnk";
            // An earlier installation's shortcut of that name comes back
            // on a rollback instead of being deleted. The shortcut is
            // written in place, so the old one is not kept by a link.
            const std::optional<std::uint32_t> attributes = FileAttributes(linkFile);
            std::optional<KeptCopy> old;
            std::uint32_t inUse = 0;
            if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                old = KeepOld(linkFile, *attributes, false, inUse);
            }
            bool made = false;
            if (inUse == 0 && DirectoryExists(link.Folder)) {
                const std::uint32_t placed = journal_.Intend(JournalRecord::FilePlaced(
                    linkFile, old ? old->path : std::string(), kPlacedLogged));
                made = CreateShellLink(link.Target, link.Params, link.WorkDir, linkFile);
                if (made) {
                    journal_.Done(placed);
                    ui_.Log("Ярлык создан: " + linkFile);
                }
            }
            if (!made) {
                ui_.Log("Ярлык не создан: " + linkFile);
                state_.Failures.FailedLinks.push_back(path);
                if (old) {
                    PutBack(*old, linkFile);
                }
            }
        }
        state_.ProgressPosition += kProgressUnitsPerLink;
        ui_.SetProgress(state_.ProgressPosition, state_.ProgressMaximum);
        ui_.ProcessMessages();
    }
}

void InstallEngine::WriteUninstallLog() {
    const std::string path = UninstallLogPath(folders_.InstallDir, params_.UninstallLogName);
    WriteUninstallFile(path, [&](std::optional<std::string_view> existing) {
        return std::optional(UninstallLogContent(existing, JournalLogLines(journal_.Records())));
    });
    ui_.Log("Журнал удаления записан: " + path);
}

void InstallEngine::WriteFolderList() {
    const std::string path =
        FolderListPath(UninstallLogPath(folders_.InstallDir, params_.UninstallLogName));
    std::vector<std::string> made;
    // A folder the system refused to make is not the run's.
    for (std::string& folder : FoldersMadeOutside(journal_.Records(), folders_.InstallDir)) {
        if (DirectoryExists(folder)) {
            made.push_back(std::move(folder));
        }
    }
    const bool written = WriteUninstallFile(path, [&](std::optional<std::string_view> existing) {
        return existing || !made.empty() ? std::optional(FolderListContent(existing, made))
                                         : std::nullopt;
    });
    if (written) {
        ui_.Log("Список каталогов для удаления записан: " + path);
    }
}

bool InstallEngine::WriteUninstallFile(
    const std::string& path,
    const std::function<std::optional<std::string>(std::optional<std::string_view>)>& contentOf) {
    std::optional<std::string> existing;
    const auto attributes = FileAttributes(path);
    const bool oldFile = attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // A file that cannot be read or written is named with the system's
    // reason: it says nothing about the data volume.
    if (oldFile) {
        try {
            existing = ReadWholeFile(path);
        } catch (const Win32Error& error) {
            throw InstallFileError(path, error.Code(), InstallFileError::Access::Read);
        }
    }
    const std::optional<std::string> content = contentOf(existing);
    if (!content) {
        return false;
    }
    // An earlier installation's file comes back on a rollback like any
    // file replaced.
    std::optional<KeptCopy> old;
    if (oldFile) {
        std::uint32_t inUse = 0;
        old = KeepOld(path, *attributes, true, inUse);
        if (inUse != 0) {
            throw InstallFileError(path, inUse);
        }
        ClearReadOnly(path);
    }
    // The file is written beside itself, then put in its place.
    journal_.Announce(JournalRecord::FilePlaced(path + ".new", std::string(), 0));
    const std::uint32_t placed =
        journal_.Announce(JournalRecord::FilePlaced(path, old ? old->path : std::string(), 0));
    journal_.Flush();
    try {
        WriteFileReplacing(path, *content);
    } catch (const Win32Error& error) {
        throw InstallFileError(path, error.Code());
    }
    journal_.Done(placed);
    return true;
}

}  // namespace zirk

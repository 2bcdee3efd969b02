/*
 * Walks the sample tree into two lists in SetupState, tells the window how the samples button and
 * the templates group should look, and copies the listed tree into the working directory.
 * CollectSamples must run before RefreshSamplesButton and AddSamples, which work from its lists
 * and do not search the disk for further samples. Paths in the lists are relative, so the same
 * entry serves for the source and the target. A failed step of the copy does not end it: the
 * failures are gathered and shown in one report.
 */
#include "setup/samples.h"

#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "core/paths.h"
#include "core/setup_command_line.h"
#include "core/setup_samples_report.h"
#include "core/text.h"

namespace zirk {

namespace {

constexpr char kSamplesFolder[] = "SAMPLES";

struct Entry {
    std::string name;
    bool folder;
};

// A folder's entries in the system's order, without "." and "..". Links to
// folders are left out: what they point to is not part of the distribution.
std::vector<Entry> ListFolder(const std::string& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found;
    FindHandle listing(FindFirstFileW(Wide(JoinPath(folder, "*.*")).c_str(), &found));
    // A folder that is missing or cannot be listed gives an empty result, so callers see it as a
    // folder without entries.
    if (!listing) {
        return entries;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const bool folderEntry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link could also lead back to a folder above it, and the walk in CollectSamples would
        // then never end. Files with the reparse attribute are kept.
        if (folderEntry && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            continue;
        }
        entries.push_back({Narrow(name), folderEntry});
    } while (FindNextFileW(listing.Get(), &found));
    return entries;
}

}  // namespace

std::string SamplesButtonCaption() {
    return std::string("Добавить примеры в подкаталог SAMPLES рабочего каталога [F7]");
}

bool SamplesFolderExists(const SetupState& state) {
    return DirectoryExists(state.SetupDir + kSamplesFolder);
}

void CollectSamples(SetupState& state) {
    state.SampleFiles.clear();
    state.SampleFolders.clear();
    const std::string root = state.SetupDir + kSamplesFolder;

    // Depth first with a stack of its own, so that no depth of folders can
    // exhaust the call stack.
    struct Level {
        std::string prefix;
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({"", ListFolder(root)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before the folder is entered, so the parent resumes behind it once
        // the inner level is popped. With folder A holding x.txt, followed by b.txt, the files
        // come out as A\x.txt, b.txt and the folders as A.
        const Entry& entry = level.entries[level.next++];
        const std::string relative = level.prefix + entry.name;
        if (!entry.folder) {
            state.SampleFiles.push_back(relative);
            continue;
        }
        state.SampleFolders.push_back(relative);
        // level may move when the stack grows: take what is needed first.
        std::string prefix = relative + "\\";
        std::vector<Entry> inner = ListFolder(JoinPath(root, relative));
        stack.push_back({std::move(prefix), std::move(inner)});
    }
}

SamplesButtonView RefreshSamplesButton(const SetupState& state) {
    SamplesButtonView view;
    if (SelectedEnvNumber(state) == kZirkEnvironment) {
        // For any other selected environment the view keeps its defaults: not hidden, not enabled
        // and without a caption.
        if (state.SampleFiles.empty()) {
            view.Hide = true;
        } else {
            view.Enabled = true;
            view.Caption = SamplesButtonCaption();
        }
    }
    return view;
}

TemplatesGroupView RefreshTemplatesGroup(const SetupState& state) {
    TemplatesGroupView view;
    if (state.TemplatesAvailable) {
        view.Visible = true;
        view.AddEnabled = !state.WorkDirectory.empty();
    }
    return view;
}

void AddSamples(SetupState& state, SetupUser& user) {
    const SetupAnswer answer = user.AskYesNoCancel(std::string(
        "Перезаписывать файлы с примерами, которые уже содержатся в рабочем каталоге?"));
    if (answer == SetupAnswer::Cancel) {
        return;
    }
    const bool replace = answer == SetupAnswer::Yes;
    user.ProcessMessages();

    const std::string source = state.SetupDir + kSamplesFolder;
    const std::string target = JoinPath(state.WorkDirectory, kSamplesFolder);
    std::vector<std::string> failedFolders;
    std::vector<std::string> failedFiles;
    // Without a working directory the path would name the root of the
    // current drive: nothing is written then.
    const bool targetReady =
        !state.WorkDirectory.empty() && (DirectoryExists(target) || CreateDir(target));
    if (!targetReady) {
        failedFolders.push_back(kSamplesFolder);
    }
    // Parents stand before their children in the list, so creating one level at a time is enough.
    // Without a ready target every folder and file is listed as failed.
    for (const std::string& folder : state.SampleFolders) {
        const std::string path = JoinPath(target, folder);
        if (!targetReady || (!DirectoryExists(path) && !CreateDir(path))) {
            failedFolders.push_back(folder);
        }
    }
    for (const std::string& file : state.SampleFiles) {
        const std::string from = JoinPath(source, file);
        const std::string to = JoinPath(target, file);
        bool copied = false;
        if (targetReady && FileExists(from)) {
            // The last argument makes the copy fail on an existing target, so the answer No maps
            // to TRUE and leaves the user's file as it is.
            copied = CopyFileW(Wide(from).c_str(), Wide(to).c_str(), replace ? FALSE : TRUE) != 0;
        }
        // A sample kept because the user chose so is where it should be.
        const bool kept = targetReady && !replace && FileExists(to);
        if (!copied && !kept) {
            failedFiles.push_back(file);
        }
    }

    const SamplesReport report = MakeSamplesReport(state.SampleFiles, failedFolders, failedFiles);
    user.ShowMessage(report.Error ? SetupMessageKind::Error : SetupMessageKind::Information,
                     report.Text);
}

}  // namespace zirk

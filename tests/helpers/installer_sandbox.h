// A test's own installer world: destination, system, Start-menu and desktop
// folders under one temporary folder, the product's parameters pointed at
// them, and a scripted progress window.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "common/files.h"
#include "core/install_params.h"
#include "installer/install_engine.h"
#include "scripted_fakes.h"
#include "test_files.h"
#include "test_folder.h"

namespace zirk::testing {

// The password the fixture volumes were packed with (make-fixtures.sh).
inline constexpr char kFixturePassword[] = "1234567890123456789012345678901234";

inline std::string FixturePath(const std::string& name) {
    const char* fixtures = std::getenv("ZIRK_FIXTURES");
    return std::string(fixtures != nullptr ? fixtures : "") + "\\installer\\" + name;
}

inline std::string TestBinPath(const std::string& name) {
    const char* bin = std::getenv("ZIRK_TEST_BIN");
    return std::string(bin != nullptr ? bin : "") + "\\" + name;
}

struct InstallerSandbox {
    TestFolder root;
    InstallerFolders folders;
    InstallParams params;
    ScriptedUi ui;
    std::unique_ptr<RunJournal> journal;
    std::unique_ptr<InstallEngine> engine;

    // exeName: the installer's own file name (its data volume is exeName
    // with ".dat"); exePath: what the run copies as the setup program.
    explicit InstallerSandbox(const std::string& exeName = "setup.exe",
                              std::string exePath = TestBinPath("argv_recorder.exe")) {
        folders.SourceDir = root / "dist";
        folders.ProgramFilesDir = root / "Program Files";
        folders.InstallDir = root / "inst";
        folders.SystemDir = root / "sys";
        folders.ProgramsMenuDir = root / "menu";
        folders.DesktopDir = root / "desk";
        for (const std::string* dir : {&folders.SourceDir, &folders.InstallDir, &folders.SystemDir,
                                       &folders.ProgramsMenuDir, &folders.DesktopDir}) {
            ForceDirectories(*dir);
        }
        FillProductParams(params, folders, exeName);
        params.CreateFolders = {root / "ZIRKWork"};
        journal = std::make_unique<RunJournal>(folders.InstallDir);
        engine = std::make_unique<InstallEngine>(params, folders, *journal, ui, std::move(exePath),
                                                 kFixturePassword);
    }
    // A run the test left unfinished must not be undone by another test's
    // installer.
    ~InstallerSandbox() {
        if (journal) {
            journal->End();
        }
    }

    std::string Inst(const std::string& name) const { return folders.InstallDir + "\\" + name; }
    std::string Sys(const std::string& name) const { return folders.SystemDir + "\\" + name; }

    // Copies a fixture volume beside the installer under the volume's name.
    void AddVolume(const std::string& fixture, int volume = 1) {
        CopyFileOver(FixturePath(fixture),
                     VolumePath(folders.SourceDir, params.DataFileName, volume));
    }
};

// The files (and shortcuts) a run put in place, oldest first, as the
// journal records them: what a rollback would take back.
inline std::vector<std::string> PlacedFiles(const RunJournal& journal) {
    const auto& records = journal.Records();
    std::vector<std::string> files;
    for (const JournalRecord& record : records) {
        if (record.kind == JournalKind::FilePlaced &&
            std::any_of(records.begin(), records.end(), [&](const JournalRecord& done) {
                return done.kind == JournalKind::Done && done.intent == record.sequence;
            })) {
            files.push_back(record.path);
        }
    }
    return files;
}

}  // namespace zirk::testing

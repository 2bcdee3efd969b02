// The run's journal on a real disk: a run cut short leaves its journal,
// which the next start rolls back exactly, also when that recovery is
// itself cut short after any of its steps; a journal held by a running
// installer, or written by a later version, is left alone.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../helpers/installer_sandbox.h"
#include "common/files.h"
#include "common/handles.h"
#include "core/install_journal.h"
#include "core/paths.h"
#include "installer/run_journal.h"

namespace zirk {
namespace {

using testing::InstallerSandbox;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

// Every file and folder below root: path -> content (folders "/"), with
// " [r]" for read-only and " [h]" for hidden.
std::map<std::string, std::string> Tree(const std::string& root, const std::string& prefix = "") {
    std::map<std::string, std::string> tree;
    WIN32_FIND_DATAW entry;
    const FindHandle listing(FindFirstFileW((Wide(root) + L"\\*").c_str(), &entry));
    if (!listing) {
        return tree;
    }
    do {
        const std::string name = Narrow(entry.cFileName);
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = prefix + name;
        const std::string mark =
            std::string((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? " [r]" : "") +
            ((entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? " [h]" : "");
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[path] = "/" + mark;
            tree.merge(Tree(root + "\\" + name, path + "\\"));
        } else {
            tree[path] = ReadBytes(root + "\\" + name).value_or("?") + mark;
        }
    } while (FindNextFileW(listing.Get(), &entry));
    return tree;
}

// Journals of the test's own: nothing another test leaves is recovered here.
struct OwnJournals {
    TestFolder appData;
    OwnJournals() { SetEnvironmentVariableW(L"LOCALAPPDATA", appData.Wide().c_str()); }
    ~OwnJournals() { SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr); }
};

// A reinstallation cut short after it replaced, added and made: read-only
// and hidden old files, a kept file, new folders two deep.
struct CutShortRun {
    InstallerSandbox box;
    std::map<std::string, std::string> before;
    std::string staging;

    CutShortRun() {
        const auto existing = [&](const std::string& name, const std::string& content,
                                  DWORD attributes) {
            ForceDirectories(FolderOf(box.Inst(name)));
            WriteBytes(box.Inst(name), content);
            SetFileAttrs(box.Inst(name), attributes);
        };
        existing("readme.txt", "old readme", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        existing("Samples\\a.pas", "old a", FILE_ATTRIBUTE_HIDDEN);
        existing("XL.INI", "the student's settings", FILE_ATTRIBUTE_ARCHIVE);
        existing("Mine\\notes.txt", "the user's notes", FILE_ATTRIBUTE_ARCHIVE);
        before = Tree(box.folders.InstallDir);

        staging = box.Inst("TEMP");
        box.engine->State().StagingDir = staging;
        const std::uint32_t made = box.journal->Intend(JournalRecord::StagingMade(staging));
        ForceDirectories(staging);
        box.journal->Done(made);
        box.engine->State().StagingCreated = true;
        for (const std::string name : {"readme.txt", "Samples\\a.pas", "XL.INI",
                                       "Lessons\\One\\l1.txt", "Lessons\\Two\\l2.txt", "b.txt"}) {
            ForceDirectories(FolderOf(staging + "\\" + name));
            WriteBytes(staging + "\\" + name, "new " + name);
            box.engine->PlaceFile(name);
        }
        // Unpacked, not yet placed.
        WriteBytes(staging + "\\c.txt", "new c.txt");
        // The power goes: the journal stays as it is on the disk.
        box.journal.reset();
    }
};

TEST(RunJournal, RecoveryCutShortAfterAnyStepIsFinishedByTheNext) {
    const OwnJournals journals;
    std::size_t steps = 1;
    for (std::size_t cut = 0; cut <= steps; ++cut) {
        SCOPED_TRACE("recovery cut short after " + std::to_string(cut) + " steps");
        CutShortRun run;
        ASSERT_NE(Tree(run.box.folders.InstallDir), run.before);
        const std::string journal =
            JournalFolder() + "\\" + JournalFileName(run.box.folders.InstallDir);
        const RecoveryPlan plan = PlanRecovery(ReadJournal(ReadBytes(journal).value()).records);
        ASSERT_EQ(plan.ending, RunEnding::Interrupted);
        steps = plan.steps.size();
        RecoveryPlan partial = plan;
        partial.steps.resize(std::min(cut, steps));
        ExecuteRecovery(partial);

        const std::vector<RecoveredRun> recovered = RecoverInterruptedRuns();
        ASSERT_EQ(recovered.size(), 1u);
        EXPECT_EQ(recovered[0].destination, run.box.folders.InstallDir);
        EXPECT_TRUE(recovered[0].outcome.Complete());
        EXPECT_EQ(Tree(run.box.folders.InstallDir), run.before);
        EXPECT_FALSE(FileExists(journal));
        EXPECT_TRUE(RecoverInterruptedRuns().empty());
    }
    EXPECT_GT(steps, 8u);
}

TEST(RunJournal, HeldForeignAndTornJournals) {
    const OwnJournals journals;
    TestFolder root;
    const std::string folder = JournalFolder();

    // A running installer's journal is not touched, and a second run into
    // the same destination is refused.
    {
        RunJournal live(root / "Live");
        ASSERT_TRUE(live.MakeFolders(root / "Live\\Sub"));
        EXPECT_TRUE(RecoverInterruptedRuns().empty());
        EXPECT_TRUE(DirectoryExists(root / "Live\\Sub"));
        EXPECT_THROW(RunJournal(root / "live\\"), InstallFileError);
        live.RollBack();
        EXPECT_FALSE(DirectoryExists(root / "Live"));
        EXPECT_FALSE(FileExists(live.Path()));
        // The journals' folder went with its last journal.
        EXPECT_FALSE(DirectoryExists(folder));
    }
    ASSERT_TRUE(ForceDirectories(folder));

    // A later version's journal, and a file that is no journal, stay as they are.
    const std::string later = folder + "\\" + JournalFileName(root / "Later");
    std::string laterBytes = JournalEncoder().Start(root / "Later");
    laterBytes[8] = 2;
    WriteBytes(later, laterBytes);
    const std::string foreign = folder + "\\" + JournalFileName(root / "Foreign");
    WriteBytes(foreign, "not a journal at all");

    // A journal torn while its last record was written: what it trusts is
    // undone, and the folder whose record was cut off is never touched.
    ForceDirectories(root / "Torn\\Made");
    ForceDirectories(root / "Torn\\Untrusted");
    JournalEncoder encoder;
    std::string torn = encoder.Start(root / "Torn");
    torn += encoder.Append(JournalRecord::FolderMade(root / "Torn\\Made")).bytes;
    const std::string cut =
        encoder.Append(JournalRecord::FolderMade(root / "Torn\\Untrusted")).bytes;
    torn += cut.substr(0, cut.size() - 3);
    const std::string tornPath = folder + "\\" + JournalFileName(root / "Torn");
    WriteBytes(tornPath, torn);

    const std::vector<RecoveredRun> recovered = RecoverInterruptedRuns();
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].destination, root / "Torn");
    EXPECT_FALSE(DirectoryExists(root / "Torn\\Made"));
    EXPECT_TRUE(DirectoryExists(root / "Torn\\Untrusted"));
    EXPECT_FALSE(FileExists(tornPath));
    EXPECT_EQ(ReadBytes(later), laterBytes);
    EXPECT_EQ(ReadBytes(foreign), "not a journal at all");
}

// A group of expected files costs the journal one flush, whatever becomes
// of each (a new file in a new folder, a file replaced, a user's file left,
// a file never unpacked), and a rollback still takes every one back; the
// journal's folders go with the last journal.
TEST(RunJournal, AGroupOfPlacementsIsFlushedOnceAndRollsBack) {
    const OwnJournals journals;
    InstallerSandbox box;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "old" + std::to_string(i) + ".txt";
        WriteBytes(box.Inst(name), "old " + name);
        names.push_back(name);
    }
    SetFileAttrs(box.Inst("old0.txt"), FILE_ATTRIBUTE_READONLY);
    WriteBytes(box.Inst("XL.INI"), "the student's settings");
    names.push_back("XL.INI");
    for (int i = 0; i < 110; ++i) {
        names.push_back("Part" + std::to_string(i / 40) + "\\Знание " + std::to_string(i) + ".pas");
    }
    const std::map<std::string, std::string> before = Tree(box.folders.InstallDir);
    const std::string staging = box.Inst("TEMP");
    box.engine->State().StagingDir = staging;
    const std::uint32_t made = box.journal->Intend(JournalRecord::StagingMade(staging));
    ASSERT_TRUE(ForceDirectories(staging));
    box.journal->Done(made);
    box.engine->State().StagingCreated = true;
    std::vector<UpcomingFile> expected;
    for (const std::string& name : names) {
        ForceDirectories(FolderOf(staging + "\\" + name));
        WriteBytes(staging + "\\" + name, "new " + name);
        expected.push_back({name, 100});
    }
    // Damaged, the first of its folder: the next file there still finds it.
    const std::string damaged = "Part0\\Знание 0.pas";
    ASSERT_TRUE(RemoveFile(staging + "\\" + damaged));

    const int flushes = box.journal->Flushes();
    box.engine->ExpectFiles(expected);
    for (const std::string& name : names) {
        if (name != damaged) {
            box.engine->PlaceFile(name);
        }
    }
    EXPECT_EQ(box.journal->Flushes(), flushes + 1);
    for (const std::string& name : names) {
        EXPECT_EQ(ReadBytes(box.Inst(name)), name == "XL.INI"  ? "the student's settings"
                                             : name == damaged ? std::nullopt
                                                               : std::optional("new " + name))
            << name;
    }
    EXPECT_TRUE(box.engine->State().Failures.FailedUpdates.empty());
    EXPECT_TRUE(box.ui.questions.empty());

    const std::string folder = JournalFolder();
    box.journal->RollBack();
    EXPECT_EQ(Tree(box.folders.InstallDir), before);
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_FALSE(DirectoryExists(FolderOf(folder)));
}

}  // namespace
}  // namespace zirk

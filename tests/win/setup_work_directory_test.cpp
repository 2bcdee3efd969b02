// The working directory under Wine: its four states read from real
// folders without a write, the binding of a ready one (stamp and shortcut
// on disk), and the
// results file created and deleted through the engine.
#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "core/text.h"
#include "setup/results_file.h"
#include "setup/work_directory.h"
#include "setup_test_support.h"

namespace zirk {
namespace {

using testing::CurrentFolderKept;
using testing::ReadBytes;
using testing::SetupFolder;
using testing::TestFolder;
using testing::WriteBytes;

// The owner as the engine reports it, padded with spaces to 25 characters: "Ivanov" has 6 and gets
// 19. The name must not be longer than 25, as the unsigned subtraction would wrap round.
std::string Owner(const std::string& name) {
    return name + std::string(25 - name.size(), ' ');
}

// Five folders for four states: no folder chosen and a folder that is gone both count as
// NoDirectory.
enum class Folder { NoneChosen, Gone, Empty, DamagedFile, OwnedFile };

// The working directory to refresh, made as the case says.
std::string Prepare(Folder folder, SetupFolder& setup, const TestFolder& work) {
    switch (folder) {
        case Folder::NoneChosen:
            return {};
        case Folder::Gone:
            // Only a path; the folder itself is never made.
            return work / "gone";
        case Folder::Empty:
            break;
        case Folder::DamagedFile:
            // As long as a real header but filled with 'x', so the content and not the size has to
            // give the damage away.
            WriteBytes(work / "Results.qrx", std::string(kHeaderSize, 'x'));
            break;
        case Folder::OwnedFile:
            CreateResultsFile(work.Path() + "\\", "Ivanov", "", setup.state.SetupDir,
                              setup.state.Random);
            break;
    }
    return work.Path();
}

TEST(SetupWorkDirectory, RefreshClassifiesWithoutWritingAndBindWritesTheReadyFolder) {
    struct Case {
        Folder folder;
        WorkState state;
        std::string owner;
        bool kept;  // WorkDirectory and the selected environment stay set
        bool bound;
    };
    // clang-format off
    const Case cases[] = {
        {.folder = Folder::NoneChosen,  .state = WorkState::NoDirectory,   .owner = "",               .kept = false, .bound = false},
        {.folder = Folder::Gone,        .state = WorkState::NoDirectory,   .owner = "",               .kept = false, .bound = false},
        {.folder = Folder::Empty,       .state = WorkState::NoResultsFile, .owner = "",               .kept = true,  .bound = false},
        {.folder = Folder::DamagedFile, .state = WorkState::Damaged,       .owner = "",               .kept = true,  .bound = false},
        {.folder = Folder::OwnedFile,   .state = WorkState::Ready,         .owner = Owner("Ivanov"), .kept = true,  .bound = true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Shows the enumerator's number in a failure, from 0 for NoneChosen to 4 for OwnedFile.
        SCOPED_TRACE(static_cast<int>(c.folder));
        SetupFolder setup;
        TestFolder work;
        setup.state.WorkDirectory = Prepare(c.folder, setup, work);
        // Set beforehand, so that the cases without a directory can show that the refresh clears
        // it.
        setup.state.SelectedEnvironment = "Zirk Studio";
        // ReadBytes gives nullopt for an absent file. The comparison after the refresh therefore
        // also proves that no results file was created where there was none.
        const auto resultsBefore = ReadBytes(work / "Results.qrx");
        // Marked read-only, as a copy from a CD: looking keeps the mark.
        const bool hasFile = FileExists(work / "Results.qrx");
        if (hasFile) {
            ASSERT_TRUE(SetFileAttrs(work / "Results.qrx", FILE_ATTRIBUTE_READONLY));
        }

        const WorkPageView page = RefreshWorkDirectory(setup.state);
        EXPECT_EQ(page.Work.State, c.state);
        EXPECT_EQ(page.Work.Owner, c.owner);
        EXPECT_EQ(page.Work.Shown, c.kept ? work.Path() : "");
        EXPECT_EQ(setup.state.WorkDirectory, c.kept ? work.Path() : "");
        EXPECT_EQ(setup.state.SelectedEnvironment, c.kept ? "Zirk Studio" : "");
        EXPECT_EQ(setup.state.CurrentEnvCode, c.bound ? "ZIRK" : "");
        EXPECT_EQ(setup.state.CurrentEnvNumber, c.bound ? 1 : 0);
        // Even a ready folder gets no shortcut from the refresh; that is left to BindWorkDirectory
        // below.
        EXPECT_FALSE(FileExists(work / "ZirkQRX.lnk"));
        EXPECT_EQ(ReadBytes(work / "Results.qrx"), resultsBefore);
        if (hasFile) {
            // Attributes that cannot be read become 0, which fails the check instead of passing
            // unnoticed.
            EXPECT_NE(FileAttributes(work / "Results.qrx").value_or(0) & FILE_ATTRIBUTE_READONLY,
                      0u);
        }
        if (c.bound) {
            // The file is still marked read-only here, so the binding has to write its stamp in
            // spite of the mark.
            BindWorkDirectory(setup.state);
            EXPECT_TRUE(FileExists(work / "ZirkQRX.lnk"));
            const ResultsHeader header = ReadResultsHeader(work.Path());
            // The header's owner comes back without padding, unlike page.Work.Owner, which is
            // filled up to 25 characters.
            EXPECT_EQ(header.owner, "Ivanov");
            EXPECT_EQ(header.envCode, "ZIRK1");
        }
        // A read-only file cannot be deleted, so the mark has to go before the test folder is
        // removed.
        if (hasFile) {
            ClearReadOnly(work / "Results.qrx");
        }
    }
}

TEST(SetupWorkDirectory, SamplesViewIsTakenBeforeTheRefreshSelects) {
    SetupFolder setup;
    TestFolder work;
    setup.state.WorkDirectory = work.Path();
    setup.state.SampleFiles = {"a.pas"};
    // The first refresh still sees no environment selected.
    WorkPageView page = RefreshWorkDirectory(setup.state);
    EXPECT_FALSE(page.Samples.Enabled);
    EXPECT_FALSE(page.Samples.Caption.has_value());
    page = RefreshWorkDirectory(setup.state);
    EXPECT_TRUE(page.Samples.Enabled);
    EXPECT_EQ(page.Samples.Caption,
              std::string("Добавить примеры в подкаталог SAMPLES рабочего каталога [F7]"));
}

TEST(SetupWorkDirectory, MissingResultsFileOfAStoredDirectoryIsCreatedStamped) {
    enum class After { NewHeader, Unchanged, NoFile };
    struct Case {
        const char* what;
        const char* results;  // nullptr: none
        bool folder;
        After after;
    };
    // clang-format off
    const Case cases[] = {
        {"missing",   nullptr,                true,  After::NewHeader},
        {"present",   "the student's scores", true,  After::Unchanged},
        {"no folder", nullptr,                false, After::NoFile},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupFolder setup;
        TestFolder work;
        setup.state.UserName = "student";
        // The stored directory may no longer exist; that case must end without an error and
        // without the folder being made.
        setup.state.WorkDirectory = c.folder ? work.Path() : work / "gone";
        if (c.results != nullptr) {
            WriteBytes(work / "Results.qrx", c.results);
        }
        CreateMissingResultsFile(setup.state);
        switch (c.after) {
            case After::Unchanged:
                // The text is no valid header, yet it stays: an existing file is left alone
                // whatever it holds.
                EXPECT_EQ(ReadBytes(work / "Results.qrx"), c.results);
                break;
            case After::NoFile:
                EXPECT_EQ(ReadBytes(work / "gone\\Results.qrx"), std::nullopt);
                break;
            case After::NewHeader:
                // The new file is a header and nothing more, with no results after it.
                EXPECT_EQ(ResultsFileSize(work / "Results.qrx"), kHeaderSize);
                const ResultsHeader header = ReadResultsHeader(work.Path());
                EXPECT_EQ(header.owner, "student");
                EXPECT_EQ(header.envCode, "ZIRK1");
                break;
        }
    }
}

TEST(SetupWorkDirectory, CreatedAndDeletedThroughTheEngine) {
    SetupFolder setup;
    TestFolder work;
    setup.state.UserName = "student";
    setup.state.WorkDirectory = work.Path();
    // While no label is stored, the user name is suggested; once a file has been created, its
    // owner's name takes over.
    EXPECT_EQ(OwnerToSuggest(setup.state), "student");

    // Spaces at both ends are dropped and the one between the names stays. The label is then 11
    // characters long, so the owner read back below has 14 spaces after it.
    CreateWorkResultsFile(setup.state, "  Ivanov Petr ");
    EXPECT_EQ(setup.state.WorkLabel, "Ivanov Petr");
    EXPECT_EQ(OwnerToSuggest(setup.state), "Ivanov Petr");
    EXPECT_EQ(ClassifyWorkDirectory(setup.state).Owner, Owner("Ivanov Petr"));
    EXPECT_EQ(ClassifyWorkDirectory(setup.state).State, WorkState::Ready);

    // Only the file goes. The folder remains the working directory, which is why the state is
    // NoResultsFile and not NoDirectory.
    EXPECT_TRUE(DeleteWorkResultsFile(setup.state));
    EXPECT_EQ(ClassifyWorkDirectory(setup.state).State, WorkState::NoResultsFile);

    // A folder gone meanwhile: the error travels, the name is kept.
    setup.state.WorkDirectory = work / "gone";
    // The label is stored before the file is attempted, so the exception does not undo it.
    EXPECT_THROW(CreateWorkResultsFile(setup.state, "Sidorov"), InOutError);
    EXPECT_EQ(setup.state.WorkLabel, "Sidorov");
}

TEST(SetupWorkDirectory, ChooserStartsWhereTheButtonSays) {
    SetupFolder setup;
    TestFolder work;
    const CurrentFolderKept kept;
    // Makes the test's folder current, so the chooser's answer can be told from any other folder.
    // The object declared above leaves it again before the folder is removed.
    ASSERT_TRUE(SetCurrentDirectoryW(work.Wide().c_str()));

    // "Сменить" without a directory: the current folder, left as it is.
    EXPECT_TRUE(EqualsNoCase(FolderToChooseFrom(setup.state, true), work.Path()));
    // "Work" is never created: a stored directory is offered as it is, without a check that it
    // exists.
    setup.state.WorkDirectory = setup.state.SetupDir + "Work";
    EXPECT_EQ(FolderToChooseFrom(setup.state, true), setup.state.SetupDir + "Work");
    // "Определить": the first drive root, which becomes current.
    EXPECT_EQ(FolderToChooseFrom(setup.state, false), "C:\\");
    EXPECT_EQ(CurrentDirectory(), "C:\\");
}

TEST(SetupWorkDirectory, OnlyAnExistingChosenFolderIsTaken) {
    SetupFolder setup;
    TestFolder work;
    // A recognisable value that shows whether a refused choice leaves the state untouched.
    setup.state.WorkDirectory = "before";
    EXPECT_FALSE(TakeChosenWorkDirectory(setup.state, work / "never made"));
    EXPECT_EQ(setup.state.WorkDirectory, "before");
    EXPECT_TRUE(TakeChosenWorkDirectory(setup.state, work.Path()));
    EXPECT_EQ(setup.state.WorkDirectory, work.Path());
}

}  // namespace
}  // namespace zirk

// Samples under Wine: the listing of SAMPLES beside the setup and their copy
// into the working directory with the user's answer and the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "core/text.h"
#include "setup/samples.h"
#include "setup_test_support.h"

namespace zirk {
namespace {

using testing::ReadBytes;
using testing::ScriptedUser;
using testing::SetupFolder;
using testing::TestFolder;
using testing::WriteBytes;

// Ties the two ends of a copy together: SAMPLES beside the setup exists but is empty, while the
// working directory has no SAMPLES yet, so AddSamples has to create it. Tests fill the source
// through Sample, call CollectSamples to store the lists in the state, then AddSamples to copy
// what was listed, and look at the result through Copied.
struct SamplesSetup : SetupFolder {
    TestFolder work;
    SamplesSetup() {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and
        // GoogleTest does not allow that in a constructor.
        EXPECT_TRUE(CreateDir(*this / "SAMPLES"));
        state.WorkDirectory = work.Path();
        state.SelectedEnvironment = "Zirk Studio";
    }
    std::string Sample(const std::string& relative) const {
        // SetupDir already ends with a backslash, so none is added before SAMPLES.
        return state.SetupDir + "SAMPLES\\" + relative;
    }
    // An empty argument gives the target folder itself, which tests use to create it before
    // AddSamples runs.
    std::string Copied(const std::string& relative) const {
        return work / ("SAMPLES\\" + relative);
    }
};

using Strings = std::vector<std::string>;

// Built by appending: "literal" + std::to_string() trips a false
// -Wrestrict of GCC 12.
std::string Numbered(const char* prefix, int number, const char* suffix = "") {
    std::string text = prefix;
    text += std::to_string(number);
    text += suffix;
    return text;
}

TEST(SetupSamples, FoldersAndFilesListedInOrderCopiedAndReported) {
    SamplesSetup setup;
    WriteBytes(setup.Sample("a.pas"), "program a;");
    ASSERT_TRUE(CreateDir(setup.Sample("X")));
    WriteBytes(setup.Sample("X\\b.pas"), "program b;");
    ASSERT_TRUE(CreateDir(setup.Sample("X\\Y")));
    EXPECT_TRUE(SamplesFolderExists(setup.state));

    CollectSamples(setup.state);
    // Names are relative to SAMPLES, and a parent comes before its child, so creating the folders
    // in list order never meets a missing parent.
    EXPECT_EQ(setup.state.SampleFolders, (Strings{"X", "X\\Y"}));
    EXPECT_EQ(setup.state.SampleFiles, (Strings{"a.pas", "X\\b.pas"}));

    ScriptedUser user({SetupAnswer::Yes});
    AddSamples(setup.state, user);
    // The question is asked even though the working directory holds no samples yet.
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0],
              std::string(
                  "Перезаписывать файлы с примерами, которые уже содержатся в рабочем каталоге?"));
    EXPECT_EQ(user.pumps, 1);
    // The folder Y holds no file, so it can only have come from the folder list, not from copying
    // a file.
    EXPECT_TRUE(DirectoryExists(setup.Copied("X\\Y")));
    EXPECT_EQ(ReadBytes(setup.Copied("a.pas")), "program a;");
    EXPECT_EQ(ReadBytes(setup.Copied("X\\b.pas")), "program b;");
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].first, SetupMessageKind::Information);
    EXPECT_EQ(user.messages[0].second,
              std::string("Подкаталог SAMPLES рабочего каталога содержит следующие файлы:\r\n"
                          "a.pas, X\\b.pas."));
}

TEST(SetupSamples, ListingIsDepthFirstInTheSystemsOrder) {
    SamplesSetup setup;
    // Created out of alphabetical order, so the expected lists cannot simply repeat the order of
    // creation. Only a parent has to come before its children.
    for (const char* folder : {"b", "b\\d", "a", "b\\c"}) {
        ASSERT_TRUE(CreateDir(setup.Sample(folder)));
    }
    for (const char* file : {"z.pas", "b\\d\\1.pas", "b\\2.pas", "a\\3.pas", "b\\c\\4.pas"}) {
        WriteBytes(setup.Sample(file), "x");
    }
    CollectSamples(setup.state);
    EXPECT_EQ(setup.state.SampleFolders, (Strings{"a", "b", "b\\c", "b\\d"}));
    // A folder is entered at the point where its name comes up: a gives 3.pas, then b gives its
    // own 2.pas before the files of c and d, and z.pas of the top level comes last.
    EXPECT_EQ(setup.state.SampleFiles,
              (Strings{"a\\3.pas", "b\\2.pas", "b\\c\\4.pas", "b\\d\\1.pas", "z.pas"}));
}

TEST(SetupSamples, FiftyFilesListedFiftyOneCounted) {
    // The two sides of the limit: 50 files are still named one by one, while 51 are only counted.
    for (int count : {50, 51}) {
        SamplesSetup setup;
        for (int i = 0; i < count; ++i) {
            // Numbering from 100 gives every name three digits, so alphabetical and numeric order
            // agree and the last name is p149 for 50 files.
            WriteBytes(setup.Sample(Numbered("p", 100 + i, ".pas")), "x");
        }
        CollectSamples(setup.state);
        // No only protects files that are already there. The target is empty, so all the files are
        // copied all the same.
        ScriptedUser user({SetupAnswer::No});
        AddSamples(setup.state, user);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].first, SetupMessageKind::Information);
        const std::string& text = user.messages[0].second;
        if (count == 50) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(text.rfind(std::string("Подкаталог SAMPLES рабочего каталога содержит"), 0),
                      0u);
            // The tail is 11 characters long: a comma, a space, the 8 of p149.pas and the full
            // stop. It shows that the list ends with the last file and is not cut short.
            EXPECT_EQ(text.substr(text.size() - 11), ", p149.pas.");
        } else {
            EXPECT_EQ(text, std::string("Примеры успешно добавлены в подкаталог SAMPLES рабочего "
                                        "каталога.\r\nКоличество файлов с примерами: 51."));
        }
        // The last file has the number 99 + count, so p149.pas for 50 and p150.pas for 51.
        EXPECT_TRUE(FileExists(setup.Copied(Numbered("p", 99 + count, ".pas"))));
    }
}

TEST(SetupSamples, OnlyEmptyFoldersAreMadeAndNoSamplesReported) {
    SamplesSetup setup;
    ASSERT_TRUE(CreateDir(setup.Sample("E")));
    ASSERT_TRUE(CreateDir(setup.Sample("E\\F")));
    CollectSamples(setup.state);
    EXPECT_TRUE(setup.state.SampleFiles.empty());

    ScriptedUser user({SetupAnswer::Yes});
    AddSamples(setup.state, user);
    // The folders are made although there is no file to copy, and the message speaks only of the
    // missing samples.
    EXPECT_TRUE(DirectoryExists(setup.Copied("E\\F")));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].second,
              std::string("Данный дистрибутивный набор не содержит примеров программ."));

    // The first refresh with the environment chosen hides the button.
    EXPECT_TRUE(RefreshSamplesButton(setup.state).Hide);
}

TEST(SetupSamples, NoKeepsAChangedSampleYesReplacesItCancelDoesNothing) {
    SamplesSetup setup;
    WriteBytes(setup.Sample("a.pas"), "original");
    WriteBytes(setup.Sample("new.pas"), "new");
    CollectSamples(setup.state);
    // AddSamples has not run yet, so the target folder must be made by hand to hold the student's
    // changed file.
    ASSERT_TRUE(CreateDir(setup.Copied("")));
    WriteBytes(setup.Copied("a.pas"), "changed by the student");

    // The answers go from the one that changes least to the one that changes most. Cancel must
    // come first, because new.pas would already exist after either of the others, and Yes last,
    // because it overwrites the changed text that No has to keep.
    ScriptedUser cancel({SetupAnswer::Cancel});
    AddSamples(setup.state, cancel);
    EXPECT_TRUE(cancel.messages.empty());
    EXPECT_FALSE(FileExists(setup.Copied("new.pas")));

    ScriptedUser no({SetupAnswer::No});
    AddSamples(setup.state, no);
    EXPECT_EQ(ReadBytes(setup.Copied("a.pas")), "changed by the student");
    // A file missing from the target is copied even when the answer is No.
    EXPECT_EQ(ReadBytes(setup.Copied("new.pas")), "new");
    ASSERT_EQ(no.messages.size(), 1u);
    EXPECT_EQ(no.messages[0].first, SetupMessageKind::Information);

    ScriptedUser yes({SetupAnswer::Yes});
    AddSamples(setup.state, yes);
    EXPECT_EQ(ReadBytes(setup.Copied("a.pas")), "original");
    EXPECT_EQ(yes.messages[0].first, SetupMessageKind::Information);
}

TEST(SetupSamples, MoreThanFourHundredFilesAndFolders) {
    SamplesSetup setup;
    for (int f = 0; f < 420; ++f) {
        ASSERT_TRUE(CreateDir(setup.Sample(Numbered("d", f))));
    }
    for (int i = 0; i < 500; ++i) {
        // The files go round the first 20 folders, 25 in each. File 499 lands in folder 499 % 20 =
        // 19, which gives the d19\s499.pas checked at the end.
        WriteBytes(setup.Sample(Numbered("d", i % 20, "\\") + Numbered("s", i, ".pas")), "x");
    }
    CollectSamples(setup.state);
    EXPECT_EQ(setup.state.SampleFolders.size(), 420u);
    EXPECT_EQ(setup.state.SampleFiles.size(), 500u);

    ScriptedUser user({SetupAnswer::Yes});
    AddSamples(setup.state, user);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].second,
              std::string("Примеры успешно добавлены в подкаталог SAMPLES рабочего каталога.\r\n"
                          "Количество файлов с примерами: 500."));
    // The highest numbered folder is empty and lies beyond the first 400, so a folder list cut off
    // there would leave it out.
    EXPECT_TRUE(DirectoryExists(setup.Copied("d419")));
    EXPECT_TRUE(FileExists(setup.Copied("d19\\s499.pas")));
}

TEST(SetupSamples, FailedCopiesAndFoldersAreReportedAsAnError) {
    SamplesSetup setup;
    WriteBytes(setup.Sample("a.pas"), "a");
    WriteBytes(setup.Sample("ok.pas"), "ok");
    ASSERT_TRUE(CreateDir(setup.Sample("X")));
    WriteBytes(setup.Sample("X\\b.pas"), "b");
    // Listed before the obstacles are set up; these stand only in the target, so the source lists
    // are complete and the failures arise in the copy alone.
    CollectSamples(setup.state);

    ASSERT_TRUE(CreateDir(setup.Copied("")));
    // A file cannot share its name with a folder, so this one obstacle causes two failures: X
    // cannot be created, and X\b.pas then has nowhere to go.
    WriteBytes(setup.Copied("X"), "a file where the folder X belongs");
    // The student's program is open in another program.
    WriteBytes(setup.Copied("a.pas"), "open");
    // Share mode 0 denies every other open of the file while the handle lives, so the copy of
    // a.pas fails in spite of the answer Yes. The holder must therefore outlive the call of
    // AddSamples.
    UniqueHandle holder(CreateFileW(Wide(setup.Copied("a.pas")).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.Valid());

    ScriptedUser user({SetupAnswer::Yes});
    AddSamples(setup.state, user);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].first, SetupMessageKind::Error);
    EXPECT_EQ(
        user.messages[0].second,
        std::string("Не все примеры удалось добавить в подкаталог SAMPLES рабочего каталога.\r\n"
                    "Не удалось создать каталоги: X.\r\n"
                    "Не удалось скопировать файлы: a.pas, X\\b.pas."));
    // A failure does not stop the run: files that can be copied still arrive.
    EXPECT_EQ(ReadBytes(setup.Copied("ok.pas")), "ok");
}

TEST(SetupSamples, VanishedWorkingDirectoryWritesNothing) {
    SamplesSetup setup;
    WriteBytes(setup.Sample("a.pas"), "x");
    CollectSamples(setup.state);
    // Two ways to have no working directory: a path that does not exist and an empty one. The
    // samples are collected once, and both rounds copy from the same lists.
    for (const std::string& gone : {setup.work / "gone", std::string()}) {
        setup.state.WorkDirectory = gone;
        ScriptedUser user({SetupAnswer::Yes});
        AddSamples(setup.state, user);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].first, SetupMessageKind::Error);
        EXPECT_EQ(user.messages[0].second,
                  std::string(
                      "Не все примеры удалось добавить в подкаталог SAMPLES рабочего каталога.\r\n"
                      "Не удалось создать каталоги: SAMPLES.\r\n"
                      "Не удалось скопировать файлы: a.pas."));
    }
    // The missing working directory is not created on the way to SAMPLES; that is why SAMPLES is
    // reported as the folder that failed.
    EXPECT_FALSE(DirectoryExists(setup.work / "gone"));
}

TEST(SetupSamples, LinksToFoldersAreNotFollowed) {
    SamplesSetup setup;
    WriteBytes(setup.Sample("a.pas"), "x");
    ASSERT_TRUE(CreateDir(setup.Sample("real")));
    WriteBytes(setup.Sample("real\\r.pas"), "x");
    // A link back to SAMPLES itself: followed, the listing would never end.
    // Wine shows a Unix symbolic link to a folder as a reparse point.
    const std::string samples = testing::UnixPath(setup.Sample(""));
    // The path ends with a separator, so the link is placed inside SAMPLES and points back to it.
    // Where no link can be made the test is skipped, as it would have nothing to prove.
    if (samples.empty() || !testing::RunUnixShell("ln -s " + samples + " " + samples + "loop")) {
        GTEST_SKIP() << "no Unix shell to make a link with";
    }
    // Wine follows the link when asked to remove it: the shell removes it,
    // or the test folder would stay behind.
    struct Unlink {
        std::string link;
        // A destructor also runs when an ASSERT below leaves the test early. Being declared after
        // setup, it runs before the test folder is removed.
        ~Unlink() { testing::RunUnixShell("rm -f " + link); }
    } unlink{samples + "loop"};
    const auto attributes = FileAttributes(setup.Sample("loop"));
    ASSERT_TRUE(attributes.has_value());
    // Makes sure that the link really shows as a reparse point; otherwise the lists below could be
    // right without any link having been passed over.
    ASSERT_NE(*attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    CollectSamples(setup.state);
    // The link is left out altogether: it appears neither as a folder nor as a file.
    EXPECT_EQ(setup.state.SampleFolders, (Strings{"real"}));
    EXPECT_EQ(setup.state.SampleFiles, (Strings{"a.pas", "real\\r.pas"}));
}

TEST(SetupSamples, ButtonAndTemplatesGroup) {
    SamplesSetup setup;
    WriteBytes(setup.Sample("a.pas"), "x");
    CollectSamples(setup.state);
    SamplesButtonView button = RefreshSamplesButton(setup.state);
    EXPECT_FALSE(button.Hide);
    EXPECT_TRUE(button.Enabled);
    EXPECT_EQ(button.Caption,
              std::string("Добавить примеры в подкаталог SAMPLES рабочего каталога [F7]"));

    // Samples are still there, so without an environment the button stays visible but disabled,
    // and the view brings no caption.
    setup.state.SelectedEnvironment = "";
    button = RefreshSamplesButton(setup.state);
    EXPECT_FALSE(button.Hide);
    EXPECT_FALSE(button.Enabled);
    EXPECT_FALSE(button.Caption.has_value());

    EXPECT_FALSE(RefreshTemplatesGroup(setup.state).Visible);
}

}  // namespace
}  // namespace zirk

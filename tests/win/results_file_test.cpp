// The results file against the real Win32 API: result codes, stamping,
// creation and its errors, read-only and locked files, short path names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../helpers/file_hold.h"
#include "../helpers/test_folder.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/win32.h"
#include "core/results_record.h"
#include "core/text.h"
#include "setup/results_file.h"

namespace zirk {
namespace {

using zirk::testing::FileHold;
using zirk::testing::ReadBytes;
using zirk::testing::ReadExistingBytes;
using zirk::testing::TestFolder;
using zirk::testing::WriteBytes;

// Holds a file open without sharing, as the exercise collection may.
UniqueHandle HoldOpen(const std::string& path) {
    // Share mode 0 makes further opens fail with a sharing violation until the returned handle
    // closes, so the callers give it a block of its own. OPEN_EXISTING does not create a missing
    // file; the handle is then invalid, which the callers check with Valid().
    return UniqueHandle(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The file must exist: for a missing path the API returns a value with all bits set, which would
// read as read-only here.
bool IsReadOnly(const std::string& path) {
    return (GetFileAttributesW(Wide(path).c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
}

void MakeReadOnly(const std::string& path) {
    // Read-only replaces the whole attribute set rather than being added to it. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
}

std::string Fixture(const std::string& name) {
    const char* root = std::getenv("ZIRK_FIXTURES");
    // With ZIRK_FIXTURES unset the path begins at the root of the current drive.
    return std::string(root != nullptr ? root : "") + "\\results\\" + name;
}

// "Иванов" in code page 866, as the results file stores it.
const std::string kIvanov866 = "\x88\xA2\xA0\xAD\xAE\xA2";

// A record as the file stores it: length byte 78, the text (code page 866)
// padded with spaces to 78.
std::string PaddedRecord(const std::string& text866) {
    // The text must already be in code page 866 and at most 78 bytes long, since the subtraction
    // is unsigned and would wrap. "A" gives the byte 78, the letter and 77 spaces: 79 bytes, the
    // step by which the tests count records.
    return std::string(1, 78) + text866 + std::string(78 - text866.size(), ' ');
}

// The fixture's header (written by an independent script from the format's
// description) with its owner record holding this text.
std::string HeaderWithOwnerText(const std::string& text866) {
    const std::string fixture = ReadExistingBytes(Fixture("Results.qrx"));
    // Takes records two and three of the fixture (bytes 79 to 236) and drops what follows them, so
    // the result is a bare header of 3 * 79 = 237 bytes.
    return PaddedRecord(text866) + fixture.substr(79, 2 * 79);
}

// Makes a folder the process's current directory while it lives.
class CurrentDirectoryAs {
public:
    // The current directory belongs to the whole process, and Windows does not remove a folder
    // while it is current. The guard therefore has to end before the TestFolder it was given,
    // which the tests ensure with an inner block.
    explicit CurrentDirectoryAs(const TestFolder& folder) {
        GetCurrentDirectoryW(MAX_PATH, previous_);
        EXPECT_TRUE(SetCurrentDirectoryW(folder.Wide().c_str()));
    }
    // A copy would restore the former directory a second time, at the end of its own life.
    CurrentDirectoryAs(const CurrentDirectoryAs&) = delete;
    CurrentDirectoryAs& operator=(const CurrentDirectoryAs&) = delete;
    ~CurrentDirectoryAs() { SetCurrentDirectoryW(previous_); }

private:
    wchar_t previous_[MAX_PATH] = {};
};

// The setup's folder, with a long name so that its short form differs.
struct SetupFolder {
    // Must stay declared before setupDir, whose initialiser uses it; members are initialised in
    // order of declaration.
    TestFolder dir;
    std::string setupDir = dir / "Zirk Setup Program Folder\\";
    // The folder has to exist on disk, because ShortPathName gives an empty string for a missing
    // one.
    SetupFolder() { CreateDirectoryW(Wide(setupDir).c_str(), nullptr); }
};

TEST(ResultsFile, CreatesTheHeaderOfThreeRecords) {
    SetupFolder setup;
    TestFolder work;
    RandomGenerator random(1);
    // The work folder is passed with a closing backslash here and without one in the next test;
    // both forms must reach the same file.
    CreateResultsFile(work.Path() + "\\", std::string("Пётр"), "|10ZIRK1", setup.setupDir, random);

    const std::string content = ReadExistingBytes(work / "Results.qrx");
    ASSERT_EQ(content.size(), 237u);
    // The owner record counted out: 4 bytes of name, 8 of suffix and 66 spaces make the 78 that
    // the length byte announces.
    const std::string owner =
        std::string(1, 78) + "\x8F\xF1\xE2\xE0|10ZIRK1" + std::string(66, ' ');
    EXPECT_EQ(content.substr(0, 79), owner);

    // The stored folder has no closing backslash, so it is cut off before the comparison.
    const std::string longFolder = setup.setupDir.substr(0, setup.setupDir.size() - 1);
    const std::string shortFolder = ShortPathName(longFolder);
    ASSERT_FALSE(shortFolder.empty());
    // Can hold only on a volume that keeps short names; otherwise both forms would be the same and
    // the record check below would prove nothing.
    EXPECT_NE(shortFolder, longFolder);
    EXPECT_EQ(content.substr(79, 79), PaddedRecord(shortFolder));

    // The owner comes back without its suffix, filled with spaces to 25 characters: 4 + 21 here.
    // ReadResultsHeader returns the same name without the spaces and splits "|10ZIRK1" into the
    // number 10 and the code ZIRK1.
    EXPECT_EQ(ReadResultsOwner(work.Path()), std::string("Пётр") + std::string(21, ' '));
    const ResultsHeader header = ReadResultsHeader(work.Path());
    EXPECT_EQ(header.result, kResultsOk);
    EXPECT_EQ(header.owner, std::string("Пётр"));
    EXPECT_EQ(header.number, 10);
    EXPECT_EQ(header.envCode, "ZIRK1");
}

TEST(ResultsFile, CreationReplacesAReadOnlyFileAndWhatFollowedItsHeader) {
    SetupFolder setup;
    TestFolder work;
    const std::string path = work / "Results.qrx";
    // Longer than a header, so that a file merely overwritten from its start would keep 1000 bytes
    // instead of 237.
    WriteBytes(path, std::string(1000, 'x'));
    MakeReadOnly(path);
    RandomGenerator random(2);
    // No suffix: the owner alone, as the results-file button writes it.
    CreateResultsFile(work.Path(), std::string("«Иванов»"), "", setup.setupDir, random);

    EXPECT_EQ(ResultsFileSize(path), 237u);
    const ResultsHeader header = ReadResultsHeader(work.Path());
    EXPECT_EQ(header.owner, std::string("лИванов»"));  // the lossy code page conversion
    EXPECT_EQ(header.envCode, "");
    // The changed quote is still one character, so the name counts 8 and 17 spaces fill it to 25.
    EXPECT_EQ(ReadResultsOwner(work.Path()), std::string("лИванов»") + std::string(17, ' '));
}

TEST(ResultsFile, FolderRecordWithoutAShortForm) {
    TestFolder work;
    RandomGenerator random(3);
    // A folder that does not exist has no short form: its long form is written
    // when it fits, else spaces.
    const std::string missing = std::string("C:\\Нет такой папки\\Zirk");
    CreateResultsFile(work.Path(), "A", "", missing + "\\", random);
    EXPECT_EQ(ReadExistingBytes(work / "Results.qrx").substr(79, 79),
              PaddedRecord("C:\\\x8D\xA5\xE2 \xE2\xA0\xAA\xAE\xA9 \xAF\xA0\xAF\xAA\xA8\\Zirk"));

    // 3 + 76 = 79 characters, one more than a record holds. The record then has only spaces, but
    // its length byte is still 78.
    const std::string tooLong = "C:\\" + std::string(76, 'a');
    CreateResultsFile(work.Path(), "A", "", tooLong, random);
    EXPECT_EQ(ReadExistingBytes(work / "Results.qrx").substr(79, 79), PaddedRecord(""));
}

TEST(ResultsFile, ShortPathName) {
    TestFolder dir;
    EXPECT_EQ(ShortPathName(dir / "missing"), "");

    // Folders whose short form is longer than 69 characters give none.
    std::string deep = dir.Path();
    std::string lastShort;
    // Each pass adds 17 characters to the long path while the short form grows more slowly. The
    // loop stops at the first folder whose short form is refused and leaves that folder in deep
    // for the last check.
    while (deep.size() < 240) {
        deep += "\\Long folder name";
        ASSERT_TRUE(CreateDirectoryW(Wide(deep).c_str(), nullptr));
        const std::string shortForm = ShortPathName(deep);
        if (shortForm.empty()) {
            break;
        }
        EXPECT_LE(shortForm.size(), 69u);
        lastShort = shortForm;
    }
    // Shows that at least one level did have a short form, so the empty result below comes from
    // the length and not from a volume without short names.
    EXPECT_FALSE(lastShort.empty());
    EXPECT_EQ(ShortPathName(deep), "");
}

TEST(ResultsFile, CreationFailureRaisesTheIoError) {
    SetupFolder setup;
    TestFolder work;
    RandomGenerator random(4);
    try {
        // The missing folder is not created on the way: the error carries the Win32 code and the
        // full path of the file that could not be made.
        CreateResultsFile(work / "missing\\", "A", "|10ZIRK1", setup.setupDir, random);
        FAIL() << "no error";
    } catch (const InOutError& error) {
        EXPECT_STREQ(InOutError::TypeName(), "EInOutError");
        EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
        EXPECT_STRNE(error.what(), "");
        EXPECT_EQ(error.Path(), work / "missing\\Results.qrx");
    }

    // A file the exercise collection holds open stays as it was.
    const std::string path = work / "Results.qrx";
    WriteBytes(path, "kept");
    {
        // The holder must be gone before the content is read back, as it shares nothing with
        // ReadBytes either.
        const UniqueHandle holder = HoldOpen(path);
        ASSERT_TRUE(holder.Valid());
        try {
            CreateResultsFile(work.Path(), "A", "|10ZIRK1", setup.setupDir, random);
            FAIL() << "no error";
        } catch (const InOutError& error) {
            EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
        }
    }
    EXPECT_EQ(ReadBytes(path), "kept");
}

TEST(ResultsFile, ReadHeaderResultCodes) {
    TestFolder dir;
    const std::string path = dir / "Results.qrx";
    struct Case {
        std::string folder;
        int result;
    };
    // A closing backslash must not change the answer, so both kinds of absence are asked for in
    // both spellings.
    const Case missing[] = {{dir / "missing", kResultsNoFolder},
                            {dir / "missing\\", kResultsNoFolder},
                            {dir.Path(), kResultsNoFile},
                            {dir.Path() + "\\", kResultsNoFile}};
    for (const Case& c : missing) {
        const ResultsHeader header = ReadResultsHeader(c.folder);
        EXPECT_EQ(header.result, c.result) << c.folder;
        // 10 is the number reported when no header could be read, so it does not by itself show
        // that the file held one; result has to be looked at first.
        EXPECT_EQ(header.number, 10);
    }

    const std::string full = HeaderWithOwnerText(kIvanov866 + "|12ZIRK1");
    // An empty file, exactly two records, and one byte less than the 237 of a full header.
    for (std::size_t size : {std::size_t{0}, std::size_t{158}, std::size_t{236}}) {
        WriteBytes(path, full.substr(0, size));
        const ResultsHeader header = ReadResultsHeader(dir.Path());
        EXPECT_EQ(header.result, kResultsTooShort) << size;
        EXPECT_EQ(header.owner, "");
        EXPECT_EQ(header.number, 10);
    }

    // The file is complete, so only the lock can explain the failures that follow.
    WriteBytes(path, full);
    {
        const UniqueHandle holder = HoldOpen(path);
        ASSERT_TRUE(holder.Valid());
        const ResultsHeader header = ReadResultsHeader(dir.Path());
        EXPECT_EQ(header.result, kResultsCannotOpen);
        EXPECT_EQ(header.envCode, "");
        EXPECT_EQ(SetResultsEnvironment(dir.Path(), 0, "ZIRK1"), kResultsCannotOpen);
        EXPECT_EQ(ReadResultsOwner(dir.Path()), "");
        // 0 marks an environment that could not be read; a readable header without a number gives
        // 1 instead, as the ReadEnvironment test shows.
        EXPECT_EQ(ReadResultsEnvironment(dir.Path()).number, 0);
    }

    // A read-only file is read and keeps its mark: reading changes nothing.
    MakeReadOnly(path);
    const ResultsHeader header = ReadResultsHeader(dir.Path());
    EXPECT_EQ(header.result, kResultsOk);
    EXPECT_EQ(header.owner, std::string("Иванов"));
    EXPECT_EQ(header.number, 12);
    EXPECT_NE(ReadResultsOwner(dir.Path()), "");
    EXPECT_TRUE(IsReadOnly(path));
    ClearReadOnly(path);
}

TEST(ResultsFile, EmptyFolderIsTheCurrentDirectory) {
    TestFolder dir;
    // The last bar separates owner from suffix, so "A|B|12zirk1" gives the owner "A|B", and the
    // code comes back in capitals.
    WriteBytes(dir / "Results.qrx", HeaderWithOwnerText("A|B|12zirk1"));
    ResultsHeader header;
    int stamped = 0;
    std::string owner;
    {
        // The results are kept in variables outside this block, so the checks run after the former
        // directory is back.
        const CurrentDirectoryAs current(dir);
        header = ReadResultsHeader("");
        stamped = SetResultsEnvironment("", 0, "zirk2");
        owner = ReadResultsOwner("");
    }

    EXPECT_EQ(header.result, kResultsOk);
    EXPECT_EQ(header.owner, "A|B");
    EXPECT_EQ(header.number, 12);
    EXPECT_EQ(header.envCode, "ZIRK1");
    EXPECT_EQ(stamped, kResultsOk);
    EXPECT_EQ(ReadResultsHeader(dir.Path()).envCode, "ZIRK2");
    EXPECT_EQ(owner, "");  // an empty folder reads no owner
}

TEST(ResultsFile, SetEnvironmentRewritesOnlyTheOwnerRecord) {
    TestFolder dir;
    const std::string path = dir / "Results.qrx";
    const std::string original = ReadExistingBytes(Fixture("Results.qrx"));
    // Three header records and two more behind them; the two extra ones show whether stamping
    // disturbs what follows the header.
    ASSERT_EQ(original.size(), 5 * 79u) << Fixture("Results.qrx");

    struct Case {
        int number;
        std::string expected;
    };
    // The fixture stores 12 and ZIRK0. The numbers 0, 13 and 44 leave the 12 in place while 16
    // replaces it; the code is replaced in each case and written in capitals.
    const Case cases[] = {{0, "|12ZIRK1"}, {13, "|12ZIRK1"}, {44, "|12ZIRK1"}, {16, "|16ZIRK1"}};
    for (const Case& c : cases) {
        WriteBytes(path, original);
        // Stamping has to succeed in spite of the read-only mark, so it is set anew on each pass.
        MakeReadOnly(path);
        EXPECT_EQ(SetResultsEnvironment(dir.Path() + "\\", c.number, "zirk1"), kResultsOk);
        const std::string content = ReadExistingBytes(path);
        ASSERT_EQ(content.size(), original.size());
        EXPECT_EQ(content.substr(0, 79), PaddedRecord(kIvanov866 + c.expected)) << c.number;
        EXPECT_EQ(content.substr(79), original.substr(79)) << c.number;
    }

    // Failures write nothing.
    EXPECT_EQ(SetResultsEnvironment(dir / "missing", 0, "ZIRK1"), kResultsNoFolder);
    TestFolder empty;
    EXPECT_EQ(SetResultsEnvironment(empty.Path(), 0, "ZIRK1"), kResultsNoFile);
    // Stamping must not create the file it failed to find.
    EXPECT_FALSE(FileExists(empty / "Results.qrx"));
    WriteBytes(path, original.substr(0, 158));
    EXPECT_EQ(SetResultsEnvironment(dir.Path(), 0, "ZIRK1"), kResultsTooShort);
    EXPECT_EQ(ReadExistingBytes(path), original.substr(0, 158));
}

TEST(ResultsFile, ReadsTheStoredFixture) {
    TestFolder dir;
    WriteBytes(dir / "Results.qrx", ReadExistingBytes(Fixture("Results.qrx")));
    EXPECT_EQ(ReadResultsOwner(dir.Path()), std::string("Иванов") + std::string(19, ' '));
    const ResultsHeader header = ReadResultsHeader(dir.Path());
    EXPECT_EQ(header.owner, std::string("Иванов"));
    EXPECT_EQ(header.number, 12);
    EXPECT_EQ(header.envCode, "ZIRK0");
}

TEST(ResultsFile, ReadEnvironment) {
    TestFolder dir;
    struct Case {
        std::string stored;
        std::string letters;
        int number;
    };
    // The letters and the digits after them are split: ZIRK12 gives 12, while missing digits and a
    // 0 both count as 1. A suffix without letters, or no suffix at all, gives empty letters and
    // still 1.
    const Case cases[] = {{"|10ZIRK1", "ZIRK", 1}, {"|10ZIRK", "ZIRK", 1},
                          {"|10ZIRK0", "ZIRK", 1}, {"|10ZIRK12", "ZIRK", 12},
                          {"|10", "", 1},          {"", "", 1}};
    for (const Case& c : cases) {
        WriteBytes(dir / "Results.qrx", HeaderWithOwnerText(kIvanov866 + c.stored));
        const EnvironmentCode code = ReadResultsEnvironment(dir.Path());
        EXPECT_EQ(code.letters, c.letters) << c.stored;
        EXPECT_EQ(code.number, c.number) << c.stored;
    }
    TestFolder empty;
    const EnvironmentCode none = ReadResultsEnvironment(empty.Path());
    EXPECT_EQ(none.letters, "");
    EXPECT_EQ(none.number, 0);
}

TEST(ResultsFile, OwnerOfADamagedOrMissingHeaderIsEmpty) {
    SetupFolder setup;
    TestFolder dir;
    const std::string path = dir / "Results.qrx";
    EXPECT_EQ(ReadResultsOwner(dir.Path()), "");
    EXPECT_EQ(ReadResultsOwner(dir / "missing"), "");

    RandomGenerator random(5);
    CreateResultsFile(dir.Path(), "Anna", "|10ZIRK1", setup.setupDir, random);
    std::string content = ReadExistingBytes(path);
    ASSERT_EQ(ReadResultsOwner(dir.Path() + "\\"), "Anna" + std::string(21, ' '));

    // This offset is the length byte of the third record. The owner record itself is intact, yet
    // the owner is refused because the header as a whole is not.
    content[2 * 79] = 33;  // third record cut to 33 characters
    WriteBytes(path, content);
    EXPECT_EQ(ReadResultsOwner(dir.Path()), "");

    // The cut falls just before the altered byte, so this case has two sound records and fails
    // only for want of the third.
    WriteBytes(path, content.substr(0, 2 * 79));
    EXPECT_EQ(ReadResultsOwner(dir.Path()), "");
}

// The exercise collection running with the file open: nothing is changed
// while it holds it; the owner is read whenever it shares reading, also
// while it holds the file open for writing.
TEST(ResultsFile, FileHeldByAnotherProgram) {
    SetupFolder setup;
    TestFolder dir;
    const std::string path = dir / "Results.qrx";
    RandomGenerator random(6);
    CreateResultsFile(dir.Path(), "Anna", "|10ZIRK1", setup.setupDir, random);
    const std::string original = ReadExistingBytes(path);

    struct Case {
        const wchar_t* share;
        bool ownerReadable;
    };
    // Reading the header and stamping are refused under each kind of hold, even where reading is
    // shared; only the owner and the size can still be had then. Deleting and creating fail in all
    // three cases.
    for (const Case& c : {Case{L"none", false}, Case{L"readwrite", true}, Case{L"writing", true}}) {
        FileHold hold(Wide(path), c.share);
        EXPECT_EQ(ReadResultsHeader(dir.Path()).result, kResultsCannotOpen) << c.share;
        EXPECT_EQ(SetResultsEnvironment(dir.Path(), 16, "ZIRK2"), kResultsCannotOpen);
        EXPECT_EQ(ReadResultsOwner(dir.Path()).empty(), !c.ownerReadable) << c.share;
        // A file that cannot be looked at has size 0, the same answer as a missing one.
        EXPECT_EQ(ResultsFileSize(path), c.ownerReadable ? 237u : 0u) << c.share;
        EXPECT_FALSE(DeleteResultsFile(dir.Path())) << c.share;
        EXPECT_THROW(CreateResultsFile(dir.Path(), "B", "", setup.setupDir, random), InOutError);
        // Released before the comparison, since a hold that shares nothing would keep ReadBytes
        // out as well. The bytes must have survived all the refused attempts above.
        hold.Release();
        EXPECT_EQ(ReadBytes(path), original) << c.share;
    }
}

TEST(ResultsFile, DeleteClearsReadOnlyAndReportsALockedFile) {
    TestFolder dir;
    const std::string path = dir / "Results.qrx";
    WriteBytes(path, "x");
    MakeReadOnly(path);
    // True means that no file is left, so a second call with nothing to delete succeeds too.
    EXPECT_TRUE(DeleteResultsFile(dir.Path()));
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(DeleteResultsFile(dir.Path()));  // nothing left to delete

    // An empty folder is not the current one.
    WriteBytes(path, "x");
    {
        const CurrentDirectoryAs current(dir);
        // The file does lie in the current directory, so a false here together with the file still
        // being there shows that the empty name was refused.
        EXPECT_FALSE(DeleteResultsFile(""));
    }
    EXPECT_TRUE(FileExists(path));

    WriteBytes(path, "x");
    {
        const UniqueHandle holder = HoldOpen(path);
        ASSERT_TRUE(holder.Valid());
        EXPECT_FALSE(DeleteResultsFile(dir.Path()));
    }
    EXPECT_TRUE(FileExists(path));
}

// Size 0 stands for a missing, an empty and a locked file and for a folder alike, so a caller
// cannot tell these apart by it.
TEST(ResultsFile, Size) {
    TestFolder dir;
    const std::string path = dir / "Results.qrx";
    EXPECT_EQ(ResultsFileSize(path), 0u);
    WriteBytes(path, "");
    EXPECT_EQ(ResultsFileSize(path), 0u);
    WriteBytes(path, std::string(300, 'r'));
    MakeReadOnly(path);
    EXPECT_EQ(ResultsFileSize(path), 300u);
    EXPECT_TRUE(IsReadOnly(path));  // looking at it changes nothing
    ClearReadOnly(path);
    {
        const UniqueHandle holder = HoldOpen(path);
        ASSERT_TRUE(holder.Valid());
        EXPECT_EQ(ResultsFileSize(path), 0u);
    }
    EXPECT_EQ(ResultsFileSize(dir.Path()), 0u);  // a folder is no file
}

}  // namespace
}  // namespace zirk

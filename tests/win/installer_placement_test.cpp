// Placing unpacked files: destinations, excluded folders, kept and system
// files, recorded folders, an old file held open by another program, and
// the rollback of what placement recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "../helpers/file_hold.h"
#include "../helpers/installer_sandbox.h"
#include "common/files.h"
#include "common/handles.h"
#include "core/paths.h"
#include "core/text.h"
#include "installer/install_engine.h"

namespace zirk {
namespace {

using testing::InstallerSandbox;
using testing::PlacedFiles;
using testing::ReadBytes;
using testing::SetWriteTime;
using testing::WriteBytes;

// Failed updates without a reason: given up at the question, or nothing
// that an old file's rights could explain.
std::vector<FailedUpdate> Listed(std::initializer_list<std::string> paths) {
    // The iterator pair builds each FailedUpdate from its path alone, which is what makes these
    // entries ones without a reason.
    return {paths.begin(), paths.end()};
}

// File times count steps of 100 nanoseconds, 10,000,000 to the second, so a day is 864,000,000,000
// steps. The ull suffix makes the product 64 bits wide, which it needs.
constexpr std::uint64_t kDay = 24ull * 3600 * 10'000'000;
constexpr std::uint64_t kBaseTime = 132'000'000'000'000'000ull;  // 2019

// Tests built on this call PlaceFile directly instead of going through a whole run, so the
// constructor names and creates the staging folder itself. It lies inside the install folder as
// TEMP.
struct PlacementSandbox : InstallerSandbox {
    PlacementSandbox() {
        engine->State().StagingDir = Inst("TEMP");
        ForceDirectories(engine->State().StagingDir);
    }
    // The folder is read from the engine's state at the time of the call, so a test that points
    // StagingDir elsewhere stages its files there from then on.
    std::string Staged(const std::string& name) const {
        return engine->State().StagingDir + "\\" + name;
    }
    // The name is a stored name such as SYSTEM\old.dll, whose subfolder must exist in staging
    // before the file can be written. A time of 0 leaves the write time as the file system set it.
    void Stage(const std::string& name, const std::string& content, std::uint64_t time = 0) {
        ForceDirectories(FolderOf(Staged(name)));
        WriteBytes(Staged(name), content);
        if (time != 0) {
            SetWriteTime(Staged(name), time);
        }
    }
    // Puts a file at its destination before placement. Unlike Stage, it takes the full path, as
    // built by Inst or Sys.
    void Existing(const std::string& path, const std::string& content, std::uint64_t time = 0) {
        ForceDirectories(FolderOf(path));
        WriteBytes(path, content);
        if (time != 0) {
            SetWriteTime(path, time);
        }
    }
};

TEST(PlaceFile, TableOfEntries) {
    PlacementSandbox box;
    // The entries below try this in both directions: Doc\a.txt and doc\Sub\b.txt match DOC
    // whatever their case, while Docs\c.txt merely begins with the same letters and must be
    // placed.
    box.params.ExcludedTopDirs = {"DOC"};
    box.Existing(box.Inst("readme.txt"), "old readme");
    // A read-only file from an earlier installation must be replaced like any other, and without a
    // question.
    SetFileAttrs(box.Inst("readme.txt"), FILE_ATTRIBUTE_READONLY);
    box.Existing(box.Inst("XL.INI"), "old xl");
    box.Existing(box.Inst("Data\\XL.INI"), "old data xl");
    // The three system files share one date, base + 2 days. The staged ones are dated base + 1, +
    // 2 and + 3 days, so they are older, equally old and newer, and just the last may replace its
    // file.
    box.Existing(box.Sys("old.dll"), "existing old", kBaseTime + 2 * kDay);
    box.Existing(box.Sys("same.dll"), "existing same", kBaseTime + 2 * kDay);
    box.Existing(box.Sys("new.dll"), "existing new", kBaseTime + 2 * kDay);
    box.Existing(box.Inst("ZIRKSetup.exe"), "old setup");

    const std::vector<std::pair<std::string, std::uint64_t>> entries = {
        {"readme.txt", 0},
        {"xl.ini", 0},
        {"Data\\XL.INI", 0},
        {"Doc\\a.txt", 0},
        {"doc\\Sub\\b.txt", 0},
        {"Docs\\c.txt", 0},
        {"SYSTEM\\old.dll", kBaseTime + kDay},
        {"system\\same.dll", kBaseTime + 2 * kDay},
        {"SYSTEM\\new.dll", kBaseTime + 3 * kDay},
        {"Samples\\Sub\\a.pas", 0},
        {"QRX.INI", 0},
    };
    for (const auto& [name, time] : entries) {
        box.Stage(name, "new " + name, time);
    }
    for (const auto& [name, time] : entries) {
        box.engine->PlaceFile(name);
    }
    // The setup copy is missing from staging: the old one stays, listed.
    box.engine->PlaceFile("ZIRKSetup.exe");

    const auto& state = box.engine->State();
    EXPECT_TRUE(box.ui.questions.empty());
    EXPECT_EQ(ReadBytes(box.Inst("readme.txt")), "new readme.txt");
    EXPECT_EQ(ReadBytes(box.Inst("XL.INI")), "old xl");
    // A kept file's staged copy is deleted at once, whereas that of an excluded entry is left
    // where it is.
    EXPECT_FALSE(FileExists(box.Staged("xl.ini")));
    // The kept name covers XL.INI at the top of the install folder. The same file name in Data is
    // an ordinary file and gets replaced.
    EXPECT_EQ(ReadBytes(box.Inst("Data\\XL.INI")), "new Data\\XL.INI");
    EXPECT_FALSE(FileExists(box.Inst("Doc\\a.txt")));
    EXPECT_FALSE(FileExists(box.Inst("doc\\Sub\\b.txt")));
    EXPECT_TRUE(FileExists(box.Staged("Doc\\a.txt")));  // goes with the staging folder
    EXPECT_EQ(ReadBytes(box.Inst("Docs\\c.txt")), "new Docs\\c.txt");
    EXPECT_EQ(ReadBytes(box.Sys("old.dll")), "existing old");
    EXPECT_EQ(ReadBytes(box.Sys("same.dll")), "existing same");
    EXPECT_EQ(ReadBytes(box.Sys("new.dll")), "new SYSTEM\\new.dll");
    EXPECT_EQ(ReadBytes(box.Inst("Samples\\Sub\\a.pas")), "new Samples\\Sub\\a.pas");
    EXPECT_EQ(ReadBytes(box.Inst("QRX.INI")), "new QRX.INI");
    EXPECT_EQ(ReadBytes(box.Inst("ZIRKSetup.exe")), "old setup");

    // Log lines take the spelling of the stored name, so the kept file appears as xl.ini although
    // it is XL.INI on disk. The system, excluded and failed entries have no line.
    const std::vector<std::string> logged = {
        box.Inst("readme.txt"),          box.Inst("xl.ini"),
        box.Inst("Data\\XL.INI"),        box.Inst("Docs\\c.txt"),
        box.Inst("Samples\\Sub\\a.pas"), box.Inst("QRX.INI"),
    };
    EXPECT_EQ(JournalLogLines(box.journal->Records()), logged);
    // The kept file that was already there was not written by the run.
    std::vector<std::string> written = logged;
    // Index 1 is xl.ini. Once it is gone, index 3 is Samples\Sub\a.pas, so new.dll goes in between
    // Docs\c.txt and the sample, which is its turn in the order of the entries.
    written.erase(written.begin() + 1);
    written.insert(written.begin() + 3, box.Sys("new.dll"));
    EXPECT_EQ(PlacedFiles(*box.journal), written);

    // The destination has an old file, so the entry counts as a failed update and not as a failed
    // creation.
    EXPECT_EQ(state.Failures.FailedUpdates, Listed({box.Inst("ZIRKSetup.exe")}));
    EXPECT_TRUE(state.Failures.FailedCreations.empty());

    // Only folders the placement made are recorded, upper-cased, the
    // deeper one for Samples\Sub.
    const std::vector<std::string> folders = {box.root.Path() + "\\ZIRKWork",
                                              UpperAscii(box.Inst("Docs")),
                                              UpperAscii(box.Inst("Samples\\Sub"))};
    EXPECT_EQ(box.params.CreateFolders, folders);
    EXPECT_TRUE(DirectoryExists(box.Inst("Samples")));
}

TEST(PlaceFile, EntryPredicates) {
    const std::vector<std::string> excluded = {"DOC", std::string("ПРИМЕРЫ")};
    EXPECT_TRUE(IsExcludedEntry("Doc", excluded));
    EXPECT_TRUE(IsExcludedEntry("doc\\Sub", excluded));
    // Spaces around the folder name do not count in the comparison.
    EXPECT_TRUE(IsExcludedEntry(" Doc ", excluded));
    EXPECT_TRUE(IsExcludedEntry(std::string("примеры\\1"), excluded));
    EXPECT_FALSE(IsExcludedEntry("Docs", excluded));
    // An empty name has no top folder that could match, so it is not excluded.
    EXPECT_FALSE(IsExcludedEntry("", excluded));
    EXPECT_TRUE(IsSystemEntry("system\\remzap.exe"));
    // It takes the folder name and a backslash after it: SYSTEM alone is not a system entry, nor
    // is a longer name such as SYSTEM32\a.dll.
    EXPECT_FALSE(IsSystemEntry("SYSTEM"));
    EXPECT_FALSE(IsSystemEntry("SYSTEM32\\a.dll"));
    const std::vector<std::string> kept = {"XL.INI", std::string("ЁЖ.INI")};
    EXPECT_TRUE(IsKeptFile("xl.ini", kept));
    // Ё lies outside the run of letters from А to Я in Unicode, so a case conversion that shifts
    // that range alone would miss this pair.
    EXPECT_TRUE(IsKeptFile(std::string("ёж.ini"), kept));
    // The whole stored name is compared, not just its last part, so a file of the same name in a
    // subfolder is not kept.
    EXPECT_FALSE(IsKeptFile("Data\\XL.INI", kept));
}

// A file held open by another process, as a running program holds its files.
class Holder {
public:
    // program: file_holder.exe, or a copy of it under another name.
    Holder(const std::string& path, const char* mode,
           const std::string& program = testing::TestBinPath("file_holder.exe"))
        : path_(path) {
        // Both paths are quoted so that spaces do not split them. The command line has to be a
        // writable buffer, because CreateProcessW may change it in place.
        std::wstring command =
            L"\"" + Wide(program) + L"\" \"" + Wide(path) + L"\" " + Wide(mode) + L" 60";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process_)) {
            throw std::runtime_error("cannot start file_holder.exe");
        }
        // The process handle stays open for Release to wait on; the thread handle is of no use
        // here.
        CloseHandle(process_.hThread);
        // The helper shows that it has the file by a second file beside it with ".held" added.
        // Waiting for that, in steps of 20 ms and for about 10 seconds at the longest, means that
        // a constructed Holder really holds its file.
        for (int waited = 0; !FileExists(path + ".held"); waited += 20) {
            if (waited > 10000) {
                throw std::runtime_error("file_holder.exe did not take the file");
            }
            Sleep(20);
        }
    }
    // A copy would own the same process handle and close it a second time.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // Tests call this from an answer to the question, and the destructor calls it again. The
    // handle set to null makes the second call do nothing.
    void Release() {
        if (process_.hProcess == nullptr) {
            return;
        }
        // The ".release" file asks the helper to let go. Waiting for the process itself matters
        // too: its own program file cannot be replaced while it runs, and the engine tries again
        // soon after this returns.
        WriteBytes(path_ + ".release", "");
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
    }
    ~Holder() { Release(); }

private:
    std::string path_;
    PROCESS_INFORMATION process_{};
};

// The text is spelled out here in full, so a change in the installer's wording, quotes or line
// break fails the tests that compare it.
std::string ExpectedQuestion(const std::string& destination) {
    return std::string("Ошибка при обновлении файла \"") + destination +
           std::string(
               "\". Возможно, прежняя версия файла используется в одном из работающих приложений. "
               "Закройте все приложения, кроме программы установки Zirk Studio, и повторите "
               "попытку обновления, нажав кнопку \"Повтор\".\r\nПри повторном возникновении "
               "ошибки нажмите кнопку \"Далее\".");
}

TEST(PlaceFile, HeldFileRetryAfterReleaseReplacesIt) {
    for (const char* mode : {"none", "readwrite"}) {
        SCOPED_TRACE(mode);
        PlacementSandbox box;
        const std::string destination = box.Inst("lib\\engine.dll");
        box.Existing(destination, "old engine");
        box.Stage("lib\\engine.dll", "new engine");
        // Declared after box and therefore destroyed before it, so the helper has let go of the
        // file by the time the sandbox is taken down.
        Holder holder(destination, mode);
        // An answer pairs the choice, true for another try, with an action to carry out at that
        // moment. The first try fails and asks, the second fails and asks again, and the third
        // succeeds because the file was released during the second question.
        box.ui.answers.push_back({true, nullptr});                    // still held
        box.ui.answers.push_back({true, [&] { holder.Release(); }});  // closed, then Повтор
        box.engine->PlaceFile("lib\\engine.dll");

        ASSERT_EQ(box.ui.questions.size(), 2u);
        EXPECT_EQ(box.ui.questions[0], ExpectedQuestion(destination));
        EXPECT_EQ(ReadBytes(destination), "new engine");
        EXPECT_TRUE(box.engine->State().Failures.FailedUpdates.empty());
        // The failed tries leave no trace: the file is logged once and recorded as placed once, by
        // the try that succeeded.
        EXPECT_EQ(JournalLogLines(box.journal->Records()), std::vector<std::string>{destination});
        EXPECT_EQ(PlacedFiles(*box.journal), std::vector<std::string>{destination});
    }
}

TEST(PlaceFile, HeldFileIgnoreKeepsTheOldFile) {
    PlacementSandbox box;
    const std::string destination = box.Inst("engine.dll");
    box.Existing(destination, "old engine");
    SetFileAttrs(destination, FILE_ATTRIBUTE_READONLY);
    box.Stage("engine.dll", "new engine");
    {
        // The inner block ends the holder before the checks, so they read a file that nobody has
        // open.
        Holder holder(destination, "read");
        // False gives up on the file. The old version then stays, the staged one is deleted, and
        // the path is listed as a failed update.
        box.ui.answers.push_back({false, nullptr});
        box.engine->PlaceFile("engine.dll");
    }
    EXPECT_EQ(box.ui.questions.size(), 1u);
    EXPECT_EQ(ReadBytes(destination), "old engine");
    EXPECT_FALSE(FileExists(box.Staged("engine.dll")));
    EXPECT_EQ(box.engine->State().Failures.FailedUpdates, Listed({destination}));
    EXPECT_TRUE(JournalLogLines(box.journal->Records()).empty());
    EXPECT_TRUE(PlacedFiles(*box.journal).empty());
}

// Windows refuses to replace a running program's file with "access denied",
// as it refuses a file the user may not change; the running program is
// asked about, and its file replaced once the program has ended.
TEST(PlaceFile, RunningProgramIsAskedAboutAndReplacedWhenItEnds) {
    PlacementSandbox box;
    box.engine->State().StagingCreated = true;
    const std::string destination = box.Inst("tool.exe");
    // The old tool.exe is a copy of the holder program, so it can be started from the very place
    // where the new file has to go.
    ASSERT_TRUE(CopyFileOver(testing::TestBinPath("file_holder.exe"), destination));
    box.Stage("tool.exe", "new tool");
    WriteBytes(box.Inst("hold.txt"), "held by the running tool");
    // Here the process runs from the destination itself. What stands in the way is the running
    // program; hold.txt just gives it a file to hold, so that it stays alive until Release.
    Holder running(box.Inst("hold.txt"), "read", destination);
    box.ui.answers.push_back({true, nullptr});                     // still running
    box.ui.answers.push_back({true, [&] { running.Release(); }});  // ended, then Повтор
    box.engine->PlaceFile("tool.exe");

    ASSERT_EQ(box.ui.questions.size(), 2u);
    EXPECT_EQ(box.ui.questions[0], ExpectedQuestion(destination));
    EXPECT_EQ(ReadBytes(destination), "new tool");
    EXPECT_TRUE(box.engine->State().Failures.FailedUpdates.empty());
}

// Failures that no closing of programs can cure: listed at once, without
// the retry question, and what stood there stays as it was.
TEST(PlaceFile, FailuresThatRetryCannotCureAreListedWithoutAsking) {
    // The stored name is the entry to place. The arrange step builds the obstacle before the file
    // is staged, and the check step looks at the obstacle after placement.
    struct Case {
        const char* name;
        const char* stored;
        std::function<void(PlacementSandbox&)> arrange;
        std::function<void(PlacementSandbox&)> check;
    };
    const Case cases[] = {
        {"a folder stands where the file goes", "readme.txt",
         [](PlacementSandbox& box) {
             ForceDirectories(box.Inst("readme.txt"));
             WriteBytes(box.Inst("readme.txt\\inside.txt"), "inside");
         },
         [](PlacementSandbox& box) {
             EXPECT_EQ(ReadBytes(box.Inst("readme.txt\\inside.txt")), "inside");
         }},
        {"a file stands where its folder goes", "Samples\\a.pas",
         [](PlacementSandbox& box) { WriteBytes(box.Inst("Samples"), "a file, not a folder"); },
         [](PlacementSandbox& box) {
             EXPECT_EQ(ReadBytes(box.Inst("Samples")), "a file, not a folder");
         }},
        {"a read-only file stands where its folder goes", "Doc\\Sub\\b.txt",
         [](PlacementSandbox& box) {
             ForceDirectories(box.Inst("Doc"));
             WriteBytes(box.Inst("Doc\\Sub"), "read-only file");
             SetFileAttrs(box.Inst("Doc\\Sub"), FILE_ATTRIBUTE_READONLY);
         },
         [](PlacementSandbox& box) {
             EXPECT_EQ(ReadBytes(box.Inst("Doc\\Sub")), "read-only file");
             // Windows refuses to delete a read-only file, so the attribute is taken off before
             // the sandbox goes.
             SetFileAttrs(box.Inst("Doc\\Sub"), FILE_ATTRIBUTE_NORMAL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementSandbox box;
        box.engine->State().StagingCreated = true;
        c.arrange(box);
        box.Stage(c.stored, "new");
        box.engine->PlaceFile(c.stored);

        EXPECT_TRUE(box.ui.questions.empty());
        // In the two cases where a file blocks the folder, no older version stood at the
        // destination, yet the entry is still listed as a failed update.
        EXPECT_EQ(box.engine->State().Failures.FailedUpdates, Listed({box.Inst(c.stored)}));
        EXPECT_TRUE(JournalLogLines(box.journal->Records()).empty());
        EXPECT_TRUE(PlacedFiles(*box.journal).empty());
        // The staged file is deleted although it never reached its destination.
        EXPECT_FALSE(FileExists(box.Staged(c.stored)));
        c.check(box);
    }
}

// The identity of a file's data: the same for two names of one file.
std::optional<std::pair<DWORD, DWORD>> FileIndex(const std::string& path) {
    // An access of 0 is enough to query the file's data, and the full sharing flags keep this
    // handle from getting in the way of other opens. A path that cannot be opened gives no value,
    // which the caller checks for the old file.
    UniqueHandle file(CreateFileW(Wide(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info)) {
        return std::nullopt;
    }
    return std::make_pair(info.nFileIndexHigh, info.nFileIndexLow);
}

// The old version of a replaced file is kept without a copy where the
// staging folder is on the same volume: the kept file is the old file
// itself. Only across volumes is it copied. Either way the rollback puts
// it back, read-only attribute included.
TEST(PlaceFile, OldVersionIsKeptWithoutACopyOnTheSameVolume) {
    // Wine normally maps drive Z: to the root of the Unix file system, so this is a folder below
    // /dev/shm. The process id keeps test processes running side by side apart.
    const std::string shm = "Z:\\dev\\shm\\zirk-keep-" + std::to_string(GetCurrentProcessId());
    for (const bool otherVolume : {false, true}) {
        SCOPED_TRACE(otherVolume ? "staging on another volume" : "staging on the same volume");
        PlacementSandbox box;
        if (otherVolume) {
            if (!DirectoryExists("Z:\\dev\\shm") || !ForceDirectories(shm + "\\TEMP")) {
                // GTEST_SKIP leaves the whole test, not just this pass. The pass on the same
                // volume comes first in the list and has been checked by then.
                GTEST_SKIP() << "no second file system";
            }
            box.engine->State().StagingDir = shm + "\\TEMP";
        }
        box.engine->State().StagingCreated = true;
        const std::string destination = box.Inst("lib\\engine.dll");
        box.Existing(destination, "old engine");
        SetFileAttrs(destination, FILE_ATTRIBUTE_READONLY);
        // This must be read before placement, while the path still leads to the old file.
        // Afterwards the same path names the new one.
        const auto oldIndex = FileIndex(destination);
        ASSERT_TRUE(oldIndex);
        box.Stage("lib\\engine.dll", "new engine");
        box.engine->PlaceFile("lib\\engine.dll");

        EXPECT_TRUE(box.ui.questions.empty());
        ASSERT_EQ(ReadBytes(destination), "new engine");
        const auto& records = box.journal->Records();
        // The search runs from the end of the journal and so finds the newest record of a kept
        // file.
        const auto keep = std::find_if(records.rbegin(), records.rend(), [](const auto& record) {
            return record.kind == JournalKind::FileKept;
        });
        ASSERT_NE(keep, records.rend());
        EXPECT_EQ(keep->method, otherVolume ? KeepMethod::Copy : KeepMethod::HardLink);
        const std::string kept = keep->kept;
        // The kept file lies directly in the staging folder, without the lib subfolder of its
        // destination.
        EXPECT_EQ(FolderOf(kept), box.engine->State().StagingDir);
        EXPECT_EQ(ReadBytes(kept), "old engine");
        // On the same volume the kept name and the old file share one identity, as hard links do.
        // A copy on another volume has to have its own.
        EXPECT_EQ(FileIndex(kept) == oldIndex, !otherVolume);

        EXPECT_TRUE(box.journal->RollBack().Complete());
        EXPECT_EQ(ReadBytes(destination), "old engine");
        // A missing file counts as having no attributes, so it fails this check instead of
        // slipping through.
        EXPECT_EQ(FileAttributes(destination).value_or(0) & FILE_ATTRIBUTE_READONLY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        EXPECT_FALSE(FileExists(kept));
        SetFileAttrs(destination, FILE_ATTRIBUTE_NORMAL);
    }
    DeleteTree(shm);
}

TEST(PlaceFile, SystemFolderOnAnotherDrive) {
    // Under Wine, /dev/shm is another file system than the destination: a
    // plain rename between them fails as between two drives.
    PlacementSandbox box;
    const std::string shm = "Z:\\dev\\shm\\zirk-sys-" + std::to_string(GetCurrentProcessId());
    if (!DirectoryExists("Z:\\dev\\shm") || !ForceDirectories(shm)) {
        GTEST_SKIP() << "no second file system";
    }
    box.folders.SystemDir = shm;
    // The probe finds out whether the two folders really are on different file systems. Without
    // MOVEFILE_COPY_ALLOWED the move does not fall back to copying, so across devices it fails
    // with ERROR_NOT_SAME_DEVICE. Any other outcome would make the test meaningless.
    box.Stage("probe.tmp", "probe");
    const bool crossDevice =
        !MoveFileExW(Wide(box.Staged("probe.tmp")).c_str(), Wide(shm + "\\probe.tmp").c_str(), 0) &&
        GetLastError() == ERROR_NOT_SAME_DEVICE;
    // If the rename did work, the probe now lies in the other folder and has to go before that
    // folder can be removed.
    DeleteFileW(Wide(shm + "\\probe.tmp").c_str());
    if (!crossDevice) {
        RemoveDir(shm);
        GTEST_SKIP() << "the rename did not cross a device";
    }

    box.Existing(box.Sys("new.dll"), "existing", kBaseTime);
    // The first file replaces one that is a day older, the second has nothing at its destination.
    // Neither can arrive by a plain rename, as the probe has just shown.
    box.Stage("SYSTEM\\new.dll", "newer", kBaseTime + kDay);
    box.Stage("SYSTEM\\added.dll", "added", kBaseTime + kDay);
    box.engine->PlaceFile("SYSTEM\\new.dll");
    box.engine->PlaceFile("SYSTEM\\added.dll");

    EXPECT_EQ(ReadBytes(box.Sys("new.dll")), "newer");
    EXPECT_EQ(ReadBytes(box.Sys("added.dll")), "added");
    EXPECT_FALSE(FileExists(box.Staged("SYSTEM\\new.dll")));
    EXPECT_FALSE(FileExists(box.Sys("new.dll.zirk-new")));
    EXPECT_TRUE(box.ui.questions.empty());
    // System files get no log line, even when they were placed successfully.
    EXPECT_TRUE(JournalLogLines(box.journal->Records()).empty());
    // This system folder lies outside the sandbox, so the test clears it away itself, files first.
    RemoveFile(box.Sys("new.dll"));
    RemoveFile(box.Sys("added.dll"));
    RemoveDir(shm);
}

TEST(PlaceFile, DamagedEntriesAreListedUnlessPlacementWouldSkipThem) {
    PlacementSandbox box;
    box.params.ExcludedTopDirs = {"DOC"};
    box.Existing(box.Inst("XL.INI"), "old xl");
    box.Existing(box.Sys("old.dll"), "existing", kBaseTime + 2 * kDay);
    box.Existing(box.Inst("readme.txt"), "old readme");

    // No file is staged in this test. RecordDamagedEntry goes by name and time alone and has to
    // reach the same decision to skip as PlaceFile would.
    box.engine->RecordDamagedEntry("readme.txt", kBaseTime);
    box.engine->RecordDamagedEntry("XL.INI", kBaseTime);           // kept, present: skipped
    box.engine->RecordDamagedEntry("ZIRK.INI", kBaseTime);         // kept, absent
    box.engine->RecordDamagedEntry("Doc\\a.txt", kBaseTime);       // excluded
    box.engine->RecordDamagedEntry("SYSTEM\\old.dll", kBaseTime);  // not newer
    box.engine->RecordDamagedEntry("SYSTEM\\new.dll", kBaseTime);  // absent

    // The absent system file is listed as a failed update, while the absent kept file ZIRK.INI
    // goes to the failed creations.
    EXPECT_EQ(box.engine->State().Failures.FailedUpdates,
              Listed({box.Inst("readme.txt"), box.Sys("new.dll")}));
    EXPECT_EQ(box.engine->State().Failures.FailedCreations,
              std::vector<std::string>{box.Inst("ZIRK.INI")});
    EXPECT_EQ(ReadBytes(box.Inst("readme.txt")), "old readme");
}

// Everything below folder but the staging folder TEMP: "path/" for folders,
// "path=content" for files, with " [r]" when read-only.
void CollectTree(const std::string& folder, const std::string& prefix,
                 std::set<std::string>& tree) {
    WIN32_FIND_DATAW entry;
    // A folder that is missing or cannot be listed adds nothing, so it looks the same as an empty
    // one.
    FindHandle listing(FindFirstFileW((Wide(folder) + L"\\*").c_str(), &entry));
    if (!listing) {
        return;
    }
    do {
        const std::string name = Narrow(entry.cFileName);
        const std::string path = prefix + name;
        // The whole relative path is compared with TEMP, so the staging folder at the top is left
        // out while a folder such as Docs\TEMP would be listed.
        if (name == "." || name == ".." || path == "TEMP") {
            continue;
        }
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders get an entry of their own, so an empty folder that a rollback left behind
            // shows up as a difference.
            tree.insert(path + "/");
            CollectTree(folder + "\\" + name, path + "\\", tree);
        } else {
            // A file that cannot be read is entered with "?" as its content, which makes the
            // comparison fail and still names the file.
            tree.insert(path + "=" + ReadBytes(folder + "\\" + name).value_or("?") +
                        ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? " [r]" : ""));
        }
    } while (FindNextFileW(listing.Get(), &entry));
}

std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> tree;
    CollectTree(folder, "", tree);
    return tree;
}

// "path=content", " [r]" at the end for read-only.
void MakeFile(const std::string& folder, const std::string& line) {
    const bool readOnly = line.ends_with(" [r]");
    const std::string text = readOnly ? line.substr(0, line.size() - 4) : line;
    const std::size_t equals = text.find('=');
    const std::string path = folder + "\\" + text.substr(0, equals);
    ForceDirectories(FolderOf(path));
    WriteBytes(path, text.substr(equals + 1));
    // The attribute comes last, because a read-only file could not be opened for writing.
    if (readOnly) {
        SetFileAttrs(path, FILE_ATTRIBUTE_READONLY);
    }
}

struct UndoCase {
    const char* name;
    std::vector<std::string> before;     // the destination's files from before the run
    std::vector<std::string> placed;     // stored names, in the order placed
    std::vector<std::string> duringRun;  // files someone else put there meanwhile
    std::set<std::string> after;         // the destination after the rollback
};

// Placement records into the journal; undoing it newest first takes back
// exactly what the run did, however the folders nest and however often a
// file was replaced. Staged files are read-only, as an archive may store them.
TEST(RunJournal, RollbackTakesBackWhatPlacementDidNewestFirst) {
    const UndoCase cases[] = {
        {"folders made for two subfolders go, and their parent",
         {},
         {"Samples\\Basics\\a.pas", "Samples\\Loops\\b.pas", "Samples\\c.pas"},
         {},
         {}},
        {"a file replaced twice comes back as it was",
         {"readme.txt=old readme [r]"},
         {"readme.txt", "Doc\\a.txt", "readme.txt"},
         {},
         {"readme.txt=old readme [r]"}},
        {"a folder someone else put a file in stays with that file",
         {},
         {"Docs\\a.txt", "Docs\\b.txt"},
         {"Docs\\user.txt=mine"},
         {"Docs/", "Docs\\user.txt=mine"}},
        {"files from before stay in the folders the run used",
         {"Data\\keep.txt=kept", "Data\\c.txt=old c"},
         {"Data\\new.txt", "Data\\Sub\\x.txt", "Data\\c.txt"},
         {},
         {"Data/", "Data\\keep.txt=kept", "Data\\c.txt=old c"}},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementSandbox box;
        box.engine->State().StagingCreated = true;  // copies of replaced files are kept
        for (const std::string& file : c.before) {
            MakeFile(box.folders.InstallDir, file);
        }
        // The number goes up with each file placed, so a name placed twice gets different
        // contents. In the second case readme.txt is version 1 and then version 3. Undone oldest
        // first, it would end up as version 1 again instead of the user's file.
        int version = 0;
        for (const std::string& name : c.placed) {
            box.Stage(name, "version " + std::to_string(++version));
            SetFileAttrs(box.Staged(name), FILE_ATTRIBUTE_READONLY);
            box.engine->PlaceFile(name);
            // Makes sure that the placement took effect. Otherwise a run that did nothing would
            // pass the rollback check as well.
            ASSERT_EQ(ReadBytes(box.Inst(name)), "version " + std::to_string(version));
        }
        // These files come after placement, so they can land in a folder that the run itself made,
        // such as Docs.
        for (const std::string& file : c.duringRun) {
            MakeFile(box.folders.InstallDir, file);
        }

        // A folder that stays because of someone else's file does not make the rollback
        // incomplete.
        EXPECT_TRUE(box.journal->RollBack().Complete());

        EXPECT_EQ(Tree(box.folders.InstallDir), c.after);
        EXPECT_FALSE(FileExists(box.journal->Path()));  // the run has ended
        EXPECT_TRUE(box.ui.questions.empty());
    }
}

// A kept version that cannot be put back (the run's new file is held by a
// program when the rollback comes) is never deleted: it stays in the
// staging folder, the run's file stays in its place, and the user is told.
TEST(InstallRunRollback, KeptVersionThatCannotGoBackIsLeftAndNamed) {
    // This test goes through Run as a whole, from the volume to the messages and the exit code, so
    // it uses the plain sandbox and leaves the staging folder to the engine.
    testing::InstallerSandbox box;
    box.params.CreateFolders.clear();
    box.AddVolume("flip-last.dat");
    const std::string held = box.Inst("Docs\\c.txt");
    const std::string other = box.Inst("Data\\XL.INI");
    ForceDirectories(FolderOf(held));
    ForceDirectories(FolderOf(other));
    WriteBytes(held, "the user's c.txt");
    WriteBytes(other, "the user's data xl");
    // Held from the damaged-data message on, so the rollback cannot put it back.
    std::unique_ptr<testing::FileHold> hold;
    // The file must be free while the run replaces it and held when the rollback starts, and the
    // first message falls between the two. The check on hold keeps the second message from taking
    // the file again.
    box.ui.onMessage = [&] {
        if (!hold) {
            hold = std::make_unique<testing::FileHold>(Wide(held));
        }
    };
    box.engine->Run();
    // The hold ends before the contents of the file are checked below.
    hold.reset();
    const testing::ScriptedUi& ui = box.ui;
    const InstallEngine& engine = *box.engine;

    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.messages[1].kind, MessageKind::Warning);
    const std::string& text = ui.messages[1].text;
    const std::string head =
        std::string("Не удалось вернуть на место прежние версии следующих файлов:\r\n\"") + held +
        std::string("\" (сохранена как \"");
    // The checks on the head and the tail stop the test on failure, because the cut below relies
    // on both. A text that begins with head is also long enough for taking its last 3 characters.
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    ASSERT_EQ(text.substr(text.size() - 3), "\").");
    // What remains between the head and the closing quote, bracket and full stop is the path of
    // the kept copy. Were a second file named in the message, it would end up in this string and
    // the folder check would fail.
    const std::string copy = text.substr(head.size(), text.size() - head.size() - 3);
    EXPECT_EQ(FolderOf(copy), engine.State().StagingDir);
    EXPECT_EQ(ReadBytes(copy), "the user's c.txt");
    EXPECT_NE(ReadBytes(held).value_or(""), "the user's c.txt");  // the run's version stays
    EXPECT_EQ(ReadBytes(other), "the user's data xl");            // the others came back
    EXPECT_EQ(engine.ExitCode(), 2);
    // Nothing else of the run is left in the staging folder.
    std::set<std::string> staging;
    CollectTree(engine.State().StagingDir, "", staging);
    // The one entry is the kept copy that the message names; the versions that went back have left
    // the folder.
    EXPECT_EQ(staging.size(), 1u);
}

}  // namespace
}  // namespace zirk

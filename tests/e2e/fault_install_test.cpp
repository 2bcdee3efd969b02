// Faults during an installation, driven through the real program and its
// windows: the disk is compared file by file (size, content hash,
// attributes) before and after, so a run that loses or changes a user's
// file fails here whatever the program says.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>

#include "../helpers/file_hold.h"
#include "disk_snapshot.h"
#include "installer_ui_support.h"

namespace zirk::e2e {
namespace {

// The system's own words for a full disk (error 112), as Wine says them in
// Russian.
const std::string kDiskFullReason =
    std::string("Диск полностью заполнен.\r\nПродолжение установки невозможно.");

const std::string kReadError = std::string(
    "Ошибка при чтении данных. Вероятно, испорчен файл setup.dat.\r\n"
    "Продолжение установки невозможно.");

// Settings that start the installation by themselves, without shortcuts
// and without starting the setup program afterwards.
// Unattended, as deployment tools run it: without FinalMessage the report
// comes only when something went wrong.
std::string AutoRunSettings(const std::string& destination, bool finalMessage = true) {
    return "[Main]\r\nInstallDir=" + destination + "\r\nAutoRun=1\r\n" +
           (finalMessage ? "" : "FinalMessage=0\r\n") +
           "[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n";
}

// A user's files in the destination from before the run.
void UserFiles(const std::string& destination) {
    ASSERT_TRUE(ForceDirectories(destination + "\\Mine"));
    WriteBytes(destination + "\\Mine\\notes.txt", "the user's notes");
    WriteBytes(destination + "\\readme.txt", "old readme");
    ASSERT_TRUE(ForceDirectories(destination + "\\TEMP"));
    WriteBytes(destination + "\\TEMP\\draft.txt", "a draft kept in TEMP");
    SetFileAttributesW(Wide(destination + "\\Mine\\notes.txt").c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

const std::vector<std::pair<std::string, std::string>> kContent = {
    {"readme.txt", "new readme"},          {"ZirkQRX.exe", "environment"},
    {"Samples\\first.pas", "begin end."},  {"Samples\\second.pas", std::string(3000, 'p')},
    {"zlast.txt", std::string(4000, 'z')},
};

// Local header and central directory offsets of every entry of an archive.
struct EntryPlace {
    std::string name;
    std::size_t central = 0;
    std::size_t local = 0;
};
std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>(value >> (8 * i));
    }
}
std::vector<EntryPlace> Entries(const std::string& b) {
    const std::size_t end = b.rfind(std::string("PK\x05\x06", 4));
    std::vector<EntryPlace> entries;
    if (end == std::string::npos) {
        return entries;
    }
    std::size_t at = Le32(b, end + 16);
    for (unsigned i = 0; i < Le16(b, end + 10); ++i) {
        const std::size_t nameLength = Le16(b, at + 28);
        entries.push_back({b.substr(at + 46, nameLength), at, Le32(b, at + 42)});
        at += 46 + nameLength + Le16(b, at + 30) + Le16(b, at + 32);
    }
    return entries;
}
std::size_t DataStart(const std::string& b, std::size_t local) {
    return local + 30 + Le16(b, local + 26) + Le16(b, local + 28);
}
// Flips a byte in the middle of an entry's data, past the encryption header.
std::string FlipIn(std::string b, const std::string& name) {
    for (const EntryPlace& entry : Entries(b)) {
        if (entry.name == name) {
            const std::uint32_t packed = Le32(b, entry.central + 20);
            b[DataStart(b, entry.local) + 12 + (packed - 12) / 2] ^= 0x55;
        }
    }
    return b;
}

class FaultInstall : public ::testing::Test {
protected:
    Kit kit;
    std::string destination = kit.root / "Dest\\ZIRK";

    void SetUp() override {
        PackVolume(kit / "setup.dat", kContent, kit.root / "content");
        // Packed again in a fixed order, so zlast.txt is the last entry.
        ASSERT_TRUE(RemoveFile(kit / "setup.dat"));
        ASSERT_EQ(RunHost("cd '" + UnixPath(kit.root / "content") + "' && zip -q -P " +
                          kArchivePassword + " '" + UnixPath(kit / "setup.dat") +
                          "' readme.txt ZirkQRX.exe Samples Samples/first.pas "
                          "Samples/second.pas zlast.txt"),
                  0);
        volume = ReadExistingBytes(kit / "setup.dat");
        ASSERT_FALSE(volume.empty());
        ASSERT_EQ(Entries(volume).size(), kContent.size() + 1);  // with the Samples folder
        kit.Settings(AutoRunSettings(destination));
        UserFiles(destination);
    }

    // Runs the installer to its first message and returns it.
    drv::Dialog Run(drv::Process& process) { return drv::WaitDialog(process.Id(), kWaitMs * 2); }

    std::string volume;
};

// Damaged volumes: each ends with the read error and leaves the same disk,
// whatever entry the fault is found in: the destination as it was, and in
// it the uninstall folder, which an aborted run never removes.
TEST_F(FaultInstall, DamagedVolumesEndWithTheReadErrorAndChangeNothing) {
    std::string wrongPassword;
    {
        const std::string other = kit.root / "other.dat";
        const std::string from = UnixPath(kit.root / "content");
        ASSERT_EQ(RunHost("cd '" + from + "' && zip -q -r -P 1111111111111111111111111111111111 '" +
                          UnixPath(other) + "' ."),
                  0);
        wrongPassword = ReadExistingBytes(other);
    }
    const std::vector<EntryPlace> entries = Entries(volume);
    std::string cut = volume.substr(0, volume.size() * 6 / 10);
    std::string outside = volume;
    Put32(outside, outside.rfind(std::string("PK\x05\x06", 4)) + 16,
          static_cast<std::uint32_t>(volume.size() + 1000));
    std::string climbing = volume;
    for (const EntryPlace& entry : entries) {
        if (entry.name == "zlast.txt") {  // the same length: "../last.t"
            climbing.replace(entry.central + 46, 9, "../last.t");
            climbing.replace(entry.local + 30, 9, "../last.t");
        }
    }
    std::string folderLast;
    {
        const std::string copy = kit.root / "folder-last.zip";
        WriteBytes(copy, volume);
        ASSERT_TRUE(ForceDirectories(kit.root / "content\\Empty"));
        ASSERT_EQ(RunHost("cd '" + UnixPath(kit.root / "content") + "' && zip -q '" +
                          UnixPath(copy) + "' Empty/"),
                  0);
        folderLast = ReadExistingBytes(copy);
    }
    std::string huge = volume;
    for (const EntryPlace& entry : entries) {
        if (entry.name == "zlast.txt") {
            Put32(huge, entry.central + 24, 0x7ffffff0u);
        }
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"wrong password", wrongPassword},
        {"cut off", cut},
        {"flipped byte in the last entry", FlipIn(volume, "zlast.txt")},
        {"central directory outside the file", outside},
        {"name climbing out with ..", climbing},
        {"size far beyond the data", huge},
        {"a folder as the last entry", folderLast},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        WriteBytes(kit / "setup.dat", bytes);
        // From the destination's parent: a name that climbs out lands there.
        Snapshot before = Take(kit.root / "Dest");
        drv::Process process = kit.Start();
        const drv::Dialog box = Run(process);
        EXPECT_EQ(box.title, std::string("Ошибка"));
        EXPECT_EQ(box.text, kReadError) << box.text;
        drv::Click(drv::FindButton(box.window, "OK"));
        EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));  // rolled back
        Snapshot after = Take(kit.root / "Dest");
        EXPECT_TRUE(after.contains("ZIRK\\UNINST"));
        after.erase("ZIRK\\UNINST");
        before.erase("ZIRK\\UNINST");
        // Every file from before comes back, the ones the run replaced too.
        EXPECT_EQ(Differences(before, after), "");
    }
}

// A damaged last entry rolls the run back after earlier files were placed:
// a file the run replaced comes back instead of being deleted.
TEST_F(FaultInstall, RollbackBringsBackAReplacedFile) {
    WriteBytes(kit / "setup.dat", FlipIn(volume, "zlast.txt"));
    drv::Process process = kit.Start();
    const drv::Dialog box = Run(process);
    EXPECT_EQ(box.text, kReadError);
    drv::Click(drv::FindButton(box.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "old readme");
}

// The replaced readme.txt is held by a program when the rollback comes:
// its old version cannot go back, so it stays in the staging folder, the
// user is told where, and nothing else of the run is left.
TEST_F(FaultInstall, OldVersionThatCannotGoBackIsKeptAndNamed) {
    WriteBytes(kit / "setup.dat", FlipIn(volume, "zlast.txt"));
    drv::Process process = kit.Start();
    const drv::Dialog error = Run(process);
    EXPECT_EQ(error.text, kReadError);
    ASSERT_EQ(ReadBytes(destination + "\\readme.txt"), "new readme");
    auto hold = std::make_unique<testing::FileHold>(Wide(destination + "\\readme.txt"));
    drv::Click(drv::FindButton(error.window, "OK"));
    for (int waited = 0; waited < kWaitMs && IsWindow(error.window); waited += 20) {
        Sleep(20);
    }
    const drv::Dialog warning = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(warning.title, std::string("Предупреждение"));
    const std::string kept = destination + "\\TEMP1\\.zirk-old-1";
    EXPECT_EQ(warning.text,
              std::string("Не удалось вернуть на место прежние версии следующих файлов:\r\n\"") +
                  destination + std::string("\\readme.txt\" (сохранена как \"") + kept + "\").")
        << warning.text;
    drv::Screenshot(warning.window, drv::ShotPath("fault_old_version_kept"));
    drv::Click(drv::FindButton(warning.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));
    hold.reset();

    EXPECT_EQ(ReadBytes(kept), "old readme");
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "new readme");
    EXPECT_EQ(ReadBytes(destination + "\\TEMP\\draft.txt"), "a draft kept in TEMP");
    EXPECT_FALSE(FileExists(destination + "\\ZirkQRX.exe"));
    EXPECT_FALSE(DirectoryExists(destination + "\\Samples"));
    EXPECT_FALSE(FileExists(destination + "\\TEMP1\\ZIRKSetup.exe"));
    RemoveFile(kept);
    RemoveDir(destination + "\\TEMP1");
}

// A byte flipped in a middle entry: the run completes, the report names
// that file, and the file of that name from before stays as it was.
TEST_F(FaultInstall, DamagedMiddleEntryIsReportedAndTheOldFileKept) {
    ASSERT_TRUE(ForceDirectories(destination + "\\Samples"));
    WriteBytes(destination + "\\Samples\\second.pas", "the user's own second.pas");
    WriteBytes(kit / "setup.dat", FlipIn(volume, "Samples/second.pas"));
    const Snapshot before = Take(destination);
    drv::Process process = kit.Start();
    const drv::Dialog report = Run(process);
    EXPECT_EQ(report.title, std::string("Информация")) << report.text;
    EXPECT_NE(report.text.find(std::string("Не удалось обновить следующие файлы: \r\n\"") +
                               destination + "\\Samples\\second.pas\""),
              std::string::npos)
        << report.text;
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(1));  // with problems

    const Snapshot after = Take(destination);
    EXPECT_EQ(after.at("Samples\\second.pas"), before.at("Samples\\second.pas"));
    EXPECT_EQ(after.at("Mine\\notes.txt"), before.at("Mine\\notes.txt"));
    EXPECT_EQ(after.at("TEMP\\draft.txt"), before.at("TEMP\\draft.txt"));
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "new readme");
    EXPECT_EQ(ReadBytes(destination + "\\zlast.txt"), std::string(4000, 'z'));
}

// A file held open by another program, answered Далее: the old file stays,
// the report names it, everything else is installed.
TEST_F(FaultInstall, HeldFileSkippedKeepsTheOldOneAndReportsIt) {
    const Snapshot before = Take(destination);
    auto hold = std::make_unique<testing::FileHold>(Wide(destination + "\\readme.txt"));
    drv::Process process = kit.Start();
    const drv::Dialog question = Run(process);
    EXPECT_EQ(question.title, std::string("Предупреждение"));
    EXPECT_NE(question.text.find(destination + "\\readme.txt"), std::string::npos);
    drv::Click(drv::FindButton(question.window, std::string("Далее")));
    for (int waited = 0; waited < kWaitMs && IsWindow(question.window); waited += 20) {
        Sleep(20);
    }
    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs);
    hold.reset();
    EXPECT_EQ(report.title, std::string("Информация"));
    EXPECT_NE(report.text.find(std::string("Не удалось обновить следующие файлы: \r\n\"") +
                               destination + "\\readme.txt\""),
              std::string::npos)
        << report.text;
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(1));

    const Snapshot after = Take(destination);
    for (const char* kept : {"readme.txt", "Mine\\notes.txt", "TEMP\\draft.txt"}) {
        EXPECT_EQ(after.at(kept), before.at(kept)) << kept;
    }
    EXPECT_EQ(ReadBytes(destination + "\\Samples\\first.pas"), "begin end.");
    EXPECT_EQ(ReadBytes(destination + "\\zlast.txt"), std::string(4000, 'z'));
}

// What no closing of programs can cure (a folder where a file goes, a file
// where a folder goes) is listed in the report without the retry
// question, and an unattended installation runs through to it.
TEST_F(FaultInstall, UncurableFailuresAreListedWithoutAQuestion) {
    ASSERT_TRUE(RemoveFile(destination + "\\readme.txt"));
    ASSERT_TRUE(ForceDirectories(destination + "\\readme.txt"));
    WriteBytes(destination + "\\readme.txt\\inside.txt", "a folder named readme.txt");
    WriteBytes(destination + "\\Samples", "a file named Samples");
    kit.Settings(AutoRunSettings(destination, false));
    const Snapshot before = Take(destination);
    drv::Process process = kit.Start();
    const drv::Dialog report = Run(process);
    EXPECT_EQ(report.title, std::string("Информация")) << report.text;
    const std::string list = std::string("Не удалось обновить следующие файлы: \r\n\"") +
                             destination + "\\readme.txt\", \"" + destination +
                             "\\Samples\\first.pas\", \"" + destination +
                             "\\Samples\\second.pas\".\r\n";
    EXPECT_NE(report.text.find(list), std::string::npos) << report.text;
    drv::Screenshot(report.window, drv::ShotPath("fault_uncurable_listed"));
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(1));

    const Snapshot after = Take(destination);
    for (const char* kept : {"readme.txt\\inside.txt", "Samples", "Mine\\notes.txt"}) {
        EXPECT_EQ(after.at(kept), before.at(kept)) << kept;
    }
    EXPECT_EQ(ReadBytes(destination + "\\zlast.txt"), std::string(4000, 'z'));
}

// A small disk that fills up partway: the message names the file and the
// reason, the run is rolled back and the files from before stay.
class SmallDrive {
public:
    explicit SmallDrive(const char* size) {
        letter_ = FreeDriveLetter();
        const std::string prefix = drv::Env("WINEPREFIX");
        if (letter_ == 0 || prefix.empty()) {
            return;
        }
        mount_ = "/tmp/zirk-full-" + std::to_string(GetCurrentProcessId());
        link_ = prefix + "/dosdevices/" + static_cast<char>(std::tolower(letter_)) + ":";
        mounted_ = RunHost("mkdir -p " + mount_ + " && mount -t tmpfs -o size=" + size + " tmpfs " +
                           mount_) == 0;
        linked_ = mounted_ && RunHost("ln -s " + mount_ + " '" + link_ + "'") == 0;
    }
    ~SmallDrive() {
        if (linked_)
            RunHost("rm -f '" + link_ + "'");
        if (mounted_)
            RunHost("umount " + mount_);
        if (!mount_.empty())
            RunHost("rmdir " + mount_);
    }
    bool Ready() const { return linked_; }
    std::string Folder() const { return std::string(1, letter_) + ":\\ZIRK"; }
    std::string Root() const { return std::string(1, letter_) + ":\\"; }
    std::uint64_t Used() const {
        ULARGE_INTEGER available{}, total{}, free{};
        GetDiskFreeSpaceExW(Wide(Root()).c_str(), &available, &total, &free);
        return total.QuadPart - free.QuadPart;
    }
    std::uint64_t Free() const {
        ULARGE_INTEGER available{}, total{}, free{};
        GetDiskFreeSpaceExW(Wide(Root()).c_str(), &available, &total, &free);
        return free.QuadPart;
    }
    // Shrinks (or grows) the disk to its use now plus free bytes.
    bool LeaveFree(std::uint64_t free) const {
        return RunHost("mount -o remount,size=" + std::to_string(Used() + free) + " " + mount_) ==
               0;
    }

private:
    char letter_ = 0;
    std::string mount_, link_;
    bool mounted_ = false, linked_ = false;
};

TEST(FaultInstallDisk, FullDiskNamesTheFileAndRollsBack) {
    SmallDrive drive("1m");
    if (!drive.Ready()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root on the host)";
    }
    Kit kit;
    const std::string destination = drive.Folder();
    PackVolume(kit / "setup.dat",
               {{"readme.txt", "new readme"},
                {"a.bin", NoiseBytes(200 * 1024, 2463534242u)},
                {"big.bin", NoiseBytes(2 * 1024 * 1024, 2463534242u)},
                {"zlast.txt", "last"}},
               kit.root / "content");
    kit.Settings(AutoRunSettings(destination));
    UserFiles(destination);
    Snapshot before = Take(destination);

    drv::Process process = kit.Start();
    const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs * 2);
    EXPECT_EQ(box.title, std::string("Ошибка"));
    // The installer's own copy, larger than the disk, is given up; the run
    // ends at the first data file that cannot fit.
    const std::string prefix =
        std::string("Ошибка при записи файла \"") + destination + "\\TEMP1\\big.bin\".\r\n";
    EXPECT_EQ(box.text.substr(0, prefix.size()), prefix) << box.text;
    // The reason is the system's own words for a full disk.
    EXPECT_EQ(box.text.substr(prefix.size()), kDiskFullReason) << box.text;
    drv::Screenshot(box.window, drv::ShotPath("fault_disk_full"));
    drv::Click(drv::FindButton(box.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));

    Snapshot after = Take(destination);
    EXPECT_TRUE(after.contains("UNINST"));
    after.erase("UNINST");
    before.erase("UNINST");
    EXPECT_EQ(Differences(before, after), "");
}

// The installer's own copy does not fit, but the data does: the run goes
// on, the report lists the setup program, and the old setup program from
// an earlier installation is neither replaced nor started.
TEST(FaultInstallDisk, SetupCopyThatDoesNotFitIsListedAndNotStarted) {
    SmallDrive drive("1m");
    if (!drive.Ready()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root on the host)";
    }
    Kit kit;
    const std::string destination = drive.Folder();
    PackVolume(kit / "setup.dat",
               {{"readme.txt", "new readme"},
                {"a.bin", NoiseBytes(100 * 1024, 2463534242u)},
                {"zlast.txt", "last"}},
               kit.root / "content");
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=1\r\nFinalMessage=0\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n");
    ASSERT_TRUE(ForceDirectories(destination));
    // A small program in the setup program's place, which would leave a
    // record beside itself if started.
    ASSERT_TRUE(CopyFileOver(drv::Env("ZIRK_TEST_BIN") + "\\argv_recorder.exe",
                             destination + "\\ZIRKSetup.exe"));
    ASSERT_GT(ReadExistingBytes(drv::Env("ZIRK_EXE")).size(), drive.Free());

    drv::Process process = kit.Start();
    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs * 2);
    EXPECT_EQ(report.title, std::string("Информация"));
    EXPECT_NE(report.text.find(std::string("Не удалось обновить следующие файлы: \r\n\"") +
                               destination + "\\ZIRKSetup.exe\".\r\n"),
              std::string::npos)
        << report.text;
    drv::Screenshot(report.window, drv::ShotPath("fault_setup_copy_failed"));
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(1));
    Sleep(1000);  // a started program would have written its record by now
    EXPECT_FALSE(FileAttributes(destination + "\\ZIRKSetup.exe.args.txt").has_value());
    EXPECT_EQ(ReadBytes(destination + "\\ZIRKSetup.exe"),
              ReadBytes(drv::Env("ZIRK_TEST_BIN") + "\\argv_recorder.exe"));
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "new readme");
    EXPECT_FALSE(DirectoryExists(destination + "\\TEMP"));
}

// A reinstallation keeps the old version of every file it replaces until
// it is through, without copying it: on a disk whose free space is less
// than the installed size, but enough for the new files, the second kit
// installs, and a damaged second kit is rolled back with every replaced
// file as it was. (A copy of each old file would need the largest of them
// again on top of the new files, which this disk does not have.)
TEST(FaultInstallDisk, ReinstallOnASmallDiskSucceedsAndRollsBack) {
    SmallDrive drive("64m");
    if (!drive.Ready()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root on the host)";
    }
    Kit kit;
    const std::string destination = drive.Folder();
    kit.Settings(AutoRunSettings(destination, false));
    constexpr std::size_t kBig = 1024 * 1024;
    // The first kit has a manual that the second no longer ships.
    PackVolume(kit / "setup.dat",
               {{"readme.txt", "readme 1"},
                {"big.bin", NoiseBytes(kBig, 11u)},
                {"manual.bin", NoiseBytes(3 * kBig / 2, 12u)},
                {"Samples\\first.pas", "begin end."},
                {"zlast.txt", "last 1"}},
               kit.root / "first");
    {
        drv::Process process = kit.Start();
        EXPECT_EQ(process.WaitExit(kWaitMs * 2), std::optional<DWORD>(0));
    }
    ASSERT_TRUE(ReadBytes(destination + "\\big.bin") == NoiseBytes(kBig, 11u));
    const std::uint64_t installed = drive.Used();

    // The second kit's files need the new setup program's copy, the new
    // big.bin and a page for each small file and the log; a little more
    // is free, far less than another big.bin.
    constexpr std::uint64_t kPage = 4096;
    const std::uint64_t exe = ReadExistingBytes(drv::Env("ZIRK_EXE")).size();
    const std::uint64_t needed = (exe + kPage - 1) / kPage * kPage + kBig + 8 * kPage;
    const std::uint64_t free = needed + kBig / 4;
    ASSERT_LT(free, installed);
    ASSERT_TRUE(drive.LeaveFree(free));
    const Snapshot before = Take(destination);

    const std::string second = kit.root / "second";
    ASSERT_TRUE(RemoveFile(kit / "setup.dat"));  // zip would add to it
    PackVolume(kit / "setup.dat",
               {{"readme.txt", "readme 2"},
                {"big.bin", NoiseBytes(kBig, 21u)},
                {"Samples\\first.pas", "begin writeln end."},
                {"zlast.txt", std::string(4000, 'z')}},
               second);
    const std::string good = ReadExistingBytes(kit / "setup.dat");
    {
        SCOPED_TRACE("damaged second kit");
        WriteBytes(kit / "setup.dat", FlipIn(good, Entries(good).back().name));
        drv::Process process = kit.Start();
        const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs * 2);
        EXPECT_EQ(box.text, kReadError) << box.text;
        drv::Click(drv::FindButton(box.window, "OK"));
        EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));
        EXPECT_EQ(Differences(before, Take(destination)), "");
    }
    {
        SCOPED_TRACE("second kit");
        WriteBytes(kit / "setup.dat", good);
        drv::Process process = kit.Start();
        const auto exit = process.WaitExit(kWaitMs * 2);
        if (!exit) {
            if (const auto box = drv::FindDialog(process.Id())) {
                ADD_FAILURE() << box->text;
            }
        }
        EXPECT_EQ(exit, std::optional<DWORD>(0));
        EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "readme 2");
        EXPECT_TRUE(ReadBytes(destination + "\\big.bin") == NoiseBytes(kBig, 21u));
        EXPECT_TRUE(ReadBytes(destination + "\\manual.bin") == NoiseBytes(3 * kBig / 2, 12u));
        EXPECT_FALSE(DirectoryExists(destination + "\\TEMP"));
    }
}

// Every file under root with its bytes, to compare runs byte for byte.
std::map<std::string, std::string> Contents(const std::string& root) {
    std::map<std::string, std::string> contents;
    for (const auto& [path, state] : Take(root)) {
        if (!state.folder) {
            contents[path] = ReadExistingBytes(root + "\\" + path);
        }
    }
    return contents;
}

// A reinstallation whose disk fills up in the middle of its data, after
// files of the earlier installation were replaced: the rollback brings
// every replaced file back byte for byte and leaves nothing of the run.
TEST(FaultInstallDisk, FullDiskAfterReplacedFilesBringsThemAllBack) {
    SmallDrive drive("16m");
    ASSERT_TRUE(drive.Ready()) << "cannot mount a tmpfs here (needs root on the host)";
    Kit kit;
    const std::string destination = drive.Folder();
    kit.Settings(AutoRunSettings(destination, false));
    constexpr std::size_t kA = 300 * 1024;
    PackInOrder(kit / "setup.dat",
                {{"readme.txt", "readme 1"},
                 {"a.bin", NoiseBytes(kA, 31u)},
                 {"Samples\\first.pas", "begin end."},
                 {"big.bin", "a small big.bin"},
                 {"zlast.txt", "last 1"}},
                kit.root / "first");
    {
        drv::Process process = kit.Start();
        ASSERT_EQ(process.WaitExit(kWaitMs * 2), std::optional<DWORD>(0));
    }
    ASSERT_EQ(ReadBytes(destination + "\\readme.txt"), "readme 1");
    ASSERT_TRUE(ForceDirectories(destination + "\\Mine"));
    WriteBytes(destination + "\\Mine\\notes.txt", "the user's notes");
    // Made read-only by the user: it comes back with its attributes too.
    SetFileAttributesW(Wide(destination + "\\readme.txt").c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

    // Room for the setup program's copy and the new a.bin with some pages
    // to spare, far less than the new big.bin.
    constexpr std::uint64_t kPage = 4096;
    const std::uint64_t exe = ReadExistingBytes(drv::Env("ZIRK_EXE")).size();
    ASSERT_TRUE(drive.LeaveFree((exe + kPage - 1) / kPage * kPage + kA + 256 * 1024));
    const Snapshot before = Take(destination);
    const std::map<std::string, std::string> bytesBefore = Contents(destination);
    ASSERT_EQ(bytesBefore.size(), 8u) << "the kit's five, the setup program, the log, the notes";

    PackInOrder(kit / "setup.dat",
                {{"readme.txt", "readme 2"},
                 {"a.bin", NoiseBytes(kA, 41u)},
                 {"Samples\\first.pas", "begin writeln end."},
                 {"big.bin", NoiseBytes(2 * 1024 * 1024, 42u)},
                 {"zlast.txt", "last 2"}},
                kit.root / "second");
    drv::Process process = kit.Start();
    const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs * 2);
    EXPECT_EQ(box.title, std::string("Ошибка"));
    const std::string prefix =
        std::string("Ошибка при записи файла \"") + destination + "\\TEMP\\big.bin\".\r\n";
    EXPECT_EQ(box.text.substr(0, prefix.size()), prefix) << box.text;
    EXPECT_EQ(box.text.substr(prefix.size()), kDiskFullReason) << box.text;
    // While the error is up, the earlier files have been replaced.
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "readme 2");
    EXPECT_TRUE(ReadBytes(destination + "\\a.bin") == NoiseBytes(kA, 41u));
    EXPECT_EQ(ReadBytes(destination + "\\Samples\\first.pas"), "begin writeln end.");
    EXPECT_EQ(ReadBytes(destination + "\\big.bin"), "a small big.bin");
    drv::Screenshot(box.window, drv::ShotPath("fault_disk_full_after_replacing"));
    drv::Click(drv::FindButton(box.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(2));

    EXPECT_EQ(Differences(before, Take(destination)), "");
    const std::map<std::string, std::string> bytesAfter = Contents(destination);
    for (const auto& [path, bytes] : bytesBefore) {
        const auto now = bytesAfter.find(path);
        EXPECT_TRUE(now != bytesAfter.end() && now->second == bytes) << path;
    }
}

}  // namespace
}  // namespace zirk::e2e

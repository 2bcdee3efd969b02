// An installation killed as the power going would end it, at points spread
// over its whole run (unpacking, placing, shortcuts, the uninstall log):
// the next start of the installer must put the disk back as it was before
// the killed run, byte for byte and attribute for attribute, in the
// destination, the system folder, the Start-menu group and on the desktop.
// ZIRK_KILL_POINTS sets how many points (scripts/kill-points.sh runs many).
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/shell.h"
#include "core/install_journal.h"
#include "core/paths.h"
#include "installer_ui_support.h"

namespace zirk::e2e {
namespace {

constexpr std::uint64_t kDay = 864'000'000'000ull;
constexpr std::uint64_t kLastYear = 133'000'000'000'000'000ull;

// Every file of the kit differs between versions, and version 2 brings
// folders of its own, so that a killed run has replaced, added and made.
std::vector<std::pair<std::string, std::string>> Content(std::uint32_t version) {
    std::vector<std::pair<std::string, std::string>> files = {
        {"ZirkQRX.exe", NoiseBytes(300'000, version)},
        {"readme.txt", "readme, version " + std::to_string(version)},
        {"XL.INI", "[Main]\r\nVersion=" + std::to_string(version) + "\r\n"},
        {"XL4.pdf", NoiseBytes(60'000, 10 + version)},
        {"SYSTEM\\remzap.exe", NoiseBytes(40'000, 20 + version)},
    };
    for (std::uint32_t i = 0; i < 30; ++i) {
        files.push_back({"Samples\\task" + std::to_string(i) + ".pas",
                         NoiseBytes(15'000 + 700 * i, 100 * version + i)});
    }
    if (version == 2) {
        for (std::uint32_t i = 0; i < 6; ++i) {
            files.push_back(
                {"Lessons\\Part" + std::to_string(i % 2) + "\\lesson" + std::to_string(i) + ".txt",
                 NoiseBytes(25'000, 500 + i)});
        }
    }
    return files;
}

// Packs with Info-ZIP zip; the system file's time says which version is newer.
void Pack(const std::string& volume, std::uint32_t version, const std::string& work) {
    DeleteTree(work);
    for (const auto& [name, bytes] : Content(version)) {
        const std::string path = work + "\\" + name;
        ASSERT_TRUE(ForceDirectories(FolderOf(path)));
        WriteBytes(path, bytes);
    }
    testing::SetWriteTime(work + "\\SYSTEM\\remzap.exe", kLastYear + version * kDay);
    RemoveFile(volume);
    ASSERT_EQ(RunHost("cd '" + UnixPath(work) + "' && zip -q -r -P " + kArchivePassword + " '" +
                      UnixPath(volume) + "' ."),
              0);
}

std::optional<FileState> StateOf(const std::string& path) {
    const auto attributes = FileAttributes(path);
    if (!attributes) {
        return std::nullopt;
    }
    FileState state;
    state.attributes = *attributes;
    state.folder = (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!state.folder) {
        const std::string bytes = ReadExistingBytes(path);
        state.size = bytes.size();
        state.hash = HashOf(bytes);
    }
    return state;
}

std::string ReadShared(const std::string& path) {
    const UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (file && ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return bytes;
}

std::vector<JournalRecord> JournalRecords(const std::string& path) {
    return ReadJournal(ReadShared(path)).records;
}

class InterruptedInstall : public ::testing::Test {
protected:
    InterruptedInstall() {
        // Journals of this test's own, which no other installer sees.
        SetEnvironmentVariableW(L"LOCALAPPDATA", Wide(appData).c_str());
        group = ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Zirk Studio";
        desktopLink = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zirk Studio.lnk";
        systemFile = ShellFolder(CSIDL_SYSTEM) + "\\remzap.exe";
        hadShellFiles = FileAttributes(group) || FileAttributes(desktopLink);
        hadSystemFile = FileExists(systemFile);
    }
    ~InterruptedInstall() override {
        if (!hadShellFiles) {
            DeleteTree(group);
            RemoveFile(desktopLink);
        }
        if (!hadSystemFile) {
            RemoveFile(systemFile);
        }
    }

    void Settings(bool autoRun) const {
        kit.Settings("[Main]\r\nInstallDir=" + destination + "\r\nAutoRun=" +
                     (autoRun ? "1" : "0") + "\r\nFinalMessage=0\r\n[Setup]\r\nRun=0\r\n");
    }

    // Everything an installation touches, and the journals.
    Snapshot Disk() const {
        Snapshot disk;
        const auto add = [&](const std::string& prefix, const std::string& root) {
            for (const auto& [path, state] : Take(root)) {
                disk[prefix + path] = state;
            }
            if (const auto state = StateOf(root)) {
                disk[prefix] = *state;
            }
        };
        add("destination\\", destination);
        add("group\\", group);
        add("journals\\", appData + "\\ZIRK\\Journal");
        for (const std::string& file : {desktopLink, systemFile}) {
            if (const auto state = StateOf(file)) {
                disk[file] = *state;
            }
        }
        return disk;
    }

    // Waits until the run's journal holds records records, then kills the
    // run. False when the run ended first.
    bool KillAtRecord(drv::Process& run, std::size_t records) const {
        for (;;) {
            if (!run.Running()) {
                return false;
            }
            if (JournalRecords(journal).size() >= records) {
                run.Kill();
                run.WaitExit(kWaitMs);
                return true;
            }
            Sleep(1);
        }
    }

    // The largest number of records the journal was seen with until the
    // run ended by itself.
    std::size_t RunToEnd() const {
        drv::Process run = kit.Start();
        std::size_t seen = 0;
        while (run.Running()) {
            seen = std::max(seen, JournalRecords(journal).size());
            Sleep(1);
        }
        EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(0));
        return seen;
    }

    Kit kit;
    std::string appData = kit.root / "AppData";
    std::string destination = kit.root / "Учёба\\ZIRK";
    std::string journal = appData + "\\ZIRK\\Journal\\" + JournalFileName(kit.root / "Учёба\\ZIRK");
    std::string group, desktopLink, systemFile;
    bool hadShellFiles = false;
    bool hadSystemFile = false;
};

TEST_F(InterruptedInstall, KilledAnywhereTheNextStartRestoresTheDisk) {
    const char* wanted = std::getenv("ZIRK_KILL_POINTS");
    const int points = wanted != nullptr && std::atoi(wanted) > 0 ? std::atoi(wanted) : 8;

    // An earlier installation, then what its user did with it.
    Pack(kit / "setup.dat", 1, kit.root / "v1");
    Settings(true);
    const std::size_t firstRunRecords = RunToEnd();
    ASSERT_GT(firstRunRecords, 40u);
    ASSERT_TRUE(FileExists(destination + "\\UNINST\\zirk.log"));
    ASSERT_TRUE(FileExists(desktopLink));
    WriteBytes(destination + "\\XL.INI", "[Main]\r\nthe student's own settings\r\n");
    ASSERT_TRUE(ForceDirectories(destination + "\\Mine"));
    WriteBytes(destination + "\\Mine\\notes.txt", "the user's notes");
    SetFileAttrs(destination + "\\readme.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttrs(destination + "\\Samples\\task3.pas", FILE_ATTRIBUTE_HIDDEN);
    Pack(kit / "setup.dat", 2, kit.root / "v2");
    const Snapshot before = Disk();

    // The second run keeps every file it replaces, so it writes more
    // records than the first: every point lies inside it.
    int tried = 0;
    int exact = 0;
    for (int point = 1; point <= points; ++point) {
        const std::size_t at =
            1 + (firstRunRecords - 1) * static_cast<std::size_t>(point) / (points + 1);
        SCOPED_TRACE("killed at record " + std::to_string(at));
        Settings(true);
        drv::Process run = kit.Start();
        ASSERT_TRUE(KillAtRecord(run, at)) << "the run ended before the point";
        ++tried;
        Settings(false);
        bool told = false;
        if (point % 3 == 0) {
            // Killed again while it recovers (or soon after).
            drv::Process recovery = kit.Start();
            Sleep(static_cast<DWORD>(point * 7 % 50));
            recovery.Kill();
            recovery.WaitExit(kWaitMs);
            // Told already when the journal is gone or ended.
            const std::vector<JournalRecord> left = JournalRecords(journal);
            told = !FileExists(journal) ||
                   std::any_of(left.begin(), left.end(), [](const JournalRecord& record) {
                       return record.kind == JournalKind::End;
                   });
        }
        drv::Process next = kit.Start();
        if (!told) {
            const drv::Dialog box = drv::WaitDialog(next.Id(), kWaitMs);
            EXPECT_EQ(box.text, "Установка в каталог \"" + destination +
                                    "\" была прервана. Сделанные ею изменения отменены.");
            drv::Click(drv::FindButton(box.window, "OK"));
        }
        const TitleWindow title(next.Id());
        Quit(next, title.window);
        const std::string differences = Differences(before, Disk());
        EXPECT_EQ(differences, "");
        exact += differences.empty() ? 1 : 0;
    }
    std::printf("kill points tried: %d, restored exactly: %d\n", tried, exact);
    RecordProperty("kill_points", tried);
    RecordProperty("restored_exactly", exact);

    // Over the restored disk, the run goes through to its end.
    Settings(true);
    RunToEnd();
    EXPECT_EQ(ReadBytes(destination + "\\readme.txt"), "readme, version 2");
    EXPECT_EQ(ReadBytes(destination + "\\XL.INI"), "[Main]\r\nthe student's own settings\r\n");
    EXPECT_EQ(ReadBytes(destination + "\\Mine\\notes.txt"), "the user's notes");
    EXPECT_FALSE(FileExists(journal));
}

}  // namespace
}  // namespace zirk::e2e

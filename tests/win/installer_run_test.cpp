// Whole runs of the installer engine over data volumes packed by
// scripts/pack-volume.sh (tests/fixtures/installer/make-fixtures.sh): the
// files, the uninstall log byte for byte, the shortcuts read back, the
// report, the setup program started, and the rollback of damaged data.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <set>

#include "../helpers/argv_record.h"
#include "../helpers/file_hold.h"
#include "../helpers/installer_sandbox.h"
#include "../helpers/shortcut_reader.h"
#include "common/files.h"
#include "common/handles.h"
#include "core/paths.h"
#include "core/text.h"
#include "installer/install_engine.h"

namespace zirk {
namespace {

using testing::InstallerSandbox;
using testing::ReadBytes;
using testing::ReadShortcut;
using testing::WriteBytes;

// Names directly inside a folder, "name/" for folders.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAW entry;
    FindHandle listing(FindFirstFileW((Wide(folder) + L"\\*").c_str(), &entry));
    if (listing) {
        do {
            const std::string name = Narrow(entry.cFileName);
            if (name != "." && name != "..") {
                names.insert(name +
                             ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : ""));
            }
        } while (FindNextFileW(listing.Get(), &entry));
    }
    return names;
}

std::string Header() {
    return std::string(
        "Удаление Zirk Studio|Удалить систему Zirk Studio и связанные с ней компоненты?|"
        "Система Zirk Studio полностью удалена.|Система Zirk Studio удалена, за "
        "исключением следующих файлов:|");
}

std::string GroupSentence() {
    return std::string(
        "Ярлыки системы Zirk Studio помещены в группу \"Zirk Studio\" раздела "
        "\"Программы\" меню \"Пуск\".");
}

std::string PostInstallNotice() {
    return std::string(
        "\r\nПосле закрытия этого окна будет запущена программа настройки Zirk Studio.");
}

// The log's bytes: Windows-1251, as every line of these runs fits it.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text.append(line).append("\r\n");
    }
    return Utf8ToCp1251(text).value();
}

// The placed files of basic.dat, in the archive's order.
std::vector<std::string> BasicFiles(const InstallerSandbox& box) {
    return {box.Inst("Data\\XL.INI"),        box.Inst("Doc\\a.txt"), box.Inst("Docs\\c.txt"),
            box.Inst("Samples\\Sub\\a.pas"), box.Inst("XL.INI"),     box.Inst("ZirkQRX.exe"),
            box.Inst("readme.txt")};
}

std::vector<std::string> BasicLinks(const InstallerSandbox& box) {
    const std::string group = box.folders.ProgramsMenuDir + "\\Zirk Studio\\";
    return {box.Inst("UNINST\\ZIRKUninstall.lnk"),
            group + std::string("Удаление Zirk Studio.lnk"),
            group + std::string("Настройка Zirk Studio.lnk"),
            group + "Zirk Studio.lnk",
            group + std::string("Информация о Zirk Studio.lnk"),
            box.folders.DesktopDir + "\\Zirk Studio.lnk"};
}

std::vector<std::string> BasicLog(const InstallerSandbox& box) {
    std::vector<std::string> log = {Header()};
    for (const std::string& file : BasicFiles(box))
        log.push_back(file);
    log.push_back(box.Inst("ZIRKSetup.exe"));
    for (const std::string& link : BasicLinks(box))
        log.push_back(link);
    return log;
}

TEST(InstallRun, CleanInstallationOfAPackedVolume) {
    InstallerSandbox box;
    box.AddVolume("basic.dat");
    box.engine->Run();

    const auto& ui = box.ui;
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(ui.messages[0].text,
              std::string("Установка системы Zirk Studio успешно завершена.\r\n") +
                  GroupSentence() + PostInstallNotice());
    EXPECT_EQ(ui.terminations, 1);
    EXPECT_TRUE(ui.hidden);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(box.engine->State().Finished);
    EXPECT_EQ(box.engine->ExitCode(), 0);

    // One volume, seven shortcut records: 100 + 7 x 5; the record without
    // a target (XL4.pdf) still moves the bar.
    EXPECT_EQ(ui.maximum, 135);
    EXPECT_NE(std::find(ui.progress.begin(), ui.progress.end(), 100), ui.progress.end());
    EXPECT_EQ(ui.progress.back(), 135);
    EXPECT_TRUE(std::is_sorted(ui.progress.begin(), ui.progress.end()));
    EXPECT_EQ(ui.statuses.front(), std::string("Установка Zirk Studio: копирование файлов..."));
    EXPECT_EQ(ui.statuses.back(), std::string("Установка Zirk Studio"));

    for (const std::string& file : BasicFiles(box)) {
        EXPECT_TRUE(FileExists(file)) << file;
    }
    EXPECT_TRUE(FileExists(box.Sys("remzap.exe")));
    EXPECT_TRUE(DirectoryExists(box.root / "ZIRKWork"));
    EXPECT_EQ(Listing(box.folders.InstallDir),
              (std::set<std::string>{"Data/", "Doc/", "Docs/", "Samples/", "UNINST/", "XL.INI",
                                     "ZIRKSetup.exe", "ZirkQRX.exe", "readme.txt"}));

    EXPECT_EQ(ReadBytes(box.Inst("UNINST\\zirk.log")), Lines(BasicLog(box)));
    // Beside it, the folders the run made outside the destination.
    EXPECT_EQ(ReadBytes(box.Inst("UNINST\\zirk.folders")),
              Lines({box.root / "ZIRKWork", box.folders.ProgramsMenuDir + "\\Zirk Studio"}));

    const auto uninstall = ReadShortcut(box.Inst("UNINST\\ZIRKUninstall.lnk"));
    ASSERT_TRUE(uninstall);
    EXPECT_TRUE(EqualsNoCase(uninstall->target, box.Sys("remzap.exe"))) << uninstall->target;
    EXPECT_EQ(uninstall->arguments, "\"" + box.Inst("UNINST\\zirk.log") + "\"");
    EXPECT_TRUE(EqualsNoCase(uninstall->workDir, box.folders.SystemDir));
    const auto desktop = ReadShortcut(box.folders.DesktopDir + "\\Zirk Studio.lnk");
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(EqualsNoCase(desktop->target, box.Inst("ZirkQRX.exe"))) << desktop->target;
    EXPECT_EQ(desktop->arguments, "");
    EXPECT_TRUE(EqualsNoCase(desktop->workDir, box.folders.InstallDir));
    EXPECT_FALSE(FileExists(box.folders.ProgramsMenuDir +
                            std::string("\\Zirk Studio\\PDF-версия задачника Exerlo.lnk")));

    // The setup copy (here the argument recorder) started in the destination.
    const auto record = testing::ReadArgvRecord(Wide(box.Inst("ZIRKSetup.exe.args.txt")));
    ASSERT_TRUE(record);
    EXPECT_TRUE(EqualsNoCase(RemoveTrailingBackslash(record->cwd), box.folders.InstallDir))
        << record->cwd;
    EXPECT_TRUE(record->args.empty());
}

// A starter that records instead of starting, for runs that need no process.
struct StartRecord {
    int count = 0;
    std::string file, params, dir;
};
void RecordStarts(InstallerSandbox& box, StartRecord& record) {
    box.engine->SetProgramStarter(
        [&record](const std::string& file, const std::string& params, const std::string& dir) {
            ++record.count;
            record.file = file;
            record.params = params;
            record.dir = dir;
        });
}

// The run ended on damaged data in the volume named: one error that names
// it, the window closed, exit code 2, and the setup program not started.
void ExpectEndedOnDamagedVolume(const InstallerSandbox& box, const StartRecord& started,
                                const std::string& volume) {
    ASSERT_EQ(box.ui.messages.size(), 1u);
    EXPECT_EQ(box.ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(box.ui.messages[0].text,
              std::string("Ошибка при чтении данных. Вероятно, испорчен файл ") + volume +
                  std::string(".\r\nПродолжение установки невозможно."));
    EXPECT_EQ(box.ui.terminations, 1);
    EXPECT_EQ(box.engine->ExitCode(), 2);
    EXPECT_EQ(started.count, 0);
}

// Every row of the shortcut table, read back from its file: target,
// arguments and working folder. XL4.pdf is a user's file here, so that
// the last row has a target too.
TEST(InstallRun, EveryShortcutHasItsTargetArgumentsAndWorkingFolder) {
    InstallerSandbox box;
    box.AddVolume("basic.dat");
    WriteBytes(box.Inst("XL4.pdf"), "%PDF-1.4 the exercises");
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();
    ASSERT_TRUE(box.engine->State().Finished);
    EXPECT_TRUE(box.engine->State().Failures.FailedLinks.empty());

    const std::string inst = box.folders.InstallDir;
    const std::string sys = box.folders.SystemDir;
    const std::string group = box.folders.ProgramsMenuDir + "\\Zirk Studio\\";
    const std::string logArgument = "\"" + inst + "\\UNINST\\zirk.log\"";
    struct Row {
        std::string file, target, arguments, workDir;
    };
    const Row rows[] = {
        {inst + "\\UNINST\\ZIRKUninstall.lnk", sys + "\\remzap.exe", logArgument, sys},
        {group + std::string("Удаление Zirk Studio.lnk"), sys + "\\remzap.exe", logArgument, sys},
        {group + std::string("Настройка Zirk Studio.lnk"), inst + "\\ZIRKSetup.exe", "", inst},
        {group + "Zirk Studio.lnk", inst + "\\ZirkQRX.exe", "", inst},
        {group + std::string("Информация о Zirk Studio.lnk"), inst + "\\readme.txt", "", inst},
        {box.folders.DesktopDir + "\\Zirk Studio.lnk", inst + "\\ZirkQRX.exe", "", inst},
        {group + std::string("PDF-версия задачника Exerlo.lnk"), inst + "\\XL4.pdf", "", inst},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const auto shortcut = ReadShortcut(row.file);
        ASSERT_TRUE(shortcut);
        EXPECT_TRUE(EqualsNoCase(shortcut->target, row.target)) << shortcut->target;
        EXPECT_EQ(shortcut->arguments, row.arguments);
        EXPECT_TRUE(EqualsNoCase(shortcut->workDir, row.workDir)) << shortcut->workDir;
    }
    EXPECT_EQ(Listing(box.folders.ProgramsMenuDir + "\\Zirk Studio").size(), 5u);
}

TEST(InstallRun, SecondRunExtendsTheLogAndTheFolderList) {
    InstallerSandbox box;
    box.AddVolume("basic.dat");
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();
    ASSERT_TRUE(box.engine->State().Finished);

    // The log as an earlier installation (or the user) left it: a foreign
    // line, and one of ours in other letter case and with LF only.
    const std::string oldLog =
        Header() + "\r\nC:\\Elsewhere\\kept.txt\r\n" + UpperAscii(box.Inst("readme.txt")) + "\n";
    WriteBytes(box.Inst("UNINST\\zirk.log"), Utf8ToCp1251(oldLog).value());
    SetFileAttrs(box.Inst("UNINST\\zirk.log"), FILE_ATTRIBUTE_READONLY);
    // The folder list likewise; the work root is gone and made again, and
    // a work folder with a new parent is new.
    const std::string oldList = "C:\\Elsewhere\\Old\r\n" + UpperAscii(box.root / "ZIRKWork") + "\n";
    WriteBytes(box.Inst("UNINST\\zirk.folders"), oldList);
    RemoveDir(box.root / "ZIRKWork");

    InstallParams params;
    FillProductParams(params, box.folders, "setup.exe");
    params.CreateFolders = {box.root / "ZIRKWork", box.root / "Work2\\Sub"};
    testing::ScriptedUi ui;
    RunJournal journal(box.folders.InstallDir);
    InstallEngine second(params, box.folders, journal, ui,
                         testing::TestBinPath("argv_recorder.exe"), testing::kFixturePassword);
    second.SetProgramStarter([](const std::string&, const std::string&, const std::string&) {});
    second.Run();
    ASSERT_TRUE(second.State().Finished);

    std::vector<std::string> expected = {Header(), "C:\\Elsewhere\\kept.txt",
                                         UpperAscii(box.Inst("readme.txt"))};
    for (const std::string& line : BasicLog(box)) {
        if (line != Header() && line != box.Inst("readme.txt")) {
            expected.push_back(line);
        }
    }
    EXPECT_EQ(ReadBytes(box.Inst("UNINST\\zirk.log")), Lines(expected));
    EXPECT_EQ(ReadBytes(box.Inst("UNINST\\zirk.folders")),
              Lines({"C:\\Elsewhere\\Old", UpperAscii(box.root / "ZIRKWork"), box.root / "Work2",
                     box.root / "Work2\\Sub"}));
    // The existing XL.INI was kept, so its content is still the first run's.
    const std::vector<std::string> placed = testing::PlacedFiles(journal);
    EXPECT_TRUE(std::find(placed.begin(), placed.end(), box.Inst("XL.INI")) == placed.end());
}

TEST(InstallRun, TwoVolumes) {
    InstallerSandbox box;
    box.params.VolumeCount = 2;
    box.AddVolume("two.dat", 1);
    box.AddVolume("two.dat2", 2);
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();

    ASSERT_TRUE(box.engine->State().Finished);
    EXPECT_EQ(box.ui.terminations, 1);
    EXPECT_EQ(box.ui.maximum, 235);
    const auto& progress = box.ui.progress;
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    for (int mark : {100, 200, 235}) {
        EXPECT_NE(std::find(progress.begin(), progress.end(), mark), progress.end()) << mark;
    }
    EXPECT_TRUE(
        std::any_of(progress.begin(), progress.end(), [](int p) { return p > 100 && p < 200; }));

    // The setup copy comes after the last file of volume 2, not after volume 1.
    const std::vector<std::string> files = {
        Header(),
        box.Inst("Samples\\one.pas"),
        box.Inst("a.txt"),
        box.Inst("ZirkQRX.exe"),
        box.Inst("b.txt"),
        box.Inst("readme.txt"),
        box.Inst("ZIRKSetup.exe"),
    };
    const auto log = ReadBytes(box.Inst("UNINST\\zirk.log"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->substr(0, Lines(files).size()), Lines(files));
    EXPECT_EQ(started.count, 1);
    EXPECT_EQ(started.file, box.Inst("ZIRKSetup.exe"));
    EXPECT_EQ(started.dir, box.folders.InstallDir);
}

// Whatever entry the fault is found in, the disk afterwards is the same:
// the files of before, and the uninstall folder, which stays.
TEST(InstallRun, DamagedVolumesRollBack) {
    for (const char* fixture : {"wrongpass.dat", "cutoff.dat", "flip-last.dat", "dotdot.dat",
                                "outside.dat", "folder-last.dat"}) {
        SCOPED_TRACE(fixture);
        InstallerSandbox box;
        box.AddVolume(fixture);
        // Files that were there before the run are not the run's to delete.
        ForceDirectories(box.folders.InstallDir);
        WriteBytes(box.Inst("mine.txt"), "mine");
        WriteBytes(box.Inst("XL.INI"), "old xl");
        StartRecord started;
        RecordStarts(box, started);
        box.engine->Run();

        ASSERT_NO_FATAL_FAILURE(ExpectEndedOnDamagedVolume(box, started, "setup.dat"));
        EXPECT_EQ(Listing(box.folders.InstallDir),
                  (std::set<std::string>{"UNINST/", "XL.INI", "mine.txt"}));
        EXPECT_TRUE(Listing(box.Inst("UNINST")).empty());
        EXPECT_EQ(ReadBytes(box.Inst("XL.INI")), "old xl");
        EXPECT_FALSE(DirectoryExists(box.root / "ZIRKWork"));
        EXPECT_TRUE(Listing(box.folders.ProgramsMenuDir).empty());
        EXPECT_TRUE(Listing(box.folders.DesktopDir).empty());
    }
}

// The second volume is damaged after the first was placed: the message
// names setup.dat2, and the rollback takes back the files of both volumes,
// bringing back the one the first volume had replaced.
TEST(InstallRun, DamagedSecondVolumeNamesItAndRollsBackBoth) {
    const std::string good = testing::ReadExistingBytes(testing::FixturePath("two.dat2"));
    // Cut before its directory: the volume cannot be opened at all.
    const std::string cut = good.substr(0, good.size() * 6 / 10);
    // A byte of the last entry's data flipped: its earlier entries are placed first.
    std::string flipped = good;
    const std::size_t last = flipped.rfind(std::string("PK\x03\x04", 4));
    ASSERT_NE(last, std::string::npos);
    auto le16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(flipped[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(flipped[at + 1])) << 8;
    };
    const std::size_t data = last + 30 + le16(last + 26) + le16(last + 28);
    ASSERT_EQ(flipped.substr(last + 30, le16(last + 26)), "readme.txt");
    flipped[data + 12 + 40] ^= 0x55;
    const std::string* const volumes[] = {&cut, &flipped};
    for (const std::string* damaged : volumes) {
        SCOPED_TRACE(damaged == &cut ? "cut" : "flipped");
        InstallerSandbox box;
        box.params.VolumeCount = 2;
        box.AddVolume("two.dat", 1);
        WriteBytes(VolumePath(box.folders.SourceDir, box.params.DataFileName, 2), *damaged);
        WriteBytes(box.Inst("a.txt"), "the user's a.txt");
        WriteBytes(box.Inst("readme.txt"), "old readme");
        StartRecord started;
        RecordStarts(box, started);
        box.engine->Run();

        ASSERT_NO_FATAL_FAILURE(ExpectEndedOnDamagedVolume(box, started, "setup.dat2"));
        if (damaged == &flipped) {
            // The second volume's earlier entries were placed before the fault.
            const auto& progress = box.ui.progress;
            EXPECT_TRUE(
                std::any_of(progress.begin(), progress.end(), [](int p) { return p > 100; }));
        }
        EXPECT_EQ(Listing(box.folders.InstallDir),
                  (std::set<std::string>{"UNINST/", "a.txt", "readme.txt"}));
        EXPECT_EQ(ReadBytes(box.Inst("a.txt")), "the user's a.txt");
        EXPECT_EQ(ReadBytes(box.Inst("readme.txt")), "old readme");
        EXPECT_TRUE(Listing(box.Inst("UNINST")).empty());
        EXPECT_FALSE(DirectoryExists(box.root / "ZIRKWork"));
    }
}

// A second volume that is gone by the time it is reached, or is not this
// kit's: the message names setup.dat2, nothing of it is placed, and the
// first volume's files are taken back, the one it replaced brought back.
TEST(InstallRun, MissingOrWrongSecondVolumeNamesItAndRollsBackTheFirst) {
    struct Case {
        const char* what;
        const char* fixture;  // nullptr: no second volume, "": not an archive
    };
    for (const Case& c : {Case{"missing", nullptr}, Case{"another password", "wrongpass.dat"},
                          Case{"not an archive", ""}}) {
        SCOPED_TRACE(c.what);
        InstallerSandbox box;
        box.params.VolumeCount = 2;
        box.AddVolume("two.dat", 1);
        const std::string second = VolumePath(box.folders.SourceDir, box.params.DataFileName, 2);
        EXPECT_EQ(second, box.folders.SourceDir + "\\setup.dat2");
        if (c.fixture != nullptr && *c.fixture != '\0') {
            box.AddVolume(c.fixture, 2);
        } else if (c.fixture != nullptr) {
            WriteBytes(second, "setup notes, not a volume\r\n");
        }
        WriteBytes(box.Inst("a.txt"), "the user's a.txt");
        StartRecord started;
        RecordStarts(box, started);
        box.engine->Run();

        ASSERT_NO_FATAL_FAILURE(ExpectEndedOnDamagedVolume(box, started, "setup.dat2"));
        // The first volume was placed before the second was reached.
        const auto& progress = box.ui.progress;
        EXPECT_NE(std::find(progress.begin(), progress.end(), 100), progress.end());
        EXPECT_EQ(Listing(box.folders.InstallDir), (std::set<std::string>{"UNINST/", "a.txt"}));
        EXPECT_EQ(ReadBytes(box.Inst("a.txt")), "the user's a.txt");
        EXPECT_TRUE(Listing(box.Inst("UNINST")).empty());
        EXPECT_FALSE(FileExists(box.Sys("remzap.exe")));
        EXPECT_FALSE(DirectoryExists(box.root / "ZIRKWork"));
    }
}

// An uninstall log or folder list that cannot be read or written is named
// with the system's reason, not blamed on the data volume; the run,
// shortcuts and a new log included, is rolled back.
TEST(InstallRun, LogOrFolderListThatCannotBeReadOrWrittenIsNamedAndRollsBack) {
    struct Case {
        const char* name;
        const char* file;    // in UNINST
        bool folderInPlace;  // else the file is held open by another program
        const char* doing;
    };
    for (const Case& c :
         {Case{"a folder where the log belongs", "zirk.log", true, "записи"},
          Case{"the log held by another program", "zirk.log", false, "чтении"},
          Case{"a folder where the list belongs", "zirk.folders", true, "записи"},
          Case{"the list held by another program", "zirk.folders", false, "чтении"}}) {
        SCOPED_TRACE(c.name);
        InstallerSandbox box;
        box.AddVolume("basic.dat");
        const std::string log = box.Inst("UNINST\\") + c.file;
        std::unique_ptr<testing::FileHold> hold;
        if (c.folderInPlace) {
            ForceDirectories(log);
        } else {
            ForceDirectories(box.Inst("UNINST"));
            WriteBytes(log, Header() + "\r\n");
            hold = std::make_unique<testing::FileHold>(Wide(log));
        }
        StartRecord started;
        RecordStarts(box, started);
        box.engine->Run();
        hold.reset();

        EXPECT_FALSE(box.engine->State().Finished);
        ASSERT_EQ(box.ui.messages.size(), 1u);
        EXPECT_EQ(box.ui.messages[0].kind, MessageKind::Error);
        const std::string& text = box.ui.messages[0].text;
        const std::string prefix = std::string("Ошибка при ") + std::string(c.doing) +
                                   std::string(" файла \"") + log + "\".\r\n";
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
        const std::string end = std::string("\r\nПродолжение установки невозможно.");
        ASSERT_GT(text.size(), prefix.size() + end.size());  // the system's reason between
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
        EXPECT_EQ(box.engine->ExitCode(), 2);
        EXPECT_EQ(started.count, 0);
        EXPECT_EQ(Listing(box.folders.InstallDir), (std::set<std::string>{"UNINST/"}));
        // A log written before the list failed is gone again.
        EXPECT_EQ(Listing(box.Inst("UNINST")),
                  (std::set<std::string>{c.file + std::string(c.folderInPlace ? "/" : "")}));
        if (!c.folderInPlace) {
            EXPECT_EQ(ReadBytes(log), Header() + "\r\n");
        }
        EXPECT_TRUE(Listing(box.folders.ProgramsMenuDir).empty());
        EXPECT_TRUE(Listing(box.folders.DesktopDir).empty());
    }
}

// The installer's copy of itself cannot be made (here: the program to copy
// is not there): the run goes on, the report lists the setup program, and
// it is not started.
TEST(InstallRun, SetupCopyThatFailsIsListedAndNotStarted) {
    testing::TestFolder elsewhere;
    InstallerSandbox box("setup.exe", elsewhere / "gone.exe");
    box.AddVolume("basic.dat");
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();

    ASSERT_TRUE(box.engine->State().Finished);
    EXPECT_EQ(box.engine->State().Failures.FailedUpdates,
              std::vector<FailedUpdate>{box.Inst("ZIRKSetup.exe")});
    EXPECT_NE(box.engine->State().ReportText.find(
                  std::string("Не удалось обновить следующие файлы: \r\n\"") +
                  box.Inst("ZIRKSetup.exe") + "\"."),
              std::string::npos);
    EXPECT_EQ(started.count, 0);
    EXPECT_EQ(box.engine->ExitCode(), 1);
    EXPECT_FALSE(FileAttributes(box.Inst("ZIRKSetup.exe")).has_value());
    for (const std::string& file : BasicFiles(box)) {
        EXPECT_TRUE(FileExists(file)) << file;
    }
}

TEST(InstallRun, DamagedMiddleEntryIsReportedNotLost) {
    InstallerSandbox box;
    box.AddVolume("flip-middle.dat");
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();

    ASSERT_TRUE(box.engine->State().Finished);
    EXPECT_FALSE(FileExists(box.Inst("Samples\\Sub\\a.pas")));
    EXPECT_TRUE(FileExists(box.Inst("readme.txt")));
    ASSERT_EQ(box.ui.messages.size(), 1u);
    EXPECT_EQ(
        box.ui.messages[0].text,
        std::string("Установка системы Zirk Studio завершена.\r\n") + GroupSentence() + "\r\n" +
            std::string("Не удалось обновить следующие файлы: \r\n\"") +
            box.Inst("Samples\\Sub\\a.pas") +
            std::string("\".\r\nИз-за указанных проблем система Zirk Studio может работать не "
                        "вполне корректно.\r\nРекомендуется перезагрузить компьютер и повторно "
                        "выполнить установку системы Zirk Studio."));
    EXPECT_EQ(started.count, 0);
    const auto log = ReadBytes(box.Inst("UNINST\\zirk.log"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->find("a.pas"), std::string::npos);
}

TEST(InstallRun, StagingAvoidsAnExistingTemp) {
    InstallerSandbox box;
    box.AddVolume("basic.dat");
    WriteBytes(box.Inst("TEMP"), "a file named TEMP");
    ForceDirectories(box.Inst("TEMP1"));
    WriteBytes(box.Inst("TEMP1\\notes.txt"), "someone's notes");
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();

    ASSERT_TRUE(box.engine->State().Finished);
    EXPECT_EQ(box.engine->State().StagingDir, box.Inst("TEMP2"));
    EXPECT_FALSE(FileAttributes(box.Inst("TEMP2")).has_value());
    EXPECT_EQ(ReadBytes(box.Inst("TEMP")), "a file named TEMP");
    EXPECT_EQ(ReadBytes(box.Inst("TEMP1\\notes.txt")), "someone's notes");
}

TEST(InstallRun, DamagedDataKeepsAnExistingTemp) {
    InstallerSandbox box;
    box.AddVolume("flip-last.dat");
    ForceDirectories(box.Inst("TEMP"));
    WriteBytes(box.Inst("TEMP\\notes.txt"), "someone's notes");
    box.engine->Run();
    EXPECT_EQ(box.ui.terminations, 1);
    EXPECT_EQ(ReadBytes(box.Inst("TEMP\\notes.txt")), "someone's notes");
    EXPECT_EQ(Listing(box.folders.InstallDir), (std::set<std::string>{"TEMP/", "UNINST/"}));
}

TEST(InstallRun, StagingWriteFailureNamesTheFile) {
    InstallerSandbox box;
    box.AddVolume("unwritable.dat");
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();

    ASSERT_EQ(box.ui.messages.size(), 1u);
    EXPECT_EQ(box.ui.messages[0].kind, MessageKind::Error);
    const std::string& text = box.ui.messages[0].text;
    const std::string prefix = std::string("Ошибка при записи файла \"") + box.Inst("TEMP\\") +
                               std::string(300, 'x') + ".txt\".\r\n";
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    const std::string end = std::string("\r\nПродолжение установки невозможно.");
    ASSERT_GT(text.size(), prefix.size() + end.size());  // the system's reason between
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    EXPECT_EQ(box.ui.terminations, 1);
    // As after damaged data: only the uninstall folder is left.
    EXPECT_EQ(Listing(box.folders.InstallDir), (std::set<std::string>{"UNINST/"}));
}

TEST(InstallRun, UninstallFolderThatCannotBeMadeEndsTheRun) {
    InstallerSandbox box;
    box.AddVolume("basic.dat");
    WriteBytes(box.Inst("UNINST"), "a file in the way");
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();

    ASSERT_EQ(box.ui.messages.size(), 1u);
    EXPECT_EQ(box.ui.messages[0].kind, MessageKind::Error);
    const std::string prefix =
        std::string("Невозможно создать каталог \"") + box.Inst("UNINST") + "\".";
    EXPECT_EQ(box.ui.messages[0].text.substr(0, prefix.size()), prefix);
    EXPECT_EQ(box.ui.terminations, 1);
    EXPECT_EQ(box.engine->ExitCode(), 2);
    EXPECT_EQ(Listing(box.folders.InstallDir), (std::set<std::string>{"UNINST"}));
    EXPECT_EQ(started.count, 0);
}

struct SettingsRun {
    const char* name;
    bool finalMessage, desktopLinks, startMenuLinks, runSetup;
    int progressEnd;
    bool messageShown;
    bool groupMade;
    int starts;
};

TEST(InstallRun, SettingsShapeTheCompletion) {
    const SettingsRun cases[] = {
        {"no final message", false, true, true, true, 135, false, true, 1},
        {"no desktop shortcut", true, false, true, true, 130, true, true, 1},
        {"no Start-menu group", true, true, false, true, 110, true, false, 1},
        {"setup not run", true, true, true, false, 135, true, true, 0},
    };
    for (const SettingsRun& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerSandbox box;
        box.AddVolume("basic.dat");
        box.params.FinalMessage = c.finalMessage;
        box.params.DesktopLinks = c.desktopLinks;
        box.params.StartMenuLinks = c.startMenuLinks;
        box.params.RunSetup = c.runSetup;
        // The group is then the only folder the run makes outside the
        // destination: without it there is no folder list.
        box.params.CreateFolders.clear();
        StartRecord started;
        RecordStarts(box, started);
        box.engine->Run();

        ASSERT_TRUE(box.engine->State().Finished);
        EXPECT_EQ(box.ui.progress.back(), c.progressEnd);
        EXPECT_EQ(box.ui.messages.size(), c.messageShown ? 1u : 0u);
        std::string report = std::string("Установка системы Zirk Studio успешно завершена.");
        if (c.startMenuLinks)
            report += "\r\n" + GroupSentence();
        if (c.runSetup)
            report += PostInstallNotice();
        EXPECT_EQ(box.engine->State().ReportText, report);
        EXPECT_EQ(DirectoryExists(box.folders.ProgramsMenuDir + "\\Zirk Studio"), c.groupMade);
        EXPECT_EQ(FileExists(box.Inst("UNINST\\zirk.folders")), c.groupMade);
        EXPECT_EQ(FileExists(box.folders.DesktopDir + "\\Zirk Studio.lnk"), c.desktopLinks);
        EXPECT_EQ(started.count, c.starts);
        const auto log = ReadBytes(box.Inst("UNINST\\zirk.log"));
        ASSERT_TRUE(log);
        EXPECT_EQ(log->find(box.folders.DesktopDir) != std::string::npos, c.desktopLinks);
    }
}

TEST(InstallRun, FailedShortcutsAndGroup) {
    // The desktop folder is missing: that shortcut fails and is listed.
    InstallerSandbox box;
    box.AddVolume("basic.dat");
    RemoveDir(box.folders.DesktopDir);
    StartRecord started;
    RecordStarts(box, started);
    box.engine->Run();
    ASSERT_TRUE(box.engine->State().Finished);
    EXPECT_EQ(
        box.engine->State().ReportText,
        std::string("Установка системы Zirk Studio завершена.\r\n") + GroupSentence() + "\r\n" +
            std::string("Не удалось создать следующие ярлыки: \r\n\"") + box.folders.DesktopDir +
            std::string("\\Zirk Studio\".\r\nИз-за указанных проблем система Zirk Studio может "
                        "работать не вполне корректно.\r\nРекомендуется перезагрузить компьютер и "
                        "повторно выполнить установку системы Zirk Studio."));
    EXPECT_EQ(started.count, 0);
    EXPECT_EQ(box.engine->ExitCode(), 1);

    // Without the Programs folder the group cannot be made: only the group
    // sentence speaks for its shortcuts.
    InstallerSandbox noMenu;
    noMenu.AddVolume("basic.dat");
    RemoveDir(noMenu.folders.ProgramsMenuDir);
    RecordStarts(noMenu, started);
    noMenu.engine->Run();
    ASSERT_TRUE(noMenu.engine->State().Finished);
    // A folder the run meant to make and could not is not listed.
    EXPECT_EQ(ReadBytes(noMenu.Inst("UNINST\\zirk.folders")), Lines({noMenu.root / "ZIRKWork"}));
    EXPECT_EQ(
        noMenu.engine->State().ReportText,
        std::string("Установка системы Zirk Studio завершена.\r\nНе удалось создать программную "
                    "группу \"Zirk Studio\".\r\nИз-за указанных проблем система Zirk Studio может "
                    "работать не вполне корректно.\r\nРекомендуется перезагрузить компьютер и "
                    "повторно выполнить установку системы Zirk Studio."));
}

}  // namespace
}  // namespace zirk

// The installer's settings file read through the real private-profile
// functions, and the Program Files search over drives mapped to test folders.
#include <gtest/gtest.h>

#include <set>

#include "common/files.h"
#include "core/install_params.h"
#include "core/paths.h"
#include "core/text.h"
#include "installer/installer_folders.h"
#include "../helpers/installer_sandbox.h"
#include "../helpers/scripted_fakes.h"
#include "../helpers/test_files.h"
#include "../helpers/program_files.h"
#include "../helpers/test_folder.h"

namespace zirk {
namespace {

using testing::TestFolder;

// The flags of a settings file, as they are when it does not set them.
struct Flags {
    // Each default here is the value a row expects when its file leaves the key out or gives it
    // text that is not read as a number. A row therefore names only the flags that differ, and
    // designated initializers must follow this order of declaration.
    bool autoRun = false;
    bool selectDialog = true;
    bool finalMessage = true;
    bool startMenu = true;
    bool desktop = true;
    bool runSetup = true;
};

// One row holds the text of a settings file and what ReadInstallerSettings must make of it. The
// texts are UTF-8 in the expected values, whatever encoding the file had.
struct SettingsCase {
    const char* name;
    // A plain pointer, so text built at run time must live in a named string that outlasts the
    // table.
    const char* ini;  // nullptr: no settings file
    std::string installDir;
    Flags flags;
    std::string setupParams;
    std::vector<std::string> excludeDirs;
};

// Keys run from 1 without a gap, because the reader stops at the first number that is missing or
// empty.
std::string NumberedKeys(int count) {
    std::string text = "[ExcludeDir]\r\n";
    for (int key = 1; key <= count; ++key) {
        text += std::to_string(key) + "=Dir" + std::to_string(key) + "\r\n";
    }
    return text;
}

// The names NumberedKeys writes, in the same order. The test writes 25 keys but expects
// NumberedNames(20), so Dir21 to Dir25 must be left out.
std::vector<std::string> NumberedNames(int count) {
    std::vector<std::string> names;
    for (int key = 1; key <= count; ++key) {
        names.push_back("Dir" + std::to_string(key));
    }
    return names;
}

// Each row is read from a file of its own into parameters that already hold other values, so a row
// passes only if the reader sets both what the file says and the defaults for what it does not
// say.
TEST(InstallerSettings, TableOfSettingsFiles) {
    const std::string twentyFive = NumberedKeys(25);
    // A settings file without a byte order mark is read in the ANSI code page, so the Cyrillic row
    // has to be written as 1251 bytes and not as the UTF-8 of this source.
    const std::string cyrillic =
        Utf8ToCp1251("[Main]\r\nInstallDir=C:\\Программы\\Зирк\r\n[ExcludeDir]\r\n1=Документы\r\n")
            .value();
    // clang-format off
    const std::vector<SettingsCase> cases = {
        {"no file", nullptr, "", {}, "", {}},
        {"empty file", "", "", {}, "", {}},
        {"macro in InstallDir", "[Main]\r\nInstallDir=%ProgramFilesDir%\\Tools\\ZIRK\r\n", "D:\\Program Files\\Tools\\ZIRK", {}, "", {}},
        {"macro twice", "[Main]\nInstallDir=%PROGRAMFILESDIR%\\%PROGRAMFILESDIR%\n", "D:\\Program Files\\%PROGRAMFILESDIR%", {}, "", {}},
        {"ExcludeDir gap", "[ExcludeDir]\r\n1=Doc\r\n2=Samples\r\n4=Never\r\n", "", {}, "", {"Doc", "Samples"}},
        {"ExcludeDir empty key ends", "[ExcludeDir]\r\n1=Doc\r\n2=\r\n3=Never\r\n", "", {}, "", {"Doc"}},
        {"25 ExcludeDir keys", twentyFive.c_str(), "", {}, "", NumberedNames(20)},
        {"AutoRun yes is no integer", "[Main]\r\nAutoRun=yes\r\n", "", {}, "", {}},
        {"AutoRun 2", "[Main]\r\nAutoRun=2\r\n", "", {.autoRun = true}, "", {}},
        {"AutoRun 12abc keeps default", "[main]\r\nautorun=12abc\r\n", "", {}, "", {}},
        {"every flag off",
         "[Main]\r\nAutoRun=0\r\nSelectDialog=0\r\nFinalMessage= 0 \r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n",
         "", {.selectDialog = false, .finalMessage = false, .startMenu = false, .desktop = false, .runSetup = false}, "", {}},
        {"hexadecimal flags",
         "[Main]\r\nAutoRun=0x1\r\nSelectDialog=$0\r\nFinalMessage= 0X0 \r\n[Links]\r\nStartMenu=$00\r\nDesktop=0x0\r\n[Setup]\r\nRun=-$1F\r\n",
         "", {.autoRun = true, .selectDialog = false, .finalMessage = false, .startMenu = false, .desktop = false}, "", {}},
        {"hexadecimal without digits keeps defaults", "[Main]\r\nAutoRun=$\r\nSelectDialog=0x\r\nFinalMessage=$G\r\n", "", {}, "", {}},
        {"Cyrillic values", cyrillic.c_str(), std::string("C:\\Программы\\Зирк"), {}, "", {std::string("Документы")}},
        {"Params kept raw", "[Setup]\r\nParams=%INSTALLDIR%\\x.txt %STARTDIR%\r\n", "", {}, "%INSTALLDIR%\\x.txt %STARTDIR%", {}},
        {"quoted values",
         "[Main]\r\nInstallDir=\"C:\\My Programs\\ZIRK\"\r\nAutoRun=\"1\"\r\n[Setup]\r\nParams=  'a b'  \r\n[ExcludeDir]\r\n1=\"Doc\"\r\n",
         "C:\\My Programs\\ZIRK", {.autoRun = true}, "a b", {"Doc"}},
    };
    // clang-format on
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row keeps the setup.ini of the row before from being found by the
        // row that has no file.
        TestFolder folder;
        const std::string iniPath = folder / "setup.ini";
        // A null pointer writes nothing, while an empty string writes a file of no bytes; both
        // must end in the defaults.
        if (c.ini != nullptr) {
            testing::WriteBytes(iniPath, c.ini);
        }
        InstallParams params;
        // Values from an earlier reading must not survive.
        params.AutoRun = true;
        // The list must be replaced, not added to: with "stale" left in front, the row with the
        // gap would give three names instead of Doc and Samples.
        params.ExcludeDirs = {"stale"};
        params.IniInstallDir = "stale";
        // The last argument is what %ProgramFilesDir% stands for. The macro matches in any letter
        // case and only its first occurrence is replaced, so a second one stays in the path as
        // text.
        ReadInstallerSettings(params, iniPath, "D:\\Program Files");
        EXPECT_EQ(params.IniInstallDir, c.installDir);
        // A number must be valid as a whole: 2 and 0x1 turn the flag on, while yes, 12abc and a
        // bare $ leave the default.
        EXPECT_EQ(params.AutoRun, c.flags.autoRun);
        EXPECT_EQ(params.SelectDialog, c.flags.selectDialog);
        EXPECT_EQ(params.FinalMessage, c.flags.finalMessage);
        EXPECT_EQ(params.StartMenuLinks, c.flags.startMenu);
        EXPECT_EQ(params.DesktopLinks, c.flags.desktop);
        // Any value but zero means on, negative ones too: -$1F is -31, so Run stays true in the
        // hexadecimal row.
        EXPECT_EQ(params.RunSetup, c.flags.runSetup);
        // Reading leaves %INSTALLDIR% and %STARTDIR% as they are; ExpandForExtraction replaces
        // them later. One pair of quotes around a value is dropped, and so are the blanks outside
        // it.
        EXPECT_EQ(params.SetupParams, c.setupParams);
        // In the row with keys 1, 2 and 4 the missing 3 ends the list, so the name under 4 is
        // never taken.
        EXPECT_EQ(params.ExcludeDirs, c.excludeDirs);
    }

    // The Unicode form, for values that 1251 cannot hold.
    TestFolder folder;
    testing::WriteBytes(folder / "setup.ini",
                        Utf8ToUtf16LeFile("[Main]\r\nInstallDir=%ProgramFilesDir%\\Zoë 李\r\n"
                                          "AutoRun=1\r\n[ExcludeDir]\r\n1=Қазақ\r\n"));
    InstallParams params;
    ReadInstallerSettings(params, folder / "setup.ini", "D:\\Program Files");
    EXPECT_EQ(params.IniInstallDir, "D:\\Program Files\\Zoë 李");
    EXPECT_TRUE(params.AutoRun);
    EXPECT_EQ(params.ExcludeDirs, std::vector<std::string>{"Қазақ"});
}

// Reading and expanding are two steps: the first stores the raw text, the second needs the install
// and source folders and writes the finished arguments to PostInstallParams.
TEST(InstallerSettings, ParamsExpandWhenTheExtractionStarts) {
    struct Case {
        const char* params;
        const char* sourceDir;
        const char* expected;
    };
    // A bare drive gets its backslash back, because "E:" alone means the current folder of that
    // drive; "E:\dist" is used unchanged.
    const Case cases[] = {
        {"%INSTALLDIR%\\x.txt", "E:\\dist", "C:\\ZIRK\\x.txt"},
        {"%STARTDIR%", "E:", "E:\\"},
        {"%STARTDIR%", "E:\\dist", "E:\\dist"},
        {"%startdir%\\a.txt", "E:\\dist", "E:\\dist\\a.txt"},
        {"   ", "E:\\dist", "-FAST C:\\ZIRK"},  // blank: the built-in arguments stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        TestFolder folder;
        testing::WriteBytes(folder / "setup.ini",
                            std::string("[Setup]\r\nParams=") + c.params + "\r\n");
        InstallParams params;
        FillProductParams(params, InstallerFolders{}, "setup.exe");
        // Set after FillProductParams, so the blank row is checked against these arguments and not
        // against those of the product. Its macro is expanded as well, giving "-FAST C:\ZIRK".
        params.PostInstallParams = "-FAST %InstallDir%";
        ReadInstallerSettings(params, folder / "setup.ini", "C:\\Program Files");
        ExpandForExtraction(params, "C:\\ZIRK", c.sourceDir);
        EXPECT_EQ(params.PostInstallParams, c.expected);
    }
}

// The result for a file in a drive's root is "E:", the form that the %STARTDIR% row above turns
// back into "E:\".
TEST(InstallerSettings, SourceDirDropsOneBackslash) {
    EXPECT_EQ(SourceDirOf("E:\\setup.exe"), "E:");
    EXPECT_EQ(SourceDirOf("E:\\dist\\setup.exe"), "E:\\dist");
    EXPECT_EQ(SourceDirOf("\\\\server\\share\\setup.exe"), "\\\\server\\share");
}

// Drives C: to Z: mapped to subfolders of a test folder: "D" stands for D:\.
struct DriveCase {
    const char* name;
    // No value and an empty value are different inputs, yet both lead to the scan of the drives.
    std::optional<std::string> registry;
    // The ending "=file" is a mark of this table: it makes a file of that name instead of a
    // folder.
    std::vector<std::string> folders;  // relative to the mapped drives, e.g. "D\\Program Files"
    std::string expected;
};

// A Program Files folder on any probed drive goes before a mere root: with C and E\Program Files
// present the answer is E:\Program Files, though C comes first. A registry value is returned
// untouched, even with its closing backslash and with no such folder on disk.
TEST(DetectProgramFilesDir, RegistryThenProgramFilesThenFirstDrive) {
    const std::vector<DriveCase> cases = {
        {"registry value as given",
         std::string("Q:\\Progs\\"),
         {"C\\Program Files"},
         "Q:\\Progs\\"},
        {"empty value scans", std::string(""), {"C\\Program Files"}, "C:\\Program Files"},
        {"Program Files on a later drive",
         std::nullopt,
         {"C", "E\\Program Files"},
         "E:\\Program Files"},
        {"A and B are never probed",
         std::nullopt,
         {"A\\Program Files", "B\\Program Files", "F"},
         "F:"},
        {"a file named Program Files is no folder",
         std::nullopt,
         {"D", "D\\Program Files=file"},
         "D:"},
        {"first existing root", std::nullopt, {"G", "K"}, "G:"},
        {"no drive", std::nullopt, {}, ""},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder drives;
        for (const std::string& entry : c.folders) {
            const std::size_t file = entry.find("=file");
            if (file != std::string::npos) {
                testing::WriteBytes(drives / entry.substr(0, file), "x");
            } else {
                ASSERT_TRUE(ForceDirectories(drives / entry));
            }
        }
        std::set<std::string> probed;
        ProgramFilesProbe probe;
        probe.registryValue = [&] { return c.registry; };
        // Dropping the colon maps a path to the test folder: "E:\Program Files" becomes "E\Program
        // Files" below it. The check on the two characters after the letter makes sure a root is
        // asked for as "F:\" and not as "F:".
        probe.folderExists = [&](const std::string& folder) {
            probed.insert(folder.substr(0, 1));
            EXPECT_EQ(folder.substr(1, 2), ":\\");
            return DirectoryExists(drives / (folder.substr(0, 1) + folder.substr(2)));
        };
        EXPECT_EQ(DetectProgramFilesDir(probe), c.expected);
        // Recording the letters also catches a probe of A or B in the rows where it would find
        // nothing and leave the result right.
        EXPECT_EQ(probed.count("A") + probed.count("B"), 0u);
    }
}

TEST(DetectProgramFilesDir, RealRegistryAndDrives) {
    // Wine's prefix names C:\Program Files in the registry and on disk, and
    // C:\Program Files (x86) in the registry that 32-bit programs see.
    const std::string fromRegistry = DetectProgramFilesDir();
    EXPECT_TRUE(EqualsNoCase(fromRegistry, zirk::testing::ExpectedProgramFiles())) << fromRegistry;

    // The real folder check stays and only the registry answer is taken away, which forces the
    // scan. The result is then C:\Program Files for 32-bit programs too, unlike the registry's.
    ProgramFilesProbe scanOnly = SystemProgramFilesProbe();
    scanOnly.registryValue = [] { return std::nullopt; };
    EXPECT_TRUE(EqualsNoCase(DetectProgramFilesDir(scanOnly), "C:\\Program Files"));
}

// True for a 32-bit process on 64-bit Windows. A failed call counts as false.
bool RunsUnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

TEST(InstallerFolders, SystemLocations) {
    const std::string system = SystemDir();
    // Both names have nine characters with the backslash, which is the length cut from the end
    // below.
    const std::string expected = RunsUnderWow64() ? "\\syswow64" : "\\system32";
    EXPECT_TRUE(EqualsNoCase(system.substr(system.size() - 9), expected)) << system;
    EXPECT_TRUE(DirectoryExists(system));
    for (const std::string& folder : {ProgramsMenuDir(), DesktopDir()}) {
        EXPECT_FALSE(folder.empty());
        EXPECT_NE(folder.back(), '\\');
    }
}

// The file system as a 64-bit program sees it (the shell that starts a
// shortcut's target): for a 32-bit program on 64-bit Windows, without the
// redirector; elsewhere nothing changes.
class NativeFileSystemView {
public:
    NativeFileSystemView() {
        // The redirector is switched for the calling thread only, so the file check has to run on
        // the thread that made this object.
        if (RunsUnderWow64() && !Wow64DisableWow64FsRedirection(&state_)) {
            throw std::runtime_error("the file system redirector cannot be turned off");
        }
    }
    NativeFileSystemView(const NativeFileSystemView&) = delete;
    NativeFileSystemView& operator=(const NativeFileSystemView&) = delete;
    ~NativeFileSystemView() {
        if (state_ != nullptr) {
            Wow64RevertWow64FsRedirection(state_);
        }
    }

private:
    void* state_ = nullptr;
};

// A file that placement puts into the system folder is where the uninstall
// shortcuts name it, for the shell of 64-bit Windows too.
TEST(InstallerFolders, UninstallShortcutsNameTheFolderSystemFilesGoTo) {
    testing::InstallerSandbox box;
    // Must come before FillProductParams, which is given these folders to build the link table
    // from.
    box.folders.SystemDir = SystemDir();
    FillProductParams(box.params, box.folders, "setup.exe");
    box.engine->State().StagingDir = box.Inst("TEMP");
    // The file goes into the real system folder, and the process ID keeps its name apart from that
    // of another test process running at the same time.
    const std::string name = "zirk-probe-" + std::to_string(GetCurrentProcessId()) + ".exe";
    ForceDirectories(box.Inst("TEMP\\SYSTEM"));
    testing::WriteBytes(box.Inst("TEMP\\SYSTEM\\" + name), "probe");
    box.engine->PlaceFile("SYSTEM\\" + name);

    ASSERT_GE(box.params.LinkTable.size(), 2u);
    // The first two rows must be the uninstall shortcuts; the check of the file name stops the
    // test if the table is ordered otherwise.
    for (int row = 0; row < 2; ++row) {
        const std::string& target = box.params.LinkTable[row].Target;
        ASSERT_TRUE(EqualsNoCase(FileNameOf(target), "remzap.exe")) << target;
        // The probe stands in for remzap.exe, which need not exist: what counts is that a file
        // placed under SYSTEM turns up in the folder the shortcut names.
        const std::string probe = FolderOf(target) + "\\" + name;
        bool seen = false;
        {
            const NativeFileSystemView native;
            // With the redirector on, a 32-bit process asking for System32 is shown SysWOW64, and
            // a shortcut naming the wrong one of the two would still seem right.
            seen = FileExists(probe);
        }
        EXPECT_TRUE(seen) << probe;
    }
    EXPECT_TRUE(box.engine->State().Failures.FailedUpdates.empty());
    RemoveFile(box.Sys(name));
}

}  // namespace
}  // namespace zirk

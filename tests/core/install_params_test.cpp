/*
 * Checks how an installer's parameters are built up and then used. Product values come from the
 * machine's folders and the installer's own path, user settings come from a section-and-key
 * reader, and macros are replaced at the moment extraction starts. The order matters: the settings
 * are reset to defaults before the reader is applied, and ExpandForExtraction runs on parameters
 * that are already filled. ReaderOf stands in for the settings file with a map and can log the
 * keys it is asked for, which lets the tests see where reading stops. The last test derives
 * component check marks and excluded folders from the same parameters.
 */
#include "core/install_params.h"

#include "core/text.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <utility>

namespace zirk {
namespace {

// The folders all differ, so a path built from the wrong one fails its comparison. The Cyrillic
// user name sends non-ASCII text through the menu and desktop paths.
InstallerFolders Folders() {
    InstallerFolders f;
    f.SourceDir = "E:\\dist";
    f.ProgramFilesDir = "D:\\Programs";
    f.SystemDir = "C:\\WINDOWS\\system32";
    f.ProgramsMenuDir = std::string("C:\\Users\\Иван\\Start Menu\\Programs");
    f.DesktopDir = std::string("C:\\Users\\Иван\\Desktop");
    return f;
}

TEST(Volumes, NamesFollowTheInstaller) {
    EXPECT_EQ(DataFileNameFor("ZIRKInst.exe"), "ZIRKInst.dat");
    // The dot in "dist.v2" belongs to a folder, so the extension has to be looked for in the last
    // path component.
    EXPECT_EQ(DataFileNameFor("C:\\dist.v2\\setup.exe"), "setup.dat");
    // With no extension to replace, ".dat" is appended.
    EXPECT_EQ(DataFileNameFor("E:\\install"), "install.dat");
    EXPECT_EQ(DataFileNameFor(std::string("Установка.EXE")), std::string("Установка.dat"));
    const char* expected[] = {"ZIRKInst.dat", "ZIRKInst.dat2", "ZIRKInst.dat3"};
    for (int v = 1; v <= 3; ++v) {
        // The first volume keeps the plain name; later ones get their number directly after the
        // extension, so volume 2 is "ZIRKInst.dat2".
        EXPECT_EQ(VolumeFileName("ZIRKInst.dat", v), expected[v - 1]);
    }
    EXPECT_EQ(VolumeFileName("s.dat", 12), "s.dat12");
    // A bare drive needs the added backslash, because "E:setup.dat2" would be relative to the
    // current folder of that drive.
    EXPECT_EQ(VolumePath("E:", "setup.dat", 2), "E:\\setup.dat2");
    // The settings path keeps the installer's folder, whereas DataFileNameFor drops it.
    EXPECT_EQ(InstallerSettingsPath("D:\\dist\\setup.exe"), "D:\\dist\\setup.ini");
}

TEST(ProductParams, ValuesThatDependOnFoldersAndNames) {
    InstallParams p;
    p.AutoRun = true;  // a settings field: left alone
    FillProductParams(p, Folders(), "C:\\x\\ZIRKInst.exe");
    EXPECT_TRUE(p.AutoRun);
    EXPECT_EQ(p.DataFileName, "ZIRKInst.dat");
    EXPECT_EQ(p.VolumeCount, 1);
    // This path is already complete after filling: it is built from the Program Files folder, not
    // from the install folder, and so holds no macro.
    EXPECT_EQ(p.OldVersionMarker, "D:\\Programs\\ZIRK\\UNINST.ZIRK");
    EXPECT_EQ(p.InstallTitle, std::string("Установка Zirk Studio"));
    EXPECT_EQ(p.PostInstallNotice,
              std::string(
                  "\r\nПосле закрытия этого окна будет запущена программа настройки Zirk Studio."));
    EXPECT_EQ(p.ComponentCount(), 0);
    EXPECT_TRUE(p.RequiredFiles.empty());
    // An assertion that ends the test, because the checks below index the table up to row 6.
    ASSERT_EQ(p.LinkCount(), 7);

    const std::string group = Folders().ProgramsMenuDir + "\\Zirk Studio";
    const std::string uninstaller = "C:\\WINDOWS\\system32\\remzap.exe";
    // %InstallDir% stays in the row because the destination is not known until extraction. The
    // quotes around the log path keep it a single argument when the install folder contains
    // spaces.
    EXPECT_EQ(p.LinkTable[0],
              (TLink{uninstaller, "\"%InstallDir%\\UNINST\\zirk.log\"", "C:\\WINDOWS\\system32",
                     "%InstallDir%\\UNINST", "ZIRKUninstall"}));
    EXPECT_EQ(p.LinkTable[1].Folder, group);
    EXPECT_EQ(p.LinkTable[1].Params, p.LinkTable[0].Params);
    // Row 5 is the desktop shortcut, which is why the loop over the group's rows skips it.
    EXPECT_EQ(p.LinkTable[5].Folder, Folders().DesktopDir);
    EXPECT_EQ(p.LinkTable[5].Target, "%InstallDir%\\ZirkQRX.exe");
    for (int row : {2, 3, 4, 6}) {
        EXPECT_EQ(p.LinkTable[row].Folder, group) << row;
        EXPECT_EQ(p.LinkTable[row].WorkDir, "%InstallDir%") << row;
    }
}

TEST(ProductParams, ExpansionWhenExtractionStarts) {
    InstallParams p;
    FillProductParams(p, Folders(), "setup.exe");
    // Expansion changes the parameters in place, replacing the macros that filling left in them.
    ExpandForExtraction(p, std::string("C:\\Программы\\ZIRK"), "E:\\dist");
    const std::string dir = std::string("C:\\Программы\\ZIRK");
    EXPECT_EQ(p.PostInstallFile, dir + "\\ZIRKSetup.exe");
    EXPECT_EQ(p.PostInstallDir, dir);
    EXPECT_EQ(p.PostInstallParams, "");
    EXPECT_EQ(p.CreateFolders, std::vector<std::string>{"C:\\ZIRKWork"});
    EXPECT_EQ(p.LinkTable[0].Params, "\"" + dir + "\\UNINST\\zirk.log\"");
    // A shortcut's own folder may also contain the macro, as in row 0, where the shortcut is
    // placed inside the installation.
    EXPECT_EQ(p.LinkTable[0].Folder, dir + "\\UNINST");
    EXPECT_EQ(p.LinkTable[3].Target, dir + "\\ZirkQRX.exe");
    EXPECT_EQ(p.LinkTable[3].WorkDir, dir);
}

// A SetupParams value that is not blank replaces the built-in arguments entirely: "
// %StartDir%\a.txt \t" is trimmed and becomes "E:\dist\a.txt", and "-b" is gone. An empty or blank
// value leaves the built-in arguments in force, and they are expanded too, so "-q %INSTALLDIR%"
// gives "-q C:\ZIRK". A source of "E:" expands to "E:\".
TEST(ProductParams, SetupParamsReplaceTheBuiltInArguments) {
    struct Case {
        const char* setupParams;
        const char* sourceDir;
        const char* builtIn;
        const char* expected;
    } cases[] = {
        {"%INSTALLDIR%\\x.txt", "E:\\dist", "", "C:\\ZIRK\\x.txt"},
        {"%STARTDIR%", "E:", "", "E:\\"},
        {"%STARTDIR%", "E:\\dist", "", "E:\\dist"},
        {"  %StartDir%\\a.txt \t", "E:\\dist", "-b", "E:\\dist\\a.txt"},
        {"", "E:\\dist", "%InstallDir%\\p", "C:\\ZIRK\\p"},
        {"   ", "E:\\dist", "-q %INSTALLDIR%", "-q C:\\ZIRK"},
    };
    for (const auto& c : cases) {
        InstallParams p;
        p.SetupParams = c.setupParams;
        p.PostInstallParams = c.builtIn;
        ExpandForExtraction(p, "C:\\ZIRK", c.sourceDir);
        EXPECT_EQ(p.PostInstallParams, c.expected) << c.setupParams;
    }
}

TEST(ProductParams, NameAndExtrasStayUnexpanded) {
    InstallParams p;
    // The macro stands in the target, the folder and the name, so one row shows that the first two
    // are expanded while the name stays literal.
    p.LinkTable = {{"%InstallDir%\\a.exe", "", "", "%INSTALLDIR%", "%InstallDir% a"}};
    p.UninstallExtras = {"%InstallDir%\\extra"};
    p.CreateFolders = {"%InstallDir%\\Work", "D:\\Other"};
    ExpandForExtraction(p, "C:\\Z", "E:");
    EXPECT_EQ(p.LinkTable[0], (TLink{"C:\\Z\\a.exe", "", "", "C:\\Z", "%InstallDir% a"}));
    EXPECT_EQ(p.UninstallExtras[0], "%InstallDir%\\extra");
    // Folders to create are expanded, and an entry without the macro passes through unchanged.
    EXPECT_EQ(p.CreateFolders, (std::vector<std::string>{"C:\\Z\\Work", "D:\\Other"}));
}

// Text that is not a number yields the default, as does a missing value. For the numeric cases the
// default is the opposite of the expected result, so a parser that failed to read "$10" or "0x0"
// as a number would be caught.
TEST(ProfileValues, Flags) {
    EXPECT_TRUE(ParseProfileFlag("yes", true));
    EXPECT_FALSE(ParseProfileFlag("yes", false));
    EXPECT_FALSE(ParseProfileFlag("0", true));
    EXPECT_TRUE(ParseProfileFlag("-3", false));
    EXPECT_TRUE(ParseProfileFlag("$10", false));
    EXPECT_FALSE(ParseProfileFlag("0x0", true));
    EXPECT_TRUE(ParseProfileFlag(std::nullopt, true));
}

using Ini = std::map<std::pair<std::string, std::string>, std::string>;

// The returned reader refers to the map without copying it, so the map must outlive the reader;
// the same goes for the list behind the pointer.
ProfileReader ReaderOf(const Ini& ini, std::vector<std::string>* asked = nullptr) {
    return [&ini, asked](std::string_view section,
                         std::string_view key) -> std::optional<std::string> {
        // Logged before the lookup, so that keys which turn out to be missing are recorded as
        // well.
        if (asked != nullptr) {
            asked->push_back(std::string(section) + "." + std::string(key));
        }
        const auto it = ini.find({std::string(section), std::string(key)});
        if (it == ini.end()) {
            // A missing key is reported as no value, which is distinct from a key whose value is
            // empty.
            return std::nullopt;
        }
        return it->second;
    };
}

InstallParams ReadSettings(const Ini& ini, std::vector<std::string>* asked = nullptr) {
    InstallParams p;
    // The reset comes first because applying the settings falls back on the defaults for keys the
    // reader does not have.
    ResetInstallerSettings(p);
    ApplyInstallerSettings(p, ReaderOf(ini, asked), "D:\\Program Files");
    return p;
}

TEST(InstallerSettings, DefaultsWhenNothingIsSet) {
    InstallParams p;
    // These fields start away from their defaults, so the checks fail if the reset skips one of
    // them.
    p.AutoRun = true;
    p.RunSetup = false;
    p.ExcludeDirs = {"X"};
    ResetInstallerSettings(p);
    const InstallParams fresh = ReadSettings({});
    // The cast gives both list elements the same pointer type; without it the element type of the
    // braced list could not be deduced.
    for (const InstallParams* q : {static_cast<const InstallParams*>(&p), &fresh}) {
        EXPECT_EQ(q->IniInstallDir, "");
        EXPECT_FALSE(q->AutoRun);
        EXPECT_TRUE(q->SelectDialog);
        EXPECT_TRUE(q->FinalMessage);
        EXPECT_TRUE(q->StartMenuLinks);
        EXPECT_TRUE(q->DesktopLinks);
        EXPECT_TRUE(q->RunSetup);
        EXPECT_EQ(q->SetupParams, "");
        EXPECT_TRUE(q->ExcludeDirs.empty());
    }
}

TEST(InstallerSettings, KeysAndTheirEffects) {
    const InstallParams p = ReadSettings({
        {{"Main", "InstallDir"}, "%ProgramFilesDir%\\Tools\\%PROGRAMFILESDIR%"},
        {{"Main", "AutoRun"}, "2"},
        {{"Main", "SelectDialog"}, "yes"},
        {{"Main", "FinalMessage"}, "0"},
        {{"Links", "StartMenu"}, "0"},
        {{"Links", "Desktop"}, "12abc"},
        {{"Setup", "Run"}, "0"},
        {{"Setup", "Params"}, "%STARTDIR%\\a.txt"},
    });
    // One replacement is made, so the second macro survives as literal text.
    EXPECT_EQ(p.IniInstallDir, "D:\\Program Files\\Tools\\%PROGRAMFILESDIR%");
    EXPECT_TRUE(p.AutoRun);
    // "yes" is not a number, so the default of true stands.
    EXPECT_TRUE(p.SelectDialog);
    EXPECT_FALSE(p.FinalMessage);
    EXPECT_FALSE(p.StartMenuLinks);
    EXPECT_TRUE(p.DesktopLinks);
    EXPECT_FALSE(p.RunSetup);
    EXPECT_EQ(p.SetupParams, "%STARTDIR%\\a.txt");  // expanded only when extracting
}

TEST(InstallerSettings, ExcludeDirStopsAtAGapAndAfterTwenty) {
    std::vector<std::string> asked;
    const InstallParams gap = ReadSettings({{{"ExcludeDir", "1"}, "Doc"},
                                            {{"ExcludeDir", "2"}, std::string("Примеры")},
                                            {{"ExcludeDir", "4"}, "Never"}},
                                           &asked);
    EXPECT_EQ(gap.ExcludeDirs, (std::vector<std::string>{"Doc", std::string("Примеры")}));
    // Key 3 is the last one requested, which shows that reading ended at the gap and key 4 was
    // never looked at.
    EXPECT_EQ(asked.back(), "ExcludeDir.3");

    const InstallParams empty = ReadSettings(
        {{{"ExcludeDir", "1"}, "A"}, {{"ExcludeDir", "2"}, ""}, {{"ExcludeDir", "3"}, "C"}});
    // An empty value ends the list just as a missing key does, so "C" is not reached.
    EXPECT_EQ(empty.ExcludeDirs, std::vector<std::string>{"A"});

    Ini many;
    // Five more entries than the limit of twenty, without gaps, so that the limit is what stops
    // the reading.
    for (int k = 1; k <= 25; ++k) {
        // Built by appending: GCC 12 at -O3 warns falsely on "D" + to_string.
        std::string name = "D";
        name += std::to_string(k);
        many[{"ExcludeDir", std::to_string(k)}] = name;
    }
    asked.clear();
    const InstallParams capped = ReadSettings(many, &asked);
    // Ends the test on a wrong size, since back() on an empty vector is undefined.
    ASSERT_EQ(capped.ExcludeDirs.size(), 20u);
    EXPECT_EQ(capped.ExcludeDirs.back(), "D20");
    EXPECT_EQ(asked.back(), "ExcludeDir.20");
}

TEST(InstallerSettings, ReadErrorKeepsWhatWasRead) {
    InstallParams p;
    ResetInstallerSettings(p);
    // The reader answers "0" until it throws. Any switch still true afterwards was therefore not
    // read successfully, and an excluded folder named "0" would show that reading had gone on. The
    // exception must not leave ApplyInstallerSettings.
    const ProfileReader failing = [](std::string_view section,
                                     std::string_view key) -> std::optional<std::string> {
        if (section == "Links" && key == "Desktop") {
            throw std::runtime_error("read error");
        }
        return std::string("0");
    };
    ApplyInstallerSettings(p, failing, "C:");
    EXPECT_FALSE(p.AutoRun);
    EXPECT_FALSE(p.SelectDialog);
    EXPECT_FALSE(p.FinalMessage);
    EXPECT_FALSE(p.StartMenuLinks);
    EXPECT_TRUE(p.DesktopLinks);  // from here on the defaults stay
    EXPECT_TRUE(p.RunSetup);
    EXPECT_TRUE(p.ExcludeDirs.empty());
}

TEST(Components, ChecksAndExcludedFolders) {
    InstallParams p;
    p.ComponentTexts = {"Docs", std::string("Примеры"), "Extras"};
    p.ComponentDirs = {"Doc", std::string("Примеры"), "Extra"};
    // The case differs from the component folders on purpose: matching ignores case for Cyrillic
    // as well as Latin letters. "Tools" matches no component.
    p.ExcludeDirs = {std::string("пРИМЕРЫ"), "Tools", "doc"};

    const std::vector<bool> checks = InitialComponentChecks(p);
    // A component starts unchecked when its folder is among the excluded ones, so only "Extra"
    // starts checked.
    EXPECT_EQ(checks, (std::vector<bool>{false, false, true}));

    // The check marks decide for components; other names are excluded outright.
    EXPECT_EQ(BuildExcludedTopDirs(p, {true, false, false}),
              (std::vector<std::string>{std::string("ПРИМЕРЫ"), "EXTRA", "TOOLS"}));
    // With every component checked, "doc" and "пРИМЕРЫ" lose their effect although the settings
    // list them; "Tools" remains because no check mark governs it.
    EXPECT_EQ(BuildExcludedTopDirs(p, {true, true, true}), std::vector<std::string>{"TOOLS"});

    InstallParams none;
    none.ExcludeDirs = {"Samples"};
    EXPECT_TRUE(InitialComponentChecks(none).empty());
    // Without components the settings' names are used alone, converted to upper case like the rest
    // of the result.
    EXPECT_EQ(BuildExcludedTopDirs(none, {}), std::vector<std::string>{"SAMPLES"});
}

}  // namespace
}  // namespace zirk

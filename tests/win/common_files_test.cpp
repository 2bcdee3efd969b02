// File helpers, DeleteTree and ClearReadOnly, ini files and registry keys
// against the real Win32 API, each test in its own folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../helpers/file_hold.h"
#include "../helpers/test_folder.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/ini.h"
#include "common/win32.h"
#include "common/win32_error.h"
#include "core/text.h"

namespace zirk {
namespace {

using zirk::testing::TestFolder;

// Sets up real files, ini files and registry keys with direct Win32 calls, runs a helper on them
// and checks what the system then holds. The local WriteFile makes the test files and hides the
// Win32 function of that name, so the system's own is called as ::WriteFile; a failed ASSERT in it
// ends this function only, not the calling test. Tests that need a folder link go through
// LinkFolder and UnlinkFolder, which turn to the Unix ln and rm under Wine, and they skip when no
// link can be made. Two ini tests take the system's profile functions as their reference, one for
// the bytes written and one for the values read.
void WriteFile(const std::string& path, const std::string& content = "x",
               DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  attributes, nullptr));
    ASSERT_TRUE(file.Valid()) << path;
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()),
                            &written, nullptr));
}

// True for files and folders alike, as it only asks whether attributes can be read; FileExists and
// DirectoryExists tell the two apart.
bool Exists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(DeleteTree, RemovesNestedFoldersWithHiddenAndSystemFiles) {
    TestFolder dir;
    const std::string root = dir / "tree";
    ASSERT_TRUE(ForceDirectories(root + "\\a\\b\\c"));
    ASSERT_TRUE(CreateDir(root + "\\" + std::string("пустая")));
    WriteFile(root + "\\top.txt");
    WriteFile(root + "\\a\\hidden.dat", "h", FILE_ATTRIBUTE_HIDDEN);
    WriteFile(root + "\\a\\b\\system.sys", "s", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
    WriteFile(root + "\\a\\b\\c\\" + std::string("файл.txt"));
    WriteFile(root + "\\a\\b\\c\\noext");
    // The folder is hidden only after it was filled. A search that passed over hidden entries
    // would leave it behind, and root could not be removed.
    ASSERT_TRUE(SetFileAttributesW(Wide(root + "\\a\\b").c_str(), FILE_ATTRIBUTE_HIDDEN));

    DeleteTree(root);

    EXPECT_FALSE(Exists(root));
    // Only the named tree goes; the folder that holds it must stay.
    EXPECT_TRUE(DirectoryExists(dir.Path()));
}

// One file that cannot be deleted must not stop the rest of the work. Here locked.txt keeps deep,
// keep and root in place, since a folder that is not empty cannot be removed, while its neighbours
// and the separate branch gone still disappear.
TEST(DeleteTree, ReadOnlyFileStaysWithTheFoldersAboveIt) {
    TestFolder dir;
    const std::string root = dir / "tree";
    ASSERT_TRUE(ForceDirectories(root + "\\keep\\deep"));
    ASSERT_TRUE(ForceDirectories(root + "\\gone"));
    WriteFile(root + "\\keep\\deep\\locked.txt", "r", FILE_ATTRIBUTE_READONLY);
    WriteFile(root + "\\keep\\deep\\other.txt");
    WriteFile(root + "\\keep\\sibling.txt");
    WriteFile(root + "\\gone\\file.txt");

    DeleteTree(root);

    EXPECT_TRUE(FileExists(root + "\\keep\\deep\\locked.txt"));
    EXPECT_FALSE(Exists(root + "\\keep\\deep\\other.txt"));
    EXPECT_FALSE(Exists(root + "\\keep\\sibling.txt"));
    EXPECT_FALSE(Exists(root + "\\gone"));
    // The read-only attribute was not touched.
    EXPECT_EQ(
        FileAttributes(root + "\\keep\\deep\\locked.txt").value_or(0) & FILE_ATTRIBUTE_READONLY,
        static_cast<std::uint32_t>(FILE_ATTRIBUTE_READONLY));
}

TEST(DeleteTree, MissingFolderOrFileIsIgnored) {
    TestFolder dir;
    DeleteTree(dir / "nothing");
    WriteFile(dir / "plain.txt");
    // A path that names a file, not a folder, must leave that file alone.
    DeleteTree(dir / "plain.txt");
    EXPECT_TRUE(FileExists(dir / "plain.txt"));
}

// Under Wine CreateSymbolicLink reports success but makes nothing, while a
// Unix symbolic link shows as a reparse point; Wine runs Unix programs too.
std::string UnixPath(const std::string& path) {
    using Convert = char* (*)(const wchar_t*);
    // Looked up at run time because only Wine's kernel32 exports this function. On Windows the
    // pointer is null and the empty result tells callers that there is no Unix path.
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return std::string();
    }
    char* unixPath = convert(Wide(path).c_str());
    std::string result = unixPath != nullptr ? unixPath : "";
    // The converted name lies on the process heap and belongs to the caller, so it is freed here
    // once it has been copied.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// Starts a program from the Unix /bin folder, which Wine shows on drive Z:. True means only that
// it was started: neither the exit code nor a timeout of the wait is reported, so callers look for
// the effect on disk.
bool RunUnix(const std::string& program, const std::string& arguments) {
    const std::string path = "Z:\\bin\\" + program;
    if (!FileExists(path)) {
        return false;
    }
    // CreateProcessW may write into the command line, so it gets a buffer of its own. The first
    // word is what the program sees as its own name; the file to run is given separately.
    std::wstring command = Wide(program + " " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(Wide(path).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle threadHandle(process.hThread);
    WaitForSingleObject(process.hProcess, 10000);
    return true;
}

// A link at linkPath to the folder target; false when this system has no way.
bool LinkFolder(const std::string& target, const std::string& linkPath) {
    if (CreateSymbolicLinkW(Wide(linkPath).c_str(), Wide(target).c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        FileAttributes(linkPath)) {
        return true;
    }
    // Reached when the Win32 call failed or left nothing that can be seen at linkPath.
    const std::string unixTarget = UnixPath(target);
    const std::string unixLink = UnixPath(linkPath);
    // An empty Unix path rules out ln, as on Windows. The quotes keep a path with spaces together
    // as one argument.
    if (unixTarget.empty() || unixLink.empty() ||
        !RunUnix("ln", "-s \"" + unixTarget + "\" \"" + unixLink + "\"")) {
        return false;
    }
    // The Unix program runs apart from the Wine process that waits for it.
    for (int i = 0; i < 50 && !FileAttributes(linkPath); ++i) {
        // At most 50 rounds of 20 ms, so about one second.
        Sleep(20);
    }
    // The link itself is the only proof that ln worked, because RunUnix does not report its exit
    // code.
    return FileAttributes(linkPath).has_value();
}

// Wine cannot remove a Unix link through the Win32 API (it follows it).
void UnlinkFolder(const std::string& linkPath) {
    if (!RemoveDirectoryW(Wide(linkPath).c_str())) {
        // rm without -r takes away the link and cannot descend into the folder it points to.
        RunUnix("rm", "-f \"" + UnixPath(linkPath) + "\"");
        // Waits up to about a second for the link to vanish, as rm also runs apart from Wine.
        // Running out of time is not reported.
        for (int i = 0; i < 50 && FileAttributes(linkPath); ++i) {
            Sleep(20);
        }
    }
}

// The link inside the tree leads to a folder outside it. Files behind the link must survive, while
// the tree's own file must go; a DeleteTree that followed links would destroy both precious files.
TEST(DeleteTree, RemovesALinkedFolderWithoutEnteringIt) {
    TestFolder dir;
    const std::string outside = dir / "outside";
    const std::string root = dir / "tree";
    ASSERT_TRUE(ForceDirectories(outside + "\\sub"));
    ASSERT_TRUE(CreateDir(root));
    WriteFile(outside + "\\precious.txt");
    WriteFile(outside + "\\sub\\precious2.txt");
    WriteFile(root + "\\ours.txt");
    if (!LinkFolder(outside, root + "\\link")) {
        GTEST_SKIP() << "cannot make a folder link here";
    }
    // Without a reparse point the rest would prove nothing about links. The optional can be
    // dereferenced because LinkFolder returns true only after it has seen the attributes.
    ASSERT_NE(*FileAttributes(root + "\\link") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    DeleteTree(root);

    EXPECT_TRUE(FileExists(outside + "\\precious.txt"));
    EXPECT_TRUE(FileExists(outside + "\\sub\\precious2.txt"));
    EXPECT_FALSE(FileExists(root + "\\ours.txt"));
    // Windows removes the link itself; Wine cannot, and the folder stays then.
    if (FileAttributes(root + "\\link")) {
        // Left in place, the link would also stop TestFolder's cleanup, which tries nothing but
        // RemoveDirectoryW on it.
        UnlinkFolder(root + "\\link");
    } else {
        EXPECT_FALSE(FileAttributes(root));
    }
}

// The test maps a spare drive letter to a disposable folder and makes that drive current before it
// passes the empty name. If the call did reach the drive's root, only test files would be lost,
// and the missing root-file.txt would show it.
TEST(DeleteTree, EmptyNameDoesNotTouchTheDriveRoot) {
    TestFolder dir;
    // A drive whose root is a test folder: "" + "\*.*" would list its root.
    const std::string driveRoot = dir / "drive";
    ASSERT_TRUE(ForceDirectories(driveRoot + "\\cwd"));
    WriteFile(driveRoot + "\\root-file.txt");
    wchar_t drive[] = L"Q:";
    // Goes down from Q: and stops at the first letter that has no drive behind it.
    for (; drive[0] > L'G'; --drive[0]) {
        if (GetDriveTypeW((std::wstring(drive) + L"\\").c_str()) == DRIVE_NO_ROOT_DIR) {
            break;
        }
    }
    // The drive letters of Wine are links in the prefix's dosdevices folder.
    std::string dosDevices = UnixPath("C:\\");
    // Finds the dosdevices folder from where C: leads. For example, "/p/dosdevices/c:/" loses its
    // last slash and last part and gives "/p/dosdevices"; "/p/drive_c/" gives "/p", to which
    // "/dosdevices" is then added.
    while (!dosDevices.empty() && dosDevices.back() == '/') {
        dosDevices.pop_back();
    }
    dosDevices = dosDevices.substr(0, dosDevices.find_last_of('/'));
    if (!dosDevices.ends_with("/dosdevices")) {
        dosDevices += "/dosdevices";
    }
    // The letter is turned to lower case by its distance from A, so Q: becomes the link name "q:".
    // Z: leads there through the Unix root.
    const std::string driveLink = "Z:" + dosDevices + "/" + char(drive[0] - L'A' + 'a') + ":";
    std::string driveLinkWindows = driveLink;
    for (char& c : driveLinkWindows) {
        c = c == '/' ? '\\' : c;
    }
    if (dosDevices.size() <= 10 || !LinkFolder(driveRoot, driveLinkWindows)) {
        GTEST_SKIP() << "cannot map a drive letter here";
    }
    wchar_t oldCwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, oldCwd);
    // A path that starts with a backslash but names no drive is resolved against the current
    // drive, so the test has to stand on the mapped one.
    const bool inDrive = SetCurrentDirectoryW((std::wstring(drive) + L"\\cwd").c_str());
    if (inDrive) {
        DeleteTree("");
        // Leaves the mapped drive before its link is removed; otherwise the process would keep its
        // current folder inside the test folder.
        SetCurrentDirectoryW(oldCwd);
    }
    UnlinkFolder(driveLinkWindows);
    // Checked only now because ASSERT returns at once: any earlier, a failure would leave the
    // drive link behind in the Wine prefix.
    ASSERT_TRUE(inDrive);
    EXPECT_TRUE(FileExists(driveRoot + "\\root-file.txt"));
    EXPECT_TRUE(DirectoryExists(driveRoot + "\\cwd"));
}

TEST(ClearReadOnly, RemovesOnlyTheReadOnlyBit) {
    TestFolder dir;
    struct Case {
        DWORD before;
        DWORD after;
    };
    // The third case ends as NORMAL, not 0, because that is how Windows reports a file with no
    // other attribute. The last case has no read-only bit and must come through unchanged.
    const Case cases[] = {
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_SYSTEM},
        {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = dir / std::string("f").append(std::to_string(index++));
        WriteFile(path);
        ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), c.before));
        // The file system may add bits of its own (Wine reports ARCHIVE).
        const DWORD extra = GetFileAttributesW(Wide(path).c_str()) & ~c.before;

        ClearReadOnly(path);

        // NORMAL is valid only on its own. If the file system adds ARCHIVE (0x20) to an expected
        // NORMAL (0x80), the sum 0xA0 has to lose 0x80 and leave 0x20; without additions 0x80
        // stays.
        DWORD expected = c.after | extra;
        if (expected != FILE_ATTRIBUTE_NORMAL) {
            expected &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
        }
        EXPECT_EQ(GetFileAttributesW(Wide(path).c_str()), expected) << path;
    }
    // Writable again: it can be deleted now.
    EXPECT_TRUE(RemoveFile(dir / "f0"));
}

TEST(ClearReadOnly, MissingFileIsIgnored) {
    TestFolder dir;
    // The call must neither throw nor create the file.
    ClearReadOnly(dir / "missing.txt");
    EXPECT_FALSE(Exists(dir / "missing.txt"));
}

TEST(Files, CyrillicNamesReachTheSystemAsUnicode) {
    TestFolder dir;
    const std::string folder = dir / std::string("Рабочий каталог");
    const std::string file = folder + "\\" + std::string("Ёлка.pas");
    ASSERT_TRUE(CreateDir(folder));
    WriteFile(file);

    // The name is spelled here as a wide literal and does not pass through Wide, so a wrong
    // conversion in the helpers cannot cancel itself out.
    EXPECT_TRUE(GetFileAttributesW((dir.Wide() + L"\\Рабочий каталог\\Ёлка.pas").c_str()) !=
                INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_TRUE(FileExists(UpperText(file)));  // names compare without case
    EXPECT_FALSE(FileExists(dir / "none"));
    EXPECT_FALSE(DirectoryExists(dir / "none"));

    const std::string copy = dir / std::string("копия.pas");
    EXPECT_TRUE(CopyFileOver(file, copy));
    EXPECT_TRUE(CopyFileOver(file, copy));  // replaces
    EXPECT_TRUE(RemoveFile(copy));
    // The second removal finds no file and must say so.
    EXPECT_FALSE(RemoveFile(copy));
    EXPECT_FALSE(RemoveDir(folder));  // not empty
    EXPECT_TRUE(RemoveFile(file));
    EXPECT_TRUE(RemoveDir(folder));
}

TEST(Files, FileHeldByAnotherProgram) {
    TestFolder dir;
    const std::string path = dir / std::string("занят.dll");
    WriteFile(path);
    WriteFile(dir / "other");
    {
        // The constructor returns only after the holder has put its .held marker beside the file,
        // so the file is already open there. The default mode shares nothing, which makes deleting
        // and overwriting fail.
        zirk::testing::FileHold hold(Wide(path));
        EXPECT_FALSE(RemoveFile(path));
        // RemoveFile has to leave the system's error code intact for its caller, so this is read
        // before any other helper is called.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(CopyFileOver(dir / "other", path));
        // Losing the .held marker here would do no harm: the constructor has already seen it, and
        // the holder itself watches only for .release.
        DeleteTree(dir.Path());  // leaves the held file and its folder
        EXPECT_TRUE(FileExists(path));
        // Waits for the other process to end, so its handle is closed before the next removal. The
        // destructor's later call then finds nothing to do.
        hold.Release();
        EXPECT_TRUE(RemoveFile(path));
    }
}

// The mark is a stream of the file on Windows; Wine keeps a stream as a
// file of the stream's full name beside it, which the same call removes.
// What the test shows there: the name the call gives the system, that the
// program itself stays, and that a file without a mark is no failure.
TEST(Files, InternetMarkIsRemovedAndTheProgramStays) {
    TestFolder dir;
    const std::string program = dir / std::string("ZIRKSetup.exe");
    WriteFile(program);
    // A colon after the file name addresses a named stream of that file on NTFS.
    const std::wstring mark = Wide(program) + L":Zone.Identifier";
    {
        // Opened without sharing, so the block ends its life before RemoveInternetMark needs the
        // mark.
        UniqueHandle stream(CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(stream);
        const char zone[] = "[ZoneTransfer]\r\nZoneId=3\r\n";
        DWORD written = 0;
        // The size less one keeps the literal's ending zero out of the mark.
        ASSERT_TRUE(::WriteFile(stream.Get(), zone, sizeof zone - 1, &written, nullptr));
    }
    // Makes sure there is a mark to remove; without it the checks below would pass for nothing.
    ASSERT_NE(GetFileAttributesW(mark.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(RemoveInternetMark(program));
    EXPECT_EQ(GetFileAttributesW(mark.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(FileExists(program));
    EXPECT_TRUE(RemoveInternetMark(program));  // none left: nothing to do
}

TEST(Files, ForceDirectoriesCreatesMissingParents) {
    TestFolder dir;
    EXPECT_TRUE(ForceDirectories(dir / "a\\b\\c"));
    EXPECT_TRUE(DirectoryExists(dir / "a\\b\\c"));
    EXPECT_TRUE(ForceDirectories(dir / "a\\b\\c"));  // exists already
    EXPECT_TRUE(ForceDirectories(dir / "a\\d\\"));   // trailing backslash
    EXPECT_TRUE(DirectoryExists(dir / "a\\d"));
    WriteFile(dir / "file");
    // A plain file stands where a parent folder would have to be, so nothing can be created under
    // it.
    EXPECT_FALSE(ForceDirectories(dir / "file\\sub"));
    EXPECT_FALSE(ForceDirectories(""));
    EXPECT_FALSE(CreateDir(dir / "x\\y"));  // one level only
}

TEST(Files, WriteTimeAndModulePath) {
    TestFolder dir;
    const std::string path = dir / "dated.txt";
    WriteFile(path);
    {
        // The right to write attributes is enough for SetFileTime; the content is not opened for
        // writing.
        UniqueHandle file(CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        const std::uint64_t stamp = 128000000000000000ull;  // 2006-08-12
        // FILETIME holds the 64-bit count of 100 ns steps as two halves: the cast keeps the low 32
        // bits and the shift gives the high ones. This stamp splits into 1665138688 and 29802322.
        FILETIME time{static_cast<DWORD>(stamp), static_cast<DWORD>(stamp >> 32)};
        ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
    }
    EXPECT_EQ(FileWriteTime(path), std::optional<std::uint64_t>(128000000000000000ull));
    // A missing file gives an empty optional, not a time of zero.
    EXPECT_FALSE(FileWriteTime(dir / "missing"));

    wchar_t module[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    EXPECT_EQ(GetModuleFilePath(), Narrow(std::wstring_view(module, length)));
    EXPECT_TRUE(FileExists(GetModuleFilePath()));
}

TEST(IniFile, ReadsAndWritesWindows1251Text) {
    TestFolder dir;
    IniFile ini(dir / "XL.INI");
    EXPECT_EQ(ini.ReadString("Work Directory", "Path", "def"), "def");  // no file yet
    // Blanks at the end of the default are dropped too, as GetPrivateProfileString does.
    EXPECT_EQ(ini.ReadString("Work Directory", "Path", "def  "), "def");

    ini.WriteString("Work Directory", "Path", std::string("D:\\Работа"));
    ini.WriteString("Work Directory", "Label", std::string("Иванов"));
    ini.WriteString("EXE files", "ZIRK1", "C:\\Zirk\\ZirkQRX.exe");
    // Section and key are found whatever their case, though they were written with capitals.
    EXPECT_EQ(ini.ReadString("work directory", "PATH", ""), std::string("D:\\Работа"));
    EXPECT_EQ(ini.ReadString("Work Directory", "Label", ""), std::string("Иванов"));
    EXPECT_EQ(ini.ReadString("Work Directory", "Missing", std::string("нет")), std::string("нет"));
    EXPECT_EQ(ini.ReadString("EXE files", "ZIRK1", ""), "C:\\Zirk\\ZirkQRX.exe");
    // No temporary file may stay behind after successful writes.
    EXPECT_FALSE(Exists(dir / "XL.INI.new"));
}

// The system's profile functions under code page 1251 are the reference:
// the same writes through them and through IniFile give the same bytes,
// and the same files read the same. The files start as the programs write
// them: this system's profile writer rewrites every other line in that form
// too, where IniFile leaves them as they are. Names differ in the case of
// Latin letters only: this system folds no other letters in names, where
// IniFile folds the 1251 ones too (the programs' names are all Latin).
// No value ends in blanks: this system keeps them when it writes the value
// and drops them when it rewrites the line after reading the file again.
TEST(IniFile, SameBytesAsTheProfileFunctionsUnder1251) {
    // The profile functions store text in the system's ANSI code page, so under another code page
    // the bytes could not be compared.
    ASSERT_EQ(GetACP(), 1251u) << "the system must write 1251 for the comparison";
    const std::string asWritten = std::string(
        "[Work Directory]\r\nPath=D:\\Старая\r\nLabel=Группа 5\r\n[EXE files]\r\n"
        "ZIRK1=C:\\Зирк\\ZirkQRX.exe\r\n[Раздел]\r\nКлюч=1\r\n");
    const struct Start {
        const char* name;
        std::optional<std::string> content;
    } starts[] = {
        {"no file", std::nullopt},
        {"empty file", ""},
        {"as the programs write it", asWritten},
    };
    // The order matters, since each row works on the file the earlier rows left. Together they
    // replace values, add keys and sections, repeat a write under names in another case, keep
    // leading blanks and quotes, and empty a value.
    const struct Write {
        const char* section;
        const char* key;
        const char* value;
    } writes[] = {
        {"EXE files", "ZIRK1", "C:\\Зирк Студия\\ZirkQRX.exe"},
        {"Packages", "ZIRK1", "1"},
        {"Work Directory", "Path", "D:\\Работа"},
        {"Work Directory", "Label", "«Ёжики» №5 — группа"},
        {"work directory", "LABEL", "«Ёжики» №5 — группа"},
        {"Common", "WorkDir", "D:\\Работа\\"},
        {"Common", "UserName", "Пётр"},
        {"Раздел", "Ключ", "  значение с пробелами впереди"},
        {"Раздел", "Новый", "\"в кавычках\""},
        {"Work Directory", "Path", ""},
        {"Packages", "ZIRK1", "0"},
    };
    int fileNumber = 0;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        TestFolder dir;
        // Different names: the system keeps files it has read in a cache.
        const std::string system = dir / ("system" + std::to_string(++fileNumber) + ".ini");
        // Takes the number already raised for the system's file, so the first pair is system1.ini
        // and ours1.ini.
        const std::string ours = dir / ("ours" + std::to_string(fileNumber) + ".ini");
        // Without content neither file is made, and the first write has to create it.
        if (start.content) {
            WriteFile(system, *start.content);
            WriteFile(ours, *start.content);
        }
        IniFile ini(ours);
        for (const Write& w : writes) {
            const std::string section = std::string(w.section), key = std::string(w.key),
                              value = std::string(w.value);
            SCOPED_TRACE(w.section + std::string(".") + w.key);
            // The full path matters: the profile functions look for a bare file name in the
            // Windows folder.
            ASSERT_TRUE(WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(),
                                                   Wide(value).c_str(), Wide(system).c_str()));
            ini.WriteString(section, key, value);
            // Compared after each write, so the trace names the first one that differs. ASSERT
            // stops there because later rows would start from files that are no longer alike.
            ASSERT_EQ(ReadWholeFile(ours), ReadWholeFile(system));
        }
    }
}

TEST(IniFile, ReadsWhatTheProfileFunctionsRead) {
    ASSERT_EQ(GetACP(), 1251u) << "the system must read 1251 for the comparison";
    const std::string longValue(3000, 'v');
    // The first file holds a key before any section, blanks around names, paired and unpaired
    // quotes, a repeated key and a second [main]. The second ends its lines with LF alone and has
    // no final line end. The third has an overlong value, a section followed by a lone CR, and a
    // closing Ctrl-Z character.
    const std::string files[] = {
        std::string("; комментарий\r\nTop=before any section\r\n[Main]\r\n  InstallDir =  "
                    "C:\\Программы\\Зирк  \r\nQuoted=\"  spaced \"\r\nSingle='x'\r\nMixed=\"x'\r\n"
                    "Lone=\"\r\nEmpty=\r\nNoEquals\r\nTwice=first\r\ntwice=second\r\nEq=a=b\r\n\r\n"
                    "[ Spaced ]\r\nk=spaced section\r\n[main]\r\nLater=second section\r\n"),
        std::string("[Раздел]\nКлюч=значение\n[Tail]\n\tk\t=\tno line end\t"),
        "[Main]\r\nLong=" + longValue + "\r\n[Old]\rk=lone CR\r\n\x1a",
    };
    // Each pair is looked up in each file, so pairs that a file lacks check the default as well.
    const std::pair<const char*, const char*> keys[] = {
        {"Main", "InstallDir"}, {"MAIN", "installdir"}, {" Main ", " InstallDir "},
        {"Main", "Quoted"},     {"Main", "Single"},     {"Main", "Mixed"},
        {"Main", "Lone"},       {"Main", "Empty"},      {"Main", "NoEquals"},
        {"Main", "Twice"},      {"Main", "Eq"},         {"Main", "Later"},
        {"Main", "Top"},        {"Spaced", "k"},        {" Spaced ", "k"},
        {"Раздел", "Ключ"},     {"Tail", "k"},          {"Main", "Long"},
        {"Old", "k"},           {"Missing", "k"},
    };
    int fileNumber = 0;
    for (const std::string& content : files) {
        TestFolder dir;
        const std::string path = dir / ("read" + std::to_string(++fileNumber) + ".ini");
        WriteFile(path, content);
        const IniFile ini(path);
        for (const auto& [section, key] : keys) {
            SCOPED_TRACE(std::to_string(fileNumber) + ": " + section + "." + key);
            // Room for 2047 characters and the ending zero. The value of 3000 therefore comes back
            // cut, and ReadString has to cut it at the same place.
            std::wstring buffer(2048, L'\0');
            const DWORD length = GetPrivateProfileStringW(
                Wide(std::string(section)).c_str(), Wide(std::string(key)).c_str(), L"<default>",
                buffer.data(), static_cast<DWORD>(buffer.size()), Wide(path).c_str());
            // The returned length leaves out the ending zero, so the text compares equal by size
            // too.
            buffer.resize(length);
            // The marked default tells a key that was not found from one whose value is empty.
            EXPECT_EQ(ini.ReadString(std::string(section), std::string(key), "<default>"),
                      Narrow(buffer));
        }
    }
}

// The file is replaced only once its new content is whole: a file that
// cannot be replaced keeps its old bytes and nothing is left beside it.
// Readers share the file with everyone, as the profile functions do.
TEST(IniFile, HeldFileIsReadAndKeptWholeWhenItCannotBeReplaced) {
    TestFolder dir;
    const std::string path = dir / "XL.INI";
    const std::string before = "[Work Directory]\r\nPath=D:\\Old\r\n";
    WriteFile(path, before);
    // This mode lets others read and write the file but not delete it, so a read succeeds while
    // putting a new file in its place fails. Declared after dir, the hold is let go before the
    // folder is removed.
    const testing::FileHold hold(Wide(path), L"readwrite");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Work Directory", "Path", ""), "D:\\Old");
    EXPECT_THROW(ini.WriteString("Work Directory", "Path", "D:\\New"), Win32Error);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_FALSE(Exists(path + ".new"));
}

TEST(IniFile, ValuesAsTheReaderSeesThem) {
    TestFolder dir;
    const std::string path = dir / "setup.ini";
    const std::string longValue(3000, 'v');
    WriteFile(path, "[Main]\r\nQuoted=\"  spaced \"\r\nBlanks=   x y   \r\nLong=" + longValue +
                        "\r\n" + Utf8ToCp1251("Имя=значение").value() + "\r\n");
    IniFile ini(path);
    // One surrounding pair of quotes goes and the blanks inside it stay; blanks around an unquoted
    // value are dropped.
    EXPECT_EQ(ini.ReadString("Main", "Quoted", ""), "  spaced ");
    EXPECT_EQ(ini.ReadString("Main", "Blanks", ""), "x y");
    // 2047 of the 3000 characters remain, what a buffer of 2048 holds beside its ending zero.
    EXPECT_EQ(ini.ReadString("Main", "Long", ""), longValue.substr(0, 2047));
    EXPECT_EQ(ini.ReadString("Main", std::string("Имя"), ""), std::string("значение"));
}

TEST(IniFile, ReadIntegerTakesOnlyWholeIntegers) {
    TestFolder dir;
    const std::string path = dir / "flags.ini";
    WriteFile(path,
              "[Main]\r\nzero=0\r\ntwo=2\r\nspaced= 3 \r\nneg=-7\r\nhex=$1F\r\nhex2=0x10\r\n"
              "yes=yes\r\ntail=12abc\r\nempty=\r\nhuge=99999999999\r\nminus=-\r\n"
              "min=-2147483648\r\n");
    IniFile ini(path);
    // 99 appears as no value in the file, so it always means the default was taken. $1F is 16 + 15
    // = 31 and 0x10 is 16. 12abc fails because the whole text must be a number, and 99999999999
    // because it exceeds 2147483647. The smallest value is spelled as a subtraction because
    // 2147483648 alone does not fit an int.
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"zero", 0},     {"two", 2},   {"spaced", 3}, {"neg", -7},
        {"hex", 31},     {"hex2", 16}, {"yes", 99},   {"tail", 99},
        {"empty", 99},   {"huge", 99}, {"minus", 99}, {"min", -2147483647 - 1},
        {"missing", 99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInteger("Main", c.key, 99), c.expected) << c.key;
    }
    // A missing file gives the default as well.
    EXPECT_EQ(IniFile(dir / "none.ini").ReadInteger("Main", "two", 5), 5);
}

TEST(IniFile, WriteFailureThrowsWithTheSystemMessage) {
    TestFolder dir;
    // Stands outside the try block: naming a file in a missing folder is no error yet, only
    // writing to it is.
    IniFile ini(dir / "missing-folder\\XL.INI");
    try {
        ini.WriteString("Common", "WorkDir", "x");
        // Reached only if the write did not throw; FAIL records the failure and returns from the
        // test.
        FAIL() << "no exception";
    } catch (const Win32Error& error) {
        EXPECT_NE(error.Code(), 0u);
        // The operation text must name the file, so that a message built from it tells the user
        // which one failed.
        EXPECT_NE(error.Operation().find("XL.INI"), std::string::npos) << error.Operation();
        EXPECT_STRNE(error.what(), "");
    }
}

TEST(Win32Error, CarriesTheSystemMessageIn1251) {
    const Win32Error error(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function expects the address of a pointer in place of a buffer,
    // hence the cast, and the text it allocates must be freed with LocalFree.
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    std::wstring expected(text);
    LocalFree(text);
    // System messages end in a line break, which what() is expected to leave out.
    while (!expected.empty() && (expected.back() == L'\n' || expected.back() == L'\r')) {
        expected.pop_back();
    }
    EXPECT_EQ(error.what(), Narrow(expected));
    // For a code without a system text the class supplies its own, with the code as an unsigned
    // number: 0xFFFFFFF0 is 4294967296 - 16 = 4294967280.
    EXPECT_EQ(std::string(Win32Error(0xFFFFFFF0u).what()),
              std::string("Системная ошибка 4294967280"));
}

TEST(RegKey, WritesAndReadsTextValues) {
    // The process id keeps test programs that run at the same time out of each other's keys.
    const std::string path = "Software\\ZirkTest-" + std::to_string(GetCurrentProcessId());
    {
        // The parent key does not exist yet, so Create has to make both levels.
        RegKey key = RegKey::Create(HKEY_CURRENT_USER, path + "\\" + std::string("Тип"));
        // An empty name stands for the key's default value.
        key.WriteString("", std::string("Программа"));
        key.WriteString("Command", "\"C:\\Zirk\\ZirkQRX.exe\" \"%1\"");
    }
    // Opened with a small first letter: the registry ignores case in key names, Cyrillic ones
    // included.
    RegKey key = RegKey::Open(HKEY_CURRENT_USER, path + "\\" + std::string("тип"));
    ASSERT_TRUE(key);
    std::string value;
    EXPECT_TRUE(key.ReadString("", value));
    EXPECT_EQ(value, std::string("Программа"));
    EXPECT_TRUE(key.ReadString("command", value));
    EXPECT_EQ(value, "\"C:\\Zirk\\ZirkQRX.exe\" \"%1\"");
    EXPECT_FALSE(key.ReadString("missing", value));
    // A key that does not exist gives an empty RegKey, which tests false, and no exception.
    EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, path + "\\none"));
    // Reading through a RegKey that holds no key fails quietly with false.
    EXPECT_FALSE(RegKey().ReadString("", value));
    // Removes the test's key with everything below it.
    RegDeleteTreeW(HKEY_CURRENT_USER, Wide(path).c_str());
}

}  // namespace
}  // namespace zirk

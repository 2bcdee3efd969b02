// Faults met by the setup, driven through the real program: a results file
// in the working directory that is garbage, cut short, held by another
// program or read-only, and registry writes that the system refuses. The
// working directory (and for the registry the setup's folder too) is
// compared file by file before and after.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../helpers/file_hold.h"
#include "disk_snapshot.h"
#include "setup_ui_support.h"

namespace zirk::setup_ui {
namespace {

using e2e::Differences;
using e2e::NoiseBytes;
using e2e::Snapshot;
using e2e::Take;

const std::string kDamaged = std::string(
    "\r\nФайл результатов испорчен. Необходимо удалить его, после чего создать файл результатов "
    "заново.");
const std::string kReady =
    std::string("\r\nРабочий каталог определен и содержит все необходимые компоненты.");

// The results file of an independent writer (owner Иванов, two records of
// the exercise collection after the header), its owner record already
// stamped with this environment's code, as the setup leaves it: a refresh
// of a ready folder then writes the same bytes again.
std::string StampedResults() {
    std::string bytes = ReadExistingBytes(drv::Env("ZIRK_FIXTURES") + "\\results\\Results.qrx");
    if (bytes.size() != 5 * 79 || bytes.compare(7, 8, "|12zirk0") != 0) {
        throw drv::DriverError("unexpected results fixture");
    }
    bytes.replace(10, 5, "ZIRK1");
    return bytes;
}

// A setup whose stored working directory holds a results file with these
// bytes beside a program of the user's.
struct WorkFolder {
    SetupFixture fixture;
    std::string dir = fixture.Outside("Work");

    explicit WorkFolder(const std::string& results) {
        ForceDirectories(dir);
        WriteBytes(dir + "\\Results.qrx", results);
        WriteBytes(dir + "\\first.pas", "program First; begin end.");
        fixture.WriteSettings(dir);
    }
    std::string Results() const { return dir + "\\Results.qrx"; }
};

void Close(const drv::Process& process, const MainWindow& w) {
    drv::KeyToFocus(w.form, VK_ESCAPE);
    EXPECT_EQ(process.WaitExit(), std::optional<DWORD>(0));
}

// A damaged file is shown as damaged, offered for deletion only, and left
// as it is: no environment stamp, no shortcut, not a byte changed.
TEST(SetupFaults, DamagedResultsFileIsShownAndLeftAlone) {
    const std::string real = StampedResults();
    std::string flipped = real;
    flipped[2 * 79 + 40] ^= 0x21;  // inside the scrambled identity record
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", NoiseBytes(395, 88172645u)},
        {"cut within the third record", real.substr(0, 200)},
        {"empty", ""},
        {"identity record changed", flipped},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        WorkFolder work(bytes);
        const Snapshot before = Take(work.dir);
        drv::Process process = work.fixture.Start();
        const MainWindow w = MainWindow::Find(process.Id());
        drv::Sync(w.form);
        EXPECT_EQ(drv::Text(w.status), kDamaged);
        EXPECT_EQ(drv::Text(w.owner), "");
        EXPECT_EQ(drv::Text(w.fileButton), std::string("Удалить [F6]"));
        EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
        Close(process, w);
        EXPECT_EQ(Differences(before, Take(work.dir)), "");
    }
}

// Held by another program without sharing, the file cannot be read: the
// page shows it as damaged (the owner cannot be read) and nothing is
// written to it; once it is free, a refresh (F2) finds it ready. Looking
// writes nothing: no stamp, no shortcut.
TEST(SetupFaults, HeldResultsFileIsLeftAloneAndReadyOnceFree) {
    WorkFolder work(StampedResults());
    const Snapshot before = Take(work.dir);
    auto hold = std::make_unique<testing::FileHold>(Wide(work.Results()));
    drv::Process process = work.fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.status), kDamaged);
    EXPECT_EQ(drv::Text(w.owner), "");
    EXPECT_FALSE(FileExists(work.dir + "\\ZirkQRX.lnk"));
    drv::Screenshot(w.form, drv::ShotPath("setup_fault_held_results"));
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    hold.reset();
    EXPECT_EQ(Differences(before, Take(work.dir)), "");

    drv::KeyToFocus(w.form, VK_F2);
    WaitResponsive(w.form);
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.status), kReady);
    EXPECT_EQ(Trim(drv::Text(w.owner)), std::string("Иванов"));
    Close(process, w);
    EXPECT_EQ(Differences(before, Take(work.dir)), "");
}

// The exercise collection keeps the file open for writing while a student
// works, sharing it: the owner is read and the folder is ready; the stamp
// cannot be written meanwhile, and the file keeps every byte.
TEST(SetupFaults, ResultsFileOpenInTheCollectionReadsAsReady) {
    WorkFolder work(StampedResults());
    const Snapshot before = Take(work.dir);
    auto hold = std::make_unique<testing::FileHold>(Wide(work.Results()), L"writing");
    drv::Process process = work.fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.status), kReady);
    EXPECT_EQ(Trim(drv::Text(w.owner)), std::string("Иванов"));
    EXPECT_EQ(drv::Text(w.fileButton), std::string("Удалить [F6]"));
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    drv::Screenshot(w.form, drv::ShotPath("setup_fault_results_open_in_collection"));
    Close(process, w);
    hold.reset();
    Snapshot after = Take(work.dir);
    EXPECT_TRUE(after.erase("ZirkQRX.lnk")) << "the ready folder gets its shortcut";
    EXPECT_EQ(Differences(before, after), "");
}

// The results file beside the environment's executable, held by another
// program: it reads as absent there, so the start tries to create it and
// cannot. The setup says so once, naming the file, and goes on; the held
// file keeps every byte.
TEST(SetupFaults, HeldResultsFileBesideTheProgramIsToldAndTheSetupGoesOn) {
    SetupFixture fixture;
    WriteBytes(fixture / "Results.qrx", StampedResults());
    const Snapshot before = Take(fixture.Dir());
    auto hold = std::make_unique<testing::FileHold>(Wide(fixture / "Results.qrx"));
    drv::Process process = fixture.Start();
    const drv::Dialog box = Box(process.Id());
    EXPECT_EQ(box.title, std::string("Ошибка"));
    const std::string told = "Не удалось записать файл \"" + (fixture / "Results.qrx") + "\".\r\n";
    EXPECT_EQ(box.text.rfind(told, 0), 0u) << box.text;
    drv::Screenshot(box.window, drv::ShotPath("setup_fault_held_beside_program"));
    Answer(process.Id(), "OK");
    const MainWindow w = MainWindow::Find(process.Id());
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    Close(process, w);
    hold.reset();
    Snapshot after = Take(fixture.Dir());
    after.erase("ZIRKSetup.exe");        // put there by the start
    EXPECT_TRUE(after.erase("XL.INI"));  // saved at close
    EXPECT_TRUE(after.erase("ZIRK.ini"));
    EXPECT_EQ(Differences(before, after), "");
}

// A sound header on a file the setup may not simply write: read-only, or
// with the exercise collection's last record cut short. The folder is
// ready and the file keeps every byte; the read-only mark is taken off, as
// before every open of a results file, so the exercise collection can
// write its results.
TEST(SetupFaults, ReadOnlyOrCutAfterTheHeaderIsStampedInPlace) {
    struct Case {
        const char* what;
        std::string bytes;
        DWORD attributes;
    };
    const Case cases[] = {
        {"read-only", StampedResults(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {"last record cut short", StampedResults() + "collection record 6, cut",
         FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder work(c.bytes);
        SetFileAttributesW(Wide(work.Results()).c_str(), c.attributes);
        const Snapshot before = Take(work.dir);
        drv::Process process = work.fixture.Start();
        const MainWindow w = MainWindow::Find(process.Id());
        drv::Sync(w.form);
        EXPECT_EQ(drv::Text(w.status), kReady);
        EXPECT_EQ(Trim(drv::Text(w.owner)), std::string("Иванов"));
        EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
        Close(process, w);

        EXPECT_EQ(ReadBytes(work.Results()), c.bytes);
        EXPECT_EQ(GetFileAttributesW(Wide(work.Results()).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
        Snapshot after = Take(work.dir);
        EXPECT_TRUE(after.erase("ZirkQRX.lnk"));
        Snapshot expected = before;
        expected.at("Results.qrx").attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(Differences(expected, after), "");
    }
}

// A working directory on a disk that refuses every write (a tmpfs
// remounted read-only): the owner is read, so the folder is ready, and the
// stamp and the shortcut that the refresh writes fail without a word; the
// setup keeps working and saves its settings at close.
TEST(SetupFaults, ResultsFileOnAReadOnlyDiskIsReadAndTheSetupGoesOn) {
    ReadOnlyMount mount;
    if (!mount.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root, or no mount in this sandbox)";
    }
    // Not yet stamped: a writable folder would get "|12ZIRK1" in record 1.
    const std::string results =
        ReadExistingBytes(drv::Env("ZIRK_FIXTURES") + "\\results\\Results.qrx");
    WriteBytes(mount.Dir() + "\\Results.qrx", results);
    if (!mount.MakeReadOnly()) {
        GTEST_SKIP() << "cannot remount the tmpfs read-only";
    }
    SetupFixture fixture;
    fixture.WriteSettings(mount.Dir());
    const Snapshot before = Take(mount.Dir());

    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.status), kReady);
    EXPECT_EQ(Trim(drv::Text(w.owner)), std::string("Иванов"));
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    drv::KeyToFocus(w.form, VK_F2);  // a refresh writes again, and fails again
    WaitResponsive(w.form);
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.status), kReady);
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    Close(process, w);

    EXPECT_EQ(Differences(before, Take(mount.Dir())), "");
    EXPECT_EQ(ReadBytes(mount.Dir() + "\\Results.qrx"), results);
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Path", ""), mount.Dir());
}

// Registry access of the test itself, under HKEY_CLASSES_ROOT.
LSTATUS SetClassesValue(const std::string& key, const std::string& value) {
    HKEY handle = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    const std::wstring wide = Wide(value);
    status = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                            static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status;
}

// A key of HKEY_CLASSES_ROOT with a default value, whose security refuses
// everyone the right to set values and create subkeys while the object
// lives; then its old security comes back.
class RefusedKey {
public:
    RefusedKey(const std::string& key, const std::string& value) {
        if (SetClassesValue(key, value) != ERROR_SUCCESS ||
            RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, READ_CONTROL | WRITE_DAC,
                          &key_) != ERROR_SUCCESS) {
            throw drv::DriverError("cannot prepare the key " + key);
        }
        DWORD size = 0;
        RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
        old_.resize(size);
        if (size == 0 || RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, old_.data(), &size) !=
                             ERROR_SUCCESS) {
            throw drv::DriverError("cannot read the key's security");
        }
        BYTE world[SECURITY_MAX_SID_SIZE];
        DWORD worldSize = sizeof(world);
        CreateWellKnownSid(WinWorldSid, nullptr, world, &worldSize);
        std::vector<BYTE> acl(1024);
        auto* dacl = reinterpret_cast<PACL>(acl.data());
        SECURITY_DESCRIPTOR descriptor;
        if (!InitializeAcl(dacl, static_cast<DWORD>(acl.size()), ACL_REVISION) ||
            !AddAccessDeniedAce(dacl, ACL_REVISION, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, world) ||
            !AddAccessAllowedAce(dacl, ACL_REVISION, KEY_ALL_ACCESS, world) ||
            !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE) ||
            RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &descriptor) != ERROR_SUCCESS) {
            throw drv::DriverError("cannot set the key's security");
        }
    }
    ~RefusedKey() {
        RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, old_.data());
        RegCloseKey(key_);
    }
    RefusedKey(const RefusedKey&) = delete;
    RefusedKey& operator=(const RefusedKey&) = delete;

private:
    HKEY key_ = nullptr;
    std::vector<BYTE> old_;
};

// The association's third line (the icon) is refused: the setup starts
// and works as always, the two lines before it are written, the refused
// one and those after it stay as another program left them, and no file
// of the setup's folder or the working directory differs from a start
// whose registry writes all went through.
TEST(SetupFaults, RefusedRegistryWriteEndsTheAssociationThere) {
    WorkFolder work(StampedResults());
    {
        // The files as any start leaves them (settings, results file
        // beside the program, shortcut).
        drv::Process process = work.fixture.Start();
        Close(process, MainWindow::Find(process.Id()));
    }
    ASSERT_EQ(ClassesValue("pas\\DefaultIcon"), work.fixture / "ZirkQRX.exe,1");

    const std::string otherCommand = "\"C:\\Other\\other.exe\" \"%1\"";
    ASSERT_EQ(SetClassesValue(".pas", "OtherType"), ERROR_SUCCESS);
    ASSERT_EQ(SetClassesValue("pas", "Other program file"), ERROR_SUCCESS);
    ASSERT_EQ(SetClassesValue("pas\\Shell", "Edit"), ERROR_SUCCESS);
    ASSERT_EQ(SetClassesValue("pas\\Shell\\Open\\command", otherCommand), ERROR_SUCCESS);
    RefusedKey icon("pas\\DefaultIcon", "C:\\Other\\other.exe,0");
    // The system really refuses: the program's own call, made here.
    ASSERT_EQ(SetClassesValue("pas\\DefaultIcon", "probe"), ERROR_ACCESS_DENIED);
    ASSERT_EQ(ClassesValue("pas\\DefaultIcon"), "C:\\Other\\other.exe,0");

    const Snapshot setupBefore = Take(work.fixture.Dir());
    Snapshot workBefore = Take(work.dir);
    drv::Process process = work.fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.status), kReady);
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    Close(process, w);

    EXPECT_EQ(ClassesValue(".pas"), "pas");
    EXPECT_EQ(ClassesValue("pas"), "Pascal program");
    EXPECT_EQ(ClassesValue("pas\\DefaultIcon"), "C:\\Other\\other.exe,0");
    EXPECT_EQ(ClassesValue("pas\\Shell"), "Edit");
    EXPECT_EQ(ClassesValue("pas\\Shell\\Open\\command"), otherCommand);
    EXPECT_EQ(Differences(setupBefore, Take(work.fixture.Dir())), "");
    // The shortcut is written anew by every ready refresh and carries its
    // target's file times, so only its presence is compared.
    Snapshot workAfter = Take(work.dir);
    EXPECT_TRUE(workAfter.erase("ZirkQRX.lnk"));
    workBefore.erase("ZirkQRX.lnk");
    EXPECT_EQ(Differences(workBefore, workAfter), "");
}

}  // namespace
}  // namespace zirk::setup_ui

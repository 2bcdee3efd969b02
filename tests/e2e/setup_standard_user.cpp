// The setup as a student runs it: an account without administrator rights
// (scripts/standard-user-session.sh), the program folder installed by an
// administrator and closed to the student's writes. The setup starts,
// remembers the working directory in the student's own copy of its folder,
// and a student's xl.ini in an import folder is replaced only by settings
// this run could read and write; every failed write is told, naming the file.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "setup_ui_support.h"

namespace zirk::setup_ui {
namespace {

const std::string kReady =
    std::string("\r\nРабочий каталог определен и содержит все необходимые компоненты.");

std::string ProgramDir() {
    return drv::Env("ZIRK_PROGRAM_DIR");
}

std::string LocalAppData() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) {
        throw drv::DriverError("no local application data folder");
    }
    return Narrow(path);
}

// The student's own copy of the program folder.
std::string OwnCopy() {
    return LocalAppData() + "\\VirtualStore" + ProgramDir().substr(2);
}

std::string Profile() {
    return drv::Env("USERPROFILE");
}

std::string UnixPath(const std::string& path) {
    using Convert = char* (*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = convert != nullptr ? convert(Wide(path).c_str()) : nullptr;
    if (unix == nullptr) {
        throw drv::DriverError("no Unix path for " + path);
    }
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Each case starts from the administrator's installation: nothing kept for
// the student yet.
class StandardUser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramDir().empty()) << "run through scripts/standard-user-session.sh";
        machine_ = ReadExistingBytes(ProgramDir() + "\\XL.INI");
        // The rights are real: the program folder refuses the student.
        const std::string probe = ProgramDir() + "\\probe.txt";
        const UniqueHandle file(CreateFileW(Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_FALSE(file.Valid()) << "the program folder is writable: not a standard user";
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        ASSERT_TRUE(RunUnix("chmod -R u+w '" + UnixPath(LocalAppData()) +
                            "/VirtualStore' 2>/dev/null; rm -rf '" + UnixPath(LocalAppData()) +
                            "/VirtualStore'"));
        work_ = Profile() + "\\ZirkWork";
        travel_ = Profile() + "\\ZirkTravel";
        ForceDirectories(work_);
        ForceDirectories(travel_);
    }
    void TearDown() override {
        // The program folder is the administrator's: never changed.
        EXPECT_EQ(ReadExistingBytes(ProgramDir() + "\\XL.INI"), machine_);
        EXPECT_FALSE(FileExists(ProgramDir() + "\\ZIRK.ini"));
        EXPECT_FALSE(FileExists(ProgramDir() + "\\Results.qrx"));
    }

    drv::Process Start(const std::string& args = "") {
        return drv::StartExisting(ProgramDir() + "\\ZIRKSetup.exe", args, Profile());
    }
    static void Close(drv::Process& process, const MainWindow& w) {
        drv::Key(w.form, VK_ESCAPE);
        ASSERT_EQ(process.WaitExit(20000), std::optional<DWORD>(0));
    }

    std::string machine_;
    std::string work_;
    std::string travel_;
};

TEST_F(StandardUser, StartsAndRemembersTheWorkingDirectory) {
    {
        drv::Process process = Start();
        const MainWindow w = MainWindow::Find(process.Id());
        EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
        // The environment's results file beside the program: the student's copy.
        EXPECT_TRUE(FileExists(OwnCopy() + "\\Results.qrx"));

        drv::KeyToFocus(w.form, VK_F5);
        HWND dialog = Shown(process.Id(), "TFolderDialog");
        drv::SetText(drv::FindChild(dialog, "Edit"), work_);
        drv::Click(drv::FindButton(dialog, "OK"));
        drv::WaitWindowGone(process.Id(), "TFolderDialog");
        WaitResponsive(w.form);
        drv::Sync(w.form);
        EXPECT_EQ(drv::Text(w.directory), work_);
        Close(process, w);
    }
    EXPECT_EQ(IniFile(OwnCopy() + "\\XL.INI").ReadString("Work Directory", "Path", ""), work_);
    EXPECT_EQ(IniFile(OwnCopy() + "\\XL.INI").ReadString("Work Directory", "Label", ""), "machine");
    EXPECT_EQ(IniFile(OwnCopy() + "\\ZIRK.ini").ReadString("Common", "WorkDir", ""), work_ + "\\");

    drv::Process again = Start();
    const MainWindow w = MainWindow::Find(again.Id());
    EXPECT_FALSE(drv::FindDialog(again.Id()).has_value());
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.directory), work_);
    EXPECT_EQ(drv::Text(w.status), kReady);
    Close(again, w);
}

// The student's own copy cannot be written either (a full or locked-down
// profile): the import cannot take the student's file, so what this run
// reads is the machine's, and the student's xl.ini stays as it was.
TEST_F(StandardUser, StudentsFileStaysWhenThisRunsSettingsCannotBeWritten) {
    const std::string student = "[Work Directory]\r\nPath=" + work_ + "\r\nLabel=student\r\n";
    WriteBytes(travel_ + "\\xl.ini", student);
    ForceDirectories(OwnCopy());
    ASSERT_TRUE(RunUnix("chmod 555 '" + UnixPath(OwnCopy()) + "'"));

    drv::Process process = Start("\"" + travel_ + "\"");
    const drv::Dialog told = Answer(process.Id(), "OK");
    EXPECT_EQ(told.title, std::string("Ошибка"));
    EXPECT_EQ(told.text.rfind("Не удалось записать файл \"" + OwnCopy() + "\\XL.INI\".\r\n", 0), 0u)
        << told.text;
    const MainWindow w = MainWindow::Find(process.Id());
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.directory), "");  // the machine's settings: no directory
    drv::Key(w.form, VK_ESCAPE);
    // Told once a run: the close's failed writes ask nothing more.
    ASSERT_EQ(process.WaitExit(20000), std::optional<DWORD>(0));

    EXPECT_EQ(ReadBytes(travel_ + "\\xl.ini"), student);
    ASSERT_TRUE(RunUnix("chmod 755 '" + UnixPath(OwnCopy()) + "'"));
}

TEST_F(StandardUser, StudentsFileIsUpdatedWhenThisRunsSettingsAreWritten) {
    WriteBytes(travel_ + "\\xl.ini", "[Work Directory]\r\nPath=" + work_ + "\r\nLabel=student\r\n");

    drv::Process process = Start("\"" + travel_ + "\"");
    const MainWindow w = MainWindow::Find(process.Id());
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.directory), work_);
    Close(process, w);

    // The student's settings, saved by this run and carried back.
    const IniFile travelled(travel_ + "\\xl.ini");
    EXPECT_EQ(travelled.ReadString("Work Directory", "Label", ""), "student");
    EXPECT_EQ(travelled.ReadString("Work Directory", "Path", ""), work_);
    EXPECT_EQ(travelled.ReadString("Packages", "ZIRK1", ""), "1");
    EXPECT_EQ(ReadBytes(travel_ + "\\xl.ini"), ReadBytes(OwnCopy() + "\\XL.INI"));
}

}  // namespace
}  // namespace zirk::setup_ui

// Names outside Windows-1251 wherever a user can put one: the kit's folder,
// the destination typed into the title window, the entries of the data
// volume (Info-ZIP's unflagged UTF-8 and 7-Zip's flagged names), the user's
// Start menu and desktop, and the setup's working directory. Everything is
// placed and found again under its true name.
#include "../helpers/classes_keys.h"
#include "common/handles.h"
#include "common/ini.h"
#include "installer_ui_support.h"
#include "setup_ui_support.h"

namespace zirk::e2e {
namespace {

// Western accents, Kazakh Cyrillic, Chinese and a letter beyond the BMP.
const std::string kWorld = "Zoë Société Қазақ 李 \xF0\x9F\x98\x80";

// The all-users Start menu and desktop (an installation as administrator is
// for every user) moved for the test into folders with such names, as a
// system in another language has them; the registry values come back as
// they were, type included.
class ProfileFolders {
public:
    explicit ProfileFolders(const std::string& root)
        : programs_(root + "\\Меню Zoë\\Programs"), desktop_(root + "\\Рабочий стол 李") {
        ForceDirectories(programs_);
        ForceDirectories(desktop_);
        Redirect(L"Common Programs", programs_);
        Redirect(L"Common Desktop", desktop_);
    }
    ~ProfileFolders() {
        const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, kUserFolders, KEY_SET_VALUE);
        for (const Saved& value : saved_) {
            if (value.present) {
                RegSetValueExW(key.Get(), value.name.c_str(), 0, value.type,
                               reinterpret_cast<const BYTE*>(value.data.data()),
                               static_cast<DWORD>(value.data.size()));
            } else {
                RegDeleteValueW(key.Get(), value.name.c_str());
            }
        }
    }
    ProfileFolders(const ProfileFolders&) = delete;
    ProfileFolders& operator=(const ProfileFolders&) = delete;

    const std::string& Programs() const { return programs_; }
    const std::string& Desktop() const { return desktop_; }

private:
    static constexpr const char* kUserFolders =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    struct Saved {
        std::wstring name;
        bool present = false;
        DWORD type = 0;
        std::string data;
    };

    void Redirect(const std::wstring& name, const std::string& folder) {
        RegKey key =
            RegKey::Open(HKEY_LOCAL_MACHINE, kUserFolders, KEY_QUERY_VALUE | KEY_SET_VALUE);
        ASSERT_TRUE(key.Valid());
        Saved saved;
        saved.name = name;
        DWORD size = 0;
        if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &saved.type, nullptr, &size) ==
            ERROR_SUCCESS) {
            saved.data.resize(size);
            saved.present = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &saved.type,
                                             reinterpret_cast<BYTE*>(saved.data.data()),
                                             &size) == ERROR_SUCCESS;
        }
        saved_.push_back(std::move(saved));
        key.WriteString(Narrow(name), folder);
    }

    std::string programs_;
    std::string desktop_;
    std::vector<Saved> saved_;
};

// The first bytes of a file, to tell its form.
std::string Head(const std::string& path, std::size_t count) {
    return ReadExistingBytes(path).substr(0, count);
}

TEST(UnicodeNames, KitDestinationEntriesAndProfileOutside1251) {
    Kit kit;
    kit.folder = kit.root / ("Kit " + kWorld);
    ASSERT_TRUE(ForceDirectories(kit.folder));
    const ProfileFolders profile(kit.root.Path());
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"ZirkQRX.exe", "environment"},    {"loadzirk.dat", "marker"},
        {"Zoë\\李.txt", "world"},          {"SAMPLES\\Қазақ\\Сәлем.pas", "begin end."},
        {"\xF0\x9F\x98\x80.txt", "smile"},
    };
    // Info-ZIP stores the names' UTF-8 bytes unflagged; 7-Zip then adds
    // entries whose names carry the UTF-8 flag.
    PackVolume(kit / "setup.dat", entries, kit.root / "content");
    const std::string more = kit.root / "content7";
    ASSERT_TRUE(ForceDirectories(more + "\\Jürgen"));
    WriteBytes(more + "\\Jürgen\\Łódź.txt", "seven");
    ASSERT_EQ(RunHost("cd '" + UnixPath(more) + "' && 7z a -tzip -mem=ZipCrypto -p" +
                      std::string(kArchivePassword) + " '" + UnixPath(kit / "setup.dat") +
                      "' . >/dev/null"),
              0);
    kit.Settings("[Main]\r\nFinalMessage=1\r\n[Setup]\r\nRun=0\r\n");

    drv::Process process = kit.Start();
    TitleWindow title(process.Id());
    const std::string destination = kit.root / ("Dest " + kWorld + "\\ZIRK");
    drv::SetText(title.edit, destination);
    EXPECT_EQ(title.Destination(), destination);
    drv::Screenshot(title.window, drv::ShotPath("unicode_names_title"));
    drv::Click(title.install);
    const drv::Dialog report = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(report.title, std::string("Информация")) << report.text;
    drv::Screenshot(report.window, drv::ShotPath("unicode_names_report"));
    drv::Click(drv::FindButton(report.window, "OK"));
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));

    for (const auto& [name, bytes] : entries) {
        EXPECT_EQ(ReadBytes(destination + "\\" + name), bytes) << name;
    }
    EXPECT_EQ(ReadBytes(destination + "\\Jürgen\\Łódź.txt"), "seven");
    EXPECT_TRUE(FileExists(destination + "\\ZIRKSetup.exe"));
    EXPECT_TRUE(FileExists(profile.Programs() + "\\Zirk Studio\\Zirk Studio.lnk"));
    EXPECT_TRUE(FileExists(profile.Desktop() + "\\Zirk Studio.lnk"));

    // The log needs the Unicode form and lists every name as it is.
    const std::string log = destination + "\\UNINST\\zirk.log";
    EXPECT_EQ(Head(log, 2), "\xFF\xFE");
    const std::string lines = Cp1251OrUnicodeFileText(ReadExistingBytes(log));
    for (const std::string name : {"Zoë\\李.txt", "Jürgen\\Łódź.txt", "\xF0\x9F\x98\x80.txt"}) {
        EXPECT_NE(lines.find(destination + "\\" + name + "\r\n"), std::string::npos) << name;
    }
    EXPECT_NE(lines.find(profile.Desktop() + "\\Zirk Studio.lnk\r\n"), std::string::npos);
}

TEST(UnicodeNames, SetupKeepsAWorkingDirectoryOutside1251AcrossRestarts) {
    setup_ui::SetupFixture fixture({.samples = true});
    ASSERT_TRUE(ForceDirectories(fixture / "SAMPLES\\Қазақ"));
    WriteBytes(fixture / "SAMPLES\\Қазақ\\Сәлем 李.pas", "begin writeln('Сәлем') end.");
    const std::string work = fixture.Outside("Работа " + kWorld);
    {
        drv::Process process = fixture.Start();
        const setup_ui::MainWindow w = setup_ui::MainWindow::Find(process.Id());
        drv::KeyToFocus(w.form, VK_F5);
        HWND dialog = drv::WaitWindow(process.Id(), "TFolderDialog", kWaitMs);
        drv::SetText(drv::FindChild(dialog, "Edit"), work);
        drv::Click(drv::FindButton(dialog, "OK"));
        drv::AnswerDialog(process.Id(), std::string("Да"), kWaitMs);
        drv::WaitWindowGone(process.Id(), "TFolderDialog");
        EXPECT_TRUE(DirectoryExists(work));
        EXPECT_EQ(drv::Text(w.directory), work);
        drv::Key(w.form, VK_ESCAPE);
        ASSERT_TRUE(process.WaitExit().has_value());
    }
    // The settings file took the Unicode form, which the system reads too.
    EXPECT_EQ(Head(fixture / "XL.INI", 2), "\xFF\xFE");
    wchar_t stored[1024] = L"";
    GetPrivateProfileStringW(L"Work Directory", L"Path", L"", stored, 1024,
                             Wide(fixture / "XL.INI").c_str());
    EXPECT_EQ(Narrow(stored), work);

    drv::Process process = fixture.Start();
    const setup_ui::MainWindow w = setup_ui::MainWindow::Find(process.Id());
    EXPECT_EQ(drv::Text(w.directory), work);
    // Ready: the results file and the shortcut were made in it at start.
    EXPECT_EQ(ReadExistingBytes(work + "\\Results.qrx").size(), 237u);
    EXPECT_TRUE(FileExists(work + "\\ZirkQRX.lnk"));
    drv::Screenshot(w.form, drv::ShotPath("unicode_names_setup_page"));

    // The samples keep their names on the way into it.
    drv::KeyToFocus(w.form, VK_F7);
    setup_ui::Answer(process.Id(), std::string("Да"));
    const drv::Dialog report = setup_ui::Answer(process.Id(), "OK");
    EXPECT_NE(report.text.find("Сәлем 李.pas"), std::string::npos) << report.text;
    EXPECT_EQ(ReadBytes(work + "\\SAMPLES\\Қазақ\\Сәлем 李.pas"), "begin writeln('Сәлем') end.");
    drv::Key(w.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
}

// A folder named on the command line lends its xl.ini and takes it back at
// the end, whatever letters the folder and the working directory have.
TEST(UnicodeNames, ImportFolderOutside1251LendsAndTakesBackItsSettings) {
    setup_ui::SetupFixture fixture;
    const std::string import = fixture.Outside("Флешка " + kWorld);
    const std::string work = fixture.Outside("Работа 李");
    ASSERT_TRUE(ForceDirectories(import));
    ASSERT_TRUE(ForceDirectories(work));
    IniFile(import + "\\xl.ini").WriteString("Work Directory", "Path", work);

    drv::Process process = fixture.Start("\"" + import + "\"");
    const setup_ui::MainWindow w = setup_ui::MainWindow::Find(process.Id());
    EXPECT_EQ(drv::Text(w.directory), work);
    drv::Key(w.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    EXPECT_TRUE(FileExists(work + "\\Results.qrx"));
    EXPECT_EQ(IniFile(import + "\\xl.ini").ReadString("Work Directory", "Path", ""), work);
}

}  // namespace
}  // namespace zirk::e2e

// The file type of ".pas" in the registry and the working directory's
// shortcut, written under Wine and read back.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "../helpers/classes_keys.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/shell.h"
#include "common/win32.h"
#include "core/text.h"
#include "setup/shell_integration.h"
#include "setup_test_support.h"

namespace zirk {
namespace {

using testing::DefaultValue;
using testing::ScratchRoot;
using testing::SetupFolder;
using testing::TestFolder;

// Compares the six default values that make up the association below root, so one check serves
// both the real HKEY_CLASSES_ROOT and a scratch key. exe is the full path: the icon value appends
// ",1" to it, and the command puts quotes around both the path and %1. An absent key reads as
// "<missing>" and fails its own line without stopping the others.
void ExpectAssociation(HKEY root, const std::string& exe) {
    EXPECT_EQ(DefaultValue(root, ".pas"), "pas");
    EXPECT_EQ(DefaultValue(root, "pas"), "Pascal program");
    EXPECT_EQ(DefaultValue(root, "pas\\DefaultIcon"), exe + ",1");
    EXPECT_EQ(DefaultValue(root, "pas\\Shell"), "Open");
    EXPECT_EQ(DefaultValue(root, "pas\\Shell\\Open"), "Open");
    EXPECT_EQ(DefaultValue(root, "pas\\Shell\\Open\\command"), "\"" + exe + "\" \"%1\"");
}

TEST(SetupShell, SixLinesUnderClassesRootReplaceAnEarlierAssociation) {
    // Must stand before the first write, because this test works on the real HKEY_CLASSES_ROOT and
    // not on a scratch key.
    const testing::ClassesKeysRestored restored(testing::PascalFileType());
    {
        // The earlier association mixes what the call must replace (the default of ".pas" and the
        // open command) with what it must not touch ("Content Type" and the Edit verb). The inner
        // block ends the life of ext before the call under test.
        RegKey ext = RegKey::Create(HKEY_CLASSES_ROOT, ".pas");
        ext.WriteString("", "OtherPascal");
        ext.WriteString("Content Type", "text/x-pascal");
        RegKey::Create(HKEY_CLASSES_ROOT, "pas\\Shell\\Open\\command")
            .WriteString("", "\"C:\\Other\\other.exe\" \"%1\"");
        RegKey::Create(HKEY_CLASSES_ROOT, "pas\\Shell\\Edit\\command")
            .WriteString("", "notepad.exe \"%1\"");
    }
    // The result counts the lines written, so 6 means that none was refused. The folder is passed
    // with its trailing backslash and is joined to the file name as it stands.
    EXPECT_EQ(AssociateFileType("pas", "C:\\Zirk\\", "ZirkQRX.exe", "Pascal program"), 6);
    ExpectAssociation(HKEY_CLASSES_ROOT, "C:\\Zirk\\ZirkQRX.exe");
    // Other values and verbs are left alone.
    std::string contentType;
    EXPECT_TRUE(RegKey::Open(HKEY_CLASSES_ROOT, ".pas").ReadString("Content Type", contentType));
    EXPECT_EQ(contentType, "text/x-pascal");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "pas\\Shell\\Edit\\command"), "notepad.exe \"%1\"");
}

TEST(SetupShell, StopsSilentlyAtTheFirstRefusedLine) {
    ScratchRoot root;
    // A volatile key takes no lasting subkey: line 5 is refused.
    RegKey::Create(root.Get(), "pas");
    HKEY shell = nullptr;
    // Only "pas\Shell" is volatile. "pas" was made as a lasting key first, so "pas\DefaultIcon"
    // can still be created below it.
    ASSERT_EQ(RegCreateKeyExW(root.Get(), L"pas\\Shell", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &shell, nullptr),
              ERROR_SUCCESS);
    // Closing the handle does not remove a volatile key, so the call below still meets it.
    RegCloseKey(shell);

    // A volatile key does take values. The lines for ".pas", "pas", "pas\DefaultIcon" and
    // "pas\Shell" therefore succeed, and creating "pas\Shell\Open" is the first to fail: 4.
    EXPECT_EQ(AssociateFileType("pas", "C:\\Zirk\\", "ZirkQRX.exe", "Pascal program", root.Get()),
              4);
    EXPECT_EQ(DefaultValue(root.Get(), ".pas"), "pas");
    EXPECT_EQ(DefaultValue(root.Get(), "pas\\DefaultIcon"), "C:\\Zirk\\ZirkQRX.exe,1");
    EXPECT_EQ(DefaultValue(root.Get(), "pas\\Shell"), "Open");
    EXPECT_EQ(DefaultValue(root.Get(), "pas\\Shell\\Open"), "<missing>");
    EXPECT_EQ(DefaultValue(root.Get(), "pas\\Shell\\Open\\command"), "<missing>");
}

TEST(SetupShell, RefusedFirstLineWritesNothingAfterIt) {
    ScratchRoot root;
    // ".pas" as a link to a hive that does not exist: it cannot be opened,
    // while "pas" could be written; stopping leaves "pas" alone.
    HKEY link = nullptr;
    // REG_OPTION_CREATE_LINK makes the key itself a link. Its target has to be set through this
    // same handle, as an ordinary open would try to follow the link.
    ASSERT_EQ(RegCreateKeyExW(root.Get(), L".pas", 0, nullptr,
                              REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &link, nullptr),
              ERROR_SUCCESS);
    // A link's target is a native registry path starting with \Registry, not an HKEY name.
    const std::wstring target = L"\\Registry\\NoSuchHive\\pas";
    // The data of a REG_LINK value is counted without a terminating null, hence size() with
    // nothing added; a null would become part of the path.
    ASSERT_EQ(RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                             reinterpret_cast<const BYTE*>(target.data()),
                             static_cast<DWORD>(target.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(link);

    EXPECT_EQ(AssociateFileType("pas", "C:\\Zirk\\", "ZirkQRX.exe", "Pascal program", root.Get()),
              0);
    EXPECT_EQ(DefaultValue(root.Get(), "pas"), "<missing>");
    EXPECT_EQ(DefaultValue(root.Get(), "pas\\Shell\\Open\\command"), "<missing>");
}

// A window the shell tells about changed associations, as Explorer is told.
// The shell may send its message straight to the window procedure.
class AssociationListener {
public:
    // Lies in the WM_APP range, which the system leaves to applications, so no system message can
    // be mistaken for the notification.
    static constexpr UINT kMessage = WM_APP + 7;
    AssociationListener() {
        WNDCLASSW type{};
        type.lpfnWndProc = &Procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"ZirkAssociationListener";
        RegisterClassW(&type);
        // A message-only window is never shown and gets no broadcasts, but it does receive what is
        // sent or posted to it. It has to exist before the registration below, which names it as
        // the receiver.
        window_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
        LPITEMIDLIST desktop = nullptr;
        SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop);
        // The desktop is the root of the shell's namespace; with TRUE for the recursive flag the
        // entry covers everything below it.
        SHChangeNotifyEntry entry{desktop, TRUE};
        id_ = SHChangeNotifyRegister(window_, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                     SHCNE_ASSOCCHANGED, kMessage, 1, &entry);
        CoTaskMemFree(desktop);
    }
    ~AssociationListener() {
        // The registration goes before the window, so that the shell has no destroyed window left
        // to notify. An id of 0 means that registering failed and there is nothing to take back.
        if (id_ != 0) {
            SHChangeNotifyDeregister(id_);
        }
        DestroyWindow(window_);
    }
    bool Ready() const { return window_ != nullptr && id_ != 0; }
    // Whether the shell has said so since the last look.
    bool Told() {
        MSG message{};
        // Waits up to 20 rounds of 10 ms, about 200 ms. A notification ends the wait early, while
        // the answer "not told" takes the full time.
        for (int round = 0; round < 20; ++round) {
            // Serves both ways of delivery: a posted message is dispatched here, and one sent from
            // another thread reaches Procedure while PeekMessageW runs.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
            if (heard_ > 0) {
                break;
            }
            Sleep(10);
        }
        const bool told = heard_ > 0;
        // Starts the next look from zero; several notifications since the last one count as a
        // single "told".
        heard_ = 0;
        return told;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == kMessage) {
            ++heard_;
            return 0;
        }
        return DefWindowProcW(window, message, w, l);
    }
    // Static because the window procedure has no object to count in. All listeners would share
    // this count, so a test should hold one at a time.
    static inline int heard_ = 0;
    HWND window_ = nullptr;
    ULONG id_ = 0;
};

TEST(SetupShell, TheShellHearsOfAChangedTypeAndOnlyOfAChange) {
    ScratchRoot root;
    // Has to be registered before the first RegisterFileType, or that change would go unheard.
    AssociationListener shell;
    ASSERT_TRUE(shell.Ready());
    EXPECT_TRUE(RegisterFileType("pas", "C:\\Zirk\\", "ZirkQRX.exe", "Pascal program", root.Get()));
    ExpectAssociation(root.Get(), "C:\\Zirk\\ZirkQRX.exe");
    EXPECT_TRUE(shell.Told());
    // The next start finds it registered so: nothing written, nobody told.
    EXPECT_FALSE(
        RegisterFileType("pas", "C:\\Zirk\\", "ZirkQRX.exe", "Pascal program", root.Get()));
    // Depends on the Told() above having reset the count; otherwise the first notification would
    // be reported again.
    EXPECT_FALSE(shell.Told());
    // Another program took the type over: registered again, and said.
    RegKey::Create(root.Get(), "pas\\Shell\\Open\\command", KEY_ALL_ACCESS)
        .WriteString("", "\"C:\\Other\\other.exe\" \"%1\"");
    // One differing value, the open command, is enough for the type to count as changed.
    EXPECT_TRUE(RegisterFileType("pas", "C:\\Zirk\\", "ZirkQRX.exe", "Pascal program", root.Get()));
    ExpectAssociation(root.Get(), "C:\\Zirk\\ZirkQRX.exe");
    EXPECT_TRUE(shell.Told());
}

TEST(SetupShell, TheMachinesClassesForAnInstallationForEveryUserTheUsersForTheirOwn) {
    // This prefix's user may write the machine's classes, as an
    // administrator may.
    ASSERT_TRUE(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\Classes", KEY_SET_VALUE));
    // Where a key made through the chosen one lands.
    const auto landsIn = [](std::string_view setupDir) {
        const std::string probe = "ZirkScopeProbe-" + std::to_string(GetCurrentProcessId());
        // The temporary returned by FileTypeClassesKey lives to the end of this statement, so its
        // handle is still open while the probe is created.
        RegKey::Create(FileTypeClassesKey(setupDir).Get(), probe, KEY_ALL_ACCESS);
        std::string where;
        // Looks into both hives directly, because HKEY_CLASSES_ROOT shows them merged. A probe
        // found in both would give "machineuser" and match neither expectation.
        for (const auto& [root, name] :
             {std::pair{HKEY_LOCAL_MACHINE, "machine"}, std::pair{HKEY_CURRENT_USER, "user"}}) {
            const std::string path = "Software\\Classes\\" + probe;
            if (RegKey::Open(root, path)) {
                where += name;
                RegDeleteTreeW(root, Wide(path).c_str());
            }
        }
        return where;
    };
    EXPECT_EQ(landsIn("C:\\Program Files\\ZIRK\\"), "machine");
    EXPECT_EQ(landsIn(UserProgramsDir() + "\\ZIRK\\"), "user");
}

// Gives "target|arguments", or a text in angle brackets on failure, which cannot equal a path.
std::string ShortcutTarget(const std::string& link) {
    // Declared before the two ComPtr objects, so that it is destroyed after they have released
    // their interfaces.
    ComInit com;
    ComPtr<IShellLinkW> shellLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                shellLink.PutVoid()))) {
        return "<no shell link object>";
    }
    ComPtr<IPersistFile> file;
    if (FAILED(shellLink.As(file)) || FAILED(file->Load(Wide(link).c_str(), STGM_READ))) {
        return "<unreadable>";
    }
    wchar_t target[MAX_PATH] = {};
    // SLGP_RAWPATH asks for the path as stored, with environment variables left unexpanded.
    shellLink->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
    wchar_t arguments[MAX_PATH] = {};
    shellLink->GetArguments(arguments, MAX_PATH);
    return Narrow(target) + "|" + Narrow(arguments);
}

TEST(SetupShell, WorkShortcutPointsToTheEnvironment) {
    SetupFolder setup;
    TestFolder work;
    setup.state.WorkDirectory = work.Path();
    CreateWorkShortcut(setup.state);
    const std::string link = work / "ZirkQRX.lnk";
    ASSERT_TRUE(FileExists(link));
    // The bar at the end with nothing after it means that the shortcut passes no arguments.
    EXPECT_TRUE(EqualsNoCase(ShortcutTarget(link), setup / "ZirkQRX.exe|"));

    // Deleted, it comes back at the next call.
    ASSERT_TRUE(RemoveFile(link));
    CreateWorkShortcut(setup.state);
    EXPECT_TRUE(FileExists(link));

    // With the folder missing, the call must return normally and leave no shortcut.
    setup.state.WorkDirectory = work / "gone";
    CreateWorkShortcut(setup.state);
    EXPECT_FALSE(FileExists(work / "gone\\ZirkQRX.lnk"));
}

}  // namespace
}  // namespace zirk

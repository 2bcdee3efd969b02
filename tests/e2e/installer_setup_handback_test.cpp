// The instance started for elevation hands the setup program's start to the
// window of the instance that waits for it (/ELEVATED=window), which is
// played here by a window of this test; when that window is gone, the
// instance starts the setup program itself.
#include <windows.h>

#include "core/setup_handoff.h"
#include "installer_ui_support.h"
#include "process_list.h"

namespace zirk::e2e {
namespace {

// A hidden window that takes a program start the way the waiting instance
// does and keeps what arrived.
class WaitingWindow {
public:
    WaitingWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &WaitingWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ZirkWaitingInstance";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
        received_.clear();
        sends_ = 0;
    }
    ~WaitingWindow() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }
    WaitingWindow(const WaitingWindow&) = delete;
    WaitingWindow& operator=(const WaitingWindow&) = delete;

    HWND Handle() const { return window_; }
    void Destroy() {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    // Answers the process's messages until it ends; its exit code.
    static std::optional<DWORD> Serve(const drv::Process& process) {
        const HANDLE handle = process.Handle();
        const DWORD deadline = GetTickCount() + kWaitMs;
        for (;;) {
            const DWORD now = GetTickCount();
            if (now >= deadline) {
                return std::nullopt;
            }
            const DWORD woke =
                MsgWaitForMultipleObjects(1, &handle, FALSE, deadline - now, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0) {
                return process.WaitExit(0);
            }
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
        }
    }
    static const std::string& Received() { return received_; }
    static int Sends() { return sends_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            ++sends_;
            if (data->dwData != kSetupStartData) {
                return FALSE;
            }
            received_.assign(static_cast<const char*>(data->lpData), data->cbData);
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    static inline std::string received_;
    static inline int sends_ = 0;
};

struct HandbackKit {
    Kit kit;
    std::string destination = kit.root / "Σχολείο 学校\\ZIRK";
    std::string log = kit.root / "install.log";

    HandbackKit() {
        PackVolume(kit / "setup.dat", {{"ZirkQRX.exe", "environment"}}, kit.root / "content");
        kit.Settings(
            "[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nParams=-Q "
            "\"%InstallDir%\\missing\"\r\n");
    }
    drv::Process Start(HWND waiting) const {
        return drv::Start(
            kit.exeName, kit.folder,
            "/VERYSILENT /RUNSETUP /DIR=\"" + destination + "\" /LOG=\"" + log +
                "\" /ELEVATED=" + std::to_string(reinterpret_cast<std::uintptr_t>(waiting)));
    }
    std::string Log() const { return ReadBytes(log).value_or(""); }
};

TEST(InstallerSetupHandback, RelaunchedInstanceHandsTheStartToTheWaitingWindowAndStartsNothing) {
    HandbackKit box;
    WaitingWindow waiting;
    ASSERT_NE(waiting.Handle(), nullptr);
    drv::Process run = box.Start(waiting.Handle());
    ASSERT_EQ(WaitingWindow::Serve(run), std::optional<DWORD>(0)) << box.Log();

    // What it would have started itself: the placed setup program, the
    // settings' arguments, the destination as the working folder.
    EXPECT_EQ(WaitingWindow::Sends(), 1);
    const std::optional<ProgramStart> start = DecodeProgramStart(WaitingWindow::Received());
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->file, box.destination + "\\ZIRKSetup.exe");
    EXPECT_EQ(start->parameters, "-Q \"" + box.destination + "\\missing\"");
    EXPECT_EQ(start->folder, box.destination);
    EXPECT_TRUE(FileExists(start->file));
    EXPECT_EQ(WaitOneProcessNamed(L"ZIRKSetup.exe", 2000), std::nullopt);
    EXPECT_NE(box.Log().find("Запуск программы настройки передан программе установки без прав "
                             "администратора: " +
                             start->file),
              std::string::npos)
        << box.Log();
}

TEST(InstallerSetupHandback, WithTheWaitingWindowGoneTheRelaunchedInstanceStartsTheSetupItself) {
    HandbackKit box;
    WaitingWindow waiting;
    const HWND gone = waiting.Handle();
    waiting.Destroy();
    drv::Process run = box.Start(gone);
    EXPECT_EQ(run.WaitExit(kWaitMs), std::optional<DWORD>(0)) << box.Log();

    const std::optional<RunningProcess> setup = WaitOneProcessNamed(L"ZIRKSetup.exe", kWaitMs);
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(setup->parent, run.Id());
    // It is up once it shows a window (under this prefix it complains of
    // the stand-in environment); what it says is its own business here.
    EXPECT_TRUE(ShowsAWindowThenEnds(setup->id, kWaitMs));
    EXPECT_EQ(WaitingWindow::Sends(), 0);
    EXPECT_NE(box.Log().find("Программа установки без прав администратора не приняла запуск "
                             "программы настройки; она запускается здесь."),
              std::string::npos)
        << box.Log();
}

}  // namespace
}  // namespace zirk::e2e

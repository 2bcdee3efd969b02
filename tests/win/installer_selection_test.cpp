// The component selection dialog in the program's own process, with a
// parameter set that has components (the product's own has none, so the
// installer never shows it): initial marks from the settings file's
// ExcludeDir names, the OK rule, AllowNoComponent, marks kept after Cancel,
// the list's height; driven by clicks and keys like a user's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../helpers/display_density.h"
#include "common/files.h"
#include "common/handles.h"
#include "core/dpi_scale.h"
#include "core/install_params.h"
#include "core/text.h"
#include "forms/tinstf4_layout.h"
#include "installer/mainstu4.h"
#include "ui/dpi.h"
#include "ui/application.h"
#include "ui_support.h"

namespace zirk {
namespace {

using test::WhenShown;

InstallParams TwoComponents() {
    InstallParams params;
    params.ComponentTexts = {std::string("Справочная система"), std::string("Примеры программ")};
    params.ComponentDirs = {std::string("Справка"), "Samples"};
    params.ComponentDialogCaption = std::string("Выбор компонентов");
    params.ComponentDialogText = std::string("Отметьте компоненты, которые следует установить:");
    params.ComponentListHeight = 78;
    // The settings file names one component's folder in other letter case,
    // Cyrillic included, and one folder that is no component.
    params.ExcludeDirs = {std::string("СПРАВКА"), "Extras"};
    return params;
}

HWND List(TInstF4& dialog) {
    return dialog.CheckListBox1.Handle();
}

// The mark of item index, as the list keeps it.
LRESULT Mark(TInstF4& dialog, int index) {
    return SendMessageW(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

// Runs the loop until the mark of item index has turned.
void WaitMarkTurned(TInstF4& dialog, int index, LRESULT before) {
    EXPECT_TRUE(test::PumpUntil([&] { return Mark(dialog, index) != before; }))
        << "the mark of item " << index << " did not turn";
}

// A click on the check box of item index, as the mouse would give it.
void ClickBox(TInstF4& dialog, int index) {
    const LRESULT before = Mark(dialog, index);
    RECT item{};
    SendMessageW(List(dialog), LB_GETITEMRECT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    const LPARAM point = MAKELPARAM(item.left + 6, (item.top + item.bottom) / 2);
    PostMessageW(List(dialog), WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(List(dialog), WM_LBUTTONUP, 0, point);
    WaitMarkTurned(dialog, index, before);
}

// Space on item index, with the keyboard on the list.
void SpaceOn(TInstF4& dialog, int index) {
    const LRESULT before = Mark(dialog, index);
    SendMessageW(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(List(dialog), LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
    PostMessageW(List(dialog), WM_CHAR, L' ', 1);
    WaitMarkTurned(dialog, index, before);
}

TEST(InstallerSelection, MarksFromExcludeDirsAndOkOnlyWhileSomethingIsChecked) {
    const InstallParams params = TwoComponents();
    auto& dialog = App().CreateForm<TInstF4>();
    dialog.Prepare(params);

    EXPECT_EQ(dialog.Caption(), std::string("Выбор компонентов"));
    EXPECT_EQ(dialog.StaticText1.Caption(), params.ComponentDialogText);
    EXPECT_EQ(dialog.CheckListBox1.Count(), 2);
    EXPECT_EQ(dialog.CheckListBox1.Item(0), std::string("Справочная система"));
    EXPECT_EQ(dialog.CheckListBox1.Item(1), std::string("Примеры программ"));
    EXPECT_EQ(dialog.Checks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(dialog.ClientHeight(),
              dialog.Panel1.Height() + dialog.StaticText1.Height() + params.ComponentListHeight);
    // The list takes that space less what would show only part of an item.
    const int listHeight = dialog.CheckListBox1.Height();
    EXPECT_LE(listHeight, params.ComponentListHeight);
    EXPECT_GT(listHeight, params.ComponentListHeight - 13);
    RECT inside{};
    GetClientRect(List(dialog), &inside);
    EXPECT_EQ(inside.bottom % 13, 0);
    EXPECT_EQ(dialog.CheckListBox1.ItemHeight(), 13);
    EXPECT_TRUE(dialog.Button1.Enabled());

    dialog.Show();
    EXPECT_TRUE(test::PumpUntil([&] { return dialog.CheckListBox1.Focused(); }))
        << "the list never took the focus";

    ClickBox(dialog, 1);  // nothing checked now
    EXPECT_EQ(dialog.Checks(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(dialog.Button1.Enabled());
    SpaceOn(dialog, 0);
    EXPECT_EQ(dialog.Checks(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(dialog.Button1.Enabled());
    // The marks read from outside: the item data is the mark.
    EXPECT_EQ(Mark(dialog, 0), 1);
    EXPECT_EQ(Mark(dialog, 1), 0);

    // The unchecked component's folder is excluded; the ExcludeDir entry
    // that names a component was decided by its mark.
    EXPECT_EQ(BuildExcludedTopDirs(params, dialog.Checks()),
              (std::vector<std::string>{"SAMPLES", "EXTRAS"}));
    dialog.Hide();
}

// On a monitor of 144 dots per inch the list keeps its share of the window
// and shows whole items of the larger height.
TEST(InstallerSelection, ListFollowsTheDisplayDensity) {
    const InstallParams params = TwoComponents();
    auto& dialog = App().CreateForm<TInstF4>();
    dialog.Prepare(params);
    ASSERT_EQ(dialog.Dpi(), 96);
    RECT suggested{0, 0, ScaleToDpi(dialog.ClientWidth(), 144),
                   ScaleToDpi(dialog.ClientHeight(), 144)};
    AdjustWindowRectEx(&suggested,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog.Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog.Handle(), GWL_EXSTYLE)));
    OffsetRect(&suggested, dialog.Left() - suggested.left, dialog.Top() - suggested.top);
    SendMessageW(dialog.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(dialog.Dpi(), 144);
    EXPECT_NEAR(dialog.ClientHeight(),
                dialog.Panel1.Height() + dialog.StaticText1.Height() +
                    ScaleToDpi(params.ComponentListHeight, 144),
                2);
    const int itemHeight = ScaleToDpi(13, 144);
    EXPECT_EQ(SendMessageW(List(dialog), LB_GETITEMHEIGHT, 0, 0), itemHeight);
    const int listHeight = dialog.CheckListBox1.Height();
    EXPECT_LE(listHeight, ScaleToDpi(params.ComponentListHeight, 144) + 1);
    EXPECT_GT(listHeight, ScaleToDpi(params.ComponentListHeight, 144) - itemHeight);
    RECT inside{};
    GetClientRect(List(dialog), &inside);
    EXPECT_EQ(inside.bottom % itemHeight, 0);
    dialog.Hide();
}

// Made on a display of the process's density: the list gets exactly
// ComponentListHeight pixels at 96 dots per inch, in proportion at others.
TEST(InstallerSelection, ListHeightAtTheDisplaysDensity) {
    const InstallParams params = TwoComponents();
    auto& dialog = App().CreateForm<TInstF4>();
    dialog.Prepare(params);
    const int dpi = dialog.Dpi();
    EXPECT_EQ(dpi, SystemDpi());
    // Started by the test below: the density it set.
    wchar_t expected[8] = {};
    if (GetEnvironmentVariableW(L"ZIRK_EXPECT_DPI", expected, 8) > 0) {
        EXPECT_EQ(dpi, _wtoi(expected));
    }
    EXPECT_EQ(dialog.ClientHeight(), dialog.Panel1.Height() + dialog.StaticText1.Height() +
                                         ScaleToDpi(params.ComponentListHeight, dpi));
    EXPECT_EQ(SendMessageW(List(dialog), LB_GETITEMHEIGHT, 0, 0), ScaleToDpi(13, dpi));
    EXPECT_EQ(dialog.Width(),
              dialog.Width() - dialog.ClientWidth() + ScaleToDpi(kTInstF4Layout.clientWidth, dpi));
    dialog.Hide();
}

// The test above in a process of its own started on a display of 144 dots
// per inch, as the program would be.
TEST(InstallerSelection, ListHeightAt144DotsPerInch) {
    const testing::DisplayDensity density(144);
    SetEnvironmentVariableW(L"ZIRK_EXPECT_DPI", L"144");
    const std::wstring command =
        L"\"" + Wide(GetModuleFilePath()) +
        L"\" --gtest_filter=InstallerSelection.ListHeightAtTheDisplaysDensity";
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    SetEnvironmentVariableW(L"ZIRK_EXPECT_DPI", nullptr);
    ASSERT_TRUE(started) << GetLastError();
    const UniqueHandle child(process.hProcess);
    const UniqueHandle thread(process.hThread);
    ASSERT_EQ(WaitForSingleObject(child.Get(), 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.Get(), &code);
    EXPECT_EQ(code, 0u);
}

TEST(InstallerSelection, AllowNoComponentKeepsOkEnabled) {
    InstallParams params = TwoComponents();
    params.AllowNoComponent = true;
    auto& dialog = App().CreateForm<TInstF4>();
    dialog.Prepare(params);
    dialog.Show();
    ClickBox(dialog, 1);
    EXPECT_EQ(dialog.Checks(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(dialog.Button1.Enabled());
    EXPECT_EQ(BuildExcludedTopDirs(params, dialog.Checks()),
              (std::vector<std::string>{std::string("СПРАВКА"), "SAMPLES", "EXTRAS"}));
    dialog.Hide();
}

TEST(InstallerSelection, MarksStayAsLeftAfterCancel) {
    const InstallParams params = TwoComponents();
    auto& dialog = App().CreateForm<TInstF4>();
    dialog.Prepare(params);

    WhenShown uncheckAndCancel(L"TInstF4", [&](HWND) {
        ClickBox(dialog, 1);
        test::PostKey(List(dialog), VK_ESCAPE);
    });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
    EXPECT_TRUE(uncheckAndCancel.Done());
    EXPECT_EQ(dialog.Checks(), (std::vector<bool>{false, false}));

    WhenShown checkAndOk(L"TInstF4", [&](HWND) {
        SpaceOn(dialog, 1);
        test::PostKey(List(dialog), VK_RETURN);
    });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::OK);
    EXPECT_EQ(dialog.Checks(), (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace zirk

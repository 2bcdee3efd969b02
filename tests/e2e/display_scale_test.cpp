// Both programs on displays of 96, 120, 144 and 192 dots per inch, the
// density Wine takes from the registry when a program starts: every window
// is its table scaled by dpi/96, and every caption fits its control in the
// font of that density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/dpi_scale.h"
#include "core/text.h"
#include "../helpers/display_density.h"
#include "../helpers/file_hold.h"
#include "forms/tform1_layout.h"
#include "forms/tform3_layout.h"
#include "forms/tform4_layout.h"
#include "forms/tinstf1_layout.h"
#include "forms/tinstf2_layout.h"
#include "forms/tinstf3_layout.h"
#include "installer_ui_support.h"
#include "setup_ui_support.h"
#include "ui/controls.h"
#include "ui/gdi.h"

namespace zirk::e2e {
namespace {

using setup_ui::MainWindow;
using setup_ui::SetupFixture;
using setup_ui::Shown;
using setup_ui::WaitResponsive;

// EnumChildWindows stops at the first FALSE, so TRUE is returned for every child. The data
// argument carries the address of the vector being filled.
BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
    return TRUE;
}

// EnumChildWindows also goes into children of children, so controls that sit on panels or pages
// are in the list along with the form's direct ones. The vector is filled before the call returns,
// which is why the address of a local is enough.
std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> all;
    EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&all));
    return all;
}

// A client rectangle starts at 0,0, so its right and bottom are the width and height.
SIZE ClientSize(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return SIZE{rect.right, rect.bottom};
}

// Looks for the font the way a control inherits it: the row's own, else that of the nearest
// ancestor row that names one, else the form's. The result refers into the layout, which must
// outlive it, and the chain of parents must not loop, since each step is a recursive call.
const FontDesc& FontOfRow(const FormLayout& layout, const ControlRow& row) {
    if (row.font.name != nullptr) {
        return row.font;
    }
    if (row.parent != nullptr) {
        for (const ControlRow& parent : layout.controls) {
            if (std::string_view(parent.name) == row.parent) {
                return FontOfRow(layout, parent);
            }
        }
    }
    // Reached by a row without a parent, and also when no row bears the parent's name.
    return layout.font;
}

// A window of the running program against its table at dpi: the client
// area, each captioned control's place and size (those the program places
// itself aside), and each caption's extent in its font at dpi.
void ExpectScaledTable(HWND window, const FormLayout& layout, int dpi,
                       const std::vector<std::string>& placedByProgram = {},
                       bool checkClient = true) {
    SCOPED_TRACE(std::string(layout.name) + " at " + std::to_string(dpi));
    const SIZE client = ClientSize(window);
    // Switched off for a window whose outer size is the fixed one. Its client area then depends on
    // the frame, and the caller checks the frame instead.
    if (checkClient) {
        EXPECT_EQ(client.cx, ScaleToDpi(layout.clientWidth, dpi));
        EXPECT_EQ(client.cy, ScaleToDpi(layout.clientHeight, dpi));
    }
    // Taken once for all rows. Handles stay comparable in the loop below because the window is not
    // driven during the check.
    const std::vector<HWND> children = Descendants(window);
    int checked = 0;
    for (const ControlRow& row : layout.controls) {
        // The caption is the only link between a row and its window, so a row without one cannot
        // be looked up.
        if (row.caption == nullptr || *row.caption == '\0') {
            continue;
        }
        if ((row.width == 0 || row.height == 0) && (row.flags & kAutoSize) == 0) {
            continue;  // sized by its container (a page of a page control)
        }
        // Of the controls with this text (a shadow label repeats its
        // caption), the one nearest to where the row puts it.
        const std::string caption = std::string(row.caption);
        HWND control = nullptr;
        long nearest = 0;
        // Distance is the sum of the horizontal and vertical offsets. At 144 a row at 10,20 is
        // expected at 15,30: a control there scores 0, its shadow at 16,31 scores 2, and the first
        // is taken. On a tie the one enumerated earlier stays.
        for (HWND child : children) {
            if (drv::Text(child) != caption) {
                continue;
            }
            const RECT rect = InParent(child);
            const long distance = std::labs(rect.left - ScaleToDpi(row.left, dpi)) +
                                  std::labs(rect.top - ScaleToDpi(row.top, dpi));
            if (control == nullptr || distance < nearest) {
                control = child;
                nearest = distance;
            }
        }
        if (control == nullptr || !drv::IsVisible(control)) {
            continue;  // the program shows another text, or hides it
        }
        SCOPED_TRACE(row.name);
        ++checked;
        const RECT rect = InParent(control);
        // True when the position or size does not come straight from the table: the row is aligned
        // or sizes itself, or the caller listed it. Such a control skips the four checks of place
        // and size, but its caption must still fit.
        const bool placedHere = (row.flags & (kAlignTop | kAlignBottom | kAlignLeft | kAlignRight |
                                              kAlignClient | kAutoSize)) != 0 ||
                                std::find(placedByProgram.begin(), placedByProgram.end(),
                                          row.name) != placedByProgram.end();
        if (!placedHere) {
            // One pixel of tolerance leaves room for rounding, as when an edge and a length are
            // scaled separately.
            EXPECT_NEAR(rect.left, ScaleToDpi(row.left, dpi), 1);
            EXPECT_NEAR(rect.top, ScaleToDpi(row.top, dpi), 1);
            EXPECT_NEAR(rect.right - rect.left, ScaleToDpi(row.width, dpi), 1);
            EXPECT_NEAR(rect.bottom - rect.top, ScaleToDpi(row.height, dpi), 1);
        }
        // The text as the control draws it: one line, or broken at its width.
        const SIZE room = ClientSize(control);
        const bool wraps = (row.flags & kWordWrap) != 0 || caption.find('\n') != std::string::npos;
        // Width 0 asks for the text unbroken, so a caption that is too long shows up in text.cx. A
        // wrapping one is measured at the control's own width, and there too many lines show up in
        // text.cy.
        const SIZE text = MeasureText(CachedFont(FontOfRow(layout, row), dpi), caption,
                                      wraps ? room.cx : 0, (row.flags & kNoPrefix) != 0);
        EXPECT_LE(text.cx, room.cx) << caption;
        EXPECT_LE(text.cy, room.cy) << caption;
    }
    // Rows are skipped quietly above, so without this a window in which no caption matched would
    // pass.
    EXPECT_GT(checked, 0);
}

// The density is part of the name, so the four runs of a test do not overwrite each other's
// pictures: at 144 "setup_page" becomes "scale_144_setup_page".
std::string Shot(const std::string& name, int dpi) {
    return drv::ShotPath("scale_" + std::to_string(dpi) + "_" + name);
}

// The parameter is the density in dots per inch.
class DisplayScale : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Dpi, DisplayScale, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Ends the test's name with the density itself instead of its index,
                             // as in InstallerWindows/144.
                             return std::to_string(info.param);
                         });

// Walks through the title window, the description viewer, the folder chooser and the exit question
// in one run of the program. Each window is closed and waited out before the next is opened.
TEST_P(DisplayScale, InstallerWindows) {
    const int dpi = GetParam();
    // Must come before the program starts, because the density is read at that moment. Being
    // declared first, it is also destroyed last, after the process object.
    const testing::DisplayDensity density(dpi);
    Kit kit;
    kit.Volume();
    kit.Readme(std::string("Описание системы: первая строка.\r\nВторая строка."));
    drv::Process process = kit.Start();
    const TitleWindow title(process.Id());
    // The folder field follows its label, whose width follows the text.
    ExpectScaledTable(title.window, kTInstF1Layout, dpi, {"Edit1"});
    drv::Screenshot(title.window, Shot("installer_title", dpi));

    drv::Click(title.description);
    HWND viewer = drv::WaitWindow(process.Id(), "TInstF2", kWaitMs);
    const RECT frame = drv::ScreenRect(viewer);
    // 696 x 480 outside, the frame included.
    EXPECT_NEAR(frame.right - frame.left, ScaleToDpi(696, dpi), 1);
    // At 144 the frame comes to 1044 by 720.
    EXPECT_NEAR(frame.bottom - frame.top, ScaleToDpi(480, dpi), 1);
    ExpectScaledTable(viewer, kTInstF2Layout, dpi, {"Button1"}, false);
    drv::Screenshot(viewer, Shot("installer_viewer", dpi));
    drv::Key(viewer, VK_ESCAPE);
    drv::WaitWindowGone(process.Id(), "TInstF2");

    drv::Click(title.browse);
    HWND chooser = drv::WaitWindow(process.Id(), "TFolderDialog", kWaitMs);
    const SIZE chooserClient = ClientSize(chooser);
    // The chooser is checked against plain numbers rather than a layout table: 440 by 228 at 96
    // becomes 550 by 285 at 120.
    EXPECT_EQ(chooserClient.cx, ScaleToDpi(440, dpi));
    EXPECT_EQ(chooserClient.cy, ScaleToDpi(228, dpi));
    const FontDesc chooserFont{"MS Sans Serif", 11};
    for (const char* caption :
         {"Имя каталога:", "Каталоги:", "Диски:", "Файлы: (*.*)", "OK", "Отмена", "Сеть..."}) {
        HWND control = drv::FindChild(chooser, "", std::string(caption));
        // An assertion rather than an expectation, since the lines below measure the control and
        // need a real handle.
        ASSERT_NE(control, nullptr) << caption;
        const SIZE room = ClientSize(control);
        const SIZE text = MeasureText(CachedFont(chooserFont, dpi), std::string(caption), 0, false);
        EXPECT_LE(text.cx, room.cx) << caption;
        EXPECT_LE(text.cy, room.cy) << caption;
    }
    HWND folders = drv::FindChild(chooser, "ListBox");
    ASSERT_NE(folders, nullptr);
    // The row height has to grow with the font: 16, 20, 24 and 32 pixels at the four densities.
    EXPECT_EQ(SendMessageW(folders, LB_GETITEMHEIGHT, 0, 0), ScaleToDpi(16, dpi));
    drv::Screenshot(chooser, Shot("installer_folder_chooser", dpi));
    drv::Click(drv::FindButton(chooser, std::string("Отмена")));
    drv::WaitWindowGone(process.Id(), "TFolderDialog");

    drv::Click(title.exit);
    const drv::Dialog question = drv::WaitDialog(process.Id(), kWaitMs);
    // The message in the system's message font, 11 pixels high at 96.
    NONCLIENTMETRICSW metrics{};
    // SystemParametersInfoW needs the structure's size filled in beforehand.
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    const std::string face = Narrow(metrics.lfMessageFont.lfFaceName);
    // The description keeps only a pointer to the name, so face has to live as long as messageFont
    // is used.
    const FontDesc messageFont{face.c_str(), 11};
    int buttons = 0;
    // The children are told apart by class and text: buttons, then anything with text as the
    // message, and what is left as the icon.
    for (HWND child : Descendants(question.window)) {
        const SIZE room = ClientSize(child);
        if (EqualsNoCase(drv::ClassName(child), "Button")) {
            ++buttons;
            EXPECT_EQ(room.cx, ScaleToDpi(75, dpi));
            EXPECT_EQ(room.cy, ScaleToDpi(25, dpi));
        } else if (!drv::Text(child).empty()) {
            const SIZE text =
                MeasureText(CachedFont(messageFont, dpi), drv::Text(child), room.cx, true);
            EXPECT_LE(text.cx, room.cx);
            EXPECT_LE(text.cy, room.cy);
        } else {
            EXPECT_EQ(room.cx, ScaleToDpi(32, dpi));  // the icon
        }
    }
    // Also makes sure that the size checks on buttons in the loop really ran.
    EXPECT_EQ(buttons, 2);
    drv::Screenshot(question.window, Shot("installer_question", dpi));
    drv::AnswerDialog(process.Id(), std::string("Да"), kWaitMs);
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
}

// The progress window, held up by the retry question for a file in use.
TEST_P(DisplayScale, ProgressWindow) {
    // The installed readme.txt is held open while the volume brings a new one, so the copy stops
    // at a question and the progress window stays up to be measured.
    const int dpi = GetParam();
    const testing::DisplayDensity density(dpi);
    Kit kit;
    const std::string destination = kit.root / "ZIRK";
    PackVolume(kit / "setup.dat", {{"readme.txt", "new readme"}}, kit.root / "content");
    ASSERT_TRUE(ForceDirectories(destination));
    WriteBytes(destination + "\\readme.txt", "old readme");
    // Held through a pointer so that the file can be let go in the middle of the test, before the
    // retry.
    auto hold = std::make_unique<testing::FileHold>(Wide(destination + "\\readme.txt"));
    kit.Settings("[Main]\r\nInstallDir=" + destination +
                 "\r\nAutoRun=1\r\nFinalMessage=0\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n"
                 "[Setup]\r\nRun=0\r\n");
    drv::Process process = kit.Start();
    // Waiting for the question first means the copy is already under way, so the progress window
    // is then looked up just once, without a wait.
    const drv::Dialog question = drv::WaitDialog(process.Id(), kWaitMs);
    const TitleWindow title(process.Id());
    HWND progress = drv::FindTopWindow(process.Id(), "TInstF3");
    ASSERT_NE(progress, nullptr);

    // Below the title window, as wide; the bar 5 pixels (at 96) in from each side.
    const RECT main = drv::ScreenRect(title.window);
    const RECT below = drv::ScreenRect(progress);
    EXPECT_EQ(below.left, main.left);
    EXPECT_EQ(below.top, main.bottom);
    EXPECT_EQ(below.right - below.left, main.right - main.left);
    // Only the height is taken from the table; the width was compared with the title window above.
    EXPECT_EQ(ClientSize(progress).cy, ScaleToDpi(kTInstF3Layout.clientHeight, dpi));
    HWND bar = drv::FindChild(progress, "msctls_progress32");
    ASSERT_NE(bar, nullptr);
    const RECT barRect = InParent(bar);
    EXPECT_EQ(barRect.left, ScaleToDpi(5, dpi));
    // Two margins of 5 make 10, so at 192 the bar starts at 10 and is 20 pixels narrower than the
    // window.
    EXPECT_EQ(barRect.right - barRect.left, (main.right - main.left) - ScaleToDpi(10, dpi));
    HWND status = drv::FindChild(progress, "Static");
    ASSERT_NE(status, nullptr);
    const SIZE room = ClientSize(status);
    const SIZE text = MeasureText(CachedFont(kTInstF3Layout.font, dpi), drv::Text(status), 0, true);
    EXPECT_LE(text.cx, room.cx);
    EXPECT_LE(text.cy, room.cy);
    drv::Screenshot(progress, Shot("installer_progress", dpi));
    drv::Screenshot(question.window, Shot("installer_retry_question", dpi));

    // The file must be free before the retry is pressed, or the copy would meet the same obstacle
    // again.
    hold.reset();
    drv::Click(drv::FindButton(question.window, std::string("Повтор")));
    // Twice the usual wait, as the rest of the installation runs after the click.
    EXPECT_EQ(process.WaitExit(kWaitMs * 2), std::optional<DWORD>(0));
}

TEST_P(DisplayScale, SetupWindows) {
    const int dpi = GetParam();
    const testing::DisplayDensity density(dpi);
    SetupFixture fixture;
    // Needed further down for the path of the results file.
    const std::string work = fixture.StoredWorkDirectory();
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    ExpectScaledTable(w.form, kTForm1Layout, dpi);
    drv::Screenshot(w.form, Shot("setup_page", dpi));

    // A dialog its key opens, checked, pictured and closed with Esc.
    auto dialog = [&](UINT key, const char* name, const FormLayout& layout, const char* shot) {
        drv::KeyToFocus(w.form, key);
        HWND window = Shown(process.Id(), name);
        ExpectScaledTable(window, layout, dpi);
        drv::Screenshot(window, Shot(shot, dpi));
        drv::Key(window, VK_ESCAPE);
        // The next key goes to the focus of the main form, so the dialog has to be gone first.
        drv::WaitWindowGone(process.Id(), name);
    };
    dialog(VK_F1, "TForm3", kTForm3Layout, "setup_about");
    // Without a results file F6 opens the name dialog.
    ASSERT_TRUE(DeleteFileW(Wide(work + "\\Results.qrx").c_str()));
    // The F2 key has to be fully handled before F6 is sent, hence the two waits that follow it.
    drv::KeyToFocus(w.form, VK_F2);
    WaitResponsive(w.form);
    drv::Sync(w.form);
    dialog(VK_F6, "TForm4", kTForm4Layout, "setup_name");

    drv::AltF4(w.form);
    // Only that the program ends in time is checked here, not its exit code.
    EXPECT_TRUE(process.WaitExit(kWaitMs).has_value());
}

}  // namespace
}  // namespace zirk::e2e

// A form moved to a monitor of another density: every control, font, list
// item and icon takes the new scale, and moving back puts everything where
// it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "../helpers/icon_size.h"
#include "core/dpi_scale.h"
#include "ui/checklist.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/gdi.h"
#include "ui_support.h"

namespace zirk {
namespace {

// clang-format off
constexpr ControlRow kRows[] = {
    {"Panel1", kind::Panel, 0, 0, 0, 41, "Заголовок", {"Arial", 19}, color::Default, kAlignTop},
    {"Label1", kind::Label, 20, 50, 10, 10, "Система будет установлена в каталоге:", {}, color::Default, kAutoSize},
    {"Edit1", kind::Edit, 250, 47, 217, 21, "C:\\ZIRK"},
    {"List1", kind::CheckListBox, 20, 80, 300, 70},
    {"Icon1", kind::Icon, 330, 80, 32, 32, "", {}, color::Default, 0, nullptr, 0, 32515},
    {"Panel2", kind::Panel, 260, 120, 200, 60, "", {}, color::Default, kNoBevel},
    {"Button1", kind::Button, 10, 20, 89, 25, "Установка", {"Arial", 13, kBold}, color::Default, 0, "Panel2"},
};
// clang-format on

constexpr FormLayout kLayout{
    .name = "TDpiSample",
    .caption = "Проба",
    .clientWidth = 480,
    .clientHeight = 200,
    .border = BorderStyle::Single,
    .controls = kRows,
};

int FontHeight(HWND window) {
    return test::FontOf(window).lfHeight;
}

// Where the system would put the window at dpi: the same top left corner,
// the client area of that density. The window stays on this display, whose
// frame it keeps.
RECT SuggestedRect(const Form& form, int dpi) {
    RECT rect{0, 0, ScaleToDpi(kLayout.clientWidth, dpi), ScaleToDpi(kLayout.clientHeight, dpi)};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE)),
                       FALSE, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)));
    OffsetRect(&rect, form.Left() - rect.left, form.Top() - rect.top);
    return rect;
}

void MoveToDpi(Form& form, int dpi) {
    RECT suggested = SuggestedRect(form, dpi);
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

class SampleForm : public Form {
public:
    SampleForm() : Form(kLayout) {}
    Label Label1{*this, "Label1"};
    CheckListBox List1{*this, "List1"};
    int dpiChanges = 0;

protected:
    void FormDpiChanged(int /*oldDpi*/) override { ++dpiChanges; }
};

TEST(FormDpi, MovingToADenserMonitorScalesEverythingAndBackRestoresIt) {
    SampleForm form;
    form.Create();
    form.List1.Add("Первый");
    form.List1.Add("Второй");
    ASSERT_EQ(form.Dpi(), SystemDpi());
    // The rest is measured against the tables, which are for 96.
    if (form.Dpi() != kDesignDpi) {
        MoveToDpi(form, kDesignDpi);
    }
    std::map<std::string, RECT> at96;
    for (Control* control : form.Controls()) {
        at96[control->Name()] = RectInParent(control->Handle());
    }
    const RECT label96 = at96["Label1"];

    for (int dpi : {144, 120, 192}) {
        SCOPED_TRACE(dpi);
        MoveToDpi(form, dpi);
        EXPECT_EQ(form.Dpi(), dpi);
        RECT client;
        GetClientRect(form.Handle(), &client);
        EXPECT_EQ(client.right, ScaleToDpi(kLayout.clientWidth, dpi));
        EXPECT_EQ(client.bottom, ScaleToDpi(kLayout.clientHeight, dpi));
        for (const ControlRow& row : kRows) {
            SCOPED_TRACE(row.name);
            const RECT rect = RectInParent(form.FindControl(row.name)->Handle());
            if (row.flags & kAlignTop) {
                EXPECT_EQ(rect.right - rect.left, client.right);
                EXPECT_EQ(rect.bottom - rect.top, ScaleToDpi(row.height, dpi));
                continue;
            }
            EXPECT_NEAR(rect.left, ScaleToDpi(row.left, dpi), 1);
            EXPECT_NEAR(rect.top, ScaleToDpi(row.top, dpi), 1);
            if (row.flags & kAutoSize) {
                continue;
            }
            EXPECT_NEAR(rect.right - rect.left, ScaleToDpi(row.width, dpi), 1);
            // The check list shows whole items only: its height is cut to them.
            const int slack = row.kind.kind == &kind::CheckListBox ? ScaleToDpi(13, dpi) : 1;
            EXPECT_NEAR(rect.bottom - rect.top, ScaleToDpi(row.height, dpi), slack);
        }
        // Fonts keep their size on the desk: pixels grow with the density.
        EXPECT_EQ(FontHeight(form.FindControl("Panel1")->Handle()), -ScaleToDpi(19, dpi));
        EXPECT_EQ(FontHeight(form.FindControl("Edit1")->Handle()), -ScaleToDpi(11, dpi));
        EXPECT_EQ(FontHeight(form.FindControl("Button1")->Handle()), -ScaleToDpi(13, dpi));
        // The self-sizing label fits its text in the new font.
        const RECT label = RectInParent(form.Label1.Handle());
        EXPECT_GT(label.right - label.left, label96.right - label96.left);
        EXPECT_EQ(
            label.right - label.left,
            MeasureText(CachedFont(form.Label1.Font(), dpi), form.Label1.Caption(), 0, false).cx);
        EXPECT_EQ(SendMessageW(form.List1.Handle(), LB_GETITEMHEIGHT, 0, 0), ScaleToDpi(13, dpi));
        // The caption and the task bar show the program's icon of their size.
        const std::pair<WPARAM, int> formIcons[] = {{ICON_SMALL, SM_CXSMICON},
                                                    {ICON_BIG, SM_CXICON}};
        for (const auto& [which, metric] : formIcons) {
            const auto shown =
                reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, which, 0));
            EXPECT_EQ(testing::IconSize(shown).cx, SystemMetricForDpi(metric, dpi)) << which;
        }
        const SIZE icon = testing::IconSize(reinterpret_cast<HICON>(
            SendMessageW(form.FindControl("Icon1")->Handle(), STM_GETICON, 0, 0)));
        EXPECT_EQ(icon.cx, ScaleToDpi(32, dpi));
        EXPECT_EQ(icon.cy, ScaleToDpi(32, dpi));
    }

    MoveToDpi(form, kDesignDpi);
    for (Control* control : form.Controls()) {
        const RECT rect = RectInParent(control->Handle());
        const RECT& before = at96[control->Name()];
        EXPECT_TRUE(EqualRect(&rect, &before))
            << control->Name() << ": " << rect.left << "," << rect.top << "," << rect.right << ","
            << rect.bottom << " was " << before.left << "," << before.top << "," << before.right
            << "," << before.bottom;
    }
    EXPECT_EQ(FontHeight(form.FindControl("Edit1")->Handle()), -11);
    EXPECT_EQ(form.dpiChanges, form.Dpi() == SystemDpi() ? 4 : 5);
}

}  // namespace
}  // namespace zirk

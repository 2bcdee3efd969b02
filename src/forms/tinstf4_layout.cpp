/*
 * Describes a dialog with a text on top, a check list in the middle and a button panel at the
 * bottom. Alignment places these three, so when the text wraps and grows, the list gives up the
 * height. The buttons are positioned relative to Panel1.
 */
#include "forms/tinstf4_layout.h"

#include "ui/checklist.h"
#include "ui/controls.h"

namespace zirk {

namespace {

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTInstF4Rows[] = {
    {.name = "StaticText1", .kind = kind::Label, .width = 359, .height = 13, .flags = kAlignTop | kWordWrap | kAutoSize},
    {.name = "CheckListBox1", .kind = kind::CheckListBox, .width = 359, .height = 307, .flags = kAlignClient | kFocused, .value = 13},
    {.name = "Panel1", .kind = kind::Panel, .width = 359, .height = 46, .flags = kAlignBottom | kNoBevel},
    {.name = "Button1", .kind = kind::Button, .left = 180, .top = 11, .width = 75, .height = 25, .caption = "OK", .flags = kDefault, .parent = "Panel1", .value = static_cast<int>(ModalResult::OK)},
    {.name = "Button2", .kind = kind::Button, .left = 268, .top = 11, .width = 75, .height = 25, .caption = "Отмена", .flags = kCancel, .parent = "Panel1", .value = static_cast<int>(ModalResult::Cancel)},
};
// clang-format on

}  // namespace

// The height is the sum of the aligned rows, 13 + 307 + 46 = 366, for a text of one line.
const FormLayout kTInstF4Layout{
    .name = "TInstF4",
    .caption = "",
    .clientWidth = 359,
    .clientHeight = 366,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::ScreenCenter,
    .controls = kTInstF4Rows,
};

}  // namespace zirk

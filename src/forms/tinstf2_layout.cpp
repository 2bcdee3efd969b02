#include "forms/tinstf2_layout.h"

#include "ui/controls.h"
#include "ui/memo.h"

namespace zirk {

namespace {

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTInstF2Rows[] = {
    {.name = "Memo1", .kind = kind::Memo, .width = 688, .height = 400, .flags = kAlignClient | kReadOnly | kFocused},
    {.name = "Panel1", .kind = kind::Panel, .width = 688, .height = 46, .flags = kAlignBottom | kNoBevel},
    {.name = "Button1", .kind = kind::Button, .left = 600, .top = 12, .width = 75, .height = 25, .caption = "OK", .flags = kDefault, .parent = "Panel1", .value = static_cast<int>(ModalResult::OK)},
};
// clang-format on

}  // namespace

// 696 x 480 outside; the window sets its outer size itself.
const FormLayout kTInstF2Layout{
    .name = "TInstF2",
    .caption = "",
    .clientWidth = 688,
    .clientHeight = 446,
    .border = BorderStyle::Sizeable,
    .borderIcons = kSystemMenu | kMaximizeBox,
    .position = FormPosition::ScreenCenter,
    .keyPreview = true,
    .controls = kTInstF2Rows,
};

}  // namespace zirk

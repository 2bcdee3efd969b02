/*
 * Describes a bare progress window: a raised panel filling it, with a status label and a bar
 * inside. Both name Panel1 as parent, so their positions count from the panel's corner.
 */
#include "forms/tinstf3_layout.h"

#include "ui/controls.h"
#include "ui/progress.h"

namespace zirk {

namespace {

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTInstF3Rows[] = {
    {.name = "Panel1", .kind = kind::Panel, .width = 632, .height = 65, .flags = kAlignClient | kRaised},
    {.name = "Label1", .kind = kind::Label, .left = 16, .top = 13, .width = 600, .height = 13, .caption = "Копирование файлов", .parent = "Panel1"},
    {.name = "ProgressBar1", .kind = kind::ProgressBar, .left = 2, .top = 37, .width = 628, .height = 16, .parent = "Panel1", .value = 100},
};
// clang-format on

}  // namespace

// With no border, icons or caption, the raised panel is the window's only visible edge; the bar
// stays 2 pixels inside it.
const FormLayout kTInstF3Layout{
    .name = "TInstF3",
    .caption = "",
    .clientWidth = 632,
    .clientHeight = 65,
    .border = BorderStyle::None,
    .borderIcons = 0,
    .position = FormPosition::ScreenCenter,
    .controls = kTInstF3Rows,
};

}  // namespace zirk

#include "forms/tuninstf1_layout.h"

#include "ui/controls.h"
#include "ui/progress.h"

namespace zirk {

namespace {

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTUninstF1Rows[] = {
    {.name = "Label1", .kind = kind::Label, .left = 12, .top = 12, .width = 456, .height = 13, .caption = "Удаление файлов", .flags = kNoPrefix},
    {.name = "ProgressBar1", .kind = kind::ProgressBar, .left = 12, .top = 36, .width = 456, .height = 16, .value = 100},
};
// clang-format on

}  // namespace

// The caption is the uninstall log's title.
const FormLayout kTUninstF1Layout{
    .name = "TUninstF1",
    .caption = "",
    .clientWidth = 480,
    .clientHeight = 66,
    .border = BorderStyle::Dialog,
    .borderIcons = 0,
    .position = FormPosition::ScreenCenter,
    .controls = kTUninstF1Rows,
};

}  // namespace zirk

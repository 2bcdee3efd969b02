#include "forms/tform1_layout.h"

#include "ui/controls.h"

namespace zirk {

const FormLayout kTForm1Layout{
    .name = "TForm1",
    .caption = "ZIRK-XL4 Setup - настройка задачника",
    .clientWidth = 606,
    .clientHeight = 330,
    .border = BorderStyle::Single,
    .borderIcons = kSystemMenu | kMinimizeBox,
    .position = FormPosition::ScreenCenter,
    .font = {"MS Sans Serif", 11},
    .keyPreview = true,
};

}  // namespace zirk

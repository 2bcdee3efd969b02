#include "forms/tform3_layout.h"

#include "ui/controls.h"

namespace zirk {

const FormLayout kTForm3Layout{
    .name = "TForm3",
    .caption = "Сведения об авторах",
    .clientWidth = 417,
    .clientHeight = 409,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::ScreenCenter,
    .font = {"MS Sans Serif", 11},
    .keyPreview = true,
};

}  // namespace zirk

#include "forms/tinstf1_layout.h"

#include "ui/controls.h"

namespace zirk {

const FormLayout kTInstF1Layout{
    .name = "TInstF1",
    .caption = "ZIRK Install - Программа установки",
    .clientWidth = 632,
    .clientHeight = 272,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::DesktopCenter,
    .font = {"MS Sans Serif", 11},
    .keyPreview = true,
};

}  // namespace zirk

#include "forms/tform4_layout.h"

#include "ui/controls.h"

namespace zirk {

const FormLayout kTForm4Layout{
    .name = "TForm4",
    .caption = "Создание файла результатов",
    .clientWidth = 472,
    .clientHeight = 138,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::ScreenCenter,
    .font = {"MS Sans Serif", 11},
};

}  // namespace zirk

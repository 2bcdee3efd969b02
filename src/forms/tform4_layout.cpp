/*
 * Describes a dialog that asks for a name in one edit field, with OK and Cancel below. The field
 * starts with the focus, while OK starts disabled although it is the default button. Nothing in
 * the table enables it, so the code that runs the dialog has to.
 */
#include "forms/tform4_layout.h"

#include "ui/controls.h"

namespace zirk {

namespace {

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTForm4Rows[] = {
    {.name = "Bevel1", .kind = kind::Bevel, .left = 11, .top = 8, .width = 450, .height = 81},
    {.name = "Label1", .kind = kind::Label, .left = 21, .top = 16, .width = 431, .height = 39, .caption = "Введите свои данные (фамилия, имя), которые будут занесены в файл результатов:", .flags = kWordWrap},
    {.name = "Edit1", .kind = kind::Edit, .left = 120, .top = 56, .width = 233, .height = 21, .flags = kNoAutoSelect | kFocused, .value = 25},
    {.name = "Button1", .kind = kind::Button, .left = 301, .top = 104, .width = 75, .height = 25, .caption = "OK", .flags = kDefault | kDisabled, .value = 1 /* ModalResult::OK */},
    {.name = "Button2", .kind = kind::Button, .left = 386, .top = 104, .width = 75, .height = 25, .caption = "Отмена", .flags = kCancel, .value = 2 /* ModalResult::Cancel */},
};
// clang-format on

}  // namespace

// The right margin repeats the left one of 11: the frame and Button2 both end at 461, giving 472.
const FormLayout kTForm4Layout{
    .name = "TForm4",
    .caption = "Создание файла результатов",
    .clientWidth = 472,
    .clientHeight = 138,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::ScreenCenter,
    .font = {"MS Sans Serif", 11},
    .controls = kTForm4Rows,
};

}  // namespace zirk

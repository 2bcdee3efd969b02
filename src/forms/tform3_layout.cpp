/*
 * Describes a dialog crediting two authors as a constant table of controls and a layout record
 * that refers to it. Both blocks hold the same kinds of rows in the same order, the second 184
 * pixels lower: the frames start at 8 and 192, the pictures at 72 and 256. Moving a row in one
 * block therefore needs the same move in the other to keep them alike.
 */
#include "forms/tform3_layout.h"

#include "ui/controls.h"
#include "ui/picture.h"

namespace zirk {

namespace {

// Used by the headings of both blocks, so a larger size must still fit their 18 pixel rows.
constexpr FontDesc kHeadFont{"Arial", 16};
// Needs the taller 25 pixel rows; the heading above ends at 23 + 18 = 41, exactly where this row
// starts.
constexpr FontDesc kProductFont{"Arial", 19};
// Equal to kHeadFont but kept apart, so the names can change without the headings.
constexpr FontDesc kNameFont{"Arial", 16};
// Blue and underlined to look like a link; face and size repeat the form's font, so the address
// matches the label beside it.
constexpr FontDesc kMailFont{"MS Sans Serif", 11, kUnderline, color::Blue};

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTForm3Rows[] = {
    // The environment's author.
    {.name = "Bevel4", .kind = kind::Bevel, .left = 8, .top = 8, .width = 401, .height = 177, .flags = kRaised},
    {.name = "Label7", .kind = kind::Label, .left = 17, .top = 23, .width = 384, .height = 18, .caption = "Автор учебной системы программирования", .font = kHeadFont, .flags = kCenter},
    {.name = "Label5", .kind = kind::Label, .left = 17, .top = 41, .width = 384, .height = 25, .caption = "Zirk Studio", .font = kProductFont, .flags = kCenter},
    {.name = "Image2", .kind = kind::Picture, .left = 16, .top = 72, .width = 72, .height = 104, .value = 102},
    {.name = "Bevel1", .kind = kind::Bevel, .left = 16, .top = 72, .width = 73, .height = 105},
    {.name = "Label8", .kind = kind::Label, .left = 105, .top = 72, .width = 304, .height = 18, .caption = "Иван Петрович Примеров", .font = kNameFont},
    {.name = "Label9", .kind = kind::Label, .left = 105, .top = 98, .width = 296, .height = 55, .flags = kWordWrap},
    {.name = "Label10", .kind = kind::Label, .left = 105, .top = 162, .width = 288, .height = 13, .caption = "E-mail:"},
    {.name = "Label12", .kind = kind::Label, .left = 150, .top = 162, .width = 84, .height = 13, .caption = "ip@example.org", .font = kMailFont, .flags = kHandCursor | kNoPrefix},

    // The exercise collection's author.
    {.name = "Bevel5", .kind = kind::Bevel, .left = 8, .top = 192, .width = 401, .height = 177, .flags = kRaised},
    {.name = "Label3", .kind = kind::Label, .left = 17, .top = 207, .width = 384, .height = 18, .caption = "Автор электронного задачника", .font = kHeadFont, .flags = kCenter},
    {.name = "Label6", .kind = kind::Label, .left = 17, .top = 225, .width = 384, .height = 25, .caption = "Exerlo", .font = kProductFont, .flags = kCenter},
    {.name = "Image1", .kind = kind::Picture, .left = 16, .top = 256, .width = 72, .height = 104, .value = 101},
    {.name = "Bevel2", .kind = kind::Bevel, .left = 16, .top = 256, .width = 73, .height = 105},
    {.name = "Label1", .kind = kind::Label, .left = 105, .top = 256, .width = 304, .height = 18, .caption = "Мария Сергеевна Образцова", .font = kNameFont},
    {.name = "Label2", .kind = kind::Label, .left = 105, .top = 282, .width = 304, .height = 55, .flags = kWordWrap},
    {.name = "Label11", .kind = kind::Label, .left = 105, .top = 346, .width = 56, .height = 13, .caption = "E-mail:"},
    {.name = "Label4", .kind = kind::Label, .left = 150, .top = 346, .width = 86, .height = 13, .caption = "mo@example.org", .font = kMailFont, .flags = kHandCursor | kNoPrefix},

    {.name = "Button1", .kind = kind::Button, .left = 333, .top = 376, .width = 75, .height = 25, .caption = "ОК", .flags = kDefault, .value = 1 /* ModalResult::OK */},
};
// clang-format on

}  // namespace

// The client size follows from the rows: frames end at 8 + 401 = 409 and the button at 376 + 25 =
// 401, and a margin of 8 gives 417 by 409.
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
    .controls = kTForm3Rows,
};

}  // namespace zirk

/*
 * Describes the installer's first window: title, credits, destination folder and command buttons,
 * divided by two lines. Row order matters where labels overlap, since the title must cover its
 * shadow. Captions write "&&" because a single ampersand would mark an access key. Label5 has
 * width 0 and sizes itself to its text, which has 312 - 20 = 292 pixels before it would run into
 * Edit1. Label6 has no text in the table.
 */
#include "forms/tinstf1_layout.h"

#include "ui/controls.h"

namespace zirk {

namespace {

// Must agree with kShadowFont in all but colour, or the letters of the two labels no longer match.
constexpr FontDesc kTitleFont{"Arial", 27, kBold | kItalic, kTitleBlue};
// Drawn from 22, 18 against the title's 20, 17, so the grey shows two pixels to the right and one
// below.
constexpr FontDesc kShadowFont{"Arial", 27, kBold | kItalic, color::Gray};
// The 0 means no bold or italic; it is written out because the colour comes after it.
constexpr FontDesc kSubtitleFont{"Arial", 19, 0, kTitleBlue};
// Label6 has to end before the credits: 20 + 253 = 273, and they start at 288.
constexpr FontDesc kVersionFont{"Arial", 16, 0, kTitleBlue};
// The smallest of these fonts, as each credit line has only 342 pixels, up to 630 of the window's
// 632.
constexpr FontDesc kCreditFont{"Arial", 13, 0, kTitleBlue};

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTInstF1Rows[] = {
    // The shadow comes first so that the title is drawn over it.
    {.name = "Label2", .kind = kind::Label, .left = 22, .top = 18, .width = 594, .height = 32, .caption = "Zirk Studio && Exerlo", .font = kShadowFont, .flags = kTransparent},
    {.name = "Label1", .kind = kind::Label, .left = 20, .top = 17, .width = 594, .height = 32, .caption = "Zirk Studio && Exerlo", .font = kTitleFont, .flags = kTransparent},
    {.name = "Label3", .kind = kind::Label, .left = 20, .top = 59, .width = 605, .height = 23, .caption = "Учебная система программирования и электронный задачник", .font = kSubtitleFont},
    {.name = "Label6", .kind = kind::Label, .left = 20, .top = 96, .width = 253, .height = 19, .font = kVersionFont, .flags = kTransparent},
    {.name = "Label4", .kind = kind::Label, .left = 288, .top = 97, .width = 342, .height = 19, .caption = "Среда Zirk Studio: коллектив разработчиков Zirk", .font = kCreditFont},
    {.name = "Label7", .kind = kind::Label, .left = 288, .top = 121, .width = 342, .height = 19, .caption = "Задачник Exerlo: коллектив авторов задачника", .font = kCreditFont},
    {.name = "Bevel1", .kind = kind::Bevel, .left = 8, .top = 151, .width = 616, .height = 9, .flags = kShapeBottomLine},
    {.name = "Label5", .kind = kind::Label, .left = 20, .top = 180, .width = 0, .height = 13, .caption = "Система будет установлена в следующем каталоге:", .flags = kAutoSize},
    {.name = "Edit1", .kind = kind::Edit, .left = 312, .top = 177, .width = 217, .height = 21},
    {.name = "Button1", .kind = kind::Button, .left = 542, .top = 175, .width = 75, .height = 25, .caption = "Обзор..."},
    {.name = "Bevel2", .kind = kind::Bevel, .left = 8, .top = 208, .width = 616, .height = 9, .flags = kShapeBottomLine},
    {.name = "Button2", .kind = kind::Button, .left = 15, .top = 232, .width = 178, .height = 25, .caption = "Описание системы", .tag = 1},
    {.name = "Button3", .kind = kind::Button, .left = 207, .top = 232, .width = 178, .height = 25, .caption = "Лицензионное соглашение", .tag = 2},
    {.name = "Button4", .kind = kind::Button, .left = 424, .top = 232, .width = 89, .height = 25, .caption = "Установка", .flags = kDefault | kFocused},
    {.name = "Button5", .kind = kind::Button, .left = 528, .top = 232, .width = 89, .height = 25, .caption = "Выход"},
    {.name = "Timer1", .kind = kind::Timer, .value = 200},
};
// clang-format on

}  // namespace

// The button row sets the margins: it runs from 15 to 528 + 89 = 617 and ends at 232 + 25 = 257,
// leaving 15 pixels on the right and below.
const FormLayout kTInstF1Layout{
    .name = "TInstF1",
    .caption = "ZIRK Install - Программа установки",
    .clientWidth = 632,
    .clientHeight = 272,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::DesktopCenter,
    .keyPreview = true,
    .controls = kTInstF1Rows,
};

}  // namespace zirk

/*
 * Describes a whole form as constant data: a table of control rows, and one record that ties the
 * table to the window's own settings. The rows form a tree through names: parent repeats the name
 * of an earlier row, and a row without one belongs to the form itself. Positions count from the
 * parent's corner, so Button20 at 8, 11 lies inside GroupBox2, not in the corner of the page. The
 * compiler does not check these strings, so renaming a row means changing each parent entry that
 * cites it.
 */
#include "forms/tform1_layout.h"

#include "ui/controls.h"
#include "ui/pages.h"

namespace zirk {

namespace {

// Only the Panel7 row takes this font; a row without a font entry keeps the default of ControlRow.
constexpr FontDesc kTitleFont{"Arial", 19};
// Shared by the Label12 and StaticText9 rows, which also have the same box (0, 176, 598 by 44), so
// the red text stands in one place on both pages. The 0 is written out because the values are
// positional and the color comes after it.
constexpr FontDesc kStatusFont{"MS Sans Serif", 12, 0, color::Red};

// One row per control, as a table.
// clang-format off
constexpr ControlRow kTForm1Rows[] = {
    // The frame: title, pages, button bar.
    {.name = "Panel7", .kind = kind::Panel, .height = 41, .font = kTitleFont, .flags = kAlignTop},
    {.name = "Panel8", .kind = kind::Panel, .height = 41, .flags = kAlignBottom},
    {.name = "Button1", .kind = kind::SpeedButton, .left = 8, .top = 8, .width = 185, .height = 25, .caption = "Сведения об авторах [F1]", .parent = "Panel8"},
    {.name = "Button24", .kind = kind::SpeedButton, .left = 332, .top = 8, .width = 88, .height = 25, .caption = "< Назад [F3]", .flags = kDisabled, .parent = "Panel8"},
    {.name = "Button25", .kind = kind::SpeedButton, .left = 422, .top = 8, .width = 88, .height = 25, .caption = "Далее [F4] >", .flags = kDisabled, .parent = "Panel8"},
    {.name = "Button26", .kind = kind::SpeedButton, .left = 520, .top = 8, .width = 78, .height = 25, .caption = "Выход", .parent = "Panel8"},
    {.name = "PageControl1", .kind = kind::PageControl, .flags = kAlignClient | kNoTabStop},

    // Working directory.
    {.name = "TabSheet3", .kind = kind::TabSheet, .caption = "Настройка рабочего каталога", .parent = "PageControl1"},
    {.name = "Label11", .kind = kind::Label, .left = 26, .top = 34, .width = 170, .height = 13, .caption = "Рабочий каталог:", .parent = "TabSheet3"},
    {.name = "Edit6", .kind = kind::StaticText, .left = 208, .top = 32, .width = 218, .height = 17, .flags = kSunken | kNoPrefix, .parent = "TabSheet3"},
    {.name = "Button13", .kind = kind::Button, .left = 440, .top = 28, .width = 137, .height = 25, .caption = "Определить [F5]", .parent = "TabSheet3"},
    {.name = "Label21", .kind = kind::Label, .left = 26, .top = 72, .width = 175, .height = 13, .parent = "TabSheet3"},
    {.name = "StaticText4", .kind = kind::StaticText, .left = 208, .top = 70, .width = 218, .height = 17, .flags = kSunken | kNoPrefix, .parent = "TabSheet3"},
    {.name = "Button14", .kind = kind::Button, .left = 440, .top = 66, .width = 137, .height = 25, .caption = "Создать [F6]", .flags = kDisabled, .parent = "TabSheet3"},
    {.name = "Button12", .kind = kind::Button, .left = 89, .top = 128, .width = 420, .height = 25, .caption = "Добавить примеры в подкаталог SAMPLES рабочего каталога [F7]", .flags = kDisabled, .parent = "TabSheet3"},
    {.name = "GroupBox2", .kind = kind::GroupBox, .left = 89, .top = 92, .width = 420, .height = 34, .caption = " Проекты-шаблоны ", .flags = kHidden, .parent = "TabSheet3"},
    {.name = "Button20", .kind = kind::Button, .left = 8, .top = 11, .width = 200, .height = 20, .caption = "Добавить шаблон в рабочий каталог", .parent = "GroupBox2"},
    {.name = "Button19", .kind = kind::Button, .left = 212, .top = 11, .width = 200, .height = 20, .caption = "Информация о генерации шаблонов", .parent = "GroupBox2"},
    {.name = "Label12", .kind = kind::StaticText, .left = 0, .top = 176, .width = 598, .height = 44, .font = kStatusFont, .flags = kCenter | kNoPrefix, .parent = "TabSheet3"},

    // The environment's executable (never in the page list).
    {.name = "TabSheet11", .kind = kind::TabSheet, .parent = "PageControl1"},
    {.name = "Label24", .kind = kind::Label, .left = 24, .top = 16, .width = 300, .height = 13, .caption = "Исполняемый файл среды программирования:", .parent = "TabSheet11"},
    {.name = "StaticText8", .kind = kind::StaticText, .left = 168, .top = 42, .width = 329, .height = 17, .flags = kSunken | kNoPrefix, .parent = "TabSheet11"},
    {.name = "Button33", .kind = kind::Button, .left = 504, .top = 38, .width = 73, .height = 25, .caption = "Обзор...", .parent = "TabSheet11"},
    {.name = "StaticText9", .kind = kind::StaticText, .left = 0, .top = 176, .width = 598, .height = 44, .caption = "При отсутствии этих модулей  учебные задания нельзя запускать на выполнение.", .font = kStatusFont, .flags = kSunken | kCenter | kNoPrefix, .parent = "TabSheet11"},
};
// clang-format on

}  // namespace

// The height of 330 less the two panels of 41 leaves 248 for PageControl1. Button26 ends at 520 +
// 78 = 598, 8 short of the width of 606, which matches the 8 before Button1. The rows hold fixed
// numbers, so a new client size means working these sums out again. Designated initializers must
// follow the order in which the members are declared, here and in the rows. The rows have static
// storage, so they last as long as this record does.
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
    .controls = kTForm1Rows,
};

}  // namespace zirk

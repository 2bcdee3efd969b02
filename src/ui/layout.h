// Windows as data: a form is a FormLayout with one ControlRow per control.
// Positions, sizes and font heights are pixels of a 96-dots-per-inch display
// relative to the parent's client area, as the product fixes them; the form
// scales them to its display (core/dpi_scale.h). Captions are UTF-8
// literals, as every text of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace zirk {

class Control;
class Form;

// COLORREF layout (0x00BBGGRR). System colours are 0x80000000 | COLOR_xxx,
// so they follow the user's scheme; Default means "as the parent".
using Color = std::uint32_t;

constexpr Color Rgb(int r, int g, int b) {
    return static_cast<Color>(r & 0xFF) | (static_cast<Color>(g & 0xFF) << 8) |
           (static_cast<Color>(b & 0xFF) << 16);
}
constexpr Color SysColor(int index) {
    return 0x80000000u | static_cast<Color>(index);
}

namespace color {
inline constexpr Color Default = 0xFFFFFFFFu;
inline constexpr Color Black = Rgb(0, 0, 0);
inline constexpr Color White = Rgb(255, 255, 255);
inline constexpr Color Red = Rgb(255, 0, 0);
inline constexpr Color Blue = Rgb(0, 0, 255);
inline constexpr Color Gray = Rgb(128, 128, 128);
inline constexpr Color BtnFace = SysColor(15);    // COLOR_BTNFACE
inline constexpr Color Window = SysColor(5);      // COLOR_WINDOW
inline constexpr Color WindowText = SysColor(8);  // COLOR_WINDOWTEXT
inline constexpr Color GrayText = SysColor(17);   // COLOR_GRAYTEXT
}  // namespace color

enum FontStyle : unsigned {
    kBold = 1,
    kItalic = 2,
    kUnderline = 4,
};

// A font by face name and character height in pixels, always created with
// the Cyrillic character set. name == nullptr: the parent's font. color is
// the text colour (Default: the parent's).
struct FontDesc {
    const char* name = nullptr;
    int height = 0;
    unsigned style = 0;
    Color color = color::Default;
};

// Flags of a control row; each kind reads the ones that apply to it.
enum ControlFlag : std::uint64_t {
    kHidden = 1ull << 0,
    kDisabled = 1ull << 1,
    kDefault = 1ull << 2,      // button: Enter clicks it
    kCancel = 1ull << 3,       // button: Esc clicks it
    kTransparent = 1ull << 4,  // label: the parent shows through
    kAutoSize = 1ull << 5,     // label: the size follows the text
    kWordWrap = 1ull << 6,     // label: long text breaks into lines
    kCenter = 1ull << 7,       // text centred
    kRight = 1ull << 8,        // text right-aligned
    kNoTabStop = 1ull << 9,
    kAlignTop = 1ull << 10,  // docked to the parent's edge, full width
    kAlignBottom = 1ull << 11,
    kAlignLeft = 1ull << 12,
    kAlignRight = 1ull << 13,
    kAlignClient = 1ull << 14,  // fills what the docked siblings leave
    kRaised = 1ull << 15,       // bevel, panel: raised instead of lowered
    kLowered = 1ull << 16,      // panel: lowered outer edge
    kNoBevel = 1ull << 17,      // panel: no edge at all
    kSunken = 1ull << 18,       // static text: sunken border
    kNoPrefix = 1ull << 19,     // '&' shows as itself
    kShapeFrame = 1ull << 20,   // bevel: etched frame instead of a box
    kShapeTopLine = 1ull << 21,
    kShapeBottomLine = 1ull << 22,
    kHandCursor = 1ull << 23,    // label: a link, the only kind that takes clicks
    kNoAutoSelect = 1ull << 24,  // edit: text not selected when tabbed into
    kFocused = 1ull << 25,       // has the focus when the form first shows
    kEnabled = 1ull << 26,       // timer: running from the start
    kReadOnly = 1ull << 27,      // edit
    kFirstFreeFlag = 1ull << 32  // kinds added later may use bits from here
};

// How a kind is made. Each control header defines one (see kind::Label in
// controls.h); a new kind is a new class with its ControlKind, nothing more.
struct ControlKind {
    const char* name;
    std::unique_ptr<Control> (*make)(Form& owner, const char* name);
};

// Lets rows name a kind without '&': {"Button4", kind::Button, ...}.
struct KindRef {
    constexpr KindRef(const ControlKind& kind) : kind(&kind) {}  // NOLINT: implicit on purpose
    const ControlKind* kind;
};

struct ControlRow {
    const char* name;  // the form name: "Button4"
    KindRef kind;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const char* caption = "";  // UTF-8
    FontDesc font = {};
    Color color = color::Default;  // background
    std::uint64_t flags = 0;
    const char* parent = nullptr;  // container row by name; nullptr: the form
    int tag = 0;
    int value = 0;  // Edit: MaxLength; Timer: interval in ms; Button: its ModalResult
};

enum class BorderStyle { Sizeable, Single, Dialog, None };

enum BorderIcon : unsigned {
    kSystemMenu = 1,
    kMinimizeBox = 2,
    kMaximizeBox = 4,
};

enum class FormPosition { Designed, ScreenCenter, DesktopCenter, Default };

struct FormLayout {
    const char* name;     // also the window class name: "TInstF1"
    const char* caption;  // UTF-8
    int clientWidth = 0;
    int clientHeight = 0;
    BorderStyle border = BorderStyle::Sizeable;
    unsigned borderIcons = kSystemMenu | kMinimizeBox | kMaximizeBox;
    FormPosition position = FormPosition::ScreenCenter;
    int left = 0;  // with FormPosition::Designed
    int top = 0;
    FontDesc font = {"MS Sans Serif", 11};
    Color color = color::BtnFace;
    bool keyPreview = false;
    std::span<const ControlRow> controls = {};
};

}  // namespace zirk

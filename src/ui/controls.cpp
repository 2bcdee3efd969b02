/*
 * Turns layout rows into a form's simple controls: labels, edit fields, push buttons and icons on
 * system window classes, and flat buttons, bevels and panels that are painted here. Build
 * translates the row's flags into window styles and creates the window, and later changes go to
 * the window or to a field followed by a redraw. Clicks and edits arrive through Command, or as
 * SpeedButton's own mouse messages, and leave through Guarded to the handler if one is set. The
 * timer has no window and borrows the form's, so its ticks come in through TimerTick.
 */
#include "ui/controls.h"

#include <commctrl.h>

#include <optional>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/gdi.h"

namespace zirk {

namespace {

DWORD TextAlignment(std::uint64_t flags) {
    // Centre wins when both flags are set. Word wrap is asked about only for left-aligned text,
    // because SS_CENTER and SS_RIGHT wrap by themselves.
    if ((flags & kCenter) != 0) {
        return SS_CENTER;
    }
    if ((flags & kRight) != 0) {
        return SS_RIGHT;
    }
    return (flags & kWordWrap) != 0 ? SS_LEFT : SS_LEFTNOWORDWRAP;
}

}  // namespace

// --- Label

Label::Label(Form& owner, const char* name) : Label(owner, name, kind::Label) {}

Label::Label(Form& owner, const char* name, const ControlKind& kind) : Control(owner, name, kind) {}

void Label::Build(const ControlRow& row, HWND parent) {
    // Only a link (hand cursor) takes the mouse; any other label lets it
    // through to what lies beneath, so that a wide caption laid over a link
    // cannot swallow the link's clicks.
    DWORD style = TextAlignment(row.flags);
    // A static control without SS_NOTIFY sends no STN_CLICKED, so the mouse fires OnClick only on
    // labels with this flag.
    if ((row.flags & kHandCursor) != 0) {
        style |= SS_NOTIFY;
    }
    // Otherwise an ampersand in the caption would vanish and underline the letter after it.
    if ((row.flags & kNoPrefix) != 0) {
        style |= SS_NOPREFIX;
    }
    CreateChild(L"STATIC", style, 0, row, parent);
    if ((row.flags & kAutoSize) != 0) {
        FitToText();
    }
}

void Label::SetCaption(std::string_view text) {
    // The text goes to the window first, because FitToText reads it back from there.
    Control::SetCaption(text);
    if ((flags_ & kAutoSize) != 0) {
        FitToText();
    }
}

void Label::DpiChanged(const RECT& placed) {
    // The base call sets the new font and width. The text is measured after it, since a size
    // scaled from the old font need not fit the new one.
    Control::DpiChanged(placed);
    if ((flags_ & kAutoSize) != 0) {
        FitToText();
    }
}

void Label::FitToText() {
    const bool wrap = (flags_ & kWordWrap) != 0;
    const SIZE size =
        MeasureText(FontHandle(), Caption(), wrap ? Width() : 0, (flags_ & kNoPrefix) != 0);
    // A wrapped label keeps its width and takes only the measured height. If a label 200 wide
    // measures 180 by 39, it becomes 200 by 39 with wrapping and 180 by 39 without.
    SetBounds(Left(), Top(), wrap ? Width() : size.cx, size.cy);
}

void Label::Command(WORD code) {
    if (code == STN_CLICKED && OnClick) {
        Guarded(OnClick);
    }
}

// --- StaticText

StaticText::StaticText(Form& owner, const char* name) : Label(owner, name, kind::StaticText) {}

void StaticText::Build(const ControlRow& row, HWND parent) {
    // Word wrap is forced, so left-aligned text wraps whatever the row says. Unlike a plain label
    // it takes the mouse even without the hand cursor.
    DWORD style = TextAlignment(row.flags | kWordWrap) | SS_NOTIFY;
    if ((row.flags & kNoPrefix) != 0) {
        style |= SS_NOPREFIX;
    }
    if ((row.flags & kSunken) != 0) {
        style |= SS_SUNKEN;
    }
    CreateChild(L"STATIC", style, 0, row, parent);
}

// --- Edit

namespace {

// Keeps an edit field from having all its text selected when the keyboard moves to it. Dialog
// navigation selects the text of a control that reports DLGC_HASSETSEL, so that bit is removed
// from the default answer and the others stay: 0x89 becomes 0x81.
LRESULT CALLBACK NoAutoSelectProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR /*id*/, DWORD_PTR /*data*/) noexcept {
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        result &= ~static_cast<LRESULT>(DLGC_HASSETSEL);
    }
    return result;
}

}  // namespace

Edit::Edit(Form& owner, const char* name) : Control(owner, name, kind::Edit) {}

void Edit::Build(const ControlRow& row, HWND parent) {
    // Without this style the field would accept no more text than fits its width.
    DWORD style = ES_AUTOHSCROLL;
    if ((row.flags & kNoTabStop) == 0) {
        style |= WS_TABSTOP;
    }
    if ((row.flags & kReadOnly) != 0) {
        style |= ES_READONLY;
    }
    if ((row.flags & kCenter) != 0) {
        style |= ES_CENTER;
    } else if ((row.flags & kRight) != 0) {
        style |= ES_RIGHT;
    }
    // Control starts with the button-face colour, so a field whose row names no colour needs the
    // window colour put in its place.
    if (row.color == color::Default) {
        backColor_ = color::Window;
    }
    CreateChild(L"EDIT", style, WS_EX_CLIENTEDGE, row, parent);
    if ((row.flags & kNoAutoSelect) != 0) {
        // No object pointer is handed over, so the procedure does not depend on how long the Edit
        // lives.
        SetWindowSubclass(handle_, NoAutoSelectProc, 1, 0);
    }
    SetMaxLength(row.value);
}

void Edit::SetMaxLength(int length) {
    // A negative length counts as 0, and 0 makes EM_LIMITTEXT set the largest limit the control
    // has, not an empty field. The limit holds for what the user enters, not for text set by the
    // program.
    maxLength_ = length < 0 ? 0 : length;
    if (handle_ != nullptr) {
        SendMessageW(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    }
}

void Edit::SelectAll() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, EM_SETSEL, 0, -1);
    }
}

void Edit::Command(WORD code) {
    // A single-line field sends EN_CHANGE for SetCaption too, so a handler that changes the
    // field's own text is entered again.
    if (code == EN_CHANGE && OnChange) {
        Guarded(OnChange);
    }
}

HBRUSH Edit::CtlColor(HDC dc) {
    // Unlike the base method this ignores transparency: a field that did not fill its background
    // would leave old characters showing under new ones.
    SetTextColor(dc, ToColorRef(fontColor_));
    SetBkColor(dc, ToColorRef(backColor_));
    return SolidBrush(backColor_);
}

// --- Button

Button::Button(Form& owner, const char* name) : Control(owner, name, kind::Button) {}

void Button::Build(const ControlRow& row, HWND parent) {
    DWORD style = (row.flags & kDefault) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((row.flags & kNoTabStop) == 0) {
        style |= WS_TABSTOP;
    }
    // The row's value is a ModalResult number, such as 2 for Cancel. With 0 the button does
    // nothing but fire OnClick.
    modalResult_ = static_cast<ModalResult>(row.value);
    CreateChild(L"BUTTON", style, 0, row, parent);
}

void Button::SetDefault(bool on) {
    // The flag and the window's style change together. No other button is touched, so passing the
    // default on takes a call for each of the two.
    flags_ = on ? (flags_ | kDefault) : (flags_ & ~static_cast<std::uint64_t>(kDefault));
    if (handle_ != nullptr) {
        SendMessageW(handle_, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void Button::Click() {
    // The result is set before the handler runs, so a result the handler sets comes last.
    if (modalResult_ != ModalResult::None) {
        owner_.SetModalResult(modalResult_);
    }
    if (OnClick) {
        Guarded(OnClick);
    }
}

void Button::Command(WORD code) {
    if (code == BN_CLICKED) {
        Click();
    }
}

// --- SpeedButton

SpeedButton::SpeedButton(Form& owner, const char* name)
    : CustomControl(owner, name, kind::SpeedButton) {}

void SpeedButton::Build(const ControlRow& row, HWND parent) {
    // CS_DBLCLKS turns the second of two quick presses into WM_LBUTTONDBLCLK, which Message treats
    // like a first press, so both clicks count. With no WS_TABSTOP the button stays out of the Tab
    // order.
    CreateCustom(L"TSpeedButton", CS_DBLCLKS, 0, 0, row, parent);
}

void SpeedButton::Click() {
    if (OnClick) {
        Guarded(OnClick);
    }
}

void SpeedButton::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    // A disabled window gets no mouse input, so the leave or release that would clear these may
    // not come.
    hot_ = pressed_ = false;
    if (handle_ != nullptr) {
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

CustomControl::Answer SpeedButton::Message(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // CreateChild sets handle_ only after creation, but methods called for messages during
            // it may use the handle already. Leaving the answer open lets DefWindowProc do its
            // part, without which creation fails.
            handle_ = window;
            return std::nullopt;
        case WM_MOUSEMOVE: {
            if (!hot_) {
                hot_ = true;
                // The request is used up when WM_MOUSELEAVE arrives, so it is made again at each
                // entry.
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
                TrackMouseEvent(&track);
                InvalidateRect(window, nullptr, TRUE);
            }
            // While the button is held, leaving the window lifts the pressed look and coming back
            // restores it. The coordinates can then be negative, hence the casts to short: 0xFFFB
            // is -5, not 65531.
            if (GetCapture() == window) {
                RECT rect;
                GetClientRect(window, &rect);
                const POINT point{static_cast<short>(LOWORD(lParam)),
                                  static_cast<short>(HIWORD(lParam))};
                const bool inside = PtInRect(&rect, point) != FALSE;
                if (inside != pressed_) {
                    pressed_ = inside;
                    InvalidateRect(window, nullptr, TRUE);
                }
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            hot_ = false;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            pressed_ = true;
            // The capture brings the release here even if the mouse is let go outside the window.
            SetCapture(window);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == window) {
                // Saved first, because ReleaseCapture sends WM_CAPTURECHANGED at once and that
                // clears pressed_. Click comes last, when the button's state is settled, as its
                // handler may run for long.
                const bool click = pressed_;
                ReleaseCapture();
                pressed_ = false;
                InvalidateRect(window, nullptr, TRUE);
                if (click) {
                    Click();
                }
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Another window can take the capture in the middle of a press. No release follows
            // then, so the press is dropped here.
            pressed_ = false;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontHandle());
        case BM_CLICK:
            // Disabling a window stops mouse input but not messages sent by the program, so this
            // has to be asked.
            if (IsWindowEnabled(window)) {
                Click();
            }
            return 0;
        case WM_ENABLE:
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: {
            // DefWindowProc stores the text that Paint reads back, so it must run although the
            // message is answered here.
            const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
            InvalidateRect(window, nullptr, TRUE);
            return result;
        }
        default:
            return CustomControl::Message(window, message, wParam, lParam);
    }
}

void SpeedButton::Paint(HDC dc) {
    RECT rect = FillBackground(handle_, dc, backColor_);
    const bool enabled = IsWindowEnabled(handle_) != FALSE;
    if (enabled && pressed_) {
        DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
    } else if (enabled && hot_) {
        DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
    }
    const std::wstring text = WindowTextW(handle_);
    SelectedObject font(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = rect;
    if (enabled && pressed_) {
        OffsetRect(&textRect, 1, 1);
    }
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (enabled) {
        SetTextColor(dc, ToColorRef(fontColor_));
        PaintText(dc, text, textRect, format);
    } else {
        // Embossed, as a disabled button's text is drawn.
        OffsetRect(&textRect, 1, 1);
        // The light copy goes first, one pixel down and right, and the dark one over it. In the
        // other order the light copy would cover parts of the dark.
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        PaintText(dc, text, textRect, format);
        OffsetRect(&textRect, -1, -1);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        PaintText(dc, text, textRect, format);
    }
}

// --- Bevel

Bevel::Bevel(Form& owner, const char* name) : CustomControl(owner, name, kind::Bevel) {}

void Bevel::Build(const ControlRow& row, HWND parent) {
    CreateCustom(L"TBevel", 0, 0, 0, row, parent);
    ShapeRegion();
    // Beneath its siblings: it frames them.
    SetWindowPos(handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Cuts the window down to the lines that Paint draws, so the area inside the frame is not part of
// it and shows what lies there. The cases must be tested in the same order as in Paint. A frame
// 100 by 50 keeps the outer rectangle less the one from (2, 2) to (98, 48).
void Bevel::ShapeRegion() {
    RECT rect;
    GetClientRect(handle_, &rect);
    const int width = rect.right;
    const int height = rect.bottom;
    HRGN region = nullptr;
    if ((flags_ & kShapeTopLine) != 0) {
        region = CreateRectRgn(0, 0, width, 2);
    } else if ((flags_ & kShapeBottomLine) != 0) {
        region = CreateRectRgn(0, height - 2, width, height);
    } else {
        const int edge = (flags_ & kShapeFrame) != 0 ? 2 : 1;
        region = CreateRectRgn(0, 0, width, height);
        HRGN inner = CreateRectRgn(edge, edge, width - edge, height - edge);
        CombineRgn(region, region, inner, RGN_DIFF);
        DeleteObject(inner);
    }
    // The window owns the region from here on.
    SetWindowRgn(handle_, region, TRUE);
}

CustomControl::Answer Bevel::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            // Sends the mouse on to whatever lies beneath, so the frame's lines do not catch
            // clicks.
            return HTTRANSPARENT;
        case WM_SIZE:
            // The first WM_SIZE comes during creation, before handle_ is set; Build shapes the
            // window itself afterwards.
            if (handle_ != nullptr) {
                ShapeRegion();
            }
            break;
        default:
            break;
    }
    return CustomControl::Message(window, message, wParam, lParam);
}

void Bevel::Paint(HDC dc) {
    RECT rect;
    GetClientRect(handle_, &rect);
    const int width = rect.right;
    const int height = rect.bottom;
    const bool raised = (flags_ & kRaised) != 0;
    // Shadow above and light below looks sunken; a raised bevel swaps the two.
    HBRUSH first = GetSysColorBrush(raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    HBRUSH second = GetSysColorBrush(raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    auto line = [dc](int left, int top, int right, int bottom, HBRUSH brush) {
        RECT part{left, top, right, bottom};
        FillRect(dc, &part, brush);
    };
    if ((flags_ & kShapeTopLine) != 0) {
        line(0, 0, width, 1, first);
        line(0, 1, width, 2, second);
    } else if ((flags_ & kShapeBottomLine) != 0) {
        line(0, height - 2, width, height - 1, first);
        line(0, height - 1, width, height, second);
    } else if ((flags_ & kShapeFrame) != 0) {
        DrawEdge(dc, &rect, raised ? EDGE_BUMP : EDGE_ETCHED, BF_RECT);
    } else {
        line(0, 0, width, 1, first);
        line(0, 0, 1, height, first);
        // Drawn after the top and left lines, these two take the bottom-left and top-right
        // corners.
        line(0, height - 1, width, height, second);
        line(width - 1, 0, width, height, second);
    }
}

// --- Panel

Panel::Panel(Form& owner, const char* name) : CustomControl(owner, name, kind::Panel) {}

void Panel::Build(const ControlRow& row, HWND parent) {
    // WS_EX_CONTROLPARENT serves twice: Tab can reach the controls inside, and CreateCustom takes
    // it as the sign to forward their messages. WS_CLIPSIBLINGS keeps the panel from painting over
    // overlapping siblings.
    CreateCustom(L"TPanel", 0, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, row, parent);
}

CustomControl::Answer Panel::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Answered before the base class, which would skip erasing. Paint draws only the edge and
        // the caption, so the surface has to be filled here.
        case WM_ERASEBKGND:
            FillBackground(window, reinterpret_cast<HDC>(wParam), backColor_);
            return 1;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontHandle());
        case WM_SETTEXT:
            // The caption is drawn by Paint: a new one needs a new picture.
            InvalidateRect(window, nullptr, TRUE);
            // Not answered here, so DefWindowProc still stores the text. The repaint was only
            // requested above and reads the text later.
            break;
        default:
            break;
    }
    return CustomControl::Message(window, message, wParam, lParam);
}

void Panel::Paint(HDC dc) {
    RECT rect;
    GetClientRect(handle_, &rect);
    if ((flags_ & kNoBevel) == 0) {
        DrawEdge(dc, &rect, (flags_ & kLowered) != 0 ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    const std::wstring text = WindowTextW(handle_);
    if (!text.empty()) {
        SelectedObject font(dc, FontHandle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(fontColor_));
        InflateRect(&rect, -2, -2);
        PaintText(dc, text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// --- Timer

Timer::Timer(Form& owner, const char* name) : Control(owner, name, kind::Timer) {}

Timer::~Timer() {
    // The timer belongs to the form's window under this control's id; without a build or a window
    // there is none to stop.
    if (built_ && owner_.Handle() != nullptr) {
        KillTimer(owner_.Handle(), static_cast<UINT_PTR>(id_));
    }
}

void Timer::Build(const ControlRow& row, HWND /*parent*/) {
    // Until now SetEnabled and SetInterval only stored their values, because Restart does nothing
    // before this is set. The row then decides the enabled state, and the interval too if it gives
    // one above 0.
    built_ = true;
    if (row.value > 0) {
        interval_ = row.value;
    }
    enabled_ = (row.flags & kEnabled) != 0;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void Timer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    Restart();
}

void Timer::Restart() {
    if (!built_ || owner_.Handle() == nullptr) {
        return;
    }
    // Stopping comes first in every case, and for a disabled timer it is all that happens.
    // Otherwise the wait begins anew: an interval set to 500 while a tick was 100 away gives the
    // next tick after 500.
    KillTimer(owner_.Handle(), static_cast<UINT_PTR>(id_));
    // An interval of 0 or less keeps the timer still without clearing enabled_, so a later
    // positive interval starts it.
    if (enabled_ && interval_ > 0) {
        if (SetTimer(owner_.Handle(), static_cast<UINT_PTR>(id_), static_cast<UINT>(interval_),
                     nullptr) == 0) {
            ThrowLastError("SetTimer");
        }
    }
}

void Timer::TimerTick() {
    // A WM_TIMER already in the queue survives KillTimer, so a tick can still arrive after the
    // timer was disabled.
    if (enabled_ && OnTimer) {
        Guarded(OnTimer);
    }
}

// --- IconImage

IconImage::IconImage(Form& owner, const char* name) : Control(owner, name, kind::Icon) {}

IconImage::~IconImage() {
    // A shared icon belongs to the system; only one loaded for this object alone is destroyed.
    if (icon_ != nullptr && !shared_) {
        DestroyIcon(icon_);
    }
}

void IconImage::Build(const ControlRow& row, HWND parent) {
    iconId_ = row.value;
    CreateChild(L"STATIC", SS_ICON, 0, row, parent);
    LoadForSize();
    // Setting the icon can resize the STATIC to the picture, so the row's size is put back.
    // LoadForSize needs the window first, as it takes the size from there.
    SetWindowPos(handle_, nullptr, 0, 0, row.width, row.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void IconImage::DpiChanged(const RECT& placed) {
    // This first placing gives the window its new size, which LoadForSize then reads.
    Control::DpiChanged(placed);
    LoadForSize();
    // The STATIC takes the icon's size: the place stays the form's.
    Control::DpiChanged(placed);
}

void IconImage::LoadForSize() {
    // The icon's own image of the size it is shown at, not the system-size
    // one stretched.
    HICON icon = nullptr;
    bool shared = false;
    // Where the system icon size is 32, a 32 by 32 control goes straight to LoadIconW. One of 48
    // by 48 asks for its own image first and falls back to the shared icon if that fails.
    if (Width() != GetSystemMetrics(SM_CXICON) || Height() != GetSystemMetrics(SM_CYICON)) {
        icon = static_cast<HICON>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(iconId_), IMAGE_ICON, Width(), Height(), 0));
    }
    if (icon == nullptr) {
        icon = LoadIconW(nullptr, MAKEINTRESOURCEW(iconId_));
        shared = true;
    }
    // The STATIC gets the new icon before the old one is destroyed, so it does not draw with a
    // dead handle.
    SendMessageW(handle_, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    if (icon_ != nullptr && !shared_) {
        DestroyIcon(icon_);
    }
    icon_ = icon;
    shared_ = shared;
}

}  // namespace zirk

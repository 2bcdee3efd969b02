/*
 * Ties control objects to child windows, reads their place, text and state back from Windows, and
 * routes what a parent window is told to the control it concerns. A control registers with its
 * form when constructed but has no window until Build creates one; before that, the getters that
 * ask the window give zero, false or empty text, and setters store their value or do nothing.
 * ForwardToControl finds the object through FromHandle and calls its virtual handler.
 * CustomControl has its own window procedure, which binds the object earlier, while the window is
 * still being created.
 */
#include "ui/control.h"

#include "core/text.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/gdi.h"
#include "ui/window_class.h"

namespace zirk {

Control::Control(Form& owner, const char* name, const ControlKind& kind)
    : owner_(owner), name_(name), kind_(&kind) {
    // The derived part of the object does not exist yet, so a virtual call made from here would
    // not reach it.
    owner_.Register(*this);
}

Control::~Control() {
    // A window that outlives its object must lose the pointer, so that FromHandle returns nullptr
    // for messages still to come. IsWindow covers a window already destroyed, for example along
    // with its parent.
    if (handle_ != nullptr && IsWindow(handle_)) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    }
    owner_.Unregister(*this);
}

Control* Control::FromHandle(HWND window) noexcept {
    if (window == nullptr) {
        return nullptr;
    }
    // Any non-zero value in this slot is taken for a Control, so a window passed in here must not
    // keep anything else there.
    return reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

RECT RectInParent(HWND window) {
    RECT rect{};
    if (window == nullptr) {
        return rect;
    }
    GetWindowRect(window, &rect);
    // The rectangle is mapped as two points in one call. With the parent's client area at (100,
    // 200) on the screen, a window at (110, 220) comes out at (10, 20).
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int Control::Left() const {
    return RectInParent(handle_).left;
}
int Control::Top() const {
    return RectInParent(handle_).top;
}
int Control::Width() const {
    const RECT rect = RectInParent(handle_);
    return rect.right - rect.left;
}
int Control::Height() const {
    const RECT rect = RectInParent(handle_);
    return rect.bottom - rect.top;
}

void Control::SetBounds(int left, int top, int width, int height) {
    // The new place becomes the start for later scaling; otherwise a change of density could bring
    // back the older one.
    unscaledDpi_ = 0;
    Place(left, top, width, height);
}

void Control::Place(int left, int top, int width, int height) {
    if (handle_ == nullptr) {
        return;
    }
    // Repainted before and after the move: a transparent control leaves both its old and its new
    // place for the parent to draw.
    Repaint();
    MoveWindow(handle_, left, top, width, height, TRUE);
    Repaint();
}

void Control::SetLeft(int left) {
    // The other three values are read back from the window, so each single setter is a full move.
    // Changing several at once is one move with SetBounds.
    SetBounds(left, Top(), Width(), Height());
}
void Control::SetTop(int top) {
    SetBounds(Left(), top, Width(), Height());
}
void Control::SetWidth(int width) {
    SetBounds(Left(), Top(), width, Height());
}
void Control::SetHeight(int height) {
    SetBounds(Left(), Top(), Width(), height);
}

bool Control::Visible() const {
    // Looks at the control's own style bit, so a control on a hidden container still counts as
    // visible. CanFocus uses IsWindowVisible instead, because the focus needs every parent shown
    // too.
    return handle_ != nullptr && (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::SetVisible(bool visible) {
    if (handle_ == nullptr || visible == Visible()) {
        return;
    }
    // IsChild covers a container with the focus somewhere inside it.
    if (!visible && (Focused() || IsChild(handle_, GetFocus()))) {
        // The keyboard must not stay on a window nobody sees.
        SendMessageW(owner_.Handle(), WM_NEXTDLGCTL, 0, FALSE);
    }
    ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    Repaint();
}

bool Control::Enabled() const {
    return handle_ != nullptr && IsWindowEnabled(handle_) != FALSE;
}

void Control::SetEnabled(bool enabled) {
    if (handle_ != nullptr) {
        EnableWindow(handle_, enabled ? TRUE : FALSE);
    }
}

std::wstring WindowTextW(HWND window) {
    if (window == nullptr) {
        return {};
    }
    // The extra character is for the terminating null. The length Windows reports may exceed the
    // real one, so the text is cut to the count actually copied: "abc" gets a buffer of 4 and ends
    // with 3.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string WindowText(HWND window) {
    return Narrow(WindowTextW(window));
}

std::string Control::Caption() const {
    return WindowText(handle_);
}

void Control::SetCaption(std::string_view text) {
    if (handle_ == nullptr) {
        return;
    }
    SetWindowTextW(handle_, Wide(text).c_str());
    Repaint();
}

void Control::SetFontColor(Color color) {
    fontColor_ = color;
    Repaint();
}

void Control::SetBackColor(Color color) {
    backColor_ = color;
    Repaint();
}

void Control::SetFont(const FontDesc& font) {
    font_ = font;
    // A font description without a colour of its own leaves the present text colour alone.
    if (font.color != color::Default) {
        fontColor_ = font.color;
    }
    if (handle_ != nullptr) {
        // FALSE asks for no redraw, since the Repaint below does it and also handles transparent
        // controls.
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    }
    Repaint();
}

void Control::SetFocus() {
    if (handle_ != nullptr) {
        owner_.SetActiveControl(*this);
    }
}

bool Control::Focused() const {
    return handle_ != nullptr && GetFocus() == handle_;
}

bool Control::CanFocus() const {
    return handle_ != nullptr && IsWindowVisible(handle_) && IsWindowEnabled(handle_) &&
           (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_TABSTOP) != 0;
}

HWND Control::CreateChild(const wchar_t* windowClass, DWORD style, DWORD exStyle,
                          const ControlRow& row, HWND parent) {
    // The row names the exceptions: without these two flags a control starts visible and enabled.
    if ((row.flags & kHidden) == 0) {
        style |= WS_VISIBLE;
    }
    if ((row.flags & kDisabled) != 0) {
        style |= WS_DISABLED;
    }
    const std::wstring caption = Wide(std::string(row.caption != nullptr ? row.caption : ""));
    // The last argument hands the object to WM_NCCREATE, where a CustomControl picks it up. System
    // classes ignore it, so the pointer is stored again below. Messages sent during this call
    // arrive before handle_ is assigned.
    HWND window =
        CreateWindowExW(exStyle, windowClass, caption.c_str(), WS_CHILD | style, row.left, row.top,
                        row.width, row.height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), App().Instance(), this);
    if (window == nullptr) {
        ThrowLastError("CreateWindowEx " + owner_.Name() + "." + name_);
    }
    handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Without this message a system control would draw in the old system font.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    return window;
}

HFONT Control::FontHandle() const {
    return CachedFont(font_, owner_.Dpi());
}

void Control::DpiChanged(const RECT& placed) {
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    // Moves the window directly and not through SetBounds, which would discard the start the form
    // scales from.
    MoveWindow(handle_, placed.left, placed.top, placed.right - placed.left,
               placed.bottom - placed.top, FALSE);
}

void Control::Repaint() {
    if (handle_ == nullptr) {
        return;
    }
    if (Transparent()) {
        // What lies beneath (the parent, a shadow label) must be drawn again.
        HWND parent = GetParent(handle_);
        // RedrawWindow works on the parent, so the rectangle must be in the parent's coordinates.
        // RDW_ALLCHILDREN takes in the sibling windows that overlap it.
        RECT rect = RectInParent(handle_);
        RedrawWindow(parent, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    } else {
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

HBRUSH Control::CtlColor(HDC dc) {
    SetTextColor(dc, ToColorRef(fontColor_));
    // The empty brush leaves what the parent drew, and the transparent mode keeps the characters
    // from painting their own background.
    if (Transparent()) {
        SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    // Both are needed: the colour fills behind the characters, the brush fills the rest of the
    // window.
    SetBkColor(dc, ToColorRef(backColor_));
    return SolidBrush(backColor_);
}

std::optional<LRESULT> ForwardToControl(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        switch (message) {
            case WM_COMMAND:
                // Menus and accelerators send WM_COMMAND with a zero lParam. FromHandle then gives
                // nullptr and the caller keeps the message.
                if (Control* control = Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
                    control->Command(HIWORD(wParam));
                    return 0;
                }
                return std::nullopt;
            case WM_NOTIFY: {
                const auto* header = reinterpret_cast<NMHDR*>(lParam);
                if (Control* control = Control::FromHandle(header->hwndFrom)) {
                    return control->Notify(reinterpret_cast<NMHDR*>(lParam));
                }
                return std::nullopt;
            }
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORLISTBOX:
                if (Control* control = Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
                    if (HBRUSH brush = control->CtlColor(reinterpret_cast<HDC>(wParam))) {
                        return reinterpret_cast<LRESULT>(brush);
                    }
                }
                return std::nullopt;
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
                if (Control* control = Control::FromHandle(item->hwndItem);
                    control != nullptr && control->DrawItem(*item)) {
                    return TRUE;
                }
                return std::nullopt;
            }
            case WM_SETCURSOR:
                if (Control* control = Control::FromHandle(reinterpret_cast<HWND>(wParam))) {
                    // The hit code limits the hand to the client area. Answering TRUE ends the
                    // processing, or the window's class cursor would be set again.
                    if ((control->flags_ & kHandCursor) != 0 && LOWORD(lParam) == HTCLIENT) {
                        SetCursor(LoadCursorW(nullptr, IDC_HAND));
                        return TRUE;
                    }
                }
                return std::nullopt;
            default:
                return std::nullopt;
        }
    } catch (...) {
        // An exception must not travel through Windows back to the message loop, and leaving this
        // noexcept function would end the program.
        App().ShowException(std::current_exception());
        return 0;
    }
}

// --- CustomControl

void CustomControl::CreateCustom(const wchar_t* windowClass, UINT classStyle, DWORD style,
                                 DWORD exStyle, const ControlRow& row, HWND parent) {
    RegisterClassOnce(windowClass, &CustomControl::WindowProc, classStyle);
    // Set before the window exists, because Message already reads it for messages sent during
    // creation.
    holdsControls_ = (exStyle & WS_EX_CONTROLPARENT) != 0;
    CreateChild(windowClass, style, exStyle, row, parent);
}

CustomControl::Answer CustomControl::Message(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (holdsControls_) {
        // The test is whether there is an answer, not what it is, so a control's answer of 0 also
        // ends the message here.
        if (const std::optional<LRESULT> forwarded = ForwardToControl(message, wParam, lParam)) {
            return forwarded;
        }
    }
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also marks the window as painted; without it Windows would keep sending
            // WM_PAINT.
            HDC dc = BeginPaint(window, &paint);
            Paint(dc);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return std::nullopt;
    }
}

LRESULT CALLBACK CustomControl::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) noexcept {
    return GuardedMessage([&]() -> LRESULT {
        Control* control = nullptr;
        if (message == WM_NCCREATE) {
            // CreateChild passes its pointer as a Control*, so it has to be read back as that type
            // before the cast to CustomControl below.
            control =
                static_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        } else {
            control = Control::FromHandle(window);
        }
        // Messages that come before WM_NCCREATE, or after the destructor has cleared the pointer,
        // find no object and get the default handling.
        if (control != nullptr) {
            if (const Answer answer = static_cast<CustomControl*>(control)->Message(
                    window, message, wParam, lParam)) {
                return *answer;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

}  // namespace zirk

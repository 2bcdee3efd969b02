/*
 * Turns a FormLayout into a live window with child controls and then runs it: messages, focus,
 * closing, modal loops and density changes. Create makes the window, BuildControls matches the
 * layout rows with the registered controls, and AlignControls docks them. WindowProc finds the
 * Form stored in the window's extra bytes and hands messages to HandleMessage, which calls back
 * into hooks such as FormActivate. The methods share handle_, dpi_, focus_ and controls_, whose
 * order matters once the layout is built. Create must run before Show or ShowModal, which throw
 * otherwise.
 */
#include "ui/form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/text.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/gdi.h"
#include "ui/window_class.h"

namespace zirk {

namespace {

// Posted to itself on activation, so that FormActivate runs once the
// window is fully shown rather than inside the activation.
constexpr UINT kActivatedMessage = WM_APP + 0x100;

// IsWindow is tested because focus_ is a remembered handle, and its window may have been destroyed
// since it was stored.
bool Focusable(HWND window) {
    return window != nullptr && IsWindow(window) && IsWindowVisible(window) &&
           IsWindowEnabled(window);
}

}  // namespace

// Makes no window; that waits for Create. name_ later serves as the window class name and as the
// prefix of error texts.
Form::Form(const FormLayout& layout)
    : layout_(layout), name_(layout.name), color_(layout.color), keyPreview_(layout.keyPreview) {}

// The link from window to object is cut before DestroyWindow, because that call sends further
// messages. With the extra bytes at zero WindowProc passes them to DefWindowProcW, so none reaches
// a Form whose derived part is already gone.
Form::~Form() {
    if (handle_ != nullptr) {
        HWND window = handle_;
        App().UnregisterWindow(window);
        SetWindowLongPtrW(window, 0, 0);
        handle_ = nullptr;
        DestroyWindow(window);
    }
}

// Keeps a plain pointer without owning the control. The list stays in registration order until
// BuildControls replaces it with layout order.
void Form::Register(Control& control) {
    controls_.push_back(&control);
}

// A control that is not in the list is ignored.
void Form::Unregister(Control& control) noexcept {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void Form::ThrowNoControl(std::string_view name) const {
    throw std::logic_error(name_ + ": no control " + std::string(name) + " of that kind");
}

// Compares names exactly and returns the first match. BuildControls takes nullptr as the sign that
// it must make the control itself.
Control* Form::FindControl(std::string_view name) const {
    for (Control* control : controls_) {
        if (control->Name() == name) {
            return control;
        }
    }
    return nullptr;
}

Form* Form::FromHandle(HWND window) noexcept {
    return App().FormOf(window);
}

// The last argument asks for room for one pointer per window. WindowProc and the destructor use it
// at offset 0 for the Form.
void Form::RegisterWindowClass() {
    RegisterClassOnce(Wide(name_).c_str(), &Form::WindowProc, CS_DBLCLKS, App().Icon(),
                      sizeof(LONG_PTR));
}

// The steps depend on each other: the window gives the density, the density gives icons, fonts and
// control sizes, and only built controls can be aligned. A second call throws.
void Form::Create() {
    if (handle_ != nullptr) {
        throw std::logic_error(name_ + " is created already");
    }
    RegisterWindowClass();

    // WS_VISIBLE is left out, so the window stays hidden while its controls are built and until
    // Show.
    DWORD style = WS_CLIPSIBLINGS;
    DWORD exStyle = WS_EX_CONTROLPARENT;
    switch (layout_.border) {
        case BorderStyle::Sizeable:
            style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
            break;
        case BorderStyle::Single:
            style |= WS_OVERLAPPED | WS_CAPTION;
            break;
        case BorderStyle::Dialog:
            style |= WS_OVERLAPPED | WS_CAPTION | DS_MODALFRAME;
            exStyle |= WS_EX_DLGMODALFRAME;
            break;
        case BorderStyle::None:
            style |= WS_POPUP;
            break;
    }
    // The two boxes are considered only inside this branch, because Windows needs WS_SYSMENU for
    // either of them to appear in the caption.
    if (layout_.border != BorderStyle::None && (layout_.borderIcons & kSystemMenu) != 0) {
        style |= WS_SYSMENU;
        // A dialog frame has neither minimise nor maximise box.
        if (layout_.border != BorderStyle::Dialog) {
            if ((layout_.borderIcons & kMinimizeBox) != 0) {
                style |= WS_MINIMIZEBOX;
            }
            if ((layout_.borderIcons & kMaximizeBox) != 0) {
                style |= WS_MAXIMIZEBOX;
            }
        }
    }
    // Made at the desktop's density; a window that opens on a monitor of
    // another density is scaled again below, before its controls exist.
    dpi_ = SystemDpi();
    // The layout gives the client area, while CreateWindowExW wants the outer size, so the frame
    // is added here.
    const SIZE size = FrameSize(style, exStyle, dpi_);
    const int width = size.cx;
    const int height = size.cy;
    int left = CW_USEDEFAULT;
    int top = CW_USEDEFAULT;
    switch (layout_.position) {
        case FormPosition::Designed:
            left = Scale(layout_.left);
            top = Scale(layout_.top);
            break;
        // Centres on the primary monitor: a window 800 wide on a screen of 1920 gets left = (1920
        // - 800) / 2 = 560.
        case FormPosition::ScreenCenter:
            left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
            top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
            break;
        // Centres on the area that spans all monitors, whose origin may be negative. With a second
        // 1920 monitor to the left the origin is -1920 and the width 3840, so a window 800 wide
        // gets -1920 + 1520 = -400.
        case FormPosition::DesktopCenter:
            left = GetSystemMetrics(SM_XVIRTUALSCREEN) +
                   (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2;
            top = GetSystemMetrics(SM_YVIRTUALSCREEN) +
                  (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2;
            break;
        case FormPosition::Default:
            break;
    }
    const std::wstring caption =
        Wide(std::string(layout_.caption != nullptr ? layout_.caption : ""));
    // The last argument carries this object to WM_NCCREATE, where WindowProc stores it and sets
    // handle_. That happens inside this call, so the steps below can already use handle_.
    HWND window = CreateWindowExW(exStyle, Wide(name_).c_str(), caption.c_str(), style, left, top,
                                  width, height, App().Handle(), nullptr, App().Instance(), this);
    if (window == nullptr) {
        ThrowLastError("CreateWindowEx " + name_);
    }
    // Only the size is corrected; SWP_NOMOVE keeps the position worked out at the system density.
    if (const int dpi = WindowDpi(window); dpi != dpi_) {
        dpi_ = dpi;
        const SIZE scaled = FrameSize(style, exStyle, dpi_);
        SetWindowPos(window, nullptr, 0, 0, scaled.cx, scaled.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    TakeIcons();
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(CachedFont(layout_.font, dpi_)),
                 FALSE);
    BuildControls();
    AlignControls(nullptr);
    // Runs last, so that the hook finds the controls built and docked.
    Guarded([this] { FormCreate(); });
}

// The rectangle starts as the client area at 0,0. Adding the frame normally moves left and top
// below zero, so the size is the difference of the edges, not right and bottom alone.
SIZE Form::FrameSize(DWORD style, DWORD exStyle, int dpi) const {
    RECT frame{0, 0, ScaleToDpi(layout_.clientWidth, dpi), ScaleToDpi(layout_.clientHeight, dpi)};
    AdjustWindowRectForDpi(frame, style, exStyle, dpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// Loads the large and small icon from resource 1 at the sizes for dpi_, so dpi_ must be current.
// Create calls it once and ChangeDpi again for each new density.
void Form::TakeIcons() {
    auto load = [this](int width, int height) {
        return static_cast<HICON>(LoadImageW(App().Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             SystemMetricForDpi(width, dpi_),
                                             SystemMetricForDpi(height, dpi_), 0));
    };
    // Without an icon of its own the window keeps the class's.
    if (HICON icon = load(SM_CXICON, SM_CYICON)) {
        // The window gets the new icon before bigIcon_ takes it over, so it has stopped using the
        // previous one by the time Reset runs.
        SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        bigIcon_.Reset(icon);
    }
    if (HICON icon = load(SM_CXSMICON, SM_CYSMICON)) {
        SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        smallIcon_.Reset(icon);
    }
}

// Moves the whole form to another density. A dpi that is not positive or equals the current one
// changes nothing. The suggested rectangle is the outer window position that Windows sends with
// WM_DPICHANGED.
void Form::ChangeDpi(int dpi, const RECT& suggested) {
    const int oldDpi = dpi_;
    if (dpi <= 0 || dpi == oldDpi) {
        return;
    }
    // Set before the loop and before TakeIcons and CachedFont, which must work with the new
    // density.
    dpi_ = dpi;
    // Containers come before what they hold, so each control is scaled
    // inside a parent that already has its new size.
    for (Control* control : controls_) {
        if (control->handle_ == nullptr) {
            continue;
        }
        // A zero unscaledDpi_ means that no starting bounds are recorded yet. Later changes scale
        // from these bounds, not from the last result, so rounding does not add up: a width of 101
        // recorded at 96 is computed from 101 at 120 and again back at 96, never from a rounded
        // 126.
        if (control->unscaledDpi_ == 0) {
            control->unscaled_ = RectInParent(control->handle_);
            control->unscaledDpi_ = oldDpi;
        }
        const RECT from = control->unscaled_;
        const int fromDpi = control->unscaledDpi_;
        auto rescale = [&](int length) { return RescaleLength(length, fromDpi, dpi); };
        // A label that fits its text sizes itself here: the start stays.
        control->DpiChanged(
            RECT{rescale(from.left), rescale(from.top), rescale(from.right), rescale(from.bottom)});
        // Written back after DpiChanged, so that whatever the control does to its bounds there,
        // the next density change starts from the same rectangle.
        control->unscaled_ = from;
        control->unscaledDpi_ = fromDpi;
    }
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(CachedFont(layout_.font, dpi_)),
                 FALSE);
    TakeIcons();
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Needed even after SetWindowPos: when the outer size happens to stay the same no WM_SIZE
    // arrives, yet the docked controls have new heights and widths.
    AlignControls(nullptr);
    // The hook gets the old density as its argument; dpi_ and the controls already have the new
    // one.
    Guarded([this, oldDpi] { FormDpiChanged(oldDpi); });
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Pairs layout rows with controls in both directions. A row without a control has one made and
// owned by the form, while a registered control without a row is an error. Kind mismatches and
// repeated rows throw as well. A non-zero id_ marks a control as already taken by a row.
void Form::BuildControls() {
    std::vector<Control*> ordered;
    int nextId = 100;
    const Color formFontColor =
        layout_.font.color != color::Default ? layout_.font.color : color::WindowText;
    for (const ControlRow& row : layout_.controls) {
        Control* control = FindControl(row.name);
        if (control == nullptr) {
            owned_.push_back(row.kind.kind->make(*this, row.name));
            control = owned_.back().get();
        } else if (control->kind_ != row.kind.kind) {
            throw std::logic_error(name_ + "." + row.name + " is a " + row.kind.kind->name +
                                   " in the layout but a " + control->kind_->name + " in the form");
        } else if (control->id_ != 0) {
            throw std::logic_error(name_ + "." + row.name + " appears twice in the layout");
        }
        Control* parent = nullptr;
        // The parent needs its window by now, since it becomes the parent window of this control.
        // A name that is unknown and a container listed further down therefore both end in the
        // exception.
        if (row.parent != nullptr) {
            parent = FindControl(row.parent);
            if (parent == nullptr || parent->handle_ == nullptr) {
                throw std::logic_error(name_ + "." + row.name + ": parent " + row.parent +
                                       " must be a container listed above it");
            }
        }
        control->parent_ = parent;
        // Ids count up from 100 in row order. WM_TIMER uses them to find the control whose timer
        // fired.
        control->id_ = nextId++;
        control->tag_ = row.tag;
        control->flags_ = row.flags;
        // Font, font colour and back colour are inherited separately: the row's own value, then
        // the parent's, then the form's. The parent's values are final here because its row came
        // first, so inheritance passes down through any depth.
        const FontDesc& baseFont = parent != nullptr ? parent->font_ : layout_.font;
        control->font_ = row.font.name != nullptr ? row.font : baseFont;
        control->fontColor_ = row.font.color != color::Default ? row.font.color
                              : parent != nullptr              ? parent->fontColor_
                                                               : formFontColor;
        control->backColor_ = row.color != color::Default ? row.color
                              : parent != nullptr         ? parent->backColor_
                                                          : color_;
        // Works on a copy, so the layout row keeps its design units while Build receives sizes
        // scaled to dpi_.
        ControlRow placed = row;
        placed.left = Scale(row.left);
        placed.top = Scale(row.top);
        placed.width = Scale(row.width);
        placed.height = Scale(row.height);
        control->Build(placed, parent != nullptr ? parent->handle_ : handle_);
        ordered.push_back(control);
        // The first row flagged kFocused that has a window wins. The handle is only remembered;
        // the focus is set when the form is activated.
        if (focus_ == nullptr && control->handle_ != nullptr && ((row.flags & kFocused) != 0)) {
            focus_ = control->handle_;
        }
    }
    for (Control* control : controls_) {
        if (control->id_ == 0) {
            throw std::logic_error(name_ + "." + control->Name() + " is not in the layout");
        }
    }
    // From here on the list is in layout order, parents before children. ChangeDpi relies on that,
    // and AlignControls uses it to stack controls docked to the same side.
    controls_ = std::move(ordered);
}

// Docks the direct children of container, or of the form itself for nullptr, and then goes down
// into nested containers. Children without an align flag keep their place.
void Form::AlignControls(Control* container) {
    HWND parent = container != nullptr ? container->handle_ : handle_;
    if (parent == nullptr) {
        return;
    }
    // The space still free, reduced by each docked control. In a client area of 400 x 300, a top
    // bar 30 high, a bottom bar 20 high and a left panel 100 wide get 0,0 400 x 30, then 0,280 400
    // x 20, then 0,30 100 x 250. A client control is left with 100,30 300 x 250.
    RECT space;
    GetClientRect(parent, &space);
    auto place = [&](std::uint64_t align) {
        for (Control* control : controls_) {
            if (control->parent_ != container || (control->flags_ & align) == 0 ||
                control->handle_ == nullptr) {
                continue;
            }
            const int width = control->Width();
            const int height = control->Height();
            switch (align) {
                case kAlignTop:
                    control->Place(space.left, space.top, space.right - space.left, height);
                    space.top += height;
                    break;
                case kAlignBottom:
                    space.bottom -= height;
                    control->Place(space.left, space.bottom, space.right - space.left, height);
                    break;
                case kAlignLeft:
                    control->Place(space.left, space.top, width, space.bottom - space.top);
                    space.left += width;
                    break;
                case kAlignRight:
                    space.right -= width;
                    control->Place(space.right, space.top, width, space.bottom - space.top);
                    break;
                default:
                    // The client area is not taken out of space, so several client controls of one
                    // container lie on top of each other in the same rectangle.
                    control->Place(space.left, space.top, space.right - space.left,
                                   space.bottom - space.top);
                    break;
            }
        }
    };
    // The order settles the corners: top and bottom controls span the full width, left and right
    // ones fit between them, and the client control comes last to get what remains.
    for (std::uint64_t align : {kAlignTop, kAlignBottom, kAlignLeft, kAlignRight, kAlignClient}) {
        place(align);
    }
    // Runs after the placing above, so that each nested container is aligned at its new size.
    // Containers are recognised by WS_EX_CONTROLPARENT; children of a control without that style
    // are not docked.
    for (Control* control : controls_) {
        if (control->parent_ == container && control->handle_ != nullptr &&
            (GetWindowLongPtrW(control->handle_, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0) {
            AlignControls(control);
        }
    }
}

std::string Form::Caption() const {
    return WindowText(handle_);
}

// Has no effect before Create, which takes the caption from the layout.
void Form::SetCaption(std::string_view text) {
    if (handle_ != nullptr) {
        SetWindowTextW(handle_, Wide(text).c_str());
    }
}

namespace {
// Gives an empty rectangle when there is no window, so the position and size getters return 0
// before Create.
RECT WindowRectOf(HWND window) {
    RECT rect{};
    if (window != nullptr) {
        GetWindowRect(window, &rect);
    }
    return rect;
}
RECT ClientRectOf(HWND window) {
    RECT rect{};
    if (window != nullptr) {
        GetClientRect(window, &rect);
    }
    return rect;
}
}  // namespace

int Form::Left() const {
    return WindowRectOf(handle_).left;
}
int Form::Top() const {
    return WindowRectOf(handle_).top;
}
int Form::Width() const {
    const RECT rect = WindowRectOf(handle_);
    return rect.right - rect.left;
}
int Form::Height() const {
    const RECT rect = WindowRectOf(handle_);
    return rect.bottom - rect.top;
}
// A client rectangle starts at 0,0, so its right edge is the width, and its bottom edge the height
// below.
int Form::ClientWidth() const {
    return ClientRectOf(handle_).right;
}
int Form::ClientHeight() const {
    return ClientRectOf(handle_).bottom;
}

// Takes screen pixels as they are, without scaling to dpi_, and does nothing before Create.
void Form::SetBounds(int left, int top, int width, int height) {
    if (handle_ != nullptr) {
        SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Form::Show() {
    if (handle_ == nullptr) {
        throw std::logic_error(name_ + " is shown before it is created");
    }
    // A form that is already visible only comes to the front; FormShow is not called again.
    if (Visible()) {
        SetForegroundWindow(handle_);
        return;
    }
    // FormShow comes before ShowWindow, so changes it makes are in place when the form first
    // appears.
    Guarded([this] { FormShow(); });
    ShowWindow(handle_, SW_SHOW);
    UpdateWindow(handle_);
}

void Form::Hide() {
    if (handle_ != nullptr) {
        ShowWindow(handle_, SW_HIDE);
    }
}

bool Form::Visible() const {
    return handle_ != nullptr && IsWindowVisible(handle_) != FALSE;
}

// The main form is minimised through the application; WM_SYSCOMMAND takes the same route for the
// caption button.
void Form::Minimize() {
    if (this == App().MainForm()) {
        App().Minimize();
    } else if (handle_ != nullptr) {
        ShowWindow(handle_, SW_MINIMIZE);
    }
}

// A modal form only records Cancel here. The loop in ShowModal sees it and lets CloseModal ask the
// hooks, so they are asked once.
void Form::Close() {
    if (modal_) {
        modalResult_ = ModalResult::Cancel;
        return;
    }
    // Starts as false, so the form stays open unless FormCloseQuery has returned true.
    bool canClose = false;
    Guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        return;
    }
    CloseAction action = CloseAction::Hide;
    Guarded([&] { FormClose(action); });
    if (action == CloseAction::None) {
        return;
    }
    // For the main form any action other than None ends the application, Minimize included.
    if (this == App().MainForm()) {
        App().Terminate();
    } else if (action == CloseAction::Minimize) {
        Minimize();
    } else {
        Hide();
    }
}

// Asks the same hooks as Close but hides nothing. A refusal puts modalResult_ back to None, which
// keeps the loop in ShowModal running; hiding is left to Restore.
void Form::CloseModal() {
    bool canClose = false;
    Guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        modalResult_ = ModalResult::None;
        return;
    }
    CloseAction action = CloseAction::Hide;
    Guarded([&] { FormClose(action); });
    if (action == CloseAction::None) {
        modalResult_ = ModalResult::None;
    }
}

namespace {

// Holds just the windows that DisableWindow disabled itself. Those that were disabled before are
// not listed and so stay disabled after the dialog.
struct DisabledWindows {
    HWND keep;
    std::vector<HWND> windows;
};

BOOL CALLBACK DisableWindow(HWND window, LPARAM data) noexcept {
    auto* state = reinterpret_cast<DisabledWindows*>(data);
    if (window != state->keep && IsWindowVisible(window) && IsWindowEnabled(window)) {
        try {
            // Recorded before it is disabled, so that no window is left disabled without being on
            // the list. If the list cannot grow, FALSE ends the enumeration and the exception
            // stays out of the Windows callback.
            state->windows.push_back(window);
        } catch (...) {
            return FALSE;
        }
        EnableWindow(window, FALSE);
    }
    return TRUE;
}

}  // namespace

// Disables the other visible windows of this thread, shows the form and handles messages until a
// result is accepted. The form must be created and hidden. An application that is already
// terminating gets Cancel without the form appearing.
ModalResult Form::ShowModal() {
    if (handle_ == nullptr) {
        throw std::logic_error(name_ + " is shown before it is created");
    }
    if (modal_ || Visible()) {
        throw std::logic_error(name_ + ": a visible window cannot be shown modally");
    }
    if (App().Terminated()) {
        return ModalResult::Cancel;
    }
    // Read first, because disabling windows and showing this form both change which one is active.
    HWND previous = GetActiveWindow();
    DisabledWindows disabled{handle_, {}};
    EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    modal_ = true;
    modalResult_ = ModalResult::None;
    struct Restore {
        Form& form;
        DisabledWindows& disabled;
        HWND previous;
        // Runs on a normal return and also when an exception leaves the loop. The windows are
        // enabled first, since the previously active one may be among them and has to accept input
        // again before it is activated.
        ~Restore() {
            for (HWND window : disabled.windows) {
                if (IsWindow(window)) {
                    EnableWindow(window, TRUE);
                }
            }
            // Activate the window below first, so that hiding this one
            // hands the activation back without a flash.
            if (previous != nullptr && IsWindow(previous) && IsWindowVisible(previous)) {
                SetActiveWindow(previous);
            }
            form.Hide();
            form.modal_ = false;
        }
    } restore{*this, disabled, previous};

    Show();
    SetForegroundWindow(handle_);
    for (;;) {
        // Tested before the result, so on termination the form closes with Cancel and
        // FormCloseQuery cannot hold it open.
        if (App().Terminated()) {
            modalResult_ = ModalResult::Cancel;
            break;
        }
        // CloseModal may reset the result to None. The loop then goes on to the next message as if
        // nothing had been chosen.
        if (modalResult_ != ModalResult::None) {
            CloseModal();
            if (modalResult_ != ModalResult::None) {
                break;
            }
        }
        App().HandleMessage();
    }
    return modalResult_;
}

// Falls back to the remembered focus_ when the focus is outside this form or on a child window
// that belongs to no Control.
Control* Form::ActiveControl() const {
    HWND focus = GetFocus();
    if (focus != nullptr && handle_ != nullptr && IsChild(handle_, focus)) {
        if (Control* control = Control::FromHandle(focus)) {
            return control;
        }
    }
    return Control::FromHandle(focus_);
}

// While the form is inactive the choice is only stored, and WM_ACTIVATE applies it later. This
// avoids taking the focus from another window.
void Form::SetActiveControl(Control& control) {
    focus_ = control.Handle();
    if (handle_ != nullptr && GetActiveWindow() == handle_ && Focusable(focus_)) {
        ::SetFocus(focus_);
    }
}

// Moves the default look to the focused button, or back to the default button when something else
// has the focus. With the focus on a Cancel button, that one is highlighted and OK turns plain; in
// an edit field OK gets the look back.
void Form::FocusMoved(HWND focus) {
    auto* focused = dynamic_cast<Button*>(Control::FromHandle(focus));
    Button* standing = focused != nullptr ? focused : DefaultButton();
    for (Control* control : controls_) {
        if (auto* button = dynamic_cast<Button*>(control); button != nullptr) {
            const bool look = button == standing;
            // The low four bits of the style hold the button type. Comparing them first means that
            // only buttons whose look changes are restyled and repainted.
            const bool has =
                (GetWindowLongPtrW(button->Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
            if (look != has) {
                SendMessageW(button->Handle(), BM_SETSTYLE, look ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                             TRUE);
            }
        }
    }
}

namespace {

// The first button of a role (default, cancel) that can be clicked now; when
// none can, the first of that role.
Button* ButtonOfRole(const std::vector<Control*>& controls, bool (Button::*role)() const) {
    Button* found = nullptr;
    for (Control* control : controls) {
        if (auto* button = dynamic_cast<Button*>(control); button != nullptr && (button->*role)()) {
            if (button->Visible() && button->Enabled()) {
                return button;
            }
            if (found == nullptr) {
                found = button;
            }
        }
    }
    return found;
}

}  // namespace

Button* Form::DefaultButton() const {
    return ButtonOfRole(controls_, &Button::IsDefault);
}

Button* Form::CancelButton() const {
    return ButtonOfRole(controls_, &Button::IsCancel);
}

// Binds a window to its Form at WM_NCCREATE. Messages that come before it, or after the destructor
// has cleared the pointer, find no form and get the default handling.
LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) noexcept {
    return GuardedMessage([&]() -> LRESULT {
        Form* form = nullptr;
        if (message == WM_NCCREATE) {
            form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(form));
            // Must be set before HandleMessage runs, which passes handle_ on to DefWindowProcW;
            // CreateWindowExW has not returned yet.
            form->handle_ = window;
            App().RegisterWindow(window, form);
        } else {
            form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, 0));
        }
        if (form != nullptr) {
            return form->HandleMessage(message, wParam, lParam);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Controls come first: when one of them answers, the form does not see the message at all.
    if (const std::optional<LRESULT> forwarded = ForwardToControl(message, wParam, lParam)) {
        return *forwarded;
    }
    switch (message) {
        case WM_ERASEBKGND:
            FillBackground(handle_, reinterpret_cast<HDC>(wParam), color_);
            return 1;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_ACTIVATE:
            // On deactivation the focused child is remembered, and on activation it gets the focus
            // back. A non-zero high word means the window is minimised, and then the focus is left
            // alone.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(handle_, focus)) {
                    focus_ = focus;
                }
            } else if (HIWORD(wParam) == 0) {
                // If the remembered control is gone, hidden or disabled, the first tab stop is
                // used, and failing that the form itself.
                HWND target =
                    Focusable(focus_) ? focus_ : GetNextDlgTabItem(handle_, nullptr, FALSE);
                ::SetFocus(Focusable(target) ? target : handle_);
                PostMessageW(handle_, kActivatedMessage, 0, 0);
            }
            return 0;
        case kActivatedMessage:
            // The message was posted, so the form may have lost the activation again by the time
            // it arrives.
            if (GetActiveWindow() == handle_) {
                Guarded([this] { FormActivate(); });
            }
            return 0;
        case WM_SETFOCUS:
            // Passes the focus on when it lands on the form itself, so that typing reaches a
            // control. Without a usable remembered child it stays on the form.
            if (Focusable(focus_) && IsChild(handle_, focus_)) {
                ::SetFocus(focus_);
            }
            return 0;
        // With a non-zero lParam, wParam is the window to focus. Otherwise wParam gives the
        // direction: zero for the next tab stop, non-zero for the previous one.
        case WM_NEXTDLGCTL: {
            // Tab and the arrow keys, as IsDialogMessage asks for them.
            HWND next = lParam != 0 ? reinterpret_cast<HWND>(wParam)
                                    : GetNextDlgTabItem(handle_, GetFocus(), wParam != 0);
            if (Focusable(next)) {
                ::SetFocus(next);
                // Edit fields report DLGC_HASSETSEL. Their whole text is selected on entry, so
                // typing replaces it.
                if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
                    SendMessageW(next, EM_SETSEL, 0, -1);
                }
            }
            return 0;
        }
        // Zero lacks the DC_HASDEFID mark, so no button id is reported as the default one.
        case DM_GETDEFID:
            return 0;
        case WM_TIMER:
            for (Control* control : controls_) {
                if (static_cast<WPARAM>(control->id_) == wParam) {
                    control->TimerTick();
                    // Leaves the loop right after the tick, whose handler may change controls_ and
                    // invalidate the iteration.
                    return 0;
                }
            }
            return 0;
        case WM_SIZE:
            // WM_SIZE can come during CreateWindowExW, before the layout is built. Controls
            // without a window are skipped by AlignControls, so nothing is moved that early.
            if (!controls_.empty()) {
                AlignControls(nullptr);
            }
            return 0;
        case WM_DPICHANGED:
            ChangeDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (data == nullptr) {
                return FALSE;
            }
            // The view refers to the sender's data, which is valid only while this message is
            // handled; FormCopyData must copy what it wants to keep. The length comes from cbData,
            // so the bytes may contain zeros and need no terminator. A null pointer becomes an
            // empty view.
            const std::string_view bytes =
                data->lpData != nullptr
                    ? std::string_view(static_cast<const char*>(data->lpData), data->cbData)
                    : std::string_view();
            return GuardedMessage(
                [&] { return FormCopyData(data->dwData, bytes) ? LRESULT{TRUE} : LRESULT{FALSE}; });
        }
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of wParam internally, so they are masked off before
            // the comparison.
            if ((wParam & 0xFFF0) == SC_MINIMIZE && this == App().MainForm()) {
                App().Minimize();
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

}  // namespace zirk

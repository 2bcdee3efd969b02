// The base of every control: a C++ object bound to its child window (its
// pointer in GWLP_USERDATA), named as in the form, built from its layout row.
//
// A form declares the controls it uses as members, e.g.
//     Button Button4{*this, "Button4"};  // Install
// and the form's table places them. Rows without a member get an object the
// form owns, reachable by FindControl(name).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/win32.h"
#include "common/win32_error.h"
#include "ui/layout.h"

namespace zirk {

// A modal window's answer; the values are those of IDOK..IDNO.
enum class ModalResult {
    None = 0,
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

class Control {
public:
    Control(Form& owner, const char* name, const ControlKind& kind);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    const ControlKind& Kind() const { return *kind_; }
    Form& Owner() const { return owner_; }
    HWND Handle() const { return handle_; }
    // The container it sits in; nullptr when it sits on the form itself.
    Control* Parent() const { return parent_; }

    // Pixels in the parent's client area.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    virtual bool Visible() const;
    virtual void SetVisible(bool visible);
    virtual bool Enabled() const;
    virtual void SetEnabled(bool enabled);
    virtual std::string Caption() const;
    virtual void SetCaption(std::string_view text);

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    std::uint64_t Flags() const { return flags_; }

    // The text colour (a status line's red or black is its state).
    Color FontColor() const { return fontColor_; }
    void SetFontColor(Color color);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color color);
    const FontDesc& Font() const { return font_; }
    void SetFont(const FontDesc& font);

    void SetFocus();
    bool Focused() const;
    // Whether the keyboard focus can be put here now (visible, enabled, a tab stop).
    bool CanFocus() const;

    static Control* FromHandle(HWND window) noexcept;

protected:
    friend class Form;
    friend std::optional<LRESULT> ForwardToControl(UINT, WPARAM, LPARAM) noexcept;

    // Creates the window under parent from the row (font, colours, tag and
    // flags are already in place). A kind without a window creates nothing.
    virtual void Build(const ControlRow& row, HWND parent) = 0;
    // CreateWindowEx with the row's place and caption, bound to this object.
    HWND CreateChild(const wchar_t* windowClass, DWORD style, DWORD exStyle, const ControlRow& row,
                     HWND parent);
    // Called when the text or the look changed: a transparent control asks
    // its parent to repaint what lies beneath it.
    void Repaint();
    // The control's font at its form's display density.
    HFONT FontHandle() const;
    // The form moved to a display of another density: the control takes
    // its font at the new density and the place the form scaled for it
    // (in that order, as a list's height follows its items'); what else it
    // measures in pixels follows here.
    virtual void DpiChanged(const RECT& placed);

    // What the parent window passes on to the control it concerns.
    virtual void Command(WORD /*code*/) {}
    virtual LRESULT Notify(NMHDR* /*header*/) { return 0; }
    // WM_CTLCOLOR*: the brush to paint with, or nullptr for the default.
    virtual HBRUSH CtlColor(HDC dc);
    virtual bool DrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    // The form's timer message for this control.
    virtual void TimerTick() {}

    bool Transparent() const { return (flags_ & kTransparent) != 0; }

    Form& owner_;
    std::string name_;
    const ControlKind* kind_;
    HWND handle_ = nullptr;
    Control* parent_ = nullptr;
    int id_ = 0;
    int tag_ = 0;
    std::uint64_t flags_ = 0;
    FontDesc font_ = {};
    Color fontColor_ = color::WindowText;
    Color backColor_ = color::BtnFace;

private:
    // Moves the window without making its place a new start for scaling.
    void Place(int left, int top, int width, int height);
    // Where the control was last placed by the program (SetBounds), and at
    // which density: moving between displays scales from there, so that
    // rounding never adds up. 0: not scaled since.
    RECT unscaled_{};
    int unscaledDpi_ = 0;
};

// A control whose window class is our own (a panel, a bevel, a page
// control): the class is registered on first use, the object is bound to
// its window at WM_NCCREATE, and every message of the window reaches
// Message() under the one guard a window procedure needs.
class CustomControl : public Control {
protected:
    using Control::Control;
    // Registers windowClass once, then creates the window as CreateChild
    // does. With WS_EX_CONTROLPARENT the window holds controls, and passes
    // their notifications on to them.
    void CreateCustom(const wchar_t* windowClass, UINT classStyle, DWORD style, DWORD exStyle,
                      const ControlRow& row, HWND parent);
    // The answer to a message of window, or nothing to leave it to
    // DefWindowProc. By default: what the held controls take, WM_PAINT
    // through Paint(), and no erasing, since Paint() draws every pixel.
    using Answer = std::optional<LRESULT>;
    virtual Answer Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Paint(HDC /*dc*/) {}

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    bool holdsControls_ = false;
};

// The object behind a row that a form class does not declare.
template <class T>
std::unique_ptr<Control> MakeControl(Form& owner, const char* name) {
    return std::make_unique<T>(owner, name);
}

// A child window's place in its parent's client area (empty for nullptr).
RECT RectInParent(HWND window);

// A window's text as the W functions give it, and as program text.
std::wstring WindowTextW(HWND window);
std::string WindowText(HWND window);

// For the window procedures of forms and containers: passes WM_COMMAND,
// WM_NOTIFY, WM_CTLCOLOR* and WM_DRAWITEM to the control they concern.
// Nothing when the message is not one of those or has no control to take it.
std::optional<LRESULT> ForwardToControl(UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace zirk
